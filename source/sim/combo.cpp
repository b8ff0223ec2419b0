// Floors reached, combos with their points and rewards, runs of equal jumps, death, the
// fall that follows and the celebration every 50 floors.
#include "sim/combo.h"

#include "sim/map.h"
#include "sim/player.h"
#include "sim/state.h"

int game_score(const Tplayer &p)
{
    // Example: floor 12 with 40 combo points gives 160.
    return 10 * p.level + p.score;
}

int reward_tier(int lev)
{
    // These are the upper floor counts of tiers 0 to 8: a combo of 7 floors is tier 1, and one of
    // 200 is tier 9.
    static const int upper[9] = {6, 14, 24, 34, 49, 69, 99, 139, 199};
    for (int t = 0; t < 9; t++)
        if (lev <= upper[t]) return t;
    return 9;
}

void break_jump_runs(Tplayer *p)
{
    for (int i = 0; i < 5; i++) {
        // jc[i] counts jumps of i+1 floors; jcTop keeps the longest run seen for each.
        if (p->jc[i] > p->jcTop[i]) p->jcTop[i] = p->jc[i];
        p->jc[i] = 0;
    }
}

static void close_jump_sequence(Tgame_state &g, unsigned *events)
{
    // The closing run's height is recorded even when the run is not stored; sequences holds at
    // most two runs.
    g.jumpSequence.dist = g.gdLastJumpDiff;
    // the check report keeps only runs that hold a jump
    if (g.jumpSequence.num == 0 || g.sequence_count >= 2) return;
    g.sequences[g.sequence_count++] = g.jumpSequence;
    *events |= EV_JUMP_SEQUENCE;
}

// The reward picture starts; its sparks and sound are the layers' above.
static void start_reward(Tgame_state &g, int lev)
{
    g.reward_time = 80;
    g.reward_scale = 0;
    g.combo_tier = reward_tier(lev);
    g.reward_shown = g.combo_tier;
}

void combo_timer_step(Tgame_state &g, unsigned *events)
{
    Tplayer *p = &g.player;
    Tplay_state *s = &g.ps;
    if (p->in_combo == 0) return;
    p->in_combo--;
    // The combo scores only when its timer runs out and it held at least two jumps: a 9-floor
    // combo adds 81 points.
    if (p->in_combo != 0 || p->acc_jumps <= 1) return;

    p->score += p->acc_level * p->acc_level;
    start_reward(g, p->acc_level);
    s->totComboFloors += p->acc_level;
    s->numComboJumps++;
    g.combo = {g.gdComboStart, g.gdComboStart + p->acc_level, p->acc_level};
    *events |= EV_COMBO;
    p->latest_combo = p->acc_level;
    if (p->acc_level > p->best_combo) p->best_combo = p->acc_level;
}

void floor_reached_step(Tgame_state &g, unsigned *events)
{
    Tplayer *p = &g.player;
    Tplay_state *s = &g.ps;
    // Every five of get_level's values make one lvl: 26 gives 5.
    const int lvl = (get_level(&g.map, (int)p->y) - 1) / 5;
    const int diff = lvl - p->level;
    if (diff != 0) {
        // A change of jump height closes the current run of equal jumps and opens a one-jump run
        // starting at the floor just left.
        if (diff != g.gdLastJumpDiff) {
            close_jump_sequence(g, events);
            g.jumpSequence.num = 1;
            g.jumpSequence.start = lvl - diff;
            g.gdLastJumpDiff = diff;
        } else {
            g.jumpSequence.num++;
        }
    }

    // Going down ends a combo at the next timer step and breaks every run of equal jump lengths.
    if (lvl < p->level) {
        if (p->in_combo) p->in_combo = 1;   // the combo ends (and scores) next step
        break_jump_runs(p);
        s->lastJumpLength = 0;
    } else {
        const int d = lvl - p->level;
        // A jump of a different length from the last breaks the runs; staying on the same floor (d
        // 0) keeps them.
        if (d != s->lastJumpLength && d != 0) {
            break_jump_runs(p);
            s->lastJumpLength = 0;
        }
        if (d > 0) {
            if (d <= 5) p->jc[d - 1]++;
            if (d == 1) s->lastJumpLength = 1;
            // Jumps of two floors or more start a combo or add to it, and reset its timer to 100
            // steps.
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
        // Outside a combo, the next combo's start follows the player's floor.
        if (!p->in_combo) g.gdComboStart = lvl;
    }
    p->level = lvl;
    // While no combo has scored, no_combo_top_floor rises to gdComboStart whenever it is below the
    // floor reached.
    if (s->numComboJumps == 0 && p->no_combo_top_floor < p->level)
        p->no_combo_top_floor = g.gdComboStart;
}

int death_step(Tgame_state &g, unsigned *events)
{
    Tplayer *p = &g.player;
    Tplay_state *s = &g.ps;
    // Death is the first step in which y exceeds 540 while dead is 0.
    if (!(p->y > 540.0 && p->dead == 0)) return 0;
    // A pending combo of two jumps or more is recorded as lost instead of scoring.
    if (p->in_combo && p->acc_jumps > 1) p->biggest_lost_combo = p->acc_level;
    p->in_combo = 0;
    p->dead = 1;
    *events |= EV_FALLING;
    break_jump_runs(p);
    close_jump_sequence(g, events);
    if (s->numComboJumps == 0 && p->no_combo_top_floor < p->level)
        p->no_combo_top_floor = p->level;
    s->lastJumpLength = 0;
    s->falling = 1;
    return 1;
}

void fall_step(Tgame_state &g, unsigned *events)
{
    if (g.player.y > 900.0 && g.ps.game_over == 0) {
        *events |= EV_GAME_OVER;
        g.ps.game_over = 2;
    }
    fall_thud_step(g, events);
}

void fall_thud_step(Tgame_state &g, unsigned *events)
{
    Tplay_state *s = &g.ps;
    if (s->falling) s->falling++;
    // The thud comes once the counter passes five per floor reached or 250; at floor 10 that is at
    // 51.
    if (s->falling > 5 * g.player.level || s->falling > 250) {
        *events |= EV_THUD;
        g.player.shake = 24;
        s->falling = 0;
    }
}

void celebration_step(Tgame_state &g, unsigned *events)
{
    Tplay_state *s = &g.ps;
    if (g.player.level < s->next_aight) return;
    *events |= EV_CELEBRATION;
    g.celebrated_floor = s->next_aight;
    // Celebrations come every 50 floors up to 1000, then every 500: after 1000 the next is 1500.
    s->next_aight += s->next_aight > 999 ? 500 : 50;
}
