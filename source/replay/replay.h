// Replays: the recorded controls of one game with its settings, claimed results and
// timing samples, and the "vkr" file they are stored in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "sim/controls.h"   // the bits of a record

#define REPLAY_MAGIC "VKR140"
#define REPLAY_HEADER_BYTES 2212   // file offset of the first record
#define REPLAY_RECORD_BYTES 5      // cycle_count (4) then key_flags (1)
#define REPLAY_TC_SLOTS 100        // timing-sample slots per series

// One run of unchanged controls.
struct Trecord {
    uint8_t key_flags;
    int32_t cycle_count;   // further steps the same flags last (0: one step)
};

struct Treplay {
    char header[6];        // "VKR140", no terminator
    int32_t size;          // number of records
    char name[32];
    char date[32];
    int32_t checksum;
    int32_t score;
    int32_t floor;
    int32_t combo;
    int32_t no_combo_top_floor;
    int32_t biggest_lost_combo;
    int32_t ccc[5];
    int32_t jc[5];
    int32_t floor_shrink;
    int32_t floor_size;
    int32_t start_speed;
    int32_t speed_increase;
    int32_t gravity;
    int32_t rejump;
    int32_t random_seed;
    char comment[42];
    int32_t tc_posts;
    float tc_c_data[REPLAY_TC_SLOTS];
    float tc_q_data[REPLAY_TC_SLOTS];
    float tc_t_data[REPLAY_TC_SLOTS];
    float tc_s_data[REPLAY_TC_SLOTS];
    float tc_f_data[REPLAY_TC_SLOTS];
    Trecord *data;         // owned; room for size + 4 records
};

// A new replay named "Gorvin", dated "no date", zero elsewhere; none when size is negative
// or memory runs out.
Treplay *create_replay(int size);
// Frees the records and the replay; accepts none.
void destroy_replay(Treplay *r);
// The replay stored in filename, or none (missing, wrong magic, damaged, bad checksum,
// settings the game cannot play). The loaded replay's checksum field holds 0.
Treplay *load_replay(const char *filename);
// Writes r (with its first size records) to path+file, stamping the date when make_new_date
// is 1. Sets r->size and r->checksum. 0 on success, -1 on any failure (the old file is kept).
int save_replay(const char *path, const char *file, Treplay *r, int size, int make_new_date);
// The 32-bit checksum of a replay; reads nothing but r.
int32_t calc_replay_checksum(const Treplay *r);
// Property 2: stored score, 3: combo, 4: floor, else 0; negative codes for other files:
// -1000 not a replay, -1001 "VKR001", -1130 "VKR130", -1 no replay made; 0 file did not open.
int get_replay_property(const char *filename, int property);
// The stored results a listing sorts by.
struct Treplay_values {
    int32_t score = 0, combo = 0, floor = 0;
};
// One read of filename's header (its records are neither read nor allocated): 0 and the
// stored values for a current replay, else get_replay_property's code (values 0). Logs as
// get_replay_property(filename, property) does.
int probe_replay_header(const char *filename, int property, Treplay_values *values);

// Building blocks of the file format, public for the tests.
// One step of the timing-series sum: acc + sample * weight in extended precision,
// truncated to 64 bits; NaN or beyond the 64-bit range gives 0.
uint32_t replay_checksum_sample_step(uint32_t acc, float sample, uint32_t weight);
// Stamps the date of tm (local time) into r->date.
void stamp_replay_date(Treplay *r, const struct tm *tm);
// Text of a fixed-width field that may lack its terminator.
std::string replay_field_text(const char *field, size_t width);
// The game settings lie within the ranges the game indexes with them.
int replay_settings_valid(const Treplay *r);

struct Tplayer;
// Puts the results reached into the replay (the claims of a recorded game).
void write_results_into_replay(Treplay *r, const Tplayer *p, int rejump);
