// Floors reached, combos with their points and rewards, runs of equal jumps, death, the
// fall that follows and the celebration every 50 floors.
#include "app/calls.h"
#include "characters/character_sounds.h"
#include "sim/game.h"
#include "replay/game_data.h"
#include "app/globals.h"
#include "sim/map.h"
#include "records/options.h"
#include "sim/particle.h"
#include "sim/play_steps.h"
#include "sim/player.h"
#include "records/profile.h"

int gdComboStart = 0;
Tgd_jump_sequence jumpSequence = {0, 0, 0};
int gdLastJumpDiff = 0;

void game_sound(SAMPLE *s, int pitch, int please_pan)
{
    if (platform_calls.play_sound) platform_calls.play_sound(s, pitch, please_pan);
}

void break_jump_runs(Tplayer *p)
{
    for (int i = 0; i < 5; i++) {
        if (p->jc[i] > p->jcTop[i]) p->jcTop[i] = p->jc[i];
        p->jc[i] = 0;
    }
}

static void close_jump_sequence()
{
    jumpSequence.dist = gdLastJumpDiff;
    if (gameData) add_jump_sequence(gameData, &jumpSequence);
}

void combo_timer_step(Tplay_state *s, Tplayer *p)
{
    if (p->in_combo == 0) return;
    p->in_combo--;
    if (p->in_combo != 0 || p->acc_jumps <= 1) return;

    p->score += p->acc_level * p->acc_level;
    int tier = start_reward(p->acc_level);
    if (recording && !is_playing_custom_game && profile) profile->rewards[tier]++;
    s->totComboFloors += p->acc_level;
    s->numComboJumps++;
    Tgd_combo c = {gdComboStart, gdComboStart + p->acc_level, p->acc_level};
    if (gameData) add_combo(gameData, &c);
    p->latest_combo = p->acc_level;
    if (p->acc_level > p->best_combo) p->best_combo = p->acc_level;
}

void floor_reached_step(Tplay_state *s, Tplayer *p)
{
    const int lvl = (get_level(&map, (int)p->y) - 1) / 5;
    const int diff = lvl - p->level;
    if (diff != 0) {
        if (diff != gdLastJumpDiff) {
            close_jump_sequence();
            jumpSequence.num = 1;
            jumpSequence.start = lvl - diff;
            gdLastJumpDiff = diff;
        } else {
            jumpSequence.num++;
        }
    }

    if (lvl < p->level) {
        if (p->in_combo) p->in_combo = 1;   // the combo ends (and scores) next pass
        break_jump_runs(p);
        s->lastJumpLength = 0;
    } else {
        const int d = lvl - p->level;
        if (d != s->lastJumpLength && d != 0) {
            break_jump_runs(p);
            s->lastJumpLength = 0;
        }
        if (d > 0) {
            if (d <= 5) p->jc[d - 1]++;
            if (d == 1) s->lastJumpLength = 1;
            if (d >= 2) {
                if (p->in_combo) {
                    p->acc_level += d;
                    p->acc_jumps++;
                } else {
                    p->acc_level = d;
                    p->acc_jumps = 1;
                }
                p->in_combo = 100;
                s->lastJumpLength = d;
            }
        }
        if (d == 1 && p->in_combo) p->in_combo = 1;   // a single floor cuts the combo
        if (!p->in_combo) gdComboStart = lvl;
    }
    p->level = lvl;
    if (s->numComboJumps == 0 && p->no_combo_top_floor < p->level)
        p->no_combo_top_floor = gdComboStart;
}

int death_step(Tplay_state *s, Tplayer *p)
{
    if (!(p->y > 540.0 && p->dead == 0)) return 0;
    if (p->in_combo && p->acc_jumps > 1) p->biggest_lost_combo = p->acc_level;
    p->in_combo = 0;
    p->dead = 1;
    game_sound(character_sound(CHARACTER_FALLING), 0, 1);
    s->endTime = sim_time();
    break_jump_runs(p);
    close_jump_sequence();
    if (s->numComboJumps == 0 && p->no_combo_top_floor < p->level)
        p->no_combo_top_floor = p->level;
    s->lastJumpLength = 0;
    s->falling = 1;
    return 1;
}

void fall_step(Tplay_state *s, Tplayer *p)
{
    if (p->y > 900.0 && s->game_over == 0) {
        game_sound(speaker[1], 0, 0);
        s->game_over = 2;
    }
    fall_thud_step(s, p);
}

void fall_thud_step(Tplay_state *s, Tplayer *p)
{
    if (s->falling) s->falling++;
    if (s->falling > 5 * p->level || s->falling > 250) {
        game_sound(sounds[6], 0, 1);
        SAMPLE *falling = character_sound(CHARACTER_FALLING);
        if (falling && platform_calls.stop_sample) platform_calls.stop_sample(falling);
        p->shake = 24;
        s->falling = 0;
    }
}

void celebration_step(Tplay_state *s, Tplayer *p)
{
    if (p->level < s->next_aight) return;
    game_sound(sounds[2], 0, 0);
    if (options.flash == 0 && !vkrcheck) {
        for (int i = 0; i < s->next_aight / 2; i++) {
            int x = new_rand() % 600 + 20;
            int n = create_particle(stars, x, 480);
            if (n < 0) continue;
            stars[n].sy = -((new_rand() % 200) * 65536 / 10);
        }
    }
    s->next_aight += s->next_aight > 999 ? 500 : 50;
}
