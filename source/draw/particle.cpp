// Sparks: the trail of a spinning combo jump, the burst of a big reward, the rain of a
// celebration. Cosmetic only: new_rand draws them.
#include "draw/particle.h"

#include "records/options.h"
#include "sim/rand.h"
#include "sim/state.h"

// The game's one pool of sparks, which draw_particles reads.
Tparticle stars[MAX_PARTICLES];

void reset_particles(Tparticle *p)
{
    for (int i = 0; i < MAX_PARTICLES; i++) p[i].intensity = 0;
}

int create_particle(Tparticle *p, int x, int y)
{
    // The first free slot by a scan from index 0.
    for (int i = 0; i < MAX_PARTICLES; i++) {
        if (p[i].intensity != 0) continue;
        Tparticle &s = p[i];
        s.x = x * 65536;
        s.y = y * 65536;
        // sx lies in -2.5..2.4 pixels a step ((-25 * 65536) / 10 = -163840). sy lies in
        // -0.5..0.48.
        s.sx = (((new_rand() % 50) - 25) * 65536) / 10;
        s.sy = (((new_rand() % 50) - 25) * 65536) / 50;
        s.intensity = 255;
        s.color = new_rand() % 8;
        return i;
    }
    return -1;
}

void update_particle(Tparticle *part)
{
    part->x += part->sx;
    part->y += part->sy;
    // A pull of 19661 / 65536, about 0.3 pixels a step, added each step.
    part->sy += 19661;
    // 255 steps after creation intensity reaches 0, and the slot is free again.
    part->intensity--;
    if (new_rand() % 5 == 1) part->color = new_rand() % 8;
}

void update_particles(Tparticle *p)
{
    for (int i = 0; i < MAX_PARTICLES; i++)
        if (p[i].intensity != 0) update_particle(&p[i]);
}

static void reward_sparks(Tparticle *p, int tier)
{
    if (tier <= 2) return;
    // Tier 3 makes 16 sparks and tier 5 makes 48. Each rises 5..9.99 pixels a step and spreads
    // sideways by up to 5 * (tier - 2).
    for (int i = 0; i < (tier - 2) * 16; i++) {
        int n = create_particle(p, 320, 360);
        if (n < 0) continue;   // a full pool: no spark is made and none changes
        p[n].sy = -(((new_rand() % 500) + 500) * 65536) / 100;
        p[n].sx = (((new_rand() % 1000) - 500) * 65536 * (tier - 2)) / 100;
    }
}

static void celebration_sparks(Tparticle *p, int floor)
{
    // floor / 2 sparks from the bottom edge at x 20..619, rising 0..19.9 pixels a step. Each keeps
    // the sideways speed create_particle gave it.
    for (int i = 0; i < floor / 2; i++) {
        int x = new_rand() % 600 + 20;
        int n = create_particle(p, x, 480);
        if (n < 0) continue;
        p[n].sy = -((new_rand() % 200) * 65536 / 10);
    }
}

void spark_events(Tparticle *p, unsigned events, const Tgame_state &g)
{
    const bool flashes = options.flash == 0;
    if ((events & EV_SPARK) && flashes) create_particle(p, g.spark_x, g.spark_y);
    // The trail spark is made before the update, so it moves in this step. Reward and celebration
    // sparks are made after it and first move in the next.
    update_particles(p);
    if ((events & EV_COMBO) && flashes) reward_sparks(p, g.combo_tier);
    if ((events & EV_CELEBRATION) && flashes) celebration_sparks(p, g.celebrated_floor);
}
