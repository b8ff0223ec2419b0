// The tower: the 32 rows around the screen and the generator of each new row.
#pragma once
#include <cstdint>

#define MAP_ROWS 32
#define NO_FLOOR_MARKER (-12345678)   // callers preset fy with it before getFloorData

struct Tfloor {
    int32_t empty;       // 0: carries a platform; any other value: empty
    int32_t start_tile;  // left end, tile column (16 pixels each)
    int32_t end_tile;    // right end, inclusive
    int32_t level;       // row counter: 1 for the first row of a game; floor f is row 5f + 1
    int32_t sign;        // floor number on the sign of every tenth floor, else 0
    int32_t tiles;       // tile set 0..10
};

struct Tmap {
    Tfloor room[MAP_ROWS];  // room[0] lowest, room[31] above the top of the screen
    int32_t offset;         // pixels scrolled since the start of the game
};

struct Tgame_settings;

extern const int floor_size_modifiers[5];

void reset_map(Tmap *m);
// Drops the lowest row and generates room[31]; draws from the tower's generator only.
void add_floor(Tmap *m, uint32_t *rand_state, const Tgame_settings &s);
// Row counter of the row at screen height cy; 0 outside the map.
int get_level(Tmap *m, int cy);
// Platform line and ends of the row at cy; writes nothing when it is empty or outside.
void getFloorData(Tmap *m, int cy, int *fy, int *fx1, int *fx2);
// Map row index of screen height cy (may lie outside 0..31).
int map_row_of(int cy);
