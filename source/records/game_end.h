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
