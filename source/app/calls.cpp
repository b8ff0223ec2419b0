// The null driver of the platform calls: what check mode and the tests run on.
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

void use_null_platform()
{
    platform_calls = null_platform();
}

void platform_wait_for_tick() { if (platform_calls.wait_for_tick) platform_calls.wait_for_tick(); }
void platform_rest(int ms) { if (platform_calls.rest) platform_calls.rest(ms); }
void platform_vsync() { if (platform_calls.vsync) platform_calls.vsync(); }
int platform_keypressed() { return platform_calls.keypressed ? platform_calls.keypressed() : 0; }
int platform_readkey() { return platform_calls.readkey ? platform_calls.readkey() : 0; }
void platform_clear_keybuf() { if (platform_calls.clear_keybuf) platform_calls.clear_keybuf(); }
void platform_adjust_sample(const SAMPLE *s, int vol, int pan, int freq, int loop)
{
    if (platform_calls.adjust_sample) platform_calls.adjust_sample(s, vol, pan, freq, loop);
}
void platform_simulate_keypress(int key) { if (platform_calls.simulate_keypress) platform_calls.simulate_keypress(key); }
int platform_file_select(const char *message, char *path, const char *ext, int size, int w, int h)
{
    return platform_calls.file_select ? platform_calls.file_select(message, path, ext, size, w, h) : 0;
}
