// The view pushed up by a climbing player, and the tower scrolling on its own once the
// player has climbed, faster every 30 seconds.
#include "sim/tower_scroll.h"

#include "sim/map.h"
#include "sim/player.h"
#include "sim/state.h"

const int start_speeds[6] = {5, 4, 3, 2, 1, 0};
const int hurry_thresholds[9] = {1500, 3000, 4500, 6000, 7500, 9000, 10500, 1800000, 9000000};

// Pixels the view moves up for a player at height y (y below 160).
static int push_up_pixels(double y)
{
    if (y >= 140.0) return 1;
    if (y >= 120.0) return 2;
    if (y >= 100.0) return 3;
    if (y >= 80.0) return 4;
    if (y >= 60.0) return 5;
    if (y >= 40.0) return 6;
    if (y >= 20.0) return 8;
    if (y >= 0.0) return 10;
    return 13;
}

void scroll_step(Tgame_state &g, const Tgame_settings &settings, unsigned *events)
{
    Tplay_state *s = &g.ps;
    Tplayer *p = &g.player;
    Tmap &map = g.map;
    int &clock_angle = g.clock_angle;
    int &fall_count = g.fall_count;
    int &hurry_y = g.hurry_y;
    const int old_offset = map.offset;
    int moved = 0;
    const bool alive = p->dead == 0;

    if (p->y < 160.0) {
        int n = push_up_pixels(p->y);
        map.offset = old_offset + n;
        p->y = p->y + n;
        s->old_y += n;
        moved = n;
    }

    if (alive) clock_angle++;

    if (map.offset > 100 && alive) {
        if (s->scroll == -1) {
            int sp = settings.start_speed;
            if (sp < 0 || sp > 5) sp = 5;
            s->scroll = start_speeds[sp];
        }
        if (s->scroll > 0) {
            map.offset += s->scroll;
            p->y += s->scroll;
            s->old_y += s->scroll;
            moved += s->scroll;
        } else if (s->scroll == 0 && (s->step_count & 1)) {
            map.offset += 1;
            p->y += 1.0;
            s->old_y += 1;
            moved += 1;
        }
    }

    if (map.offset <= 100 && alive) {
        clock_angle = 0;
        fall_count = 0;
    }

    if (hurry_y >= -99 && hurry_y <= 479) hurry_y -= 2;

    if (settings.speed_increase && alive && s->next_speed < 9 &&
        fall_count > s->speeds[s->next_speed] && s->scroll <= 4) {
        if (s->next_speed < 5) p->ccc[s->next_speed] = p->level;
        s->next_speed++;
        s->scroll++;
        hurry_y = 479;
        *events |= EV_HURRY | EV_SPEED_UP;
    }

    if (s->scroll == 5) {
        fall_count -= 45;
        if (alive) clock_angle -= 45;
    }

    // one row at most, even when two row boundaries were crossed: replays rely on it
    if (old_offset % 16 > map.offset % 16 || moved > 15) add_floor(&map, &g.rand_state, settings);
}
