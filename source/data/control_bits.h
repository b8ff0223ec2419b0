// The action bits of one step: polled from the keys and the joystick, read by the
// simulation, stored in a replay's records.
#pragma once

enum {
    CTRL_LEFT = 1,
    CTRL_RIGHT = 2,
    CTRL_UP = 4,
    CTRL_DOWN = 8,
    CTRL_JUMP = 16,
    CTRL_ENTER = 32,
    CTRL_PAUSE = 64,
    CTRL_END_OF_RECORDING = 128, // never set by polling
};
// The flags a replay records: the ones that steer the player, and its end mark.
#define CTRL_RECORDED (CTRL_LEFT | CTRL_RIGHT | CTRL_JUMP | CTRL_END_OF_RECORDING)
