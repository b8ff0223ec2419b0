// The game's nine menus and the caption lists of its selections.
#pragma once
#include "ui/menu.h"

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
