// The replay browser: the sliding panel over the listing of a replay folder
// (ui/replay_list.h) that shows, sorts, deletes, enters and picks replays.
#pragma once
#include <allegro.h>

#include <string>
#include <vector>

#include "ui/replay_list.h"

struct Treplay;
struct Tcontrol;

#define REPLAY_PATH_SIZE 1024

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
    std::vector<std::string> shown_next;   // lines of what the pass did, for the caller to
                                           // log once the pass's frame is on the screen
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
