// What a finished game leaves behind: the profile's totals, personal bests with their
// replays, "last_game.vkr", the profile saved.
#pragma once
#include <string>

struct Tplayer;
struct Tplay_state;

extern int new_personal_best[15]; // the categories the last game bettered
extern int uberChecksum;          // checksum of the last saved "last_game.vkr"

void clear_personal_bests();
// What a game end could not store, as bits: the player is told of each.
enum {
    UNSAVED_LAST_GAME = 1,     // "last_game.vkr"
    UNSAVED_BEST_REPLAYS = 2,  // a new personal best's replay
    UNSAVED_PROFILE = 4,
    UNSAVED_SETTINGS = 8,      // the settings file, high-score tables in it
};

// The bookkeeping of a recorded game played to its end; answers the UNSAVED_ bits of
// what could not be written.
int keep_finished_game(const Tplayer *p, const Tplay_state &ps);
// Saves the current profile (its options synchronised first); 0 when saved.
int save_current_profile();

// Why the first save that failed since clear_save_error (platform/atomic_file) did, in the
// system's words ("No space left on device"); "" when none has failed.
std::string save_failure_reason();

// The folder's copy of the last game: "last_game.vkr" in the replay folder.
std::string last_game_path();

// "<handle><suffix>" cut to the 31 characters of a replay name, the suffix kept whole.
std::string best_replay_name(const char *handle, const char *suffix);

// The game's value in each of the fifteen high-score categories.
void game_category_values(const Tplayer *p, int values[15]);
// A game that reached floor, from a best whose hundreds were old_unlocked, unlocks a new
// start floor.
int start_floor_unlocked(int floor, int old_unlocked);
