// Sparks, the reward and the per-step counters. All of it is cosmetic: it draws from
// new_rand only and never feeds back into what a replay reproduces.
#include "sim/particle.h"

#include "app/calls.h"
#include "sim/game.h"
#include "app/globals.h"
#include "records/options.h"
#include "sim/player.h"

Tparticle stars[MAX_PARTICLES];
int reward_time = 0;
int32_t reward_scale = 0;
int reward_shown = -1;

void reset_particles(Tparticle *p)
{
    for (int i = 0; i < MAX_PARTICLES; i++) p[i].intensity = 0;
}

int create_particle(Tparticle *p, int x, int y)
{
    for (int i = 0; i < MAX_PARTICLES; i++) {
        if (p[i].intensity != 0) continue;
        Tparticle &s = p[i];
        s.x = x * 65536;
        s.y = y * 65536;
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
    part->sy += 19661;
    part->intensity--;
    if (new_rand() % 5 == 1) part->color = new_rand() % 8;
}

int reward_tier(int lev)
{
    static const int upper[9] = {6, 14, 24, 34, 49, 69, 99, 139, 199};
    for (int t = 0; t < 9; t++)
        if (lev <= upper[t]) return t;
    return 9;
}

int start_reward(int lev)
{
    reward_time = 80;
    reward_scale = 0;
    int tier = reward_tier(lev);
    if (!vkrcheck) {
        if (options.flash == 0 && tier > 2) {
            for (int i = 0; i < (tier - 2) * 16; i++) {
                int n = create_particle(stars, 320, 360);
                if (n < 0) continue;   // a full pool: no spark is made and none changes
                stars[n].sy = -(((new_rand() % 500) + 500) * 65536) / 100;
                stars[n].sx = (((new_rand() % 1000) - 500) * 65536 * (tier - 2)) / 100;
            }
        }
        reward_shown = tier;
    }
    if (platform_calls.play_sound) platform_calls.play_sound(combo_sound[tier], 0, 0);
    return tier;
}

void update_frame()
{
    if (reward_time != 0) {
        if (reward_time > 60)
            reward_scale += 3277;
        else if (reward_time <= 9)
            reward_scale -= 6554;
        reward_time--;
    }
    Tplayer *p = get_player();
    if (!p) return;
    if (p->dead != 0 && p->dead <= 299) p->dead += 8;
    if (p->edge != 0) p->edge_drawn++;
    // the walk step only animates the drawing; nothing in the game reads it
    const int steps = platform_calls.logic_steps ? platform_calls.logic_steps() : 0;
    if (steps % 10 == 0) p->frame++;
}
