// The headless player's ways of playing: each picks the control flags of one pass from
// what it sees of the tower and the player, as a person at the keys would.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "sim/map.h"
#include "sim/player.h"
#include "replay/game_run.h"

enum BotStyle {
    BOT_CLIMBER = 0,   // one floor at a time, aiming at the middle of the platform above
    BOT_BOUNCER = 1,   // runs wall to wall with jump held: fast, high jumps and combos
    BOT_RANDOM = 2,    // random keys that stay down for a while
    BOT_FIDGET = 3,    // never climbs: left and right by turns on every pass
    BOT_IDLE = 4,      // touches nothing
    BOT_TOGGLER = 5,   // climbs, but changes its keys on almost every pass
    BOT_STYLES = 6
};

struct BotBrain {
    uint32_t rng = 1;
    int style = BOT_CLIMBER;
    unsigned step = 0;
    unsigned char held = 0;
    int hold_left = 0;
    int dir = 2;

    unsigned next()
    {
        rng = rng * 1664525u + 1013904223u;
        return rng >> 8;
    }

    // Middle of the platform of the given floor on screen, or -1.
    static int platform_middle(const Tmap *m, int floor)
    {
        for (int k = 0; k < MAP_ROWS; k++) {
            const Tfloor &r = m->room[k];
            if (r.level == 5 * floor + 1 && r.empty == 0) return 8 * (r.start_tile + r.end_tile) + 8;
        }
        return -1;
    }

    int rejump_on() const { return game_run.settings.rejump; }
    unsigned char climb(const Tplayer *p, const Tmap *m)
    {
        int target = platform_middle(m, p->level + 1);
        if (target < 0) target = 320;
        int dx = target - (int)p->x;
        unsigned char toward = dx > 0 ? 2 : 1;
        if (p->status == 0) {
            // the key must be seen released before it jumps again
            if (p->jump_key != 0 && !rejump_on()) return dx > -4 && dx < 4 ? 0 : toward;
            int fy = NO_FLOOR_MARKER, fx1 = 0, fx2 = 640;
            getFloorData(const_cast<Tmap *>(m), (int)p->y, &fy, &fx1, &fx2);
            // near the end of this platform on the way to the target: jump now
            bool at_end = (toward == 2 && p->x + 11 + 2 * p->sx > fx2) ||
                          (toward == 1 && p->x - 11 + 2 * p->sx < fx1);
            int slack = 16 + (int)(next() % 24);
            if (at_end || (dx > -slack && dx < slack)) return (unsigned char)(16 | (abs(dx) > 8 ? toward : 0));
            if (p->sx * (dx > 0 ? 1 : -1) > 5.0) return 0;   // no faster than it can stop
            return toward;
        }
        if (dx > -6 && dx < 6) return 0;
        return toward;
    }

    // Middle of the first platform below the feet, or -1.
    static int landing_middle(const Tplayer *p, const Tmap *m)
    {
        for (int k = MAP_ROWS - 1; k >= 0; k--) {
            const Tfloor &r = m->room[k];
            int line = 16 * (29 - k) + m->offset % 16;
            if (r.empty == 0 && line > p->y + 2) return 8 * (r.start_tile + r.end_tile) + 8;
        }
        return -1;
    }

    // Speed first: runs and jumps high, then steers the fall onto a platform.
    unsigned char bounce(const Tplayer *p, const Tmap *m)
    {
        if (p->x > 520) dir = 1;
        if (p->x < 120) dir = 2;
        if (p->status == 0) {
            if (p->jump_key != 0 && !rejump_on()) return (unsigned char)dir;
            int fy = NO_FLOOR_MARKER, fx1 = 0, fx2 = 640;
            getFloorData(const_cast<Tmap *>(m), (int)p->y, &fy, &fx1, &fx2);
            double speed = p->sx < 0 ? -p->sx : p->sx;
            bool at_end = (dir == 2 && p->x + 11 + 2 * p->sx > fx2) || (dir == 1 && p->x - 11 + 2 * p->sx < fx1);
            if (speed > 9.5 || at_end) {
                if (at_end && speed < 4 && fx2 - fx1 > 120) {
                    dir = 3 - dir;   // too slow for the gap: run the other way first
                    return (unsigned char)dir;
                }
                return (unsigned char)(dir | 16);
            }
            return (unsigned char)dir;
        }
        if (p->sy < 0) return (unsigned char)dir;
        int target = landing_middle(p, m);
        if (target < 0) return 0;
        int dx = target - (int)p->x;
        if (dx > -10 && dx < 10) return 0;
        dir = dx > 0 ? 2 : 1;
        return (unsigned char)dir;
    }

    unsigned char decide(const Tplayer *p, const Tmap *m)
    {
        step++;
        switch (style) {
        case BOT_CLIMBER:
            return climb(p, m);
        case BOT_BOUNCER:
            return bounce(p, m);
        case BOT_RANDOM:
            if (hold_left-- <= 0) {
                held = (unsigned char)(next() & 0x13);
                if ((held & 3) == 3) held &= (unsigned char)~1;
                hold_left = (int)(next() % 40);
            }
            return held;
        case BOT_FIDGET:
            return (step & 1) ? 1 : 2;
        case BOT_IDLE:
            return 0;
        case BOT_TOGGLER: {
            unsigned char f = climb(p, m);
            if (step & 1) f ^= p->status != 0 ? 16 : (f & 3);
            return f;
        }
        }
        return 0;
    }
};
