// One game from set-up to release: new_game, the loop of play, the game end and the
// playback entry. The simulation reaches sound, drawing and the screens only through
// game_hooks, so tests and the check mode run it headless.
#pragma once
#include <allegro.h>
#include <cstdint>
#include <ctime>
#include <string>

#include "replay/game_data.h"

struct Tplayer;
struct Treplay;
struct Tcontrol;

// The game's own standard generator (the tower's): 0..32767, the same on every platform.
int game_rand();
void game_srand(unsigned int s);
extern uint32_t game_rand_state;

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

// Check mode stops a replay whose records are used up when the player has not died
// within this many further passes.
#define CHECK_PASSES_AFTER_KEYS 3000
#define RECORD_CAPACITY 64000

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

// Where the simulation meets sound, the screen and the keyboard. Every entry may stay
// null: null means silent, nothing drawn, no wait (tests, the bot and the check mode).
struct Tgame_hooks {
    // sound
    void (*play_sound)(SAMPLE *s, int pitch, int please_pan);
    void (*play_jump_sound)(Tplayer *p);
    void (*stop_sample)(SAMPLE *s);
    void (*start_game_music)();
    void (*stop_game_music)();
    int (*start_timing_voice)();             // the silent beat loop: its voice, or -1
    void (*stop_timing_voice)(int voice);
    int (*timing_voice_position)(int voice); // in samples
    // drawing and the screen
    void (*draw_frame)(BITMAP *bmp);
    // Presents the drawn back buffer, shifted up by shake_offset rows while it shakes.
    void (*present_frame)(BITMAP *bmp, int shake_offset);
    void (*fade_in)(BITMAP *bmp, int speed);
    void (*clear_screen)();
    // F1 held: saves a screenshot of bmp and waits for F1's release; answers 1 when taken.
    int (*screenshot)(BITMAP *bmp);
    void (*wait_for_tick)();   // rests 2 ms at a time until the next tick
    void (*rest)(int ms);
    // controls: fills c->flags for this step; null polls the keyboard and joystick
    void (*poll_controls)(Tcontrol *c);
    // the keys that steer the game: the pause screens while recording, the playback
    // keys during playback (never in check mode)
    void (*recording_keys)(Tplay_state *s);
    void (*playback_keys)(Tplay_state *s);
    // the message box of a failed save
    void (*alert)(const char *title, const char *text);
    // the number the tower's seed is drawn after; null: the calendar time
    unsigned int (*seed_source)();
    // the results screens, high scores and the post-game replay menu after a game that
    // reached them; answers play's result (1 "Play Again"). Null: 0.
    int (*results)(int played_back);
};
extern Tgame_hooks game_hooks;
void reset_game_hooks();   // all null

// 1 when the game is ready, 0 when it cannot start.
int new_game();
// Runs the prepared game to its end; 1 when "Play Again" was chosen.
int play();
int end_game();

// The steps of play, for tools that drive the loop themselves (the bot).
void play_begin();         // before the first pass
int play_pass();           // one pass; answers whether the loop goes on
int play_finish();         // the game end after the loop; play's result

// Restarts the timing count after a pause or a screenshot.
void restart_timing_count();
// Puts the results reached into the replay (the claims of a recorded game).
void write_results_into_replay(Treplay *r, const Tplayer *p);
// Copies the results reached and the key presses of r into gd.
void fill_game_data(Tgame_data *gd, const Tplayer *p, const Treplay *r);
// "<handle><suffix>" cut to the 31 characters of a replay name, the suffix kept whole.
std::string best_replay_name(const char *handle, const char *suffix);
// Prints the check report of gameData on standard output.
void print_check_report();

// Playback of a replay: loads file_name into demo (or keeps demo when null) and plays it.
void run_demo(const char *file_name);
int is_custom_replay(const Treplay *r);
