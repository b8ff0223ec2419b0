// The game end's bookkeeping: what a finished recorded game adds to the profile, the
// fifteen personal-best slots with their replays, and what custom and quit games leave alone.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/atomic_file.h"
#include "platform/drivers.h"
#include "file_size_limit.h"
#include "game_fixture.h"
#include "records/game_end.h"
#include "records/profile_list.h"
#include "records_test_util.h"
#include "records/session_copy.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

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
        recorder.recording = 1;
        is_playing_custom_game = 0;
        uberChecksum = 0;
        for (int &b : new_personal_best) b = 0;
        fresh_play();
    }
    void TearDown() override
    {
        is_playing_custom_game = 0;
        ASSERT_EQ(chdir(old_cwd_), 0);
        std::string rm = "rm -rf '" + root_ + "'";
        ASSERT_EQ(system(rm.c_str()), 0);
        GameFixture::TearDown();
    }
    // A game's state of play and its run around the step, as play_begin leaves them.
    void fresh_play()
    {
        g.ps = Tplay_state();
        game_run = Tgame_run();
        game_run.settings = settings;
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
        g.ps.numComboJumps = r.combo_jumps;
        g.ps.totComboFloors = r.combo_floors;
        game_run.startTime = 1000;
        game_run.endTime = 1000 + seconds;
        game_run.playing = 0;
        EXPECT_EQ(play_finish(), GAME_LEAVE);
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
        fresh_play();
        game_run.quit = c.quit;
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

// A profile whose counts stand at the largest stored value: a classic and a custom game
// leave them there (never a negative count).
TEST_F(GameEndTest, CountersAtTheirLargestStayThere)
{
    for (int custom : {0, 1}) {
        SCOPED_TRACE(custom);
        prof = Tprofile();
        strcpy(prof.header, "VKP140");
        strcpy(prof.handle, "Tester");
        int *counts[] = {&prof.games_played, &prof.custom_games_played, &prof.total_floors,
                         &prof.total_score, &prof.total_combos, &prof.total_combo_floors,
                         &prof.seconds_spent_playing};
        for (int *c : counts) *c = INT32_MAX;
        for (int k = 0; k < 5; k++) prof.cccNum[k] = prof.cccTotal[k] = INT32_MAX;
        is_playing_custom_game = custom;
        for (int &b : new_personal_best) b = 0;
        fresh_play();
        finish(kGame, 42);
        for (int *c : counts) EXPECT_EQ(*c, INT32_MAX) << c - &prof.games_played;
        for (int k = 0; k < 5; k++) {
            EXPECT_EQ(prof.cccNum[k], INT32_MAX) << k;
            EXPECT_EQ(prof.cccTotal[k], INT32_MAX) << k;
        }
        Tprofile *back = load_profile("Tester");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->games_played, INT32_MAX);
        EXPECT_EQ(back->seconds_spent_playing, INT32_MAX);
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
        fresh_play();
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

// ---- the results, the high scores and the post-game menu -------------------------------

#include <vector>

#include "records/hisc.h"
#include "records/options.h"
#include "platform/sound.h"
#include "ui/menu_tables.h"
#include "ui/post_game.h"
#include "ui/results.h"
#include "ui/scroller.h"
#include "ui_fixture.h"
#include "ui/game_sound.h"
#include "ui/dialogs.h"
#include "ui/services.h"

namespace {

// The screens' stand-ins (memory screen, flat-colour data file, counted ticks and rests),
// taken by a game-end test as a part of its own.
struct ScreenStandIns : ui_test::UiScreen {
    void TestBody() override {}
    void install() { SetUp(); }
    void remove() { TearDown(); }
    ui_test::State &state() { return st; }
};

// The results panel as the last frame of a results screen showed it.
struct Panel {
    int logo = -1;                  // colour at the logo's place
    int badge_476 = -1, badge_498 = -1;   // colours at the score line's badges
};

// What the game end showed and played, as the platform saw it.
struct Seen {
    std::vector<const SAMPLE *> sounds;
    int frames = 0;                 // results-screen frames presented
    Panel panel;
    int menus = 0;
    int in_menu_flag = -1;
    std::deque<int> menu_codes;     // the post-game menu's answers in turn
    std::vector<std::string> alerts;   // "title|text|menus shown before|results shown before"
};
Seen *seen = nullptr;

// The panel's resting place once it has slid in.
int panel_y()
{
    float hy = 480.0f;
    while (hy > 140.0f) hy = results_slide_step(hy);
    return (int)hy;
}

int seen_sample(const SAMPLE *s, int, int, int, int)
{
    seen->sounds.push_back(s);
    return -1;
}
// Every screen presents through the window table: a results frame is one whose logo's place
// shows one of the two logos (the fades, the unlock and the post-game menu cover it).
void seen_frame(BITMAP *bmp, int)
{
    const int y = panel_y();
    const int logo = getpixel(bmp, 320 - 8 + 1, y + 1);
    if (logo != ui_test::object_colour(DATA_RESULTS_LOGO_HIGH) &&
        logo != ui_test::object_colour(DATA_RESULTS_LOGO))
        return;
    seen->frames++;
    seen->panel.logo = logo;
    seen->panel.badge_476 = getpixel(bmp, 477, y + 30);
    seen->panel.badge_498 = getpixel(bmp, 499, y + 30);
}
int seen_alert(const char *title, const char *text, int, int)
{
    seen->alerts.push_back(std::string(title) + "|" + (text ? text : "") + "|" + std::to_string(seen->menus) +
                           "|" + (seen->frames > 0 ? "1" : "0"));
    return 0;
}
int seen_menu()
{
    seen->menus++;
    seen->in_menu_flag = in_replay_menu;
    if (seen->menu_codes.empty()) {
        ADD_FAILURE() << "post-game menu asked once too often";
        return MENU_BACK;
    }
    const int code = seen->menu_codes.front();
    seen->menu_codes.pop_front();
    return code;
}

std::string read_file(const char *name)
{
    FILE *f = fopen(name, "rb");
    if (!f) return "";
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
}

const char kNoScreen[] = "(no results screen)";

const char *handle_for_tick = "";
const char *prof_handle() { return handle_for_tick; }

}  // namespace

// The game end as a window shows it: the real results, unlock and post-game screens on
// the stand-ins; keys typed into the results screen, the menu's answers scripted.
class GameEndResultsTest : public GameEndTest {
protected:
    ScreenStandIns screens_;
    Seen seen_;
    SAMPLE *qualified_ = nullptr, *not_qualified_ = nullptr, *leaving_ = nullptr, *unlocked_ = nullptr;
    SAMPLE *old_sounds2_ = nullptr, *old_sounds7_ = nullptr, *old_speaker_[3] = {};
    Tui_services old_services_ = Tui_services();
    Toptions old_options_;

    void SetUp() override
    {
        GameEndTest::SetUp();
        screens_.install();
        old_options_ = options;
        options.snd_volume = 200;
        seen = &seen_;
        audio_driver.play_sample = seen_sample;
        window_driver.present_frame = seen_frame;
        old_services_ = ui_services();
        Tui_services services = old_services_;
        services.replay_menu = seen_menu;
        services.alert = seen_alert;
        set_ui_services(services);
        ASSERT_EQ(create_hisc_tables(), 1);
        old_sounds2_ = sounds[2];
        old_sounds7_ = sounds[7];
        for (int i = 0; i < 3; i++) old_speaker_[i] = speaker[i];
        qualified_ = create_sample(16, 0, 22050, 4);
        not_qualified_ = create_sample(16, 0, 22050, 4);
        leaving_ = create_sample(16, 0, 22050, 4);
        unlocked_ = create_sample(16, 0, 22050, 4);
        sounds[2] = unlocked_;   // the unlock screen's chime
        sounds[7] = qualified_;
        speaker[1] = not_qualified_;
        speaker[2] = leaving_;
        in_replay_menu = 0;
        game_windowed = 1;
    }
    void TearDown() override
    {
        game_windowed = 0;
        sounds[2] = old_sounds2_;
        sounds[7] = old_sounds7_;
        for (int i = 0; i < 3; i++) speaker[i] = old_speaker_[i];
        destroy_sample(qualified_);
        destroy_sample(not_qualified_);
        destroy_sample(leaving_);
        destroy_sample(unlocked_);
        destroy_hisc_tables();
        set_ui_services(old_services_);
        seen = nullptr;
        options = old_options_;
        in_replay_menu = 0;
        closeButtonClicked = 0;
        screens_.remove();
        GameEndTest::TearDown();
    }
    // Every table empty, the score table with two entries, one of them the game's score.
    void fill_tables(bool out_of_reach)
    {
        for (int t = 0; t < NUM_HISC_TABLES; t++)
            for (int i = 0; i < HISC_POSTS; i++) {
                strcpy(hisc_tables[t]->posts[i].name, "...");
                hisc_tables[t]->posts[i].value = out_of_reach ? 1000000 : 0;
            }
        if (out_of_reach) return;
        strcpy(hisc_tables[0]->posts[0].name, "AAA");
        hisc_tables[0]->posts[0].value = 9000;
        strcpy(hisc_tables[0]->posts[1].name, "BBB");
        hisc_tables[0]->posts[1].value = 10 * kGame.level + kGame.score;
    }
    // How the player leaves the results screen: typed initials (three letters), one key
    // (without initials a key ends it; with them one letter never does), or the close
    // button; the unlock screen ends on Space.
    enum Leave { TYPE_INITIALS, ONE_KEY, CLOSE };
    void script(Leave how)
    {
        ui_test::State &st = screens_.state();
        st.ticks = 0;
        st.rests = 0;
        st.keybuf.clear();
        st.on_tick = [how](int t) {
            ui_test::State &s = *ui_test::state;
            if (how == TYPE_INITIALS && t >= 36 && t <= 38) s.keybuf.push_back("xyz"[t - 36]);
            if (how == ONE_KEY && t == 36) s.keybuf.push_back('q');
            if (how == CLOSE && t == 40) closeButtonClicked = 1;
        };
        st.on_rest = [](int) { key[KEY_SPACE] = 1; };
        ui_test::clear_keys();
        closeButtonClicked = 0;
        snprintf(summary_scroller_message, sizeof summary_scroller_message, "%s", kNoScreen);
    }
    int run(const Results &r)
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
        game_run.startTime = 1000;
        game_run.endTime = 1010;
        return play_finish();
    }
    int count(const SAMPLE *s) const { return (int)std::count(seen_.sounds.begin(), seen_.sounds.end(), s); }
    // The banner a results screen of this kind of game shows; a registered classic game's
    // tip is drawn at random, so only its start is fixed.
    static void expect_banner(int recorded, int custom, int got_high, int guest)
    {
        const std::string shown = summary_scroller_message;
        char want[5120];
        if (!recorded || custom || guest) {
            make_summary_text(want, sizeof want, recorded, custom, got_high, guest);
            EXPECT_EQ(shown, want);
            return;
        }
        const std::string lead = got_high ? "New personal records!    " : "";
        ASSERT_EQ(shown.compare(0, lead.size(), lead), 0) << shown;
        const std::string tip = shown.substr(lead.size());
        EXPECT_NE(std::find(std::begin(summary_tips), std::end(summary_tips), tip), std::end(summary_tips)) << shown;
    }
};

// A registered player's entries need no input: while the results show they are in the tables
// and stored, so that the copy a lost display stores there, and a kill, keep them. A guest's
// wait for the initials typed.
TEST_F(GameEndResultsTest, ARegisteredPlayersEntriesAreStoredBeforeTheResultsShow)
{
    struct Case {
        const char *handle;
        bool stored_while_shown;
    } cases[] = {{"Tester", true}, {"guest", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.handle);
        prof = Tprofile();
        strcpy(prof.header, "VKP140");
        strcpy(prof.handle, c.handle);
        recorder.recording = 1;
        fresh_play();
        game_run.oldUnlockedFloors = 0;
        fill_tables(false);
        seen_ = Seen();
        seen_.menu_codes = {MENU_PLAY_GAME};
        script(CLOSE);
        remove("tower.cfg");
        // the score table's third place is the game's, once entered
        static bool in_table, in_file;
        in_table = in_file = false;
        screens_.state().on_tick = [](int t) {
            if (t == 40) closeButtonClicked = 1;
            if (t != 39) return;   // the results on the screen, taking keys
            in_table = strcmp(hisc_tables[0]->posts[2].name, prof_handle()) == 0;
            Toptions o;
            reset_options(&o);
            Thisc posts[HISC_POSTS];
            Thisc_table stored = {"", posts};
            PACKFILE *pf = pack_fopen("tower.cfg", "rp");
            if (!pf) return;
            load_options(&o, pf);
            load_hisc_table(&stored, pf);
            pack_fclose(pf);
            in_file = strcmp(posts[2].name, prof_handle()) == 0;
        };
        handle_for_tick = c.handle;
        EXPECT_EQ(run(kGame), 0);
        EXPECT_EQ(in_table, c.stored_while_shown);
        EXPECT_EQ(in_file, c.stored_while_shown);
    }
}

// One finished game of each kind, and how it left the results screen.
TEST_F(GameEndResultsTest, ResultsByKindOfGame)
{
    enum { NONE, QUALIFIED, NOT_QUALIFIED };
    struct Case {
        const char *what;
        const char *handle;
        int recorded, custom, quit, out_of_reach, screen_answer;
        int log;               // the qualification line written
        int sounds_7, speaker_1, speaker_2;
        int logo, show_q, initials_mode;
        const char *entered;   // the name now third in the score table and first in the floor table
        int unlocks, menus, result;
        bool config_saved;
    };
    const Case cases[] = {
        {"guest qualifying", "guest", 1, 0, 0, 0, 1, QUALIFIED, 1, 0, 1, 62, 1, 1, "XYZ", 1, 1, 1, true},
        {"registered", "Tester", 1, 0, 0, 0, 1, QUALIFIED, 1, 0, 1, 62, 1, 0, "Tester", 1, 1, 1, true},
        {"custom", "Tester", 1, 1, 0, 0, 1, NOT_QUALIFIED, 0, 1, 1, 55, 0, 0, nullptr, 0, 1, 1, true},
        {"playback", "guest", 0, 0, 0, 0, 1, NOT_QUALIFIED, 0, 1, 0, 55, 0, 0, nullptr, 0, 0, 0, true},
        {"not qualifying", "Tester", 1, 0, 0, 1, 1, NOT_QUALIFIED, 0, 1, 1, 55, 1, 0, nullptr, 1, 1, 1, true},
        {"escape quit", "Tester", 1, 0, 1, 0, 1, NONE, 0, 0, 1, -1, 0, 0, nullptr, 0, 0, 0, false},
        // a registered player's entries are stored at once: a signal's sender may kill soon
        {"closed in the results", "Tester", 1, 0, 0, 0, 0, QUALIFIED, 1, 0, 0, 62, 1, 0, "Tester", 0, 0, 0, true},
        {"guest closed in the results", "guest", 1, 0, 0, 0, 0, QUALIFIED, 1, 0, 0, 62, 1, 1, nullptr, 0, 0, 0, false},
    };
    const int place = ui_test::object_colour(DATA_HISC_PLACE_BADGE);
    const int best = ui_test::object_colour(DATA_PERSONAL_BEST_BADGE);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prof = Tprofile();
        strcpy(prof.header, "VKP140");
        strcpy(prof.handle, c.handle);
        recorder.recording = c.recorded;
        is_playing_custom_game = c.custom;
        fresh_play();
        game_run.quit = c.quit;
        game_run.oldUnlockedFloors = 0;
        for (int &b : new_personal_best) b = 0;
        fill_tables(c.out_of_reach);
        seen_ = Seen();
        seen_.menu_codes = {MENU_PLAY_GAME};
        script(!c.screen_answer ? CLOSE : c.initials_mode ? TYPE_INITIALS : ONE_KEY);
        remove("log.txt");
        remove("tower.cfg");

        EXPECT_EQ(run(kGame), c.result);

        const std::string log = read_file("log.txt");
        const bool said_yes = log.find(" player qualified for highscore") != std::string::npos;
        const bool said_no = log.find(" player did not qualify for highscore") != std::string::npos;
        EXPECT_EQ(said_yes, c.log == QUALIFIED);
        EXPECT_EQ(said_no, c.log == NOT_QUALIFIED);
        EXPECT_EQ(count(qualified_), c.sounds_7);
        EXPECT_EQ(count(not_qualified_), c.speaker_1);
        EXPECT_EQ(count(leaving_), c.speaker_2);
        if (c.speaker_2) {
            EXPECT_EQ(seen_.sounds.back(), leaving_);
        }

        // the results screen: its panel's logo and badges, its banner
        EXPECT_EQ(seen_.frames > 0, c.logo >= 0);
        if (c.logo >= 0) {
            EXPECT_EQ(seen_.panel.logo, ui_test::object_colour(c.logo));
            const bool guest = strcmp(c.handle, "guest") == 0;
            const bool place_shown = c.show_q && !c.out_of_reach;   // third in the score table
            const bool best_shown = c.show_q && !guest;             // a fresh profile's best score
            EXPECT_EQ(seen_.panel.badge_476 == best, best_shown);
            EXPECT_EQ(seen_.panel.badge_476 == place || seen_.panel.badge_498 == place, place_shown);
            expect_banner(c.recorded, c.custom, c.recorded && !c.out_of_reach, guest);
        } else {
            EXPECT_STREQ(summary_scroller_message, kNoScreen);
        }

        // the tables: the tie stays ahead of the new entry
        const Thisc *score = hisc_tables[0]->posts;
        EXPECT_STREQ(score[1].name, c.out_of_reach ? "..." : "BBB");
        EXPECT_STREQ(score[2].name, c.entered ? c.entered : "...");
        EXPECT_STREQ(hisc_tables[2]->posts[0].name, c.entered ? c.entered : "...");
        if (c.entered) {
            EXPECT_EQ(score[2].value, (unsigned)(10 * kGame.level + kGame.score));
            EXPECT_EQ(hisc_tables[2]->posts[0].value, (unsigned)kGame.level);
        }

        EXPECT_EQ(count(unlocked_), c.unlocks);
        EXPECT_EQ(seen_.menus, c.menus);
        if (c.menus) {
            EXPECT_EQ(seen_.in_menu_flag, 1);
        }
        EXPECT_EQ(in_replay_menu, 0);

        // "tower.cfg" holds the tables as they were left
        ASSERT_EQ(records_test::is_file("tower.cfg"), c.config_saved);
        if (c.config_saved) {
            fill_tables(true);
            ASSERT_EQ(load_config(), 1);
            EXPECT_STREQ(hisc_tables[0]->posts[2].name, c.entered ? c.entered : "...");
            EXPECT_STREQ(hisc_tables[2]->posts[0].name, c.entered ? c.entered : "...");
        }
    }
}

// "Watch Replay" hands the game back to the loop, which plays the replay through a game
// end of its own (a playback's) and asks again; the game still leaves as a recorded one,
// with speaker 2 last.
TEST_F(GameEndResultsTest, WatchingTheReplayKeepsTheGamesExit)
{
    strcpy(prof.handle, "Tester");
    fill_tables(false);
    seen_.menu_codes = {MENU_WATCH_REPLAY};
    script(ONE_KEY);
    EXPECT_EQ(run(kGame), GAME_WATCH_REPLAY);
    EXPECT_EQ(seen_.menus, 1);
    EXPECT_GT(seen_.frames, 0);
    EXPECT_EQ(seen_.panel.logo, ui_test::object_colour(62));
    ASSERT_EQ(seen_.sounds.size(), 2u);   // qualified, then the unlock screen's chime
    EXPECT_EQ(seen_.sounds[0], qualified_);
    EXPECT_EQ(seen_.sounds[1], unlocked_);

    // the playback of it
    seen_.frames = 0;
    seen_.panel = Panel();
    script(ONE_KEY);
    recorder.recording = 0;
    is_playing_custom_game = 0;
    fresh_play();
    EXPECT_EQ(play_finish(), GAME_LEAVE);
    EXPECT_GT(seen_.frames, 0);
    EXPECT_EQ(seen_.panel.logo, ui_test::object_colour(55));
    EXPECT_STREQ(summary_scroller_message, "");   // a playback's banner
    EXPECT_EQ(seen_.menus, 1);

    seen_.menu_codes = {MENU_BACK};
    EXPECT_EQ(post_game_menu(), GAME_LEAVE);
    EXPECT_EQ(seen_.menus, 2);
    ASSERT_EQ(seen_.sounds.size(), 4u);
    EXPECT_EQ(seen_.sounds[2], not_qualified_);
    EXPECT_EQ(seen_.sounds[3], leaving_);
}

// A new start floor: the new hundred of floors, at most 9, above the best's.
TEST(StartFloorUnlock, NewHundredsUpToNine)
{
    struct Case {
        int best, floor, unlocked;
    } cases[] = {{250, 300, 1}, {250, 299, 0}, {850, 1000, 1}, {950, 1000, 0}, {1100, 1200, 0},
                 {0, 99, 0},    {0, 100, 1},   {899, 950, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(start_floor_unlocked(c.floor, c.best / 100), c.unlocked) << c.best << " to " << c.floor;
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
        fresh_play();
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

// Another thread's save (the lost display's) that comes during a recorded game's end waits
// for all of it, then stores the profile as the end left it: the new bests' names and the
// game counted. The save starts inside the end's first file save and queues there; nothing
// waits on its speed: a slow thread only makes the check pass without testing anything.
namespace whole_end {
std::thread::id main_thread;
std::thread other;
std::atomic<bool> other_saved{false};
std::vector<unsigned char> other_profile;   // the profile file the other thread wrote

int rename_seen(const char *from, const char *to)
{
    const std::string target = to;
    if (std::this_thread::get_id() != main_thread) {
        if (target.size() >= 4 && target.compare(target.size() - 4, 4, ".vkp") == 0)
            other_profile = records_test::read_bytes(from);
    } else if (!other.joinable()) {
        other = std::thread([] { other_saved = save_session_copy(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return rename(from, to);
}
} // namespace whole_end

TEST_F(GameEndTest, AnotherThreadsSaveWaitsForTheWholeEndAndStoresWhatItLeft)
{
    using namespace whole_end;
    main_thread = std::this_thread::get_id();
    other_saved = false;
    other_profile.clear();
    prof.best_score = 10;
    take_session_copy();   // the last pass boundary, before the end
    static const Tatomic_file_calls seen = {fsync, rename_seen};
    set_atomic_file_calls(&seen);
    fresh_play();
    finish(kGame, 1);
    set_atomic_file_calls(nullptr);
    ASSERT_TRUE(other.joinable());
    other.join();
    forget_session_copy();

    EXPECT_TRUE(other_saved.load());
    EXPECT_EQ(prof.games_played, 1);
    ASSERT_EQ(other_profile.size(), (size_t)PROFILE_FILE_SIZE);
    Tprofile stored;
    profile_from_bytes(&stored, other_profile.data());
    EXPECT_EQ(stored.games_played, 1);
    EXPECT_EQ(stored.best_score, 1545);
    EXPECT_STREQ(stored.best_replay_names[0], "Tester_best_score_1545.vkr");
}

// The browser edits the replay folder in place, so new bests go to the folder it was left
// in; a replaced best is deleted in the folder it was saved in, this run or an earlier one
// (the profile's own replay folder).
TEST_F(GameEndTest, AReplacedBestIsDeletedWhereItWasStored)
{
    const std::string main_dir = replay_directory;
    const std::string sub_dir = main_dir + "sub/";
    auto game = [](int level) {
        Results r = kGame;
        r.level = level;
        return r;
    };
    prof.best_combo = prof.best_floor = prof.biggest_lost_combo = prof.no_combo_top_floor = 100000;
    for (int k = 0; k < 5; k++) prof.ccc[k] = prof.jc[k] = 100000;
    // a best of an earlier run, in the profile's own folder
    prof.best_score = 100;
    strcpy(prof.best_replay_names[0], "Tester_best_score_100.vkr");
    ASSERT_EQ(system(("mkdir -p '" + main_dir + "'").c_str()), 0);
    FILE *f = fopen((main_dir + "Tester_best_score_100.vkr").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fclose(f);

    struct Step {
        const char *what;
        std::string folder;   // where the browser left the replay folder
        int level;
        const char *old_name, *new_name;
        std::string old_folder;
    } steps[] = {
        {"an earlier run's best, folder moved", sub_dir, 120, "Tester_best_score_100.vkr",
         "Tester_best_score_1545.vkr", main_dir},
        {"this run's best in the sub-folder, folder moved back", main_dir, 200,
         "Tester_best_score_1545.vkr", "Tester_best_score_2345.vkr", sub_dir},
        {"this run's best in the first folder, folder moved again", sub_dir, 300,
         "Tester_best_score_2345.vkr", "Tester_best_score_3345.vkr", main_dir},
    };
    for (const Step &st : steps) {
        SCOPED_TRACE(st.what);
        snprintf(replay_directory, sizeof replay_directory, "%s", st.folder.c_str());
        for (int &b : new_personal_best) b = 0;
        fresh_play();
        finish(game(st.level), 1);
        EXPECT_STREQ(prof.best_replay_names[0], st.new_name);
        EXPECT_TRUE(records_test::is_file(st.folder + st.new_name));
        EXPECT_FALSE(records_test::is_file(st.old_folder + st.old_name));
        EXPECT_FALSE(records_test::is_file(main_dir + st.old_name));
        EXPECT_FALSE(records_test::is_file(sub_dir + st.old_name));
    }
}

// What a game end could not write is answered, bit by bit; on a full disk every stored
// file stays as it was.
TEST_F(GameEndTest, WhatCouldNotBeSavedIsReported)
{
    struct Case {
        const char *what;
        bool full_disk, replays_blocked, profile_blocked, custom, bests_out_of_reach;
        int unsaved;
    } cases[] = {
        {"room for all", false, false, false, false, false, 0},
        {"full disk", true, false, false, false, false,
         UNSAVED_LAST_GAME | UNSAVED_BEST_REPLAYS | UNSAVED_PROFILE},
        {"full disk, no new best", true, false, false, false, true, UNSAVED_LAST_GAME | UNSAVED_PROFILE},
        {"full disk, custom game", true, false, false, true, false, UNSAVED_LAST_GAME | UNSAVED_PROFILE},
        {"replay folder a plain file", false, true, false, false, false,
         UNSAVED_LAST_GAME | UNSAVED_BEST_REPLAYS},
        {"profile file a folder", false, false, true, false, false, UNSAVED_PROFILE},
    };
    const std::string dir = replay_directory;
    const std::string vkp = "profiles/Tester/Tester.vkp";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(system(("rm -rf profiles/Tester && mkdir -p '" + dir + "'").c_str()), 0);
        prof = Tprofile();
        strcpy(prof.header, "VKP140");
        strcpy(prof.handle, "Tester");
        if (c.bests_out_of_reach) {
            prof.best_score = prof.best_combo = prof.best_floor = 100000;
            prof.biggest_lost_combo = prof.no_combo_top_floor = 100000;
            for (int k = 0; k < 5; k++) prof.ccc[k] = prof.jc[k] = 100000;
        }
        ASSERT_EQ(save_profile(&prof), 0);
        ASSERT_EQ(save_replay(dir.c_str(), "last_game.vkr", demo, 10, 1), 0);
        const std::vector<unsigned char> old_vkp = records_test::read_bytes(vkp);
        const std::vector<unsigned char> old_last = records_test::read_bytes(dir + "last_game.vkr");
        if (c.replays_blocked) {
            ASSERT_EQ(system(("rm -rf '" + dir + "' && echo x >'" + dir.substr(0, dir.size() - 1) + "'").c_str()), 0);
        }
        if (c.profile_blocked) {
            ASSERT_EQ(system(("rm -f " + vkp + " && mkdir -p " + vkp + "/x").c_str()), 0);
        }
        is_playing_custom_game = c.custom;
        for (int &b : new_personal_best) b = 0;
        fresh_play();
        player.level = kGame.level;
        player.score = kGame.score;
        player.best_combo = kGame.best_combo;
        write_results_into_replay(demo, &player, 0);
        int unsaved;
        {
            std::unique_ptr<FileSizeLimit> full(c.full_disk ? new FileSizeLimit(64) : nullptr);
            unsaved = keep_finished_game(&player, g.ps);
        }
        EXPECT_EQ(unsaved, c.unsaved);
        if (c.full_disk) {
            EXPECT_EQ(records_test::read_bytes(vkp), old_vkp);
            EXPECT_EQ(records_test::read_bytes(dir + "last_game.vkr"), old_last);
            EXPECT_EQ(temporaries_of(vkp), "");
            EXPECT_EQ(temporaries_of(dir + "last_game.vkr"), "");
        }
        ASSERT_EQ(system(("rm -rf profiles/Tester '" + dir.substr(0, dir.size() - 1) + "'").c_str()), 0);
    }
    is_playing_custom_game = 0;
}

// The box's texts: the replay's own when only replays failed, else one list of all.
TEST(UnsavedBox, NamesEverythingNotSaved)
{
    struct Case {
        int unsaved;
        const char *title, *text;
    } cases[] = {
        {UNSAVED_LAST_GAME, "Failed to save replay.", "(last_game.vkr)"},
        {UNSAVED_BEST_REPLAYS, "Failed to save replay.", "(best replays)"},
        {UNSAVED_LAST_GAME | UNSAVED_BEST_REPLAYS, "Failed to save replay.", "(last_game.vkr, best replays)"},
        {UNSAVED_PROFILE, "Could not save:", "profile"},
        {UNSAVED_SETTINGS, "Could not save:", "settings and high scores"},
        {UNSAVED_LAST_GAME | UNSAVED_SETTINGS, "Could not save:", "last_game.vkr, settings and high scores"},
        {UNSAVED_LAST_GAME | UNSAVED_BEST_REPLAYS | UNSAVED_PROFILE | UNSAVED_SETTINGS, "Could not save:",
         "last_game.vkr, best replays, profile, settings and high scores"},
    };
    for (const Case &c : cases) {
        std::string title, text;
        unsaved_box_texts(c.unsaved, title, text);
        EXPECT_EQ(title, c.title) << c.unsaved;
        EXPECT_EQ(text, c.text) << c.unsaved;
        // the reason, when known, on a line of its own
        unsaved_box_texts(c.unsaved, title, text, "No space left on device");
        EXPECT_EQ(title, c.title) << c.unsaved;
        EXPECT_EQ(text, std::string(c.text) + "\nNo space left on device") << c.unsaved;
    }
}

// The game end as a window shows it on a full disk and with files in the way: one box
// after every save was tried (the results and their tables first), before the post-game
// menu; none when nothing failed, when the window closes, or without a window.
TEST_F(GameEndResultsTest, OneBoxNamesWhatTheGameEndCouldNotSave)
{
    enum Block { NOTHING, FULL_DISK, REPLAY_FOLDER, PROFILE_FILE, SETTINGS_FILE };
    struct Case {
        const char *what;
        Block block;
        int recorded, quit, close, windowed;
        std::vector<std::string> alerts;   // title|text|menus before|results before
    } cases[] = {
        {"nothing in the way", NOTHING, 1, 0, 0, 1, {}},
        {"full disk", FULL_DISK, 1, 0, 0, 1,
         {"Could not save:|last_game.vkr, best replays, profile, settings and high scores\nFile too large|0|1"}},
        {"replay folder a plain file", REPLAY_FOLDER, 1, 0, 0, 1, {"Failed to save replay.|(last_game.vkr, best replays)\nNot a directory|0|1"}},
        {"settings file a folder", SETTINGS_FILE, 1, 0, 0, 1, {"Could not save:|settings and high scores\nIs a directory|0|1"}},
        {"escape quit, full disk", FULL_DISK, 1, 1, 0, 1, {"Could not save:|profile\nFile too large|0|0"}},
        {"playback, profile file a folder", PROFILE_FILE, 0, 0, 0, 1, {"Could not save:|profile\nIs a directory|0|1"}},
        {"closed in the results, full disk", FULL_DISK, 1, 0, 1, 1, {}},
        {"no window, full disk", FULL_DISK, 1, 0, 0, 0, {}},
    };
    const std::string dir = replay_directory;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(system(("rm -rf profiles/Tester tower.cfg && mkdir -p '" + dir + "'").c_str()), 0);
        prof = Tprofile();
        strcpy(prof.header, "VKP140");
        strcpy(prof.handle, "Tester");
        ASSERT_EQ(save_profile(&prof), 0);
        if (c.block == REPLAY_FOLDER) {
            ASSERT_EQ(system(("rm -rf '" + dir + "' && echo x >'" + dir.substr(0, dir.size() - 1) + "'").c_str()), 0);
        }
        if (c.block == PROFILE_FILE) {
            ASSERT_EQ(system("rm -f profiles/Tester/Tester.vkp && mkdir -p profiles/Tester/Tester.vkp/x"), 0);
        }
        if (c.block == SETTINGS_FILE) {
            ASSERT_EQ(system("mkdir -p tower.cfg/x"), 0);
        }
        recorder.recording = c.recorded;
        is_playing_custom_game = 0;
        fresh_play();
        game_run.quit = c.quit;
        for (int &b : new_personal_best) b = 0;
        fill_tables(false);
        seen_ = Seen();
        seen_.menu_codes = {MENU_BACK};
        script(c.close ? CLOSE : ONE_KEY);
        game_windowed = c.windowed;
        remove("log.txt");
        {
            std::unique_ptr<FileSizeLimit> full(c.block == FULL_DISK ? new FileSizeLimit(64) : nullptr);
            run(kGame);
        }
        EXPECT_EQ(seen_.alerts, c.alerts);
        game_windowed = 1;
        closeButtonClicked = 0;
        ASSERT_EQ(system(("rm -rf profiles/Tester tower.cfg '" + dir.substr(0, dir.size() - 1) + "'").c_str()), 0);
    }
}
