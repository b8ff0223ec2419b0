// The keys as a table: the controls of a step and the library's key buffer. The null
// driver has no key pressed, so check mode and the tests never read the keyboard.
#pragma once

struct Tcontrol;

struct Tinput_driver {
    void (*poll_controls)(Tcontrol *c); // fills c->flags for this step
    int (*keypressed)();
    int (*readkey)();                   // scancode << 8 | ASCII
    void (*clear_keybuf)();
    void (*simulate_keypress)(int key); // puts scancode << 8 | ASCII into the buffer
    // Fresh presses of a key so far: a press after a release, never a held key's repeats.
    // A press and its release between two readings of key[] still count here.
    unsigned (*key_presses)(int scancode);
};

extern Tinput_driver input_driver;

// No key pressed: flags 0, an empty buffer (keypressed and readkey 0), nothing put in it,
// no press counted.
void use_null_input();
// The bound keys and the joystick (platform/control), the library's key buffer.
void install_real_input();
