// The steps of one pass of play that live in their own files.
#pragma once
#include <ctime>

struct Tplay_state;
struct Tplayer;

// Push-up of the view, clock, scrolling, hurry-up sign, speed-ups and the new row.
void scroll_step(Tplay_state *s, Tplayer *p);

// Floors, combos and score, death and the fall, in the order of a pass.
void combo_timer_step(Tplay_state *s, Tplayer *p);
void floor_reached_step(Tplay_state *s, Tplayer *p);
// Answers 1 when the player died in this pass.
int death_step(Tplay_state *s, Tplayer *p);
void fall_step(Tplay_state *s, Tplayer *p);
// The fall without the game-over call: the counter, then the thud and the shake.
void fall_thud_step(Tplay_state *s, Tplayer *p);
void celebration_step(Tplay_state *s, Tplayer *p);
// Moves every current run of equal jumps into the best runs and clears it.
void break_jump_runs(Tplayer *p);

struct SAMPLE;
void game_sound(SAMPLE *s, int pitch, int please_pan);

// The log and the calendar clock through the platform calls (null: no log, time 0).
void sim_log(const char *format, ...) __attribute__((format(printf, 1, 2)));
time_t sim_time();
