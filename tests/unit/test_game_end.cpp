// The game end's bookkeeping: what a finished recorded game adds to the profile, the
// fifteen personal-best slots with their replays, and what custom and quit games leave alone.
#include <cstring>
#include <string>

#include "app/calls.h"
#include "game_fixture.h"
#include "records/game_end.h"
#include "records_test_util.h"

namespace {

struct Results {
    int level, score, best_combo, no_combo_top, biggest_lost;
    int ccc[5], jc[5];
    int combo_jumps, combo_floors;
};

const Results kGame = {120, 345, 17, 9, 23, {4, 0, 2, 0, 1}, {6, 5, 4, 3, 2}, 7, 61};

}  // namespace

class GameEndTest : public GameFixture {
protected:
    Tprofile prof{};
    std::string root_;
    char old_cwd_[PATH_MAX];

    void SetUp() override
    {
        GameFixture::SetUp();
        char tmpl[] = "/tmp/vorlaken-game-end-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = std::string(tmpl) + "/";
        ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
        ASSERT_EQ(chdir(root_.c_str()), 0);
        ASSERT_EQ(mkdir("profiles", 0777), 0);
        snprintf(replay_directory, sizeof replay_directory, "%sprofiles/Tester/replays/", root_.c_str());
        strcpy(prof.header, "VKP140");
        strcpy(prof.handle, "Tester");
        profile = &prof;
        recording = 1;
        is_playing_custom_game = 0;
        uberChecksum = 0;
        for (int &b : new_personal_best) b = 0;
        ps = Tplay_state();
    }
    void TearDown() override
    {
        is_playing_custom_game = 0;
        ASSERT_EQ(chdir(old_cwd_), 0);
        std::string rm = "rm -rf '" + root_ + "'";
        ASSERT_EQ(system(rm.c_str()), 0);
        GameFixture::TearDown();
    }
    void finish(const Results &r, int seconds)
    {
        player.level = r.level;
        player.score = r.score;
        player.best_combo = r.best_combo;
        player.no_combo_top_floor = r.no_combo_top;
        player.biggest_lost_combo = r.biggest_lost;
        for (int k = 0; k < 5; k++) {
            player.ccc[k] = r.ccc[k];
            player.jcTop[k] = r.jc[k];
        }
        ps.numComboJumps = r.combo_jumps;
        ps.totComboFloors = r.combo_floors;
        ps.startTime = 1000;
        ps.endTime = 1000 + seconds;
        ps.playing = 0;
        EXPECT_EQ(play_finish(), 0);
    }
    bool replay_exists(const char *name) { return records_test::is_file(std::string(replay_directory) + name); }
};

// Totals of a classic, a custom and a quit game, added to a profile that already has some.
TEST_F(GameEndTest, ProfileTotalsByKindOfGame)
{
    struct Case {
        const char *what;
        int custom, quit;
        int games, custom_games, floors, score, combos, combo_floors, seconds;
        int ccc_num[5], ccc_total[5];
        bool last_game_saved;
    };
    // before: 3 games, 2 custom, 50 floors, 900 points, 5 combos of 40 floors, 100 s, one cc of each
    const Case cases[] = {
        {"classic", 0, 0, 4, 2, 170, 900 + 10 * 120 + 345, 12, 101, 142,
         {2, 1, 2, 1, 2}, {14, 10, 12, 10, 11}, true},
        {"custom", 1, 0, 3, 3, 50, 900, 5, 40, 142, {1, 1, 1, 1, 1}, {10, 10, 10, 10, 10}, true},
        {"quit", 0, 1, 3, 2, 50, 900, 5, 40, 142, {1, 1, 1, 1, 1}, {10, 10, 10, 10, 10}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prof = Tprofile();
        strcpy(prof.header, "VKP140");
        strcpy(prof.handle, "Tester");
        prof.games_played = 3;
        prof.custom_games_played = 2;
        prof.total_floors = 50;
        prof.total_score = 900;
        prof.total_combos = 5;
        prof.total_combo_floors = 40;
        prof.seconds_spent_playing = 100;
        for (int k = 0; k < 5; k++) {
            prof.cccNum[k] = 1;
            prof.cccTotal[k] = 10;
        }
        std::string last = std::string(replay_directory) + "last_game.vkr";
        remove(last.c_str());
        is_playing_custom_game = c.custom;
        for (int &b : new_personal_best) b = 0;   // as new_game leaves them
        ps = Tplay_state();
        ps.quit = c.quit;
        finish(kGame, 42);

        EXPECT_EQ(prof.games_played, c.games);
        EXPECT_EQ(prof.custom_games_played, c.custom_games);
        EXPECT_EQ(prof.games_quit, 0);
        EXPECT_EQ(prof.total_floors, c.floors);
        EXPECT_EQ(prof.total_score, c.score);
        EXPECT_EQ(prof.total_combos, c.combos);
        EXPECT_EQ(prof.total_combo_floors, c.combo_floors);
        EXPECT_EQ(prof.seconds_spent_playing, c.seconds);
        for (int k = 0; k < 5; k++) {
            EXPECT_EQ(prof.cccNum[k], c.ccc_num[k]) << k;
            EXPECT_EQ(prof.cccTotal[k], c.ccc_total[k]) << k;
        }
        EXPECT_EQ(replay_exists("last_game.vkr"), c.last_game_saved);
        // the claims written into the replay: total score is ten a floor plus the combo points
        if (!c.quit) {
            EXPECT_EQ(demo->score, 10 * 120 + 345);
            EXPECT_EQ(demo->floor, 120);
            EXPECT_EQ(demo->combo, 17);
        }
        // a custom or quit game sets no personal best
        if (c.custom || c.quit) {
            EXPECT_EQ(prof.best_floor, 0);
            for (int s = 0; s < 15; s++) EXPECT_EQ(new_personal_best[s], 0) << s;
        }
        // the profile was saved with what the game added
        Tprofile *back = load_profile("Tester");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->games_played, c.games);
        EXPECT_EQ(back->total_score, c.score);
        EXPECT_EQ(back->seconds_spent_playing, c.seconds);
        free(back);
    }
}

// Each of the fifteen slots: beaten alone, it alone gets the new value, its replay name,
// its replay file and its new-best mark; the old replay of that slot goes.
TEST_F(GameEndTest, EachPersonalBestSlotKeepsItsReplay)
{
    struct Slot {
        int slot;
        int Tprofile::*field;   // for the single fields
        int (Tprofile::*array)[5];
        int k;
        int value;
        const char *name;
    };
    const Slot slots[] = {
        {0, &Tprofile::best_score, nullptr, 0, 1545, "Tester_best_score_1545.vkr"},
        {1, &Tprofile::best_combo, nullptr, 0, 17, "Tester_best_combo_17.vkr"},
        {2, &Tprofile::best_floor, nullptr, 0, 120, "Tester_best_floor_120.vkr"},
        {3, &Tprofile::biggest_lost_combo, nullptr, 0, 23, "Tester_best_lost_combo_23.vkr"},
        {4, &Tprofile::no_combo_top_floor, nullptr, 0, 9, "Tester_best_no_combo_9.vkr"},
        {5, nullptr, &Tprofile::ccc, 0, 4, "Tester_best_cc1_4.vkr"},
        {6, nullptr, &Tprofile::ccc, 1, 0, nullptr},   // no cc2 at all: nothing beaten
        {7, nullptr, &Tprofile::ccc, 2, 2, "Tester_best_cc3_2.vkr"},
        {8, nullptr, &Tprofile::ccc, 3, 0, nullptr},
        {9, nullptr, &Tprofile::ccc, 4, 1, "Tester_best_cc5_1.vkr"},
        {10, nullptr, &Tprofile::jc, 0, 6, "Tester_best_jj1_6.vkr"},
        {11, nullptr, &Tprofile::jc, 1, 5, "Tester_best_jj2_5.vkr"},
        {12, nullptr, &Tprofile::jc, 2, 4, "Tester_best_jj3_4.vkr"},
        {13, nullptr, &Tprofile::jc, 3, 3, "Tester_best_jj4_3.vkr"},
        {14, nullptr, &Tprofile::jc, 4, 2, "Tester_best_jj5_2.vkr"},
    };
    const int high = 100000;
    for (const Slot &t : slots) {
        SCOPED_TRACE(t.slot);
        prof = Tprofile();
        strcpy(prof.header, "VKP140");
        strcpy(prof.handle, "Tester");
        // every best out of reach, the slot under test at 0 with an old replay named
        prof.best_score = prof.best_combo = prof.best_floor = high;
        prof.biggest_lost_combo = prof.no_combo_top_floor = high;
        for (int k = 0; k < 5; k++) prof.ccc[k] = prof.jc[k] = high;
        if (t.field) prof.*(t.field) = 0;
        else (prof.*(t.array))[t.k] = 0;
        for (int s = 0; s < 15; s++) snprintf(prof.best_replay_names[s], 32, "old_%d.vkr", s);
        ASSERT_EQ(system(("mkdir -p '" + std::string(replay_directory) + "'").c_str()), 0);
        for (int s = 0; s < 15; s++) {
            FILE *f = fopen((std::string(replay_directory) + prof.best_replay_names[s]).c_str(), "wb");
            ASSERT_NE(f, nullptr);
            fclose(f);
        }
        for (int &b : new_personal_best) b = 0;
        ps = Tplay_state();
        finish(kGame, 1);

        const int now = t.field ? prof.*(t.field) : (prof.*(t.array))[t.k];
        EXPECT_EQ(now, t.value);
        for (int s = 0; s < 15; s++) {
            char old_name[32];
            snprintf(old_name, sizeof old_name, "old_%d.vkr", s);
            const bool beaten = s == t.slot && t.name;
            EXPECT_EQ(new_personal_best[s], beaten ? 1 : 0) << s;
            EXPECT_STREQ(prof.best_replay_names[s], beaten ? t.name : old_name) << s;
            EXPECT_EQ(replay_exists(old_name), !beaten) << s;
        }
        if (t.name) {
            EXPECT_TRUE(replay_exists(t.name));
        }
        // the other bests are untouched
        EXPECT_EQ(prof.best_score, t.slot == 0 ? t.value : high);
        EXPECT_EQ(prof.jc[4], t.slot == 14 ? t.value : high);
        EXPECT_NE(uberChecksum, 0);
        std::string rm = "rm -f '" + std::string(replay_directory) + "'*.vkr";
        ASSERT_EQ(system(rm.c_str()), 0);
    }
}

// A failed save never leaves the profile naming a missing replay: a new best whose replay
// cannot be written keeps the old file and name, and the old replays go only once the
// profile naming the new ones is stored.
TEST_F(GameEndTest, OldBestReplaysStayUntilTheirReplacementsAreStored)
{
    struct Case {
        const char *why;
        bool replay_blocked, profile_blocked;
    } cases[] = {
        {"new replay cannot be written", true, false},
        {"profile cannot be written", false, true},
    };
    const std::string dir = replay_directory;
    const std::string new_name = "Tester_best_score_1545.vkr";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        prof = Tprofile();
        strcpy(prof.header, "VKP140");
        strcpy(prof.handle, "Tester");
        prof.best_combo = prof.best_floor = prof.biggest_lost_combo = prof.no_combo_top_floor = 100000;
        for (int k = 0; k < 5; k++) prof.ccc[k] = prof.jc[k] = 100000;
        strcpy(prof.best_replay_names[0], "old_score.vkr");
        ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
        FILE *f = fopen((dir + "old_score.vkr").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fclose(f);
        // a folder with something in it where a file should go: its rename fails
        if (c.replay_blocked) {
            ASSERT_EQ(system(("mkdir -p '" + dir + new_name + "/x'").c_str()), 0);
        }
        if (c.profile_blocked) {
            ASSERT_EQ(system("mkdir -p profiles/Tester/Tester.vkp/x"), 0);
        }
        ps = Tplay_state();
        finish(kGame, 1);

        EXPECT_EQ(prof.best_score, 1545);
        EXPECT_TRUE(replay_exists("old_score.vkr"));
        EXPECT_STREQ(prof.best_replay_names[0], c.replay_blocked ? "old_score.vkr" : new_name.c_str());
        if (!c.replay_blocked) {
            EXPECT_TRUE(replay_exists(new_name.c_str()));
        }
        ASSERT_EQ(system(("rm -rf '" + dir + "' profiles/Tester/Tester.vkp").c_str()), 0);
    }
}
