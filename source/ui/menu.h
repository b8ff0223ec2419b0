// The menu engine: item texts, key names, and one menu table run at the tick.
#pragma once
#include <allegro.h>

#include "platform/control.h"
#include "ui/menu_tables.h"   // the items, their values and the menus' parameters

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
