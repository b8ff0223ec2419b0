// The list of existing profiles, and the settings shared by the current profile and the options.
#include "records/profile_list.h"
#include "platform/directories.h"
#include "platform/file_search.h"
#include "records/options.h"
#include "records/profile.h"

#include <allegro.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

// Rebuilt from scratch by rebuild_profile_list and grown one row at a time by add_profile.
// numProfiles counts the rows, including the placeholder row 0.
Tavailable_profile *profiles = nullptr;
int numProfiles = 0;
char replay_directory[1024];

// Called for each folder found under the profiles folder. It always answers 0, so the walk goes on
// to the next folder even when a row could not be added.
int add_profile(const char *filename, int, void *)
{
    const char *name = get_filename(filename);
    // Skips ".", ".." and any hidden folder.
    if (name[0] == '.')
        return 0;
    // A folder name that cannot be a handle is not a profile.
    if (!is_safe_file_name(name, sizeof(Tavailable_profile::handle) - 1))
        return 0;
    char dir[1024];
    get_profile_dir_for_profile(dir, sizeof dir, name);
    std::string file = std::string(dir) + name + ".vkp";
    if (!bytes_exists(file.c_str()))
        return 0;
    // On a failed realloc the list stays as it was and this folder is left out.
    Tavailable_profile *grown =
        (Tavailable_profile *)realloc(profiles, (numProfiles + 1) * sizeof(Tavailable_profile));
    if (!grown)
        return 0;
    profiles = grown;
    // Zeroes the new row so its handle is terminated whatever the copy below writes.
    memset(&profiles[numProfiles], 0, sizeof(Tavailable_profile));
    snprintf(profiles[numProfiles].handle, sizeof profiles[numProfiles].handle, "%s", name);
    numProfiles++;
    return 0;
}

int rebuild_profile_list(Tavailable_profile **out)
{
    // The old list goes first. If calloc fails, the list is null with 0 rows and *out receives
    // null.
    free(profiles);
    profiles = (Tavailable_profile *)calloc(1, sizeof(Tavailable_profile));
    numProfiles = 0;
    if (profiles) {
        strcpy(profiles[0].handle, "CREATE NEW PROFILE");
        numProfiles = 1;
        char dir[1024];
        get_profiles_dir(dir, sizeof dir);
        std::string pattern = std::string(dir) + "/*";
        // Only entries with the directory attribute are visited, each passed to add_profile.
        bytes_for_each_file_ex(pattern.c_str(), FA_DIREC, 0, add_profile, nullptr);
    }
    if (out)
        *out = profiles;
    return numProfiles;
}

int profile_name_taken(const char *name)
{
    // The guest's name is refused in any case, "GUEST" as well, whether or not a folder of that
    // name exists.
    if (strcasecmp(name, "guest") == 0) {
        log2file(" profile name '%s' is the guest's", name);
        return 1;
    }
    char dir[1024];
    get_profiles_dir(dir, sizeof dir);
    std::string pattern = std::string(dir) + "/*";
    struct Search {
        const char *name;
        int taken;
    } search = {name, 0};
    // The folders on disk decide: the list may be older than the guest or another profile.
    bytes_for_each_file_ex(pattern.c_str(), FA_DIREC, 0, [](const char *path, int, void *param) {
        Search *s = (Search *)param;
        const char *folder = get_filename(path);
        // Example with name "bob": a folder "Bob" counts as taken even without a profile file in
        // it. A folder "bob" counts only when it holds "bob.vkp".
        if (strcasecmp(folder, s->name) != 0)
            return 0;
        // A folder of that very name is only taken when it holds its profile: a deleted
        // profile's folder may still hold its replays.
        if (strcmp(folder, s->name) != 0 || bytes_exists((std::string(path) + "/" + folder + ".vkp").c_str()))
            s->taken = 1;
        // A nonzero answer ends the walk at the first taken folder.
        return s->taken;
    }, &search);
    if (search.taken)
        log2file(" profile name '%s' is taken", name);
    return search.taken;
}

std::string profile_replay_folder(const char *handle)
{
    char dir[1024];
    get_profile_dir_for_profile(dir, sizeof dir, handle);
    return std::string(dir) + "replays/";
}

void take_profile_settings()
{
    if (!profile)
        return;
    options.msc_volume = profile->msc_volume;
    options.snd_volume = profile->snd_volume;
    options.jump_hold = profile->jump_hold;
    options.flash = profile->flash;
    std::string folder = profile_replay_folder(profile->handle);
    // The copy needs room for the terminator too. A folder path of 1024 or more characters leaves
    // the previous replay folder in place.
    if (folder.size() < sizeof replay_directory)
        memcpy(replay_directory, folder.c_str(), folder.size() + 1);
}

void profile_settings_from(Tprofile *p, const Toptions *o)
{
    p->msc_volume = o->msc_volume;
    p->snd_volume = o->snd_volume;
    p->jump_hold = o->jump_hold;
    p->flash = o->flash;
}

void syncProfileFromOptions()
{
    // Without a current profile there is nothing to update.
    if (profile)
        profile_settings_from(profile, &options);
}
