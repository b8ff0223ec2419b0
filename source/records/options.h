// The options record and the settings file "tower.cfg" (options, then the 15 high-score tables).
#pragma once

struct PACKFILE;

#define OPTIONS_RECORD_SIZE 632
#define CONFIG_FILE_SIZE (OPTIONS_RECORD_SIZE + 15 * 200)

struct Toptions {
    int flash;
    int checksum;
    int jump_hold;
    int full_screen;
    int floor_shrink;
    int floor_size;
    int start_speed;
    int speed_increase;
    int gravity;
    int msc_volume;
    int snd_volume;
    int sort_method;   // the replay browser's order: 1 name, 2 score, 3 combo, 4 floor
    char updateDate[16];
    char posterDate[16];
    char posterUrl[256];
    char posterSrc[256];
    int posterSize;
    char lastProfile[32];
    int timesStarted;
};

extern Toptions options;

// Names of the custom game's settings by stored value, as its menu lists them and a custom
// replay's panel shows them.
extern const char *const start_speed_names[6];
extern const char *const floor_size_names[5];
extern const char *const gravity_names[3];

void reset_options(Toptions *o);
int generate_options_checksum(Toptions *o);
void load_options(Toptions *o, PACKFILE *pf);
int save_options(Toptions *o, PACKFILE *pf);   // 0, or -1 when a write failed
int save_config();                              // 0, or -1 with the old file kept
// The same from the record and the 15 tables given.
struct Thisc_table;
int save_config_of(Toptions *o, Thisc_table *const tables[]);

// Start-up's reading of "tower.cfg": the options (defaults when the file is missing) and the
// 15 tables (a failing table becomes five "QFN" entries). Answers 1 when the file was read.
int load_config();
// The reading itself, from an open settings file: the record into *o, then the 15 tables.
void read_config(Toptions *o, PACKFILE *pf);

// The record as stored, byte for byte.
void options_to_bytes(const Toptions *o, unsigned char out[OPTIONS_RECORD_SIZE]);
void options_from_bytes(Toptions *o, const unsigned char in[OPTIONS_RECORD_SIZE]);
// Terminates the texts, clamps the values that index menus, and a bad lastProfile becomes "guest".
void options_sanitize(Toptions *o);
