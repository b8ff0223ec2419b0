// The tower map and its row generator. Every platform is drawn from the tower's generator so that a
// replay rebuilds the same tower from its seed.
#include "sim/map.h"

#include "sim/rand.h"
#include "sim/state.h"

const int floor_size_modifiers[5] = {2, 0, -2, -4, -6};

void reset_map(Tmap *m)
{
    for (int k = 0; k < MAP_ROWS; k++) {
        m->room[k].empty = -1;
        m->room[k].level = 0;
        m->room[k].sign = 0;
    }
    m->offset = 0;
}

// Width of an ordinary platform before the floor-size modifier.
static int platform_width(uint32_t &rnd, int L, int shrink)
{
    if (!shrink)
        return 6 + (rand_next(rnd) % 10);
    int f = L / 5;
    int N = L + 1;
    if (N <= 2999) {
        // the width number is drawn even when it goes unused: later platforms rely on it
        int r1 = rand_next(rnd);
        int k = (300 - f) / 30;
        return k < 1 ? 6 : 6 + (r1 % k);
    }
    if (N <= 5004) return 6;
    if (N <= 7504) return 5;
    if (N <= 10004) return 4;
    if (N < 50005) return 3;
    return 2;
}

void add_floor(Tmap *m, uint32_t *rand_state, const Tgame_settings &s)
{
    uint32_t &rnd = *rand_state;
    for (int k = 0; k < MAP_ROWS - 1; k++)
        m->room[k] = m->room[k + 1];

    Tfloor &row = m->room[MAP_ROWS - 1];
    const int L = row.level;
    row.level = L + 1;
    row.tiles = L <= 4999 ? L / 500 : 10;

    if ((L % 250 == 0 && L <= 5004) || L % 2500 == 0) {
        row.empty = 0;
        row.start_tile = 0;
        row.end_tile = 40;
    } else if (L % 5 != 0) {
        row.empty = -1;
    } else {
        int size = s.floor_size;
        if (size < 0 || size > 4) size = 1;  // loaded replays are checked; this guards the table
        row.empty = 0;
        int w = platform_width(rnd, L, s.floor_shrink) + floor_size_modifiers[size];
        if (w < 1) w = 1;
        int r2 = rand_next(rnd);
        row.start_tile = 5 + (r2 % (30 - w));
        row.end_tile = row.start_tile + w;
    }
    row.sign = L % 50 == 0 ? (L + 1) / 5 : 0;
}

int map_row_of(int cy)
{
    return 29 - ((cy + 1) >> 4);
}

int get_level(Tmap *m, int cy)
{
    int k = map_row_of(cy);
    if (k < 0 || k >= MAP_ROWS) return 0;
    return m->room[k].level;
}

void getFloorData(Tmap *m, int cy, int *fy, int *fx1, int *fx2)
{
    int k = map_row_of(cy);
    if (k < 0 || k >= MAP_ROWS) return;
    const Tfloor &row = m->room[k];
    if (row.empty) return;
    *fy = 16 * ((cy + 1) >> 4) + (m->offset % 16);
    *fx1 = 16 * row.start_tile - 2;
    *fx2 = 16 * row.end_tile + 17;
}
