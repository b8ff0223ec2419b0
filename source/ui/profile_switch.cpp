// Making a profile current, and the menu's sync from it.
#include "ui/profile_switch.h"

#include <cstdio>
#include <cstdlib>

#include "platform/control.h"
#include "records/options.h"
#include "records/profile.h"
#include "records/profile_list.h"
#include "records/session_copy.h"
#include "ui/character_choice.h"
#include "ui/menu_tables.h"
#include "ui/profile_screens.h"
#include "ui/services.h"

void syncOptionsFromProfile()
{
    if (!profile)
        return;
    take_profile_settings();
    snd_volume_slider.value = options.snd_volume;
    msc_volume_slider.value = options.msc_volume;
    eyecandy_selection.value = options.flash;
    // the new profile's own start floor, before the menu writes the choice back into it
    set_start_floor_choice(profile);
    set_current_avatar();
}

void change_profile()
{
    Tsession_copy_kept until_switched;
    if (profile) {
        syncProfileFromOptions();
        save_profile(profile);
    }
    auto *choose = ui_services().choose_profile ? ui_services().choose_profile : select_profile;
    Tprofile *chosen = choose(profile, profiles, numProfiles, &ctrl);
    if (!chosen)
        return;
    if (chosen != profile)
        free(profile);
    profile = chosen;
    snprintf(options.lastProfile, sizeof options.lastProfile, "%s", profile->handle);
    syncOptionsFromProfile();
    save_config();
    rebuild_profile_list(nullptr);
}
