// Sparks in 16.16 fixed point, the reward picture and the per-step animation counters.
#pragma once
#include <allegro.h>
#include <cstdint>

#define MAX_PARTICLES 512

struct Tparticle {
    int32_t intensity;  // remaining life in steps; 0 marks a free slot
    fixed x;
    fixed y;
    fixed sx;
    fixed sy;
    int32_t color;      // 0..7
};

extern Tparticle stars[MAX_PARTICLES];
extern int reward_time;    // steps left of the reward picture
extern fixed reward_scale; // 65536 = natural size
extern BITMAP *reward_bmp; // picture of the last reward

void reset_particles(Tparticle *p);
// Index of the new particle, or -1 when the pool is full.
int create_particle(Tparticle *p, int x, int y);
void update_particle(Tparticle *part);

// Tier 0..9 of a finished combo of lev floors.
int reward_tier(int lev);
int start_reward(int lev);
void draw_reward(BITMAP *bmp);
void update_frame();
