// The player record.
#pragma once
#include <cstdint>

struct Tplayer {
    double x;        // centre; feet at x - 11 and x + 11
    double y;        // soles; standing on line L means y = L - 1
    double sx;       // horizontal speed, pixels per step
    double sy;       // vertical speed, negative upward
    int32_t level;
    int32_t score;
    int32_t best_combo;
    int32_t status;  // 0 standing, 1 rising, 2 falling after the top, 3 falling off
    int32_t jump_key;
    int32_t frame;
    int32_t in_combo;
    int32_t acc_level;
    int32_t acc_jumps;
    int32_t dead;
    int32_t rotate;
    int32_t angle;   // 16.16 fixed point, 256 to the turn
    int32_t edge;
    int32_t edge_drawn;
    int32_t shake;
    int32_t latest_combo;
    int32_t no_combo_top_floor;
    int32_t biggest_lost_combo;
    int32_t ccc[5];
    int32_t jcTop[5];
    int32_t jc[5];
};

enum { PLAYER_STANDING = 0, PLAYER_RISING = 1, PLAYER_FALLING = 2, PLAYER_FALLING_OFF = 3 };

extern const double max_speed;
extern const double gravity_modifier[3];

// The player the screens draw: the game state's.
Tplayer *get_player();

void reset_player(Tplayer *p);

struct Tgame_state;
struct Tgame_settings;

// The player's pieces of a step (sim/step.h), in its order.
void handle_player_input(Tgame_state &g, unsigned char flags, const Tgame_settings &s, unsigned *events);
int jump_player(Tplayer *p);
void update_player(Tplayer *p, const Tgame_settings &s);
// The jump's height class of a player leaving with vertical speed sy: 0 low, 1 medium, 2 high.
int jump_height(double sy);
