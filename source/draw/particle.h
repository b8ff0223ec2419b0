// Sparks in 16.16 fixed point. All of it is cosmetic: it draws from new_rand only and
// never feeds back into what a replay reproduces.
#pragma once
#include <cstdint>

#define MAX_PARTICLES 512

struct Tparticle {
    int32_t intensity;  // remaining life in steps; 0 marks a free slot
    int32_t x;          // 16.16 fixed point, as sy and sx
    int32_t y;
    int32_t sx;
    int32_t sy;
    int32_t color;      // 0..7
};

struct Tgame_state;

extern Tparticle stars[MAX_PARTICLES];

void reset_particles(Tparticle *p);
// Index of the new particle, or -1 when the pool is full.
int create_particle(Tparticle *p, int x, int y);
void update_particle(Tparticle *part);
// Moves every live spark one step.
void update_particles(Tparticle *p);

// The sparks of one step's events (the combo trail, the reward, the celebration), unless
// the flashes are turned off in the options.
void spark_events(Tparticle *p, unsigned events, const Tgame_state &g);
