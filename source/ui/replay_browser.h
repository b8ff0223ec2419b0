// The replay browser: the listing of a replay folder, its order, and the sliding panel
// that shows, sorts, deletes, enters and picks replays.
#pragma once
#include <allegro.h>
#include <cstdint>
#include <string>

struct Treplay;
struct Tcontrol;

// One entry of the listing.
struct Treplay_post {
    std::string full_path;   // the scanned folder, a separator and the entry's name
    uint8_t directory;       // 1 for a folder
    uint8_t parent;          // 1 for ".."
    int32_t version;         // 0 current (and folders), 1 or 130 for older files
    int32_t score, floor, combo;  // sort values, read at the rescan
};

#define MAX_VKR_FILES 1024
#define REPLAY_PATH_SIZE 1024

extern Treplay_post vkr_file_list[MAX_VKR_FILES];
extern int num_vkr_files;

// Empties the listing, scans path (ending with a separator) and sorts it by
// options.sort_method (1 name, 2 score, 3 combo, 4 floor).
void update_file_list(const char *path);
// Empties the listing.
void clear_file_list();
// The scan's callback: lists folders and replay files; always 0 (the scan goes on).
int add_vkr_file(const char *filename, int attrib, void *param);
// The listing's order: negative when c comes first, positive when d does.
int my_strcmp(const Treplay_post *c, const Treplay_post *d);

// The browser's state between passes; a pass is a function of it and one input.
struct Treplay_browser {
    char *path;              // the caller's 1024-byte folder, edited in place
    int page_size;           // lines of the list
    int curr_file_id;        // the cursor
    int offset;              // first shown entry
    Treplay *rep;            // the replay loaded for the cursor, or none
    std::string rep_path;    // the entry rep was read for ("" none read): kept until the
                             // cursor or the folder changes, so a damaged file is read once
    int pageY;               // the panel's top
    int ctrl_wait;           // joystick repeat delay
    int need_to_update;      // a rescan is due
    int done;                // 1 chosen, -1 left
};

void init_replay_browser(Treplay_browser *b, char *path, int page_size);
// Steps of one pass after the tick reset: rescan, cursor check, the cursor's replay read
// when the entry under it is new (a rescan counts as new), the joystick (its action flags)
// fed as keys, one key from the buffer, the slide.
void replay_browser_pass(Treplay_browser *b, int joy_flags);

// The modal browser; the chosen replay (the caller owns it) or none.
Treplay *replay_selector(Tcontrol *ctrl, char *path);

// The scroll-bar thumb, relative to the track's top: its top and its bottom.
void replay_thumb(int entries, int max_posts, int offset, int *top, int *bottom);
void draw_replay_selector(BITMAP *bmp, Treplay *rep, Treplay_post *file_list, int selection,
                          int offset, int max_posts, int x, int y);
// Darkening of the picture behind the panel at pageY.
int replay_browser_shade(int pageY);
// One fifth of the way from pageY toward target, as the slide moves.
int replay_browser_slide(int pageY, int target);
