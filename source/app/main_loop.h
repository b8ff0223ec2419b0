// The menu phase of the program: the menus set up after start-up, the main menu loop
// with the screens it dispatches to, and the credits that end it.
#pragma once

struct BITMAP;
struct Tmenu;
struct Tmenu_params;

// Where the main menu's plate stands (drawn by the main menu's screen) and its first item:
// 5 px under the plate's top, so that the last one's shadow stays off its bottom frame.
#define MAIN_MENU_PLATE_X 330
#define MAIN_MENU_PLATE_Y 280
#define MAIN_MENU_ITEMS_Y 280

// Greeting scroller, menu parameters and controls, the main menu's cursor.
void prepare_menus();
// From the menu music to the credits; the caller then shuts down.
void run_main_menu();
// Menu m at the main menu's place, over its plate.
void draw_main_menu_items(BITMAP *bmp, Tmenu *m, Tmenu_params *mp);
