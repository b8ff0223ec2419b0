// The simulation's entry points: a new game, and one step over its state. Pure: the step
// reads its state, the step's control flags and the game's settings, and nothing else.
#pragma once
#include <cstdint>

#include "sim/state.h"

// Check mode stops a replay whose records are used up when the player has not died
// within this many further steps.
#define CHECK_PASSES_AFTER_KEYS 3000
// A check run plays at most this many steps (24 hours of play at 50 per second, far above
// any honest game, about half a second of checking): a crafted replay of huge step counts
// cannot hold a server that checks replays. The report then tells what was reached.
#define CHECK_PASS_LIMIT 4320000

extern const int start_speeds[6];
extern const int hurry_thresholds[9];

// The tower built from seed, the player at his start: one reset of the whole state.
void sim_new_game(Tgame_state &g, uint32_t seed, const Tgame_settings &s);
// The state as play begins, before the first step.
void sim_begin(Tgame_state &g);
// One step of play with the step's control flags (CTRL_*); answers what happened (EV_*).
unsigned sim_step(Tgame_state &g, unsigned char flags, const Tgame_settings &s);

// The pieces of a step, in its order, for the tests and for the results screen, which
// lets the fall go on after the game.
void handle_player_input(Tgame_state &g, unsigned char flags, const Tgame_settings &s, unsigned *events);
int jump_player(Tplayer *p);
void update_player(Tplayer *p, const Tgame_settings &s);
void scroll_step(Tgame_state &g, const Tgame_settings &s, unsigned *events);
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
// The reward picture, the dead player's sinking and the edge counter: the end of a step.
void sim_update_frame(Tgame_state &g);
// The walk frames follow the logic-step clock (a picture only; nothing reads it).
void animate_walk(Tplayer &p, int logic_steps);

// A game's score: ten points a floor and the combos' points.
int game_score(const Tplayer &p);
// The jump's height class of a player leaving with vertical speed sy: 0 low, 1 medium, 2 high.
int jump_height(double sy);
