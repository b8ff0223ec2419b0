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
extern std::atomic<int> closeSignalled;     // SIGTERM, SIGINT and SIGHUP counted (each also presses the button)
extern std::atomic<int> signalsAnswered;    // the count a screen that outlives the close has answered

extern int lastFocus; // the focus state the music last followed (main thread)

// Installs the timer module and both counters; returns -1.
int install_timers();

void cycle_counter();
void fps_counter();
void switchedFromProgram();
void switchedToProgram();
void clickedCloseButton();
// A signal came since a screen that outlives the close last answered (answer_close), which
// also lets go of the close button.
int signal_unanswered();
void answer_close();
// SIGTERM, SIGINT and SIGHUP press the close button and say a signal came; one the program
// was started with ignored stays ignored.
void install_close_signals();

// Sleeps in 2 ms rests until the next tick has come; the program's between-passes hook runs
// at its start and after each rest (platform/clock).
void wait_for_tick();
