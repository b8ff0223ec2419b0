// What runs around the simulation while a game is played: the recorder's settings, the
// pause and quit flags, fast forward, the times the profile counts, and the timing samples
// a recorded game carries (measured, never used by the game).
#pragma once
#include <cstdint>
#include <ctime>

#include "sim/state.h"

struct Treplay;
struct Tplayer;

struct Ttiming {
    int time_cheat_count;   // steps since the last sample
    clock_t clockTimeStart;
    uint32_t qpc_start;
    time_t timeTimeStart;
    int musicCounter;       // steps counted against the timing voice
    int lastMusicPos;
    float accMusics;
    int totMusics;
    int voice;              // the silent timing voice, or -1
};

struct Tgame_run {
    Tgame_settings settings;  // what the step plays with
    int playing;
    int quit;
    int ffstep;
    int fast_forward;         // playback runs 4 steps per drawn frame
    int fast_fast_forward;    // playback runs 32 steps per drawn frame
    int next_floor;           // fast-fast-forward target floor, or -1
    int shake_offset;
    time_t startTime;         // seconds of the monotonic clock (clock_driver.monotonic_seconds)
    time_t endTime;
    int oldUnlockedFloors;
    int current_rank_id;
    int check_passes;         // steps of the current check run
    Ttiming timing;
};

extern Tgame_run game_run;

// A new count of samples at play's start (recording clears the replay's series).
void timing_begin(Ttiming &t, Treplay *r, int recording);
// Restarts the timing count after a pause or a screenshot.
void restart_timing_count(Ttiming &t);
// The game measured against the sound clock, every step the timing voice runs.
void measure_against_sound(Ttiming &t);
// One timing sample into the replay.
void take_timing_sample(Ttiming &t, Treplay *r, const Tplayer *p);
