// The main menu's screen: drawn under the menu items on every pass, and the place
// where every value chosen in the menus takes effect.
#pragma once
#include <string>

// Where the main menu's plate stands (drawn here) and its first item:
// 5 px under the plate's top, so that the last one's shadow stays off its bottom frame.
#define MAIN_MENU_PLATE_X 330
#define MAIN_MENU_PLATE_Y 280
#define MAIN_MENU_ITEMS_Y 280

struct Tprofile;

extern char scroller_greetings[156];

void main_menu_callback();

// The head's tilt (a fixed-point angle) and bob (pixels) at frame count.
void head_pose(int count, int *tilt, int *bob);
// The screen's picture into swap_screen at frame count with head picture face: the layers
// that stay the same come from their composed copy.
void draw_main_menu_screen(int count, int face);
// Drops what the screen keeps of its pictures (the composed layers under the head, the part
// of the shadow's picture that is inked), for a picture changed in place.
void forget_menu_backdrop();
// The welcome line for p.
std::string welcome_text(const Tprofile *p);
// Steps 13 to 18 of the screen: the menu values copied into the options and the profile.
void apply_menu_values();
