// Tests script the keys, the mouse and the close button by writing the library's own key[],
// mouse_x, mouse_y, mouse_b and closeButtonClicked; these entries read them back through the
// tables, over the null drivers, so every screen is driven the way the game reads it. The
// screen a test looks at is the library's own `screen` pointer, set to a memory bitmap of the
// test's: frames are presented onto it, and read and cleared from it, through the window table.
#pragma once
#include <allegro.h>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/timer.h"
#include "platform/window.h"

// The stand-in screen: nothing while a test has set none.
inline void use_stand_in_screen()
{
    // acquired as the real one does: tests hook the acquire to press keys while a frame shows
    window_driver.present_frame = [](BITMAP *bmp, int) {
        if (!screen) return;
        acquire_screen();
        blit(bmp, screen, 0, 0, 0, 0, bmp->w, bmp->h);
        release_screen();
    };
    window_driver.read_screen = [](BITMAP *into) {
        if (screen) blit(screen, into, 0, 0, 0, 0, into->w, into->h);
        else clear_bitmap(into);
    };
    window_driver.clear_screen = [] {
        if (screen) clear_bitmap(screen);
    };
}

// The scripted clock's tick count: the fixtures' wait and rest doubles pass the ticks.
inline int scripted_ticks = 0;
inline void pass_scripted_tick() { scripted_ticks++; }
inline void count_scripted_ticks()
{
    scripted_ticks = 0;
    clock_driver.restart_tick = [] { scripted_ticks = 0; };
    clock_driver.ticks = [] { return scripted_ticks; };
}

inline void read_scripted_keys_and_close()
{
    use_stand_in_screen();
    input_driver.key_down = [](int k) { return k > 0 && k < KEY_MAX && key[k] ? 1 : 0; };
    input_driver.forget_keys = [] {
        for (int i = 0; i < KEY_MAX; i++) key[i] = 0;
    };
    input_driver.read_mouse = [](int *x, int *y, int *buttons) {
        *x = mouse_x;
        *y = mouse_y;
        *buttons = mouse_b;
    };
    window_driver.close_requested = [] { return closeButtonClicked.load(); };
    window_driver.close_signalled = signal_unanswered;
    window_driver.clear_close_request = answer_close;
}
