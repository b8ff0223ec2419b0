// The main thread's side of the poster ads: the chosen ad and its picture, the menu's
// link step (F5 or a click on the poster) and the poster's drawing.
#pragma once
#include <allegro.h>

struct QFNAdSpot;

extern QFNAdSpot *pQFNAd;      // own copy of the chosen ad, none until one was chosen
extern BITMAP *pQFNAdBitmap;   // its picture (32-bit with alpha), none when it did not load
extern int lastMouseB;         // mouse buttons seen by the previous link step

// Picks the poster once after start-up (never in check mode): logs "Got ad: %s".
void load_new_ad_image();

// Loads a poster picture only when it is a PNG by signature whose header gives a width
// and height of at most 640 x 480; always answers a 32-bit picture, opaque unless the PNG
// has an alpha channel, or none.
BITMAP *load_poster_picture(const char *path);

// 1 when the mouse at (x, y) is on the poster: the lower-left corner of its size.
int poster_mouse_inside(int x, int y);

// The main menu's link step, once per pass: opens the link on F5 or a fresh left press
// on the poster, shows "Go online!", and sets the hand or arrow cursor. Before the link
// opens the full-screen option is cleared and apply_full_screen_option puts it in effect.
void poster_link_step(void (*apply_full_screen_option)());

// Draws the poster at (0, 280) with the alpha blender; nothing without a picture.
void draw_poster(BITMAP *dest);
