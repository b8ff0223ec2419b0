// The null and the real driver of the key table.
#include "platform/input.h"

#include <allegro.h>

#include "platform/control.h"

static Tinput_driver null_input()
{
    Tinput_driver in;
    in.poll_controls = [](Tcontrol *c) { c->flags = 0; };
    in.keypressed = [] { return 0; };
    in.readkey = [] { return 0; };
    in.clear_keybuf = [] {};
    in.simulate_keypress = [](int) {};
    return in;
}

Tinput_driver input_driver = null_input();

void use_null_input() { input_driver = null_input(); }

void install_real_input()
{
    Tinput_driver &in = input_driver;
    in.poll_controls = [](Tcontrol *c) { poll_control(c, 0); };
    in.keypressed = [] { return keypressed(); };
    in.readkey = [] { return readkey(); };
    in.clear_keybuf = [] { clear_keybuf(); };
    in.simulate_keypress = [](int k) { simulate_keypress(k); };
}
