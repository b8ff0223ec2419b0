// The player record, the controls of a step and the physics that move him.
#pragma once
#include <cstdint>

struct Tcontrol;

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

// The recorder's state (set by new_game).
extern int recording;     // 1 while a played game is recorded into demo
extern int rec_pos;       // index of the current key record
extern int rejump;        // holding jump re-jumps on every landing
// The recording was closed before death (the record array is full): from then on the
// controls are not applied, exactly as a playback past the last record.
extern int rec_closed;
// Playback: passes whose controls came from no record (the end mark or past the last one).
extern int rec_passes_without_keys;

Tplayer *get_player();   // ply[player_id]

void reset_player(Tplayer *p);
void handle_player_input(Tcontrol *ctrl);
int jump_player(Tplayer *p);
void update_player(Tplayer *p);

// Writes the end mark and the empty record behind the last record in use and closes the
// recording; later steps apply no controls. Used at the record limit.
void close_recording();
// Records a recording may use: every record it writes, the end mark and the empty record
// behind it included, stays below this count.
int recording_capacity();
