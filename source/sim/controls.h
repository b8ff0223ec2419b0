// The controls of one step: the action flags the simulation reads (a replay's records
// hold the same bits), and the key bindings they are polled from (a stored record of the profile).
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

// Bytes of a stored control set: a profile file keeps one behind its record.
const int CONTROL_BLOCK_SIZE = 36;

struct Tcontrol {
    int use_joy;
    int key_left;
    int key_right;
    int key_up;
    int key_down;
    int key_fire;
    int key_enter;
    int key_pause;
    unsigned char flags;
    unsigned char pad[3]; // carried through load and save as stored
};

static_assert(sizeof(Tcontrol) == CONTROL_BLOCK_SIZE, "a control set is stored as CONTROL_BLOCK_SIZE bytes");
