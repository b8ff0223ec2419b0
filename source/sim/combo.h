// Floors reached, combos with their points and rewards, runs of equal jumps, death, the
// fall that follows and the celebration every 50 floors: pieces of a step (sim/step.h),
// for the tests and for the results screen, which lets the fall go on after the game.
#pragma once

struct Tgame_state;
struct Tplayer;

void combo_timer_step(Tgame_state &g, unsigned *events);
void floor_reached_step(Tgame_state &g, unsigned *events);
// Answers 1 when the player died in this step.
int death_step(Tgame_state &g, unsigned *events);
void fall_step(Tgame_state &g, unsigned *events);
// The fall without the game-over check: the counter, then the thud and the shake.
void fall_thud_step(Tgame_state &g, unsigned *events);
void celebration_step(Tgame_state &g, unsigned *events);
// Moves every current run of equal jumps into the best runs and clears it.
void break_jump_runs(Tplayer *p);

// A game's score: ten points a floor and the combos' points.
int game_score(const Tplayer &p);
// Tier 0..9 of a finished combo of lev floors.
int reward_tier(int lev);
