// The keys that steer the game rather than the player: the two pause screens while a
// game is recorded, and pause, fast forward and leaving during playback.
#pragma once
#include <allegro.h>

struct Tcontrol;
struct Tgame_run;

// One reading of the keys that steer a game, taken once per pass (and once per wait step
// of a pause screen): every decision of the pass acts on it, so a press that starts later
// in the pass, while its picture is shown, is new at the next reading.
struct Tpass_keys {
    bool escape = false;  // Escape down
    unsigned escapes = 0; // fresh presses of Escape so far (input_driver.key_presses)
    bool action = false;  // a control or the pause action held
    bool pause = false;   // the pause action held
};
// Escape now, the controls as c was last polled.
Tpass_keys pass_keys(Tcontrol *c);

// Escape and the pause action of a recorded game, on the pass's reading.
void recording_keys(Tgame_run *s, const Tpass_keys &k);
// End at death, Escape, Space, Right and Up of a playback.
void playback_keys(Tgame_run *s);

// The screen opened by Escape (opening: the pass's reading that saw it down): a fresh
// press of Escape there quits the game, and the press is spent: the screen returns once
// Escape is released, so the screen after it never reads it again.
void escape_pause_screen(Tgame_run *s, const Tpass_keys &opening);
// The screen opened by the pause action: every way out resumes.
void pause_key_screen(Tgame_run *s);

// The floor at which fast-fast forward pressed at floor level stops by itself in a
// replay that ends at final_floor; -1 when it may not start there.
int fast_fast_forward_target(int level, int final_floor);
