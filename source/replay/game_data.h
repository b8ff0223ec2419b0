// The results actually reached while a replay is re-simulated, and the XML check report
// that sets them beside the replay's claims.
#pragma once
#include <cstdint>
#include <string>

#include "sim/state.h"

struct Treplay;

#define GD_MAX_COMBOS 5000
#define GD_MAX_JUMPS 5000

struct Tgame_data {
    Treplay *replay;  // not owned; the claimed results
    int32_t score;
    int32_t floor;
    int32_t combo;
    int32_t no_combo_top_floor;
    int32_t biggest_lost_combo;
    int32_t ccc[5];
    int32_t jc[5];
    int32_t comboPosts;
    Tgd_combo combos[GD_MAX_COMBOS];
    int32_t jumpPosts;
    Tgd_jump_sequence jumps[GD_MAX_JUMPS];
    int32_t left;
    int32_t right;
    int32_t jump;
};

// Switches of the check report (non-zero: on).
struct Tcommandline {
    int32_t jumps;
    int32_t combos;
    int32_t sd;
    int32_t keys;
    int32_t tiny;
};

extern Tcommandline cmdline;

// A new record with no replay and zero results; none when memory runs out.
Tgame_data *create_game_data();
// Frees the record; accepts none.
void destroy_game_data(Tgame_data *gd);
// Appends a copy of *c; dropped once 5000 are stored.
void add_combo(Tgame_data *gd, const Tgd_combo *c);
// Appends a copy of *js unless its num is 0 or 5000 are stored.
void add_jump_sequence(Tgame_data *gd, const Tgd_jump_sequence *js);
// The combos and runs of equal jumps a step closed (its events) into gd.
void record_game_events(Tgame_data *gd, unsigned events, const Tgame_state &g);
// Copies the results reached and the key presses of r into gd.
void fill_game_data(Tgame_data *gd, const Tplayer *p, const Treplay *r);
// Prints the check report of gd on standard output.
void print_check_report(Tgame_data *gd);
// The whole report as a new text (free() it), following the switches of cmdline;
// none when memory runs out or gd has no replay.
char *getGameDataXML(Tgame_data *gd);
// Text made safe for XML character data and attribute values.
std::string xml_escape(const std::string &text);
