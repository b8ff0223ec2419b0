// The null and the real driver of the key table.
#include "platform/input.h"

#include <allegro.h>

#include <atomic>

#include "platform/control.h"

// Every entry is filled, so a caller never finds an empty pointer.
static Tinput_driver null_input()
{
    Tinput_driver in;
    in.poll_controls = [](Tcontrol *c) { c->flags = 0; };
    in.keypressed = [] { return 0; };
    in.readkey = [] { return 0; };
    in.clear_keybuf = [] {};
    in.simulate_keypress = [](int) {};
    in.key_presses = [](int) { return 0u; };
    in.poll_keys = [] {};
    in.key_down = [](int) { return 0; };
    in.forget_keys = [] {};
    in.read_mouse = [](int *x, int *y, int *buttons) {
        *x = -1;
        *y = -1;
        *buttons = 0;
    };
    return in;
}

// Starts as the null driver until install_real_input replaces its entries.
Tinput_driver input_driver = null_input();

// Counted on the library's keyboard thread, read by the game's.
static std::atomic<unsigned> presses[KEY_MAX];
static std::atomic<bool> down[KEY_MAX];

static void count_press(int scancode)
{
    // The low 7 bits give the key and bit 7 marks a release: 0x9E is the release of key 0x1E.
    const int k = scancode & 0x7f;
    if (k <= 0 || k >= KEY_MAX) return;
    const bool pressed = !(scancode & 0x80);
    // a held key's repeats come as presses without a release between them
    if (pressed && !down[k].load()) presses[k]++;
    down[k] = pressed;
}

void use_null_input() { input_driver = null_input(); }

static void poll_keys()
{
    // Polls only when the keyboard driver does not update key[] on its own.
    if (keyboard_needs_poll()) poll_keyboard();
}

static int key_down(int scancode) { return scancode > 0 && scancode < KEY_MAX && key[scancode]; }

static void forget_keys()
{
    // Clears only the library's key[]; the press counts and down states stay as they were.
    for (int i = 0; i < KEY_MAX; i++) key[i] = 0;
}

static void read_mouse(int *x, int *y, int *buttons)
{
    *x = mouse_x;
    *y = mouse_y;
    *buttons = mouse_b;
}

void install_real_input()
{
    // Overwrites the existing table entry by entry rather than building a new one.
    Tinput_driver &in = input_driver;
    in.poll_controls = [](Tcontrol *c) { poll_control(c, 0); };
    in.keypressed = [] { return keypressed(); };
    in.readkey = [] { return readkey(); };
    in.clear_keybuf = [] { clear_keybuf(); };
    in.simulate_keypress = [](int k) { simulate_keypress(k); };
    in.key_presses = [](int k) { return k > 0 && k < KEY_MAX ? presses[k].load() : 0u; };
    in.poll_keys = poll_keys;
    in.key_down = key_down;
    in.forget_keys = forget_keys;
    in.read_mouse = read_mouse;
    // Hooked last, so presses are counted only once the table is complete.
    keyboard_lowlevel_callback = count_press;
}
