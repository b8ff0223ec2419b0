// Player input and physics. Every formula is carried in extended precision and rounded to
// double only where a field is stored: replays depend on it bit for bit.
#include "sim/player.h"

#include <cmath>

#include "sim/controls.h"
#include "sim/state.h"

// Moves the player in each step: handle_player_input turns the step's control flags into
// horizontal speed and jumps, reporting each jump as an event bit, and update_player then clamps
// the speeds, moves, bounces off the walls and applies gravity. The step calls them in that order.
// Every sum is taken in long double and rounded to double only when stored, so replays match bit
// for bit.
typedef long double ext;

const double max_speed = 12.2;
// Indexed by the gravity setting and added to 0.8, giving a pull of 0.6, 0.8 or 1.0 per step.
const double gravity_modifier[3] = {-0.2, 0.0, 0.2};

Tplayer *get_player()
{
    return &game.player;
}

void reset_player(Tplayer *p)
{
    p->sx = 0.0;
    p->sy = 0.0;
    p->status = 0;
    p->frame = 0;
    p->level = 0;
    p->in_combo = 0;
    p->acc_level = 0;
    p->acc_jumps = 0;
    p->score = 0;
    p->dead = 0;
    p->rotate = 0;
    p->edge = 0;
    p->edge_drawn = 0;
    p->shake = 0;
    p->latest_combo = 0;
    p->best_combo = 0;
    p->no_combo_top_floor = 0;
    p->biggest_lost_combo = 0;
    for (int i = 0; i < 5; i++) {
        p->ccc[i] = 0;
        p->jc[i] = 0;
        p->jcTop[i] = 0;
    }
    p->jump_key = 1;
}

// The height class follows the take-off speed: sy -24 gives 2, sy -20 gives 1, and the least jump
// of -12.2 gives 0.
int jump_height(double sy)
{
    return sy < -22 ? 2 : (sy < -15 ? 1 : 0);
}

static void jumped(Tgame_state &g, unsigned *events)
{
    static const unsigned by_height[3] = {EV_JUMP_LOW, EV_JUMP_MEDIUM, EV_JUMP_HIGH};
    *events |= by_height[jump_height(g.player.sy)];
    g.jump_x = g.player.x;
}

void handle_player_input(Tgame_state &g, unsigned char flags, const Tgame_settings &s, unsigned *events)
{
    Tplayer *p = &g.player;
    if (flags & CTRL_LEFT) {
        // Steering against the motion first damps the speed to 70 percent: sx 2.0 with left held
        // gives 2.0 * 0.7 - 0.3 = 1.1. With no key held the speed loses 10 percent per step.
        ext t = p->sx > 0 ? (ext)p->sx * 0.7 : (ext)p->sx;
        p->sx = (double)(t - 0.3);
    } else if (flags & CTRL_RIGHT) {
        ext t = p->sx < 0 ? (ext)p->sx * 0.7 : (ext)p->sx;
        p->sx = (double)(t + 0.3);
    } else {
        p->sx = (double)((ext)p->sx * 0.9);
    }

    // Without rejump a jump needs jump_key 0, which only releasing the key sets; a jump sets it to
    // -1. reset_player starts it at 1, so a key already held at the start cannot jump.
    if (flags & CTRL_JUMP) {
        if (s.rejump) {
            if (jump_player(p)) jumped(g, events);
        } else if (p->jump_key == 0) {
            if (jump_player(p)) {
                p->jump_key = -1;
                jumped(g, events);
            }
        }
    }
    if (!s.rejump && !(flags & CTRL_JUMP))
        p->jump_key = 0;
}

int jump_player(Tplayer *p)
{
    if (p->status != 0) return 0;
    p->status = 1;
    // The faster of -2|sx| and -max_speed wins: sx 3 leaves at -12.2, sx 12.2 at -24.4, a high
    // jump that also spins. Returns 0 when not standing.
    double v = -2.0 * std::fabs(p->sx);
    p->sy = v < -max_speed ? v : -max_speed;
    if (p->sy < -22) p->rotate = 1;
    p->angle = 0;
    return -1;
}

void update_player(Tplayer *p, const Tgame_settings &s)
{
    // Upward speed may reach 100, far beyond max_speed, so fast run-ups keep their height.
    if (p->sy < -100) p->sy = -100;
    if (p->sy > max_speed) p->sy = max_speed;
    if (p->sx < -max_speed) p->sx = -max_speed;
    if (p->sx > max_speed) p->sx = max_speed;

    ext X = (ext)p->sx + p->x;
    ext Y = (ext)p->sy + p->y;
    p->x = (double)X;
    p->y = (double)Y;
    if (Y > 1000) p->y = 1000;
    // The walls at 85 and 555 clip the position and reflect the speed, losing 10 percent.
    if (X > 555) {
        p->x = 555;
        p->sx = (double)((ext)-0.9 * p->sx);
    } else if (X < 85) {
        p->x = 85;
        p->sx = (double)((ext)-0.9 * p->sx);
    }

    // Gravity acts only in the air; a rising player becomes falling once sy turns positive, and a
    // gravity setting outside 0..2 counts as 1.
    if (p->status != 0) {
        int gr = s.gravity;
        if (gr < 0 || gr > 2) gr = 1;
        ext G = (ext)0.8 + gravity_modifier[gr];
        ext nsy = G + p->sy;
        p->sy = (double)nsy;
        if (p->status == 1 && nsy > 0) p->status = 2;
    }
}
