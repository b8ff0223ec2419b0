// The character in play: its text file, its fifteen frames (from a frame sheet or a
// packed character file), its sounds and music, and their release.
#pragma once
#include <allegro.h>
#include <cstdio>
#include <string>

#define CUSTOM_FRAMES 15

typedef struct Tcustom {
    char name[128];
    BITMAP *frame[CUSTOM_FRAMES];  // screen depth, magenta where transparent
    PALETTE pal;
    SAMPLE *jump_sound[3];         // 0 low, 1 medium, 2 high
    SAMPLE *falling;               // "[death]"
    SAMPLE *edge;                  // "[edge]"
    SAMPLE *yo;                    // "[greeting]"
    SAMPLE *wazup;                 // "[pause]"
    SAMPLE *bg_music;
    MIDI *bg_midi;
    int uses_datafile;
    DATAFILE *df;                  // packed character file, kept for the game's length
    int ok;
} Tcustom;

extern Tcustom custom;

int init_custom(Tcustom *c, const char *name, int uses_datafile);
int load_frames(Tcustom *c);
BITMAP *load_character_bmp(const char *name, int *uses_datafile, RGB *pal);
char *get_string_data(const char *key, char *string);
void clear_trailing_whitespace(char *data);
void custom_alert(const char *txt1, const char *txt2);

int load_sounds(Tcustom *c);
SAMPLE *loadCustomSoundFILE(const char *tag, const char *filename);
SAMPLE *loadCustomSoundDF(DATAFILE *df, int id);
int destroy_custom_data(Tcustom *c);

// The library's alert box when there is a screen, nothing otherwise.
void custom_alert_box(const char *txt1, const char *txt2);
// Where custom_alert sends a bad character file's alert: nowhere (null) until a normal start
// sets custom_alert_box, so tests and check mode never block (tests catch alerts here).
void set_character_alert(void (*alert)(const char *txt1, const char *txt2));

// The text-file reader, shared by the frame and sound loaders.
// Reads one whole line (without its line end) into line; a line longer than 1023
// characters sets overlong. Answers false at the end of the file.
bool read_text_line(FILE *f, std::string &line, bool &overlong);
// A tag value is a path inside the character's folder: refuses absolute paths and "..".
bool is_safe_character_value(const char *value);
// Value of the first line carrying tag; false when missing or refused.
bool find_tag_value(FILE *f, const char *tag, std::string &value);
// "characters/<name>/<name>.txt"
std::string character_text_path(const char *name);
