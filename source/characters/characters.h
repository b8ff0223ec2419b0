// Playable characters found on disk: every folder under "characters/" that holds a
// text file named after it. The table is built once at start-up for the menu.
#pragma once
#include <allegro.h>

#define CHARACTER_NAME_LEN 63   // the longest name a profile can keep as its character

typedef struct Tcharacter {
    char filename[1024];   // never filled or read
    BITMAP *bmp;           // preview: the first animation frame
    int ok;                // 1 when bmp is present
    char name[128];        // folder name = character name
    int uses_datafile;     // 1 packed character file, 0 frame sheet with sound files
    PALETTE pal;           // palette of the preview (entry 0 is the mask colour)
} Tcharacter;

// Allocated (zeroed) by scan_characters; destroy_characters releases it.
extern Tcharacter *characters;
extern int num_chars;
extern int curr_char;

// Scans the characters folders and fills the table. 1, or 0 when no character is usable.
int scan_characters();

// Makes the last character whose name matches name (case-blind) current: its index, or
// -1 when none does (curr_char stays).
int select_character(const char *name);

// Calls cb(path, attributes, param) for each sub-folder of basedir (ending in a separator).
int for_each_directory(const char *basedir, int (*cb)(const char *, int, void *));

// Callbacks of the counting pass and the loading pass; both answer 0 so the scan goes on.
int check_dir(const char *filename, int attrib, void *param);
int load_character(const char *filename, int attrib, void *param);

// Releases every preview and the table (shutdown).
void destroy_characters();
