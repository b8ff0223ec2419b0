// The game's nine menus and the caption lists of its selections.
#pragma once
#include "ui/menu.h"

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

// Gives the four selections their caption lists (values 0); start-up calls it once.
void set_menu_captions();

// Highest start floor a best floor unlocks: one more per 100 floors, 9 at most.
int start_floor_max(int best_floor);
