// Both random generators, kept apart: the tower's own (part of every replay) and the
// cosmetic one (sparks, shaking), which never feeds back into what a replay reproduces.
#pragma once
#include <cstdint>

// The game's own standard generator (the tower's): 0..32767, the same on every platform.
int game_rand();
void game_srand(unsigned int s);
extern uint32_t game_rand_state;
// The same arithmetic on a generator state of its own (the tower's, in the game state).
int rand_next(uint32_t &state);

// Cosmetic generator: 0 to 65534. new_srand sets its state.
int new_rand();
void new_srand(double s);
extern double seed;              // state of new_rand
