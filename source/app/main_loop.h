// The menu phase of the program: the menus set up after start-up, the main menu loop
// with the screens it dispatches to, and the credits that end it.
#pragma once
#include "app/main_menu.h"   // where the plate and its items stand

struct BITMAP;
struct Tmenu;
struct Tmenu_params;


// Greeting scroller, menu parameters and controls, the main menu's cursor.
void prepare_menus();
// From the menu music to the credits; the caller then shuts down.
void run_main_menu();
// Menu m at the main menu's place, over its plate.
void draw_main_menu_items(BITMAP *bmp, Tmenu *m, Tmenu_params *mp);
