// The game's display: 640x480 windowed or full screen, and the focus handling of each mode.
// What the settings say and what a lost display means is the caller's to decide.
#pragma once

extern int window; // 1 windowed, 0 full screen, -1 before a mode is set

// The colour depth of the screen the last mode set made; 0 while there is none.
int screen_depth();
// The screen's handle as the log's 32-bit number: the low half of its address.
int screen_handle();
// The mouse pointer drawn over the screen (a window has no hardware cursor of its own here).
void show_pointer();

// Sets 640x480 at the desktop's colour depth, windowed or full screen, and logs the step and
// a refusal. Answers 1 when the mode is set.
int enter_window_mode(int windowed);

// The display-switch mode for windowed or full screen (back-amnesia falls back to background
// where refused), then the two focus callbacks, registered once. log_steps: start-up's lines.
void follow_focus(int windowed, int log_steps);

// Switches the running display to windowed or full screen, keeping the palette; nothing when
// it is so already or no mode is set yet. A refused mode gives the old one back.
// Answers 1 when the display is in the wanted mode, 0 when the old mode came back, -1 when
// neither can be set (the display is then in text mode).
int switch_window_mode(int windowed);
