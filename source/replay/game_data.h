// The results actually reached while a replay is re-simulated, and the XML check report
// that sets them beside the replay's claims.
#pragma once
#include <cstdint>
#include <string>

struct Treplay;

#define GD_MAX_COMBOS 5000
#define GD_MAX_JUMPS 5000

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
// The whole report as a new text (free() it), following the switches of cmdline;
// none when memory runs out or gd has no replay.
char *getGameDataXML(Tgame_data *gd);
// Text made safe for XML character data and attribute values.
std::string xml_escape(const std::string &text);
