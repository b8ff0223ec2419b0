// Floor collision: each foot travels in a straight line during a step and lands where its
// path crosses a platform line while the player falls.
#include "sim/collision.h"

#include "sim/map.h"
#include "sim/player.h"
#include "sim/state.h"

typedef long double ext;

// Solves A + r(B-A) = C + s(D-C), where r places the meeting on A-B and s on C-D. Example: floor
// (0,100)-(100,100) and foot path (50,101)-(50,90) give denom -1100, rn -550 and sn -100, so r is
// 0.5 and the point is (50,100).
int line_intersect(int ax, int ay, int bx, int by, int cx, int cy, int dx, int dy,
                   int *ix, int *iy)
{
    // the products are those of the game's 32-bit integers; unsigned keeps a wrap defined
    auto mul = [](int a, int b) { return (int)((unsigned)a * (unsigned)b); };
    auto add = [](int a, int b) { return (int)((unsigned)a + (unsigned)b); };
    auto sub = [](int a, int b) { return (int)((unsigned)a - (unsigned)b); };

    int denom = add(mul(sub(cx, dx), sub(by, ay)), mul(sub(dy, cy), sub(bx, ax)));
    // Parallel segments never meet.
    if (denom == 0) return 0;
    int rn = add(mul(sub(cy, dy), sub(ax, cx)), mul(sub(dx, cx), sub(ay, cy)));
    int sn = add(mul(sub(ay, cy), sub(bx, ax)), mul(sub(ay, by), sub(ax, cx)));
    ext r = (ext)rn / (ext)denom;
    ext s = (ext)sn / (ext)denom;
    // A meeting outside either segment counts as none; both ends are included.
    if (r < 0) return 0;
    if (s < 0) return 0;
    if (r > 1) return 0;
    if (s > 1) return 0;
    ext px = r * (ext)sub(bx, ax);
    px = px + 0.5L;
    ext py = r * (ext)sub(by, ay);
    py = py + 0.5L;
    *ix = add(ax, (int)px);
    *iy = add(ay, (int)py);
    return 1;
}

void handle_player_collision_vector(Tgame_state &g, int lastX, int lastY, unsigned *events)
{
    Tplayer *p = &g.player;
    Tmap &map = g.map;
    int xi = (int)p->x;
    int yi = (int)p->y;

    int fy = NO_FLOOR_MARKER, fx1 = 0, fx2 = 0;
    getFloorData(&map, yi, &fy, &fx1, &fx2);
    // When no floor line lies at the current height, the one at the previous pass's height is
    // tried.
    if (fy == NO_FLOOR_MARKER) getFloorData(&map, lastY, &fy, &fx1, &fx2);
    if (fy == NO_FLOOR_MARKER) {
        if (p->status == 0 || p->status == 2) p->status = 3;
        return;
    }

    int ilx = 0, ily = 0, irx = 0, iry = 0;
    // Each foot sits 11 pixels to one side of x. Its path runs from one pixel below the current
    // position back to the previous one.
    int left = line_intersect(fx1, fy, fx2, fy, xi - 11, yi + 1, lastX - 11, lastY, &ilx, &ily);
    int right = line_intersect(fx1, fy, fx2, fy, xi + 11, yi + 1, lastX + 11, lastY, &irx, &iry);

    if (!left && !right && (p->status == 0 || p->status == 2)) p->status = 3;

    // edge is 1 or 2 when only the left or right foot meets the line, and 0 otherwise.
    if (left == right)
        p->edge = 0;
    else
        p->edge = left ? 1 : 2;

    // Only status 2 or 3 lands. The left foot wins when both meet, and x moves back by 11 so that
    // foot rests on its crossing.
    if ((left || right) && (p->status == 2 || p->status == 3)) {
        *events |= EV_LAND;
        g.land_x = p->x;
        p->status = 0;
        p->sy = 0.0;
        p->y = fy - 1;
        p->rotate = 0;
        p->x = left ? ilx + 11 : irx - 11;
    }
}
