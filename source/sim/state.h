// One game's state, the settings it is played with, and what a step tells the layers above.
// A new game is one reset of a Tgame_state; the step (sim/step.h) moves it.
#pragma once
#include <cstdint>

#include "sim/map.h"
#include "sim/player.h"

// The settings a replay carries: fixed for the whole game.
struct Tgame_settings {
    int floor_shrink;    // 1: platforms narrow as the tower rises
    int floor_size;      // 0..4, see floor_size_modifiers
    int start_speed;     // 0..5, see start_speeds
    int speed_increase;  // 1: faster every 30 seconds
    int gravity;         // 0..2, see gravity_modifier
    int rejump;          // holding jump re-jumps on every landing
};

// The classic game's settings (what an uncustomised replay holds).
Tgame_settings classic_settings();
// Any setting other than the classic one makes a custom game.
int is_custom_settings(const Tgame_settings &s);

// One run of equal jumps and one finished combo, as the check report lists them.
struct Tgd_combo {
    int32_t start;    // floor where the combo began
    int32_t end;      // start plus the floors covered
    int32_t length;   // floors covered
};

struct Tgd_jump_sequence {
    int32_t start;    // floor where the run began
    int32_t dist;     // floor difference of each jump
    int32_t num;      // number of jumps
};

// What happened in a step, for others to turn into sounds, counters and pictures.
enum {
    EV_JUMP_LOW = 1 << 0,     // a jump, by its height (the speed it leaves with)
    EV_JUMP_MEDIUM = 1 << 1,
    EV_JUMP_HIGH = 1 << 2,
    EV_LAND = 1 << 3,         // feet on a platform again
    EV_EDGE = 1 << 4,         // standing on an edge for a while
    EV_SPEED_UP = 1 << 5,     // the tower scrolls faster
    EV_HURRY = 1 << 6,        // the hurry-up sign rises (always with a speed-up)
    EV_THUD = 1 << 7,         // the fallen player hits the bottom
    EV_FALLING = 1 << 8,      // the player fell off the screen: he dies
    EV_CELEBRATION = 1 << 9,  // every 50 floors (celebrated_floor)
    EV_COMBO = 1 << 10,       // a combo ended and scored (combo, combo_tier)
    EV_GAME_OVER = 1 << 11,   // the fall passed far below the screen
    EV_JUMP_SEQUENCE = 1 << 12, // runs of equal jumps closed (sequences)
    EV_SPARK = 1 << 13,       // a spinning combo jump trails a spark (spark_x, spark_y)
    EV_FALL_ENDED = 1 << 14,  // the dead player's fall has run its course
};
#define EV_JUMP (EV_JUMP_LOW | EV_JUMP_MEDIUM | EV_JUMP_HIGH)

// The state of play that lives across steps.
struct Tplay_state {
    int step_count;
    int speeds[9];       // fall_count thresholds of the speed-ups
    int scroll;          // scroll speed; -1 before the tower starts to scroll
    int next_speed;
    int next_aight;      // floor of the next celebration
    int falling;         // steps since death, until the thud
    int game_over;
    int numComboJumps;
    int totComboFloors;
    int lastJumpLength;
    int old_x, old_y;    // the player's position at the start of the step, truncated
};

struct Tgame_state {
    Tmap map;
    Tplayer player;
    Tplay_state ps;
    uint32_t rand_state;   // the tower's generator (game_rand's arithmetic)
    int collision_type;
    Tgd_jump_sequence jumpSequence;  // the run of equal jumps in progress
    int gdLastJumpDiff;
    int gdComboStart;
    int hurry_y;           // screen y of the hurry-up sign; 480 parks it below
    int fall_count;        // steps since the tower began to scroll
    int clock_angle;
    int reward_time;       // steps left of the reward picture
    int32_t reward_scale;  // 16.16 fixed point: 65536 = natural size
    int reward_shown;      // tier of the last reward (its picture), or -1

    // What the last step produced beside its event bits.
    Tgd_combo combo;       // EV_COMBO
    int combo_tier;        // EV_COMBO: 0..9
    Tgd_jump_sequence sequences[2];  // EV_JUMP_SEQUENCE
    int sequence_count;
    int celebrated_floor;  // EV_CELEBRATION
    int spark_x, spark_y;  // EV_SPARK
    double jump_x;         // the player's x when he jumped (the sound's pan)
    double land_x;         // and when he landed
};

// The game being played: what the screens draw. The step itself never reaches it.
extern Tgame_state game;
