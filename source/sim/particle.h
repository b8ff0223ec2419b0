// Sparks in 16.16 fixed point, the reward picture and the per-step animation counters.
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

extern Tparticle stars[MAX_PARTICLES];
extern int reward_time;    // steps left of the reward picture
extern int32_t reward_scale; // 16.16 fixed point: 65536 = natural size
extern int reward_shown;     // tier of the last reward (its picture), or -1

void reset_particles(Tparticle *p);
// Index of the new particle, or -1 when the pool is full.
int create_particle(Tparticle *p, int x, int y);
void update_particle(Tparticle *part);

// Tier 0..9 of a finished combo of lev floors.
int reward_tier(int lev);
int start_reward(int lev);
void update_frame();
