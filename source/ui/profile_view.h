// The profile viewer: the statistics pages, rank icon and next-rank hint on the large
// panel, sliding in over the current screen.
#pragma once
#include <allegro.h>

struct Tprofile;

// Draws every line of text that ends with a line end at (x, y), 10 pixels apart, and
// answers the y below the last one. A line is cut at 255 characters.
int draw_buffer(BITMAP *bmp, const char *text, int x, int y);
// The viewer's page for p: the panel with its texts, the rank icon and the hint.
BITMAP *make_profile_page(const Tprofile *p);
// Shows p until a key or the jump control; answers 0.
int view_profile(Tprofile *p);
