// One game from set-up to release: new_game, the passes of play, the game record and the
// playback entry. The simulation reaches sound, drawing, keys, the clock and files only
// through the platform calls (app/calls.h), so tests and the check mode run it headless.
#pragma once
#include <cstdint>
#include <ctime>

#include "replay/game_data.h"
#include "sim/rand.h"

struct Tplayer;
struct Treplay;
struct Tcontrol;

// Globals of one game, set by new_game.
extern int collision_type;
extern int rec_seed;
extern int scroll_count;
extern int scroll_delay;
extern int bg_stripe_ids[5];
extern int last_stripe_y;
extern Tgd_jump_sequence jumpSequence;
extern int gdLastJumpDiff;
extern int gdComboStart;
extern Tgame_data *gameData;
extern int new_personal_best[15];
extern int hurry_y;          // screen y of the hurry-up sign; 480 parks it below
extern int fall_count;       // passes since the tower began to scroll
extern int clock_angle;
extern const int start_speeds[6];
extern const int hurry_thresholds[9];
extern int checkMusicVoiceID; // the silent timing voice, or -1
extern int uberChecksum;      // checksum of the last saved "last_game.vkr"
extern int fast_forward;      // playback runs 4 passes per drawn pass
extern int fast_fast_forward; // playback runs 32 passes per drawn pass

// Check mode stops a replay whose records are used up when the player has not died
// within this many further passes.
#define CHECK_PASSES_AFTER_KEYS 3000
#define RECORD_CAPACITY 64000
// A check run plays at most this many passes (24 hours of play at 50 per second, far above
// any honest game, about half a second of checking): a crafted replay of huge pass counts
// cannot hold a server that checks replays. The report then tells what was reached.
#define CHECK_PASS_LIMIT 4320000
extern int check_passes; // passes of the current check run

// The state of play that lives across passes (play's locals); the pause screens, the
// playback keys, the frame drawing and the results read and change it.
struct Tplay_state {
    int playing;
    int quit;
    int step_count;
    int ffstep;
    int shake_offset;
    time_t startTime;
    time_t endTime;
    int time_cheat_count;
    clock_t clockTimeStart;
    uint32_t qpc_start;
    time_t timeTimeStart;
    int musicCounter;
    int lastMusicPos;
    float accMusics;
    int totMusics;
    int speeds[9];
    int scroll;
    int next_speed;
    int next_aight;
    int falling;
    int game_over;
    int numComboJumps;
    int totComboFloors;
    int lastJumpLength;
    int next_floor;
    int oldUnlockedFloors;
    int current_rank_id;
    int old_x, old_y;   // the player's position at the start of the pass, truncated
};
extern Tplay_state ps;
extern int someCounter;  // passes counted across games; picks the passes that draw

// 1 when the game is ready, 0 when it cannot start.
int new_game();
// Releases the game's character.
int end_game();

// The steps of play, for tools that drive the loop themselves (the bot). The whole game
// and its end (play, play_finish) are in records/game_end.h.
void play_begin();         // before the first pass
int play_pass();           // one pass; answers whether the loop goes on
// Stops the game music and the timing voice.
void stop_game_sounds();

// Restarts the timing count after a pause or a screenshot.
void restart_timing_count();
// Puts the results reached into the replay (the claims of a recorded game).
void write_results_into_replay(Treplay *r, const Tplayer *p);
// Copies the results reached and the key presses of r into gd.
void fill_game_data(Tgame_data *gd, const Tplayer *p, const Treplay *r);
// Prints the check report of gameData on standard output.
void print_check_report();

// Playback of a replay: loads file_name into demo (or keeps demo when null) and plays it.
void run_demo(const char *file_name);
int is_custom_replay(const Treplay *r);
