// The game end's bookkeeping: a recorded game adds to the profile's totals, keeps its
// personal bests with their replays and "last_game.vkr", and saves the profile.
#include "records/game_end.h"

#include <allegro.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/directories.h"
#include "platform/file_search.h"
#include "records/hisc.h"
#include "records/options.h"
#include "records/profile.h"
#include "records/profile_list.h"
#include "replay/recorder.h"
#include "replay/replay.h"
#include "sim/player.h"
#include "sim/state.h"
#include "sim/combo.h"

int new_personal_best[15];
int uberChecksum = 0;

void clear_personal_bests()
{
    for (int i = 0; i < 15; i++) new_personal_best[i] = 0;
}

// Creates every missing folder of path (which ends with a separator).
static void make_folders(const char *path)
{
    std::string p(path);
    for (size_t i = 1; i < p.size(); i++) {
        if (p[i] != '/' && p[i] != '\\') continue;
        std::string part = p.substr(0, i);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            log2file(" *** failed to create folder %s", part.c_str());
    }
}

// "<handle><suffix>" within the 31 characters of a replay name: the handle part is
// shortened, the suffix with its value and ".vkr" is kept.
std::string best_replay_name(const char *handle, const char *suffix)
{
    std::string h(handle ? handle : "");
    std::string s(suffix);
    const size_t max_len = 31;
    if (h.size() + s.size() > max_len) {
        size_t keep = s.size() < max_len ? max_len - s.size() : 0;
        h.resize(std::min(h.size(), keep));
    }
    std::string name = h + s;
    if (name.size() > max_len) name.resize(max_len);
    return name;
}

// Old personal-best replays that the profile no longer names, with the folder each is in:
// they go only once the profile naming the new ones is stored, so that a stored profile
// never names a deleted file.
struct Tbest_file {
    std::string folder, name;
};
static std::vector<Tbest_file> replaced_best_replays;

// Where each slot's replay was saved this run, for the profile and the name it was saved
// under: the replay folder may have moved since (the browser edits it in place).
struct Tsaved_best {
    std::string handle, name, folder;
};
static Tsaved_best saved_bests[15];

// The folder holding the replay a slot names: where this run saved it, else the
// profile's own replay folder (where earlier runs saved it) when it is there, else the
// folder in use.
static std::string folder_of_best(int slot, const char *name)
{
    const Tsaved_best &s = saved_bests[slot];
    if (s.handle == profile->handle && s.name == name)
        return s.folder;
    const std::string own = profile_replay_folder(profile->handle);
    return bytes_exists((own + name).c_str()) ? own : std::string(replay_directory);
}

// A new personal best of the given slot: its replay is saved under the new name, and the
// profile names it only when the save worked (else the old file and name stay). 0 when saved.
static int keep_best_replay(int slot, const std::string &name)
{
    new_personal_best[slot] = 1;
    if (save_replay(replay_directory, name.c_str(), demo, recorder.rec_pos + 2, 1) < 0)
        return -1;
    char old_name[32];
    memcpy(old_name, profile->best_replay_names[slot], sizeof old_name);
    old_name[31] = 0;
    const std::string old_folder = old_name[0] ? folder_of_best(slot, old_name) : std::string();
    strncpy(profile->best_replay_names[slot], name.c_str(), 31);
    profile->best_replay_names[slot][31] = 0;
    saved_bests[slot] = {profile->handle, profile->best_replay_names[slot], replay_directory};
    if (old_name[0] && strcmp(old_name, profile->best_replay_names[slot]) != 0)
        replaced_best_replays.push_back({old_folder, old_name});
    return 0;
}

// After the profile was stored: the replaced replays that no slot names any more.
static void delete_replaced_best_replays()
{
    for (Tbest_file &old : replaced_best_replays) {
        bool named = false;
        for (const auto &slot : profile->best_replay_names)
            named = named || strncmp(slot, old.name.c_str(), sizeof slot) == 0;
        if (!named && is_plain_replay_name(old.name.c_str()))
            myDeleteFile(&old.folder[0], &old.name[0]);
    }
    replaced_best_replays.clear();
}

// 0 when every new best's replay was saved.
static int count_personal_bests(const Tplayer *p)
{
    char suffix[64];
    int failed = 0;
    auto best = [&](int *field, int value, int slot, const char *fmt, int k) {
        if (value <= *field) return;
        *field = value;
        if (k > 0)
            snprintf(suffix, sizeof suffix, fmt, k, value);
        else
            snprintf(suffix, sizeof suffix, fmt, value);
        if (keep_best_replay(slot, best_replay_name(profile->handle, suffix)) != 0) failed = -1;
    };
    best(&profile->best_floor, demo->floor, 2, "_best_floor_%d.vkr", 0);
    best(&profile->best_combo, demo->combo, 1, "_best_combo_%d.vkr", 0);
    best(&profile->best_score, demo->score, 0, "_best_score_%d.vkr", 0);
    best(&profile->no_combo_top_floor, p->no_combo_top_floor, 4, "_best_no_combo_%d.vkr", 0);
    best(&profile->biggest_lost_combo, p->biggest_lost_combo, 3, "_best_lost_combo_%d.vkr", 0);
    for (int k = 0; k < 5; k++) best(&profile->ccc[k], p->ccc[k], 5 + k, "_best_cc%d_%d.vkr", k + 1);
    for (int k = 0; k < 5; k++) best(&profile->jc[k], p->jcTop[k], 10 + k, "_best_jj%d_%d.vkr", k + 1);
    return failed;
}

static void count_game_in_profile(const Tplayer *p, const Tplay_state &ps)
{
    if (!profile) return;
    if (is_playing_custom_game) {
        profile_count(&profile->custom_games_played);
        return;
    }
    profile_count(&profile->games_played);
    profile_count(&profile->total_floors, p->level);
    profile_count(&profile->total_score, game_score(*p));
    profile_count(&profile->total_combos, ps.numComboJumps);
    profile_count(&profile->total_combo_floors, ps.totComboFloors);
    for (int k = 0; k < 5; k++) {
        if (p->ccc[k] > 0) {
            profile_count(&profile->cccNum[k]);
            profile_count(&profile->cccTotal[k], p->ccc[k]);
        }
    }
}

int save_current_profile()
{
    if (!profile) return -1;
    syncProfileFromOptions();
    return save_profile(profile);
}

std::string save_failure_reason()
{
    const int err = first_save_error();
    return err ? strerror(err) : "";
}

std::string last_game_path() { return std::string(replay_directory) + "last_game.vkr"; }

// 0 when saved, -1 when it could not be written.
static int save_last_game()
{
    if (save_replay(replay_directory, "last_game.vkr", demo, recorder.rec_pos + 2, 1) < 0) {
        uberChecksum = 0;
        return -1;
    }
    std::string path = std::string(replay_directory) + "last_game.vkr";
    Treplay *copy = load_replay(path.c_str());
    if (copy) {
        uberChecksum = calc_replay_checksum(demo);
        destroy_replay(copy);
    }
    return 0;
}

int keep_finished_game(const Tplayer *p, const Tplay_state &ps)
{
    int unsaved = 0;
    count_game_in_profile(p, ps);
    make_folders(replay_directory);
    // the new files first, then the profile naming them, then what it no longer names
    replaced_best_replays.clear();
    if (!is_playing_custom_game && profile && demo && count_personal_bests(p) != 0)
        unsaved |= UNSAVED_BEST_REPLAYS;
    if (demo && save_last_game() != 0) unsaved |= UNSAVED_LAST_GAME;
    if (profile) {
        if (save_current_profile() == 0)
            delete_replaced_best_replays();
        else
            unsaved |= UNSAVED_PROFILE;
    }
    replaced_best_replays.clear();
    return unsaved;
}

int start_floor_unlocked(int floor, int old_unlocked)
{
    // the start floors end at 9: a game past floor 1000 still unlocks it
    return std::min(floor / 100, 9) > old_unlocked;
}

void game_category_values(const Tplayer *p, int values[15])
{
    values[0] = game_score(*p);
    values[1] = p->best_combo;
    values[2] = p->level;
    values[3] = p->biggest_lost_combo;
    values[4] = p->no_combo_top_floor;
    for (int k = 0; k < 5; k++) {
        values[5 + k] = p->ccc[k];
        values[10 + k] = p->jcTop[k];
    }
}
