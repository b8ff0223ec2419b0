// The 50 Hz tick, the once-a-second rate counters, window focus and close button.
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
extern std::atomic<int> closeSignalled;     // SIGTERM, SIGINT or SIGHUP came (it also presses the button)

extern int lastFocus; // the focus state the music last followed (main thread)

// Installs the timer module and both counters; returns -1.
int install_timers();

void cycle_counter();
void fps_counter();
void switchedFromProgram();
void switchedToProgram();
void clickedCloseButton();
// SIGTERM, SIGINT and SIGHUP press the close button and say a signal came; one the program
// was started with ignored stays ignored.
void install_close_signals();

// Sleeps in 2 ms rests until the next tick has come.
void wait_for_tick();
