// Tests script the keys, the mouse and the close button by writing the library's own key[],
// mouse_x, mouse_y, mouse_b and closeButtonClicked; these entries read them back through the
// tables, over the null drivers, so every screen is driven the way the game reads it.
#pragma once
#include <allegro.h>

#include "platform/input.h"
#include "platform/timer.h"
#include "platform/window.h"

inline void read_scripted_keys_and_close()
{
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
    window_driver.close_signalled = [] { return closeSignalled.load(); };
    window_driver.clear_close_request = [] { closeButtonClicked = 0; };
}
