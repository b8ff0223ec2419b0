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

// The tower built from seed, the player at his start: one reset of the whole state.
void sim_new_game(Tgame_state &g, uint32_t seed, const Tgame_settings &s);
// The state as play begins, before the first step.
void sim_begin(Tgame_state &g);
// One step of play with the step's control flags (CTRL_*); answers what happened (EV_*).
unsigned sim_step(Tgame_state &g, unsigned char flags, const Tgame_settings &s);

// The pieces of a step, in its order: sim/player.h, sim/tower_scroll.h, sim/combo.h.

// The reward picture, the dead player's sinking and the edge counter: the end of a step.
void sim_update_frame(Tgame_state &g);
// The walk frames follow the logic-step clock (a picture only; nothing reads it).
void animate_walk(Tplayer &p, int logic_steps);
