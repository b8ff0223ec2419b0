// The session's stored state, copied between passes and stored from any thread.
#include "records/session_copy.h"

#include <cstddef>
#include <cstring>
#include <mutex>
#include <vector>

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

// What a store of the copy writes, byte for byte where it matters: two equal images make the
// same files, but for the profile's save date and the checksums made from the rest.
typedef std::vector<unsigned char> Timage;

Timage config_image(const Tsession_copy &c)
{
    Timage out(OPTIONS_RECORD_SIZE);
    Toptions o = c.options;
    o.checksum = 0;
    options_to_bytes(&o, out.data());
    for (int i = 0; i < NUM_HISC_TABLES; i++) {
        const Thisc_table *t = c.table_places[i];
        out.push_back(t != nullptr);
        if (!t) continue;
        const unsigned char *name = (const unsigned char *)t->name;
        const unsigned char *posts = (const unsigned char *)t->posts;
        out.insert(out.end(), name, name + sizeof t->name);
        out.insert(out.end(), posts, posts + sizeof(Thisc) * HISC_POSTS);
    }
    return out;
}

Timage profile_image(const Tsession_copy &c)
{
    Timage out(PROFILE_RECORD_SIZE + CONTROL_BLOCK_SIZE);
    Tprofile p = c.profile;
    memset(p.saveDate, 0, sizeof p.saveDate);
    p.checksum = 0;
    profile_to_bytes(&p, out.data());
    control_to_block(&c.controls, out.data() + PROFILE_RECORD_SIZE);
    return out;
}

// Lock order: a store section first, then this.
std::mutex copy_lock;
Tsession_copy copy;
// What the stores of the copy wrote last (empty: nothing yet, or that save failed).
Timage stored_config, stored_profile;
int kept = 0;   // Tsession_copy_kept alive (main thread only)
} // namespace

void forget_session_copy()
{
    std::lock_guard<std::mutex> hold(copy_lock);
    copy.taken = false;
    stored_config.clear();
    stored_profile.clear();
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
    // what an earlier store of the copy wrote as it is now is left alone; anything else,
    // and what failed before, is stored
    Timage config = config_image(copy);
    if (config != stored_config) {
        log2file("Saving config");
        const bool saved = save_config_of(&copy.options, copy.table_places) == 0;
        stored_config = saved ? std::move(config) : Timage();
    }
    if (copy.has_profile) {
        Timage record = profile_image(copy);
        if (record != stored_profile) {
            log2file("Saving profile '%s'", copy.profile.handle);
            const bool saved = save_profile_with(&copy.profile, &copy.controls) == 0;
            stored_profile = saved ? std::move(record) : Timage();
        }
    }
    return true;
}
