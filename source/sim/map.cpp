// The tower map and its row generator. Every platform is drawn from game_rand so that a
// replay rebuilds the same tower from its seed.
#include "sim/map.h"

#include "sim/game.h"
#include "app/globals.h"
#include "replay/replay.h"

Tmap map;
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
static int platform_width(int L, int shrink)
{
    if (!shrink)
        return 6 + (game_rand() % 10);
    int f = L / 5;
    int N = L + 1;
    if (N <= 2999) {
        // the width number is drawn even when it goes unused: later platforms rely on it
        int r1 = game_rand();
        int k = (300 - f) / 30;
        return k < 1 ? 6 : 6 + (r1 % k);
    }
    if (N <= 5004) return 6;
    if (N <= 7504) return 5;
    if (N <= 10004) return 4;
    if (N < 50005) return 3;
    return 2;
}

void add_floor(Tmap *m)
{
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
        const Treplay *r = get_demo();
        int shrink = r ? r->floor_shrink : 1;
        int size = r ? r->floor_size : 1;
        if (size < 0 || size > 4) size = 1;  // loaded replays are checked; this guards the table
        row.empty = 0;
        int w = platform_width(L, shrink) + floor_size_modifiers[size];
        if (w < 1) w = 1;
        int r2 = game_rand();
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
