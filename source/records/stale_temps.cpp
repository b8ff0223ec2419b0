// Start-up's sweep of the saves' leftovers. Only exact temporary names of files the game
// stores in that folder go: a copy the player keeps under another name stays.
#include "records/stale_temps.h"
#include "platform/atomic_file.h"
#include "platform/directories.h"
#include "records/profile.h"

#include <dirent.h>
#include <string>

// True only when s is strictly longer than tail, so a name that is just ".vkr" does not match.
static bool ends_with(const std::string &s, const char *tail)
{
    std::string t = tail;
    return s.size() > t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

void remove_stale_record_temporaries()
{
    char config[1024];
    get_configfile_path(config, sizeof config);
    const std::string config_name = config;
    // In the game's own folder, only the settings file's temporaries are removed.
    remove_stale_temporaries("./", [&](const std::string &stored) { return stored == config_name; });

    char profiles_dir[1024];
    get_profiles_dir(profiles_dir, sizeof profiles_dir);
    DIR *d = opendir(profiles_dir);
    if (!d)
        return;
    while (struct dirent *e = readdir(d)) {
        const std::string handle = e->d_name;
        // Entries whose names could not be handles are passed over.
        if (!is_safe_file_name(handle.c_str(), PROFILE_HANDLE_LEN))
            continue;
        char dir[1024];
        get_profile_dir_for_profile(dir, sizeof dir, handle.c_str());
        // In a profile's folder, the temporaries of its record, its statistics text and its kept
        // damaged copy are removed. For handle "ann" the stored names matched are "ann.vkp",
        // "ann_stats.txt" and "ann.vkp.bad".
        remove_stale_temporaries(dir, [&](const std::string &stored) {
            return stored == handle + ".vkp" || stored == handle + "_stats.txt" ||
                   stored == handle + ".vkp.bad";
        });
        // In the replay folder, the temporaries of any safely named ".vkr" file are removed.
        remove_stale_temporaries(std::string(dir) + "replays/", [](const std::string &stored) {
            return ends_with(stored, ".vkr") && is_safe_file_name(stored.c_str(), 255);
        });
    }
    closedir(d);
}
