// The profile actions the menus offer: the statistics page and the profile chooser.
#pragma once

struct Tprofile;

// Shows p's statistics page until a key or the jump control; returns 0.
int view_profile(Tprofile *p);
// Stores the current profile, runs the chooser and switches to the chosen one.
void change_profile();
