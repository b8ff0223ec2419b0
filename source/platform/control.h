// Control sets: the key bindings and their stored block, the action flags of one pass
// built from bound keys and the joystick, and the joystick mapping read from "gamepad.txt".
#pragma once
#include <cstdio>

#include "data/control_bits.h"

// Bytes of a stored control set: a profile file keeps one behind its record.
const int CONTROL_BLOCK_SIZE = 36;

// The key bindings of one control set and the action bits of its last poll.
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

struct Tgamepad {
    int up;
    int down;
    int left;
    int right;
    int b[32]; // b[0] is button 1
};

extern Tcontrol ctrl;    // the player's controls
Tcontrol *get_controls(); // &ctrl
extern Tgamepad gamepad; // the joystick mapping, filled once at start-up

Tcontrol *init_control(Tcontrol *c);
void poll_control(Tcontrol *c, int joystick_only);

int is_left(Tcontrol *c);
int is_right(Tcontrol *c);
int is_up(Tcontrol *c);
int is_down(Tcontrol *c);
int is_fire(Tcontrol *c);
int is_enter(Tcontrol *c);
int is_pause(Tcontrol *c);
int is_any(Tcontrol *c); // every action but pause

// The stored little-endian block of CONTROL_BLOCK_SIZE bytes, field by field.
void control_to_block(const Tcontrol *c, unsigned char block[CONTROL_BLOCK_SIZE]);
void control_from_block(Tcontrol *c, const unsigned char block[CONTROL_BLOCK_SIZE]);
// Return the number of whole blocks written or read (1 or 0).
int save_control(const Tcontrol *c, FILE *fp);
int load_control(Tcontrol *c, FILE *fp);

Tgamepad *get_gamepad();
// Action bits of key dir in the global section of the selected config file.
int get_gamepad_value(const char *dir);
// Start-up: fills `gamepad` from "gamepad.txt" in the working folder, or the
// defaults when it is missing; logs which. The caller's config file stays selected.
void read_gamepad_mapping();
