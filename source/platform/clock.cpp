// The null and the real driver of the clock table.
#include "platform/clock.h"

#include <allegro.h>
#include <atomic>

#include "platform/atomic_file.h"
#include "platform/timer.h"

// Fills two clock tables that share the system clock readers. The null table's waits and rests
// never sleep: each runs between_passes and adds one to its own tick count, and it counts logic
// steps itself. install_real_clock rewrites every slot in place, taking ticks and steps from the
// timer's atomic cycle_count and logic_count. between_passes first aborts when the thread holds a
// store section, then runs the hook if one is set. use_null_clock zeroes both counters so a new
// null driver starts from 0.
static time_t system_time() { return time(nullptr); }
static clock_t system_clock() { return clock(); }

// Microseconds of a monotonic clock, so that its low 32 bits only wrap every 71 minutes.
static uint32_t system_counter()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Kept to 32 bits of microseconds, so it wraps after 2^32 µs, about 4295 s or 71.6 minutes.
    return (uint32_t)((uint64_t)t.tv_sec * 1000000u + (uint64_t)t.tv_nsec / 1000u);
}

static int64_t monotonic_seconds()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec;
}

static uint32_t system_counter_frequency() { return 1000000u; }
static unsigned int time_seed() { return (unsigned)time(nullptr); }

// Atomic, so a hook set on one thread is read whole on another.
static std::atomic<void (*)(bool)> between_passes_hook{nullptr};

void set_between_passes(void (*hook)(bool starting)) { between_passes_hook = hook; }

void between_passes(bool starting)
{
    refuse_wait_in_store_section("a wait or a box");
    if (void (*hook)(bool) = between_passes_hook.load()) hook(starting);
}

static int null_logic_steps_count = 0;
static int null_ticks = 0;

static Tclock_driver null_clock()
{
    Tclock_driver c;
    c.time_now = system_time;
    c.monotonic_seconds = monotonic_seconds;
    c.cpu_clock = system_clock;
    c.performance_counter = system_counter;
    c.performance_frequency = system_counter_frequency;
    c.seed_source = time_seed;
    c.restart_tick = [] { null_ticks = 0; };
    c.ticks = [] { return null_ticks; };
    // Each wait passes exactly one tick, so a screen waiting for 50 ticks ends after 50 calls.
    c.wait_for_tick = [] {
        between_passes(true);
        null_ticks++;
    };
    c.rest = [](int) {
        between_passes(true);
        null_ticks++;
    };
    c.count_logic_step = [] { null_logic_steps_count++; };
    c.logic_steps = [] { return null_logic_steps_count; };
    return c;
}

Tclock_driver clock_driver = null_clock();

void use_null_clock()
{
    null_logic_steps_count = 0;
    null_ticks = 0;
    clock_driver = null_clock();
}

void install_real_clock()
{
    Tclock_driver &c = clock_driver;
    c.time_now = system_time;
    c.monotonic_seconds = monotonic_seconds;
    c.cpu_clock = system_clock;
    c.performance_counter = system_counter;
    c.performance_frequency = system_counter_frequency;
    c.seed_source = time_seed;
    c.restart_tick = [] { cycle_count = 0; };
    c.ticks = [] { return cycle_count.load(); };
    c.wait_for_tick = wait_for_tick;
    // The library's rest gets the full time, with the hook run once before it.
    c.rest = [](int ms) {
        between_passes(true);
        rest(ms);
    };
    c.count_logic_step = [] { logic_count++; };
    c.logic_steps = [] { return logic_count.load(); };
}
