// Menu items, the menu values that the options, the profile and new games read,
// and the engine that runs a menu table at the tick.
#pragma once
#include <allegro.h>
#include <cstdint>

#include "platform/control.h"

struct Tmenu {
    char caption[128];
    int32_t return_select;
    int32_t return_left;
    int32_t return_right;
    int32_t flags;
    void *data;
};

enum {
    MENU_CURSOR = 0x01,
    MENU_SLIDER = 0x02,
    MENU_YESNO = 0x04,
    MENU_SELECTION = 0x08,
    MENU_FLOOR = 0x10,
    MENU_CHAR = 0x20,
    MENU_KEY = 0x40,
    MENU_LAST = 0x80,
};

struct Tmenu_params {
    FONT *font;
    int32_t font_height;
    Tcontrol ctrl;
    BITMAP *bullet;
    int32_t pos;
    DATAFILE *data;
    int32_t fo;
    int32_t preview_top;   // no preview reaches above this row: the inner edge of the menu's panel
};

struct Tmenu_slider {
    int32_t value, min, max, step;
};

struct Tmenu_selection {
    int32_t value;
    int32_t size;
    char *caption[32];
};

struct Tmenu_floor_selection {
    int32_t value;
    int32_t max;
};

struct Tmenu_char_selection {
    int32_t value;
    int32_t max;
    BITMAP *bmp;
    PALETTE pal;
};

extern Tmenu_params menu_params;
extern Tmenu_selection eyecandy_selection;
extern Tmenu_selection scroll_speed_selection;
extern Tmenu_selection floor_size_selection;
extern Tmenu_selection gravity_selection;
extern Tmenu_slider snd_volume_slider;
extern Tmenu_slider msc_volume_slider;
extern Tmenu_floor_selection floors;
extern Tmenu_char_selection play_char;

struct Tprofile;
// The start-floor choice a game opens with: up to the hundreds the profile's best floor
// reached (at most 9), the profile's start floor within that.
void set_start_floor_choice(const Tprofile *p);

int get_slider_value(Tmenu_slider *s);
int get_selection_value(Tmenu_selection *s);
void key_to_str(int k, char *dest);
void build_menu_string(Tmenu *m, char *dest);

// ---- engine -----------------------------------------------------------------

// Horizontal offset from one item to the next of the menu being run.
extern int stepIn;

// Puts the cursor on item sel_pos of m (kept within the menu) and caches the font height.
void reset_menu(Tmenu *m, Tmenu_params *mp, int sel_pos);
// Draws every item of m with the first at (cx, y), each further one dx to the right.
void draw_menu(BITMAP *bmp, Tmenu *m, Tmenu_params *mp, int cx, int y, int dx);
// One pass: draws m and, given a control set, moves the cursor and answers the code
// of the pass; hands back the current item's data and sets mp->pos. escape is the
// pass's one reading of the Escape key.
int update_game_menu(BITMAP *bmp, Tmenu *m, Tmenu_params *mp, Tcontrol *c, int x, int y,
                     void **data, bool escape);
// Runs menu until an item's code ends it or the window's close button is pressed;
// callback (or a cleared bmp) is the background of every pass.
int handle_menu(Tmenu *menu, Tmenu_params *mp, Tcontrol *c, BITMAP *bmp, void (*callback)(),
                int x, int y, int dx);
