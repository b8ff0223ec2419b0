// The list of existing profiles and the settings shared by the profile and the options.
#pragma once
#include <string>

struct Tavailable_profile {
    char handle[32];
};

extern Tavailable_profile *profiles;   // row 0 is "CREATE NEW PROFILE"
extern int numProfiles;

// The current profile's replay folder; ends with a separator.
extern char replay_directory[1024];

int rebuild_profile_list(Tavailable_profile **out);
int add_profile(const char *filename, int attrib, void *param);
// A name a new profile may not take: the guest's, or one a profile folder on disk has,
// compared without case (logged).
int profile_name_taken(const char *name);
// The replay folder of a profile ("profiles/<handle>/replays/").
std::string profile_replay_folder(const char *handle);

// Current profile -> the options it shares and the replay folder (the menu's side is
// syncOptionsFromProfile in ui/profile_switch.h).
void take_profile_settings();
// Options -> current profile (volumes, jump hold, eye candy); precedes every save of it.
void syncProfileFromOptions();
// The same for any profile record and options record.
struct Tprofile;
struct Toptions;
void profile_settings_from(Tprofile *p, const Toptions *o);
