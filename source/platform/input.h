// The keys and the mouse as a table: the controls of a step, the state of each key, the
// library's key buffer and the mouse. The null driver has no key pressed and no mouse, so
// check mode and the tests never read the keyboard.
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
    void (*poll_keys)();                // brings the key states up to date where it takes a poll
    int (*key_down)(int scancode);      // nonzero while the key is held
    void (*forget_keys)();              // every key reads as up until it changes again
    // Where the mouse is and its buttons (bit 0 the left one).
    void (*read_mouse)(int *x, int *y, int *buttons);
};

extern Tinput_driver input_driver;

// No key pressed: flags 0, an empty buffer (keypressed and readkey 0), nothing put in it,
// no press counted, no key down (0), nothing to poll or forget; the mouse off every picture
// (-1, -1) with no button down.
void use_null_input();
// The bound keys and the joystick (platform/control), the library's key[] and key buffer,
// its mouse.
void install_real_input();
