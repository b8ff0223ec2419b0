// The session's stored state, copied between passes and stored from any thread.
#include "records/session_copy.h"

#include <cstring>
#include <mutex>

#include "platform/atomic_file.h"
#include "platform/control.h"
#include "platform/directories.h"
#include "records/hisc.h"
#include "records/options.h"
#include "records/profile.h"
#include "records/profile_list.h"

namespace {
struct Tsession_copy {
    bool taken = false;
    Toptions options;
    Thisc posts[NUM_HISC_TABLES][HISC_POSTS];
    Thisc_table tables[NUM_HISC_TABLES];
    Thisc_table *table_places[NUM_HISC_TABLES]; // null where the game has no table
    bool has_profile = false;
    Tprofile profile;
    Tcontrol controls;
};

// Lock order: a store section first, then this.
std::mutex copy_lock;
Tsession_copy copy;
int kept = 0;   // Tsession_copy_kept alive (main thread only)
} // namespace

void forget_session_copy()
{
    std::lock_guard<std::mutex> hold(copy_lock);
    copy.taken = false;
}

Tsession_copy_kept::Tsession_copy_kept() { kept++; }

Tsession_copy_kept::~Tsession_copy_kept()
{
    if (--kept == 0) take_session_copy();
}

void take_session_copy()
{
    if (kept > 0) return;
    std::lock_guard<std::mutex> hold(copy_lock);
    copy.options = options;
    for (int i = 0; i < NUM_HISC_TABLES; i++) {
        copy.table_places[i] = nullptr;
        if (!hisc_tables[i]) continue;
        Thisc_table &t = copy.tables[i];
        memcpy(t.name, hisc_tables[i]->name, sizeof t.name);
        memcpy(copy.posts[i], hisc_tables[i]->posts, sizeof copy.posts[i]);
        t.posts = copy.posts[i];
        copy.table_places[i] = &t;
    }
    copy.has_profile = profile != nullptr;
    if (profile) {
        copy.profile = *profile;
        profile_settings_from(&copy.profile, &options);
        copy.controls = *get_controls();
    }
    copy.taken = true;
}

bool save_session_copy()
{
    Tstore_section whole;
    std::lock_guard<std::mutex> hold(copy_lock);
    if (!copy.taken) return false;
    log2file("Saving config");
    save_config_of(&copy.options, copy.table_places);
    if (copy.has_profile) {
        log2file("Saving profile '%s'", copy.profile.handle);
        save_profile_with(&copy.profile, &copy.controls);
    }
    return true;
}
