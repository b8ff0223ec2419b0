// Start-up's sweep of what kills in the middle of saves left: the saves' own temporary names
// in the game's own folders go, anything else stays.
#include "ads/qfn_adspot.h"
#include "records/stale_temps.h"
#include "records_test_util.h"

#include <cstdio>
#include <fstream>
#include <string>

using namespace records_test;

namespace {

// FILE_ keeps its trailing underscore as it stands.
enum Kind { FILE_, FOLDER, LINK };
struct Planted {
    const char *path;
    Kind kind;
    // removed is the expected outcome for the entry, checked both on disk and in the log.
    bool removed;
};

// Infixes must be exactly six letters or digits, or absent. Five, seven or a dash keep the file,
// as do names belonging to another folder's saves. A hidden name in cache goes while a plain one
// stays, and folders or links with matching names are kept.
const Planted planted[] = {
    // the saves' temporaries, in both forms of name
    {"tower.cfg.tmp", FILE_, true},
    {"tower.cfg.Ab12Cd.tmp", FILE_, true},
    {"profiles/anna/anna.vkp.Zz9yX1.tmp", FILE_, true},
    {"profiles/anna/anna.vkp.tmp", FILE_, true},
    {"profiles/anna/anna_stats.txt.q1w2e3.tmp", FILE_, true},
    {"profiles/anna/anna_stats.txt.tmp", FILE_, true},
    {"profiles/anna/anna.vkp.bad.AAAAAA.tmp", FILE_, true},
    {"profiles/anna/replays/last_game.vkr.k3k3k3.tmp", FILE_, true},
    {"profiles/anna/replays/anna_best_floor_12.vkr.tmp", FILE_, true},
    {"cache/.ads.csv.R4nd0m.tmp", FILE_, true},
    {"cache/.poster.png.tmp", FILE_, true},
    // what the game stores stays
    {"tower.cfg", FILE_, false},
    {"profiles/anna/anna.vkp", FILE_, false},
    {"profiles/anna/replays/last_game.vkr", FILE_, false},
    {"cache/poster.png", FILE_, false},
    // names no save of that folder makes
    {"notes.tmp", FILE_, false},
    {"tower.cfg.Ab12C.tmp", FILE_, false},
    {"tower.cfg.Ab12Cde.tmp", FILE_, false},
    {"tower.cfg.Ab12Cd.tmpx", FILE_, false},
    {"tower.cfg.Ab-2Cd.tmp", FILE_, false},
    {"other.cfg.Ab12Cd.tmp", FILE_, false},
    {"anna.vkp.Ab12Cd.tmp", FILE_, false},
    {"profiles/anna/bert.vkp.Ab12Cd.tmp", FILE_, false},
    {"profiles/anna/last_game.vkr.Ab12Cd.tmp", FILE_, false},
    {"profiles/anna/replays/mine.txt.Ab12Cd.tmp", FILE_, false},
    {"profiles/anna/replays/.hidden.vkr.Ab12Cd.tmp", FILE_, false},
    {"cache/poster.png.Ab12Cd.tmp", FILE_, false},   // a network name could be this
    // not the game's own folders
    {"elsewhere/tower.cfg.Ab12Cd.tmp", FILE_, false},
    {"profiles/anna/replays/kept/x.vkr.Ab12Cd.tmp", FILE_, false},
    {"profiles/.anna/.anna.vkp.Ab12Cd.tmp", FILE_, false},
    // not files a save made
    {"tower.cfg.Dir123.tmp", FOLDER, false},
    {"profiles/anna/anna.vkp.Lnk123.tmp", LINK, false},
};

bool present(const std::string &p)
{
    // lstat does not follow the link, so a symlink counts as present by itself.
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

class StaleTemporaries : public RecordsDir {};

} // namespace

TEST_F(StaleTemporaries, OnlyTheSavesOwnLeftoversGo)
{
    const char *folders[] = {"profiles/anna", "profiles/anna/replays", "profiles/anna/replays/kept",
                             "profiles/.anna", "cache", "elsewhere"};
    for (const char *f : folders)
        ASSERT_EQ(mkdir(f, 0777), 0) << f;
    // This file is the target of the planted link; "../../elsewhere/precious" resolves from
    // profiles/anna.
    std::ofstream("elsewhere/precious") << "precious";
    for (const Planted &p : planted) {
        if (p.kind == FILE_)
            std::ofstream(p.path) << "x";
        else if (p.kind == FOLDER)
            ASSERT_EQ(mkdir(p.path, 0777), 0);
        else
            ASSERT_EQ(symlink("../../elsewhere/precious", p.path), 0);
    }
    // Both sweeps run, the records one and the ads cache one, before anything is checked.
    remove_stale_record_temporaries();
    qfnads_remove_stale_temporaries();
    const std::string log = read_text("log.txt");
    for (const Planted &p : planted) {
        EXPECT_EQ(present(p.path), !p.removed) << p.path;
        std::string line = std::string(" removed stale temporary file \"") + p.path + "\"";
        // Entries at the top level are logged with a "./" prefix; deeper paths are logged as
        // given.
        if (std::string(p.path).find('/') == std::string::npos)
            line = std::string(" removed stale temporary file \"./") + p.path + "\"";
        EXPECT_EQ(log.find(line) != std::string::npos, p.removed) << p.path;
    }
    // The link's target is unchanged, so the sweep did not write through the link.
    EXPECT_EQ(read_text("elsewhere/precious"), "precious");
}
