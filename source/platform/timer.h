// The 50 Hz tick, the once-a-second rate counters, window focus and close
// button, and switching between windowed and full-screen display.
#pragma once
#include <atomic>

// Written by the library's timer and window threads, read on the main thread.
extern std::atomic<int> cycle_count;        // ticks since a loop last cleared it
extern std::atomic<int> frame_count;        // frames drawn in the current second
extern std::atomic<int> logic_count;        // logic steps in the current second
extern std::atomic<int> fps;                // frames of the last whole second
extern std::atomic<int> lps;                // logic steps of the last whole second
extern std::atomic<int> hasFocus;           // 1 while the window has the focus
extern std::atomic<int> closeButtonClicked; // the window's close button was pressed

extern int lastFocus; // the focus state the music last followed (main thread)
extern int window;    // 1 windowed, 0 full screen, -1 before a mode is set

// Installs the timer module and both counters; returns -1.
int install_timers();

void cycle_counter();
void fps_counter();
void switchedFromProgram();
void switchedToProgram();
void clickedCloseButton();

// Start-up's graphics mode: the desktop's colour depth, 640x480 windowed unless the full-screen
// option is set, a failed window falling back to full screen (the option then says so).
// Logs its steps; 0 when no mode could be set.
int enter_graphics_mode();

// The display-switch mode for windowed or full screen (back-amnesia falls back to background
// where refused), then the two focus callbacks, registered once. log_steps: start-up's lines.
void follow_focus(int windowed, int log_steps);

// Applies a changed full-screen option; keeps the working mode when the new one fails, and
// ends the program through the saving shutdown when neither mode can be set.
void testWindowResolution();

// Sleeps in 2 ms rests until the next tick has come.
void wait_for_tick();
