// The keys that steer the game rather than the player: the two pause screens while a
// game is recorded, and pause, fast forward and leaving during playback.
#pragma once
#include <allegro.h>

struct Tgame_run;

// Escape and the pause action of a recorded game.
void recording_keys(Tgame_run *s);
// End at death, Escape, Space, Right and Up of a playback.
void playback_keys(Tgame_run *s);

// The screen opened by Escape: Escape there quits the game, and the press is spent: the
// screen returns once Escape is released, so the screen after it never reads it again.
void escape_pause_screen(Tgame_run *s);
// The screen opened by the pause action: every way out resumes.
void pause_key_screen(Tgame_run *s);

// The floor at which fast-fast forward pressed at floor level stops by itself in a
// replay that ends at final_floor; -1 when it may not start there.
int fast_fast_forward_target(int level, int final_floor);
