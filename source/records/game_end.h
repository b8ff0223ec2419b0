// The whole game and its end: the passes of play, then what a finished game leaves behind
// (the profile's totals, personal bests with their replays, "last_game.vkr", the profile
// saved) and the results screens.
#pragma once
#include <string>

// Runs the prepared game to its end; 1 when "Play Again" was chosen.
int play();
// The game end after the loop of passes; play's result.
int play_finish();

// "<handle><suffix>" cut to the 31 characters of a replay name, the suffix kept whole.
std::string best_replay_name(const char *handle, const char *suffix);

struct Tplayer;
// The game's value in each of the fifteen high-score categories.
void game_category_values(const Tplayer *p, int values[15]);
// A game that reached floor, from a best whose hundreds were old_unlocked, unlocks a new
// start floor.
int start_floor_unlocked(int floor, int old_unlocked);
