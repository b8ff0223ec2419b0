// The list of existing profiles and the settings shared by the profile and the options.
#pragma once

struct Tprofile;
struct Tcontrol;

struct Tavailable_profile {
    char handle[32];
};

extern Tavailable_profile *profiles;   // row 0 is "CREATE NEW PROFILE"
extern int numProfiles;

int rebuild_profile_list(Tavailable_profile **out);
int add_profile(const char *filename, int attrib, void *param);
// A name that some listed profile already has, compared without case.
int profile_name_taken(const Tavailable_profile *list, int count, const char *name);

// Current profile -> options, menu values, character and replay folder.
void syncOptionsFromProfile();
// Options -> current profile (volumes, jump hold, eye candy); precedes every save of it.
void syncProfileFromOptions();

// The profile change of the profile menu: stores the current profile, runs the chooser
// and makes its answer current, remembered for the next start.
void change_profile();
// The chooser change_profile runs (select_profile; tests put their own here).
extern Tprofile *(*profile_chooser)(Tprofile *current, Tavailable_profile *list, int count, Tcontrol *c);
