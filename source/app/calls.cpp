// The null driver of the old platform table: what check mode and the tests run on.
#include "app/calls.h"

static time_t system_time() { return time(nullptr); }
static clock_t system_clock() { return clock(); }

// Microseconds of a monotonic clock, so that its low 32 bits only wrap every 71 minutes.
static uint32_t system_counter()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)((uint64_t)t.tv_sec * 1000000u + (uint64_t)t.tv_nsec / 1000u);
}

static int null_logic_steps_count = 0;
static void null_count_logic_step() { null_logic_steps_count++; }
static int null_logic_steps() { return null_logic_steps_count; }

static Tplatform_calls null_platform()
{
    Tplatform_calls c = Tplatform_calls();
    c.time_now = system_time;
    c.cpu_clock = system_clock;
    c.performance_counter = system_counter;
    c.performance_frequency = 1000000u;
    c.count_logic_step = null_count_logic_step;
    c.logic_steps = null_logic_steps;
    return c;
}

Tplatform_calls platform_calls = null_platform();

void use_null_platform_calls()
{
    platform_calls = null_platform();
}
