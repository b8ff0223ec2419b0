// The profile chooser and the first-run dialog that asks a new player for a name.
#pragma once
#include <allegro.h>

struct Tprofile;
struct Tavailable_profile;
struct Tcontrol;

// The chooser panel with its top-left corner at (x, y).
void draw_profile_selector(BITMAP *bmp, const Tprofile *current_profile, const Tavailable_profile *list,
                           int count, int selection, int offset, int max_posts, int x, int y);
// The chooser: the record of the chosen or newly created profile, or none. It may delete
// profiles and rebuild the list on the way.
Tprofile *select_profile(Tprofile *current_profile, Tavailable_profile *list, int count, Tcontrol *ctrl);
// The first-run dialog; it always leaves a current profile in the global profile.
void force_create_profile();
