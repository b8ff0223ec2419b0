// The profile screens: the viewer (the statistics pages, rank icon and next-rank hint on
// the large panel, sliding in over the current screen), the chooser and the first-run
// dialog that asks a new player for a name.
#pragma once
#include <allegro.h>

struct Tprofile;
struct Tavailable_profile;
struct Tcontrol;

// ---- the viewer ----

// Draws every line of text that ends with a line end at (x, y), 10 pixels apart, and
// answers the y below the last one. A line is cut at 255 characters.
int draw_buffer(BITMAP *bmp, const char *text, int x, int y);
// The same for a column of counters from x to right: each "label  number" line with its
// number right-aligned at right and its label cut to the room left of it.
int draw_counters(BITMAP *bmp, const char *text, int x, int y, int right);
// The large panel's frame at its right, which the page's texts stay inside.
#define PROFILE_PAGE_FRAME 20
// The viewer's page for p: the panel with its texts, the rank icon and the hint.
BITMAP *make_profile_page(const Tprofile *p);
// Shows p until a key or the jump control; answers 0.
int view_profile(Tprofile *p);

// ---- the chooser and the first run ----

// The chooser panel with its top-left corner at (x, y).
void draw_profile_selector(BITMAP *bmp, const Tprofile *current_profile, const Tavailable_profile *list,
                           int count, int selection, int offset, int max_posts, int x, int y);
// The chooser: the record of the chosen or newly created profile, or none. It may delete
// profiles and rebuild the list on the way.
Tprofile *select_profile(Tprofile *current_profile, Tavailable_profile *list, int count, Tcontrol *ctrl);
// The first-run dialog; it always leaves a current profile in the global profile.
void force_create_profile();
