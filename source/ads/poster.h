// The main thread's side of the poster ads: the chosen ad and its picture and the
// poster's drawing; the menu's link step is in ads/poster_link.h.
#pragma once
#include <allegro.h>

struct QFNAdSpot;

extern QFNAdSpot *pQFNAd;      // own copy of the chosen ad, none until one was chosen
extern BITMAP *pQFNAdBitmap;   // its picture (32-bit with alpha), none when it did not load

// Picks the poster once after start-up (never in check mode): logs "Got ad: %s".
void load_new_ad_image();

// Loads a poster picture only when the picture check passes it (a PNG of any colour type
// and bit depth) with a width and height of at most 640 x 480; always answers a 32-bit
// picture, opaque unless the PNG has an alpha channel or a transparency chunk, or none,
// logging "Refused poster PATH: why".
BITMAP *load_poster_picture(const char *path);

// 1 when the mouse at (x, y) is on the poster as drawn: its size from (0, 280).
int poster_mouse_inside(int x, int y);

// Draws the poster at (0, 280) with the alpha blender; nothing without a picture.
void draw_poster(BITMAP *dest);
