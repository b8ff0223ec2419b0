// The clocks as a table: the time of day, a monotonic clock, the processor and performance
// clocks, the seed source, the 50 Hz tick and the count of logic steps the walk frames
// follow. The null driver reads the system clocks but never waits, so check mode and the
// tests run at full speed; it counts logic steps on its own.
#pragma once
#include <cstdint>
#include <ctime>

struct Tclock_driver {
    time_t (*time_now)();
    // Whole seconds of a clock that never steps (no clock setting, no daylight saving):
    // what play time is measured on.
    int64_t (*monotonic_seconds)();
    clock_t (*cpu_clock)();
    uint32_t (*performance_counter)();   // microseconds; wraps
    uint32_t (*performance_frequency)(); // counts per second
    unsigned int (*seed_source)();       // the tower's seed is drawn after it
    void (*restart_tick)();              // a pass begins: the tick count starts over
    int (*ticks)();                      // ticks since the count last started over
    void (*wait_for_tick)();             // rests 2 ms at a time until the next tick
    void (*rest)(int ms);
    // The animation clock: logic steps counted.
    void (*count_logic_step)();
    int (*logic_steps)();
};

extern Tclock_driver clock_driver;

// The system clocks (seed: the time of day), no wait: a wait or a rest passes a tick of its
// own count at once, so that a screen counting ticks ends; a step counter of its own, from 0.
void use_null_clock();
// The system clocks, the timer's tick (platform/timer) and its per-second step counter,
// the library's rest.
void install_real_clock();

// Where the main thread waits, it stands between two passes: nothing it keeps is half-changed.
// The program's hook runs there, at the start of every wait and rest of either driver
// (starting true) and after each 2 ms slice of a wait (starting false); the message box and
// the library's dialogs run it on each of their passes too. Null: nothing runs.
void set_between_passes(void (*hook)(bool starting));
void between_passes(bool starting);
