// The table of platform calls and its null driver.
#include "app/calls.h"

Tplatform_calls platform_calls;

void use_null_platform() { platform_calls = Tplatform_calls(); }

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
