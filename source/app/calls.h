// The one table of calls the game makes into the platform: the screen loops' tick
// wait and rests, the key buffer, and the volume of a playing sample. The library
// driver fills it at start-up; null entries are the null driver (tests, check mode).
#pragma once

struct SAMPLE;

struct Tplatform_calls {
    // clock
    void (*wait_for_tick)();      // rests 2 ms at a time until the next tick
    void (*rest)(int ms);
    void (*vsync)();              // waits for the vertical retrace
    // keys: the library's key buffer
    int (*keypressed)();
    int (*readkey)();             // scancode << 8 | ASCII
    void (*clear_keybuf)();
    // sound
    void (*adjust_sample)(const SAMPLE *s, int vol, int pan, int freq, int loop);
};
extern Tplatform_calls platform_calls;

// Every entry null: silent, no wait, an empty key buffer.
void use_null_platform();
// Wrappers that answer the null driver's way when an entry is null.
void platform_wait_for_tick();
void platform_rest(int ms);
void platform_vsync();
int platform_keypressed();
int platform_readkey();
void platform_clear_keybuf();
void platform_adjust_sample(const SAMPLE *s, int vol, int pan, int freq, int loop);
