// The game's nine menus: their items, the values the items show or edit (which the options,
// the profile and new games read), the menus' parameters and the selections' captions.
#pragma once
#include <allegro.h>
#include <cstdint>

#include "platform/control.h"

struct Tprofile;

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

// What choosing an item does: the code the menu engine acts on or hands back to the
// caller. The numbers show in the engine's "unknown return value" box: keep them.
enum {
    MENU_PLAY_GAME = 101,         // a classic game; "Play Again" after a game
    MENU_OPEN_SUBMENU = 103,      // the table in the item's data
    MENU_SHOW_INSTRUCTIONS = 104,
    MENU_VIEW_HIGH_SCORES = 105,
    MENU_EXIT = 107,
    MENU_BACK = 108,              // also "Main Menu" after a game
    MENU_SLIDER_UP = 109,
    MENU_SLIDER_DOWN = 110,
    MENU_SELECTION_DOWN = 111,
    MENU_SELECTION_UP = 112,
    MENU_TOGGLE = 113,            // a yes/no item
    MENU_BIND_KEY = 114,
    MENU_FLOOR_DOWN = 118,
    MENU_FLOOR_UP = 119,
    MENU_CHARACTER_DOWN = 120,
    MENU_CHARACTER_UP = 121,
    MENU_LOAD_REPLAY = 122,
    MENU_SAVE_REPLAY = 123,
    MENU_WATCH_REPLAY = 124,
    MENU_VIEW_PROFILE = 131,
    MENU_CHANGE_PROFILE = 132,
    MENU_PLAY_CUSTOM_GAME = 133,
};

// The main menu tree.
extern Tmenu main_menu[];
extern Tmenu play_menu[];
extern Tmenu custom_menu[];
extern Tmenu profile_menu[];
extern Tmenu opt_menu[];
extern Tmenu gfx_menu[];
extern Tmenu snd_menu[];
extern Tmenu ctrl_menu[];
// The post-game menu.
extern Tmenu replay_menu[];

// Fills a selection with fresh copies of its captions (start-up).
void set_selection_captions(Tmenu_selection *s, int value, int size, const char *const *captions);
// Gives the four selections their caption lists (values 0); start-up calls it once.
void set_menu_captions();

// Highest start floor a best floor unlocks: one more per 100 floors, 9 at most.
int start_floor_max(int best_floor);
// The start-floor choice a game opens with: up to the hundreds the profile's best floor
// reached (at most 9), the profile's start floor within that.
void set_start_floor_choice(const Tprofile *p);
