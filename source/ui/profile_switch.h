// Making a profile current: the profile menu's change of profile, and the menu's values,
// character and replay folder taken from the current profile.
#pragma once

struct Tprofile;
struct Tavailable_profile;
struct Tcontrol;

// Current profile -> options, menu values, character and replay folder.
void syncOptionsFromProfile();

// The profile change of the profile menu: stores the current profile, runs the chooser
// and makes its answer current, remembered for the next start.
void change_profile();
