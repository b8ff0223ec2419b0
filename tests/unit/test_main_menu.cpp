// The main menu's screen and loop, headless: the stand-in data file, memory bitmaps,
// key[] scripted per tick, the music's volume changes recorded.
#include <gtest/gtest.h>

#include <allegro.h>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/main_loop.h"
#include "app/main_menu.h"
#include "characters/characters.h"
#include "dialogs_double.h"
#include "draw/screen.h"
#include "ui/game_sound.h"
#include "records/options.h"
#include "records/profile.h"
#include "records/profile_list.h"
#include "ui/menu.h"
#include "ui/menu_tables.h"
#include "ui/profile_switch.h"
#include "ui/scroller.h"
#include "ui_fixture.h"

using namespace ui_test;

namespace {

// The menu values and records the screen reads and writes, put back after each test.
struct Saved {
    Toptions options;
    Tprofile *profile;
    SAMPLE *bg_menu;
    Tmenu_slider snd, msc;
    int eyecandy, gravity, floor_size, speed;
    Tmenu_floor_selection floors;
    int pos;
    int char_value;
};

class MainMenu : public UiScreen {
protected:
    Saved saved{};
    Tprofile prof{};
    SAMPLE *music = nullptr;
    std::string dir;
    char old_cwd[PATH_MAX] = {};

    void SetUp() override
    {
        UiScreen::SetUp();
        forget_menu_backdrop(); // the stand-in pictures are new ones
        saved = {options, profile, bg_menu, snd_volume_slider, msc_volume_slider,
                 eyecandy_selection.value, gravity_selection.value, floor_size_selection.value,
                 scroll_speed_selection.value, floors, menu_params.pos, play_char.value};
        // the log and the profile's replay folder land in a fresh folder
        char tmpl[] = "/tmp/vorlaken-menu-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);

        if (!eyecandy_selection.size) set_menu_captions();
        reset_options(&options);
        options.full_screen = 0; // the window stays as it is
        options.timesStarted = 5;
        strcpy(options.lastProfile, "climber");
        memset(&prof, 0, sizeof prof);
        strcpy(prof.handle, "climber");
        profile = &prof;
        music = create_sample(8, 0, 11025, 64);
        bg_menu = music;
        hasFocus = 1;
        lastFocus = 1;
        menu_params.font = font;
        menu_params.bullet = (BITMAP *)data[DATA_MENU_BULLET].dat;
        menu_params.data = data;
        menu_params.pos = 0;
        init_scroller(&greeting_scroller, font, scroller_greetings, 640, 30, -1);
        use_dialog_doubles();
        dialog_calls.clear();
        reset_menu(main_menu, &menu_params, 0);
    }

    void TearDown() override
    {
        release_dialog_doubles();
        options = saved.options;
        profile = saved.profile;
        bg_menu = saved.bg_menu;
        snd_volume_slider = saved.snd;
        msc_volume_slider = saved.msc;
        eyecandy_selection.value = saved.eyecandy;
        gravity_selection.value = saved.gravity;
        floor_size_selection.value = saved.floor_size;
        scroll_speed_selection.value = saved.speed;
        floors = saved.floors;
        play_char.value = saved.char_value;
        reset_menu(main_menu, &menu_params, 0);
        menu_params.pos = saved.pos;
        destroy_sample(music);
        EXPECT_EQ(chdir(old_cwd), 0);
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
        UiScreen::TearDown();
    }

    static std::string read_log()
    {
        std::ifstream f("log.txt");
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
};

// ---- the screen ---------------------------------------------------------------

TEST_F(MainMenu, WelcomeLineGreetsGuestsHandlesAndRanks)
{
    struct Case {
        const char *handle;
        int best_floor, best_combo, ccc0;
        const char *text;
    } cases[] = {
        {"guest", 0, 0, 0, "Welcome to Vorlaken! Start a profile in the profile menu."},
        {"GUEST", 2000, 900, 200, "Welcome to Vorlaken! Start a profile in the profile menu."},
        {"climber", 0, 0, 0, "Welcome, climber! "},
        {"climber", 49, 0, 0, "Welcome, climber! "},
        {"Ann", 50, 0, 0, "Welcome, Ann! Your rank is F."},
        {"Ann", 100, 7, 55, "Welcome, Ann! Your rank is E."},
        {"Bo", 1600, 700, 150, "Welcome, Bo! Your rank is A."},
        // a handle is text, never a format
        {"100%s%n", 0, 0, 0, "Welcome, 100%s%n! "},
    };
    for (const Case &c : cases) {
        memset(&prof, 0, sizeof prof);
        strcpy(prof.handle, c.handle);
        prof.best_floor = c.best_floor;
        prof.best_combo = c.best_combo;
        prof.ccc[0] = c.ccc0;
        EXPECT_EQ(welcome_text(&prof), c.text) << c.handle << " " << c.best_floor;
    }
    // a handle filling its whole field, no terminator inside it
    memset(prof.handle, 'h', sizeof prof.handle);
    prof.best_floor = 0;
    EXPECT_EQ(welcome_text(&prof), "Welcome, " + std::string(32, 'h') + "! ");
}

// The white copy of the welcome line ends at x 636 on rows 2 and below.
TEST_F(MainMenu, WelcomeLineIsDrawnRightAlignedInWhite)
{
    for (const char *handle : {"guest", "climber"}) {
        strcpy(prof.handle, handle);
        main_menu_callback();
        std::string text = welcome_text(&prof);
        int white = makecol(255, 255, 255), left = 640, right = -1;
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 640; x++)
                if (getpixel(swap_screen, x, y) == white) {
                    if (x < left) left = x;
                    if (x > right) right = x;
                }
        int len = text_length(font, text.c_str());
        EXPECT_LE(right, 636) << handle;
        EXPECT_GE(right, 636 - 16) << handle; // a trailing space draws nothing
        EXPECT_GE(left, 636 - len) << handle;
        EXPECT_LE(left, 636 - len + 8) << handle;
        // the backdrop below the texts
        EXPECT_EQ(getpixel(swap_screen, 20, 300), object_colour(DATA_MENU_BACKGROUND));
    }
}

TEST_F(MainMenu, StartFloorFollowsTheBestFloor)
{
    struct Case {
        int best_floor, chosen, max, start_floor;
    } cases[] = {
        {50, 5, 0, 0},   {250, 5, 2, 2},  {250, 1, 2, 1},   {999, 5, 9, 5},
        {1000, 9, 9, 9}, {1234, 5, 9, 5}, {1234, 0, 9, 0},  {0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        prof.best_floor = c.best_floor;
        floors.value = c.chosen;
        main_menu_callback();
        EXPECT_EQ(floors.max, c.max) << c.best_floor;
        EXPECT_EQ(prof.start_floor, c.start_floor) << c.best_floor << " " << c.chosen;
        EXPECT_EQ(floors.value, c.chosen) << "the choice itself is kept";
        EXPECT_EQ(menu_params.fo, 17 + 3 * c.chosen);
    }
}

TEST_F(MainMenu, MenuValuesReachTheOptionsAndTheProfile)
{
    options.jump_hold = -1;
    prof.jump_hold = 0;
    snd_volume_slider.value = 75;
    msc_volume_slider.value = 200;
    eyecandy_selection.value = 2;
    gravity_selection.value = 1;
    floor_size_selection.value = 3;
    scroll_speed_selection.value = 4;
    main_menu_callback();
    EXPECT_EQ(options.snd_volume, 75);
    EXPECT_EQ(options.msc_volume, 200);
    EXPECT_EQ(options.flash, 2);
    EXPECT_EQ(options.gravity, 1);
    EXPECT_EQ(options.floor_size, 3);
    EXPECT_EQ(options.start_speed, 4);
    EXPECT_EQ(prof.snd_volume, 75);
    EXPECT_EQ(prof.msc_volume, 200);
    EXPECT_EQ(prof.flash, 2);
    EXPECT_EQ(prof.jump_hold, -1);
    ASSERT_EQ(st.volumes, std::vector<int>({200}));

    // the playing music follows the slider on the next frame
    msc_volume_slider.value = 0;
    main_menu_callback();
    EXPECT_EQ(st.volumes, std::vector<int>({200, 0}));

    // without the music sample nothing is adjusted, the copies still happen
    bg_menu = nullptr;
    snd_volume_slider.value = 25;
    main_menu_callback();
    EXPECT_EQ(st.volumes.size(), 2u);
    EXPECT_EQ(prof.snd_volume, 25);
}

TEST_F(MainMenu, HeadPoseRepeatsEvery256Frames)
{
    for (int k : {0, 1, 17, 64, 85, 200, 1 << 20, 1 << 24, INT_MAX - 256}) {
        int t1, b1, t2, b2;
        head_pose(k, &t1, &b1);
        head_pose(k + 256, &t2, &b2);
        EXPECT_EQ(t1, t2) << k;
        EXPECT_EQ(b1, b2) << k;
        EXPECT_LE(abs(b1), 10) << k;
        EXPECT_LE(abs(t1), 5 << 16) << k;
    }
    int t, b;
    head_pose(0, &t, &b);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(b, 0);
    head_pose(64, &t, &b); // 5 * 64 is a quarter turn past a whole one
    EXPECT_EQ(b, 10);
    head_pose(-1, &t, &b); // counts past INT_MAX wrap to negative
    int t255, b255;
    head_pose(255, &t255, &b255);
    EXPECT_EQ(t, t255);
    EXPECT_EQ(b, b255);
}

// The drawn head 256 frames later is the same picture (the three faces painted alike,
// so the random face change cannot show).
TEST_F(MainMenu, HeadIsDrawnTheSameAfter256Frames)
{
    for (int f = 1; f < DATA_HEAD_COUNT; f++)
        clear_to_color((BITMAP *)data[DATA_HEAD_FIRST + f].dat, object_colour(DATA_HEAD_FIRST));
    BITMAP *first = create_bitmap(240, 300);
    main_menu_callback();
    blit(swap_screen, first, 400, 0, 0, 0, 240, 300);
    int head = 0;
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 240; x++)
            head += getpixel(first, x, y) == object_colour(DATA_HEAD_FIRST);
    EXPECT_GT(head, 100); // the head is there
    int moved = 0;
    for (int i = 1; i < 256; i++) {
        main_menu_callback();
        if (i == 30)
            for (int y = 0; y < 300; y++)
                for (int x = 0; x < 240; x++)
                    moved += getpixel(swap_screen, 400 + x, y) != getpixel(first, x, y);
    }
    EXPECT_GT(moved, 0); // it does move in between
    main_menu_callback();
    int differ = 0;
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 240; x++)
            differ += getpixel(swap_screen, 400 + x, y) != getpixel(first, x, y);
    EXPECT_EQ(differ, 0);
    destroy_bitmap(first);
}

// F1 saves a screenshot and waits for its release, or for the close button.
TEST_F(MainMenu, F1TakesOneScreenshotAndWaitsForItsRelease)
{
    main_menu_callback();
    key[KEY_F1] = 1;
    st.on_rest = [](int r) { if (r == 3) key[KEY_F1] = 0; };
    main_menu_callback();
    EXPECT_EQ(st.rests, 3);
    EXPECT_TRUE(file_exists("screenshots", FA_DIREC, nullptr));

    key[KEY_F1] = 1;
    st.rests = 0;
    st.on_rest = [](int r) { if (r == 5) closeButtonClicked = 1; };
    main_menu_callback(); // a held F1 does not outlast the close button
    EXPECT_EQ(st.rests, 5);
}

// Switching profiles: the new profile's start floor is the choice, not the old one's.
TEST_F(MainMenu, ProfileSwitchKeepsTheNewProfilesStartFloor)
{
    prof.best_floor = 1234;
    prof.start_floor = 7;
    set_start_floor_choice(&prof);
    main_menu_callback();
    ASSERT_EQ(prof.start_floor, 7);

    struct Case {
        int best_floor, start_floor, value, max;
    } cases[] = {{250, 1, 1, 2}, {1500, 0, 0, 9}, {50, 0, 0, 0}, {640, 4, 4, 6}};
    for (const Case &c : cases) {
        Tprofile other{};
        strcpy(other.handle, "other");
        other.best_floor = c.best_floor;
        other.start_floor = c.start_floor;
        profile = &other;
        syncOptionsFromProfile();
        main_menu_callback();
        EXPECT_EQ(other.start_floor, c.start_floor) << c.best_floor;
        EXPECT_EQ(floors.value, c.value) << c.best_floor;
        EXPECT_EQ(floors.max, c.max) << c.best_floor;
        // and back: the first profile finds its own choice again
        profile = &prof;
        syncOptionsFromProfile();
        main_menu_callback();
        EXPECT_EQ(prof.start_floor, 7);
        EXPECT_EQ(floors.value, 7);
    }
}

// ---- the loop -----------------------------------------------------------------

// A key held from tick `at` for three ticks: the engine acts on it once.
struct Press {
    int at;
    int key; // -1: the window's close button
};

// What the screen showed at each tick: M the menu's backdrop, I the instructions
// (lit or darkened), k black, d a darkened backdrop (a fade), ? anything else.
class MainLoop : public MainMenu {
protected:
    std::string trace;
    std::vector<int> pos_at;    // menu_params.pos per tick
    std::vector<int> cursor_at; // the main menu's flagged item per tick
    std::vector<Press> presses;
    std::vector<Press> buffered; // keys for screens that read the key buffer

    void run()
    {
        st.on_tick = [this](int t) {
            for (const Press &p : presses) {
                if (t == p.at) {
                    if (p.key < 0) closeButtonClicked = 1;
                    else key[p.key] = 1;
                }
                if (t == p.at + 3 && p.key >= 0) key[p.key] = 0;
            }
            // the stand-in pictures share green 200 and differ in red: the ratio
            // tells them apart however dark a fade step makes them
            int c = getpixel(screen, 20, 300);
            char s = '?';
            if (c == object_colour(DATA_MENU_BACKGROUND)) s = 'M';
            else if (c == makecol(0, 0, 0)) s = 'k';
            else if (getg(c) > 0 && is_near(getr(c), getg(c), DATA_MENU_BACKGROUND)) s = 'd';
            else if (getg(c) > 0 && is_near(getr(c), getg(c), DATA_INSTRUCTIONS)) s = 'I';
            trace += s;
            pos_at.push_back(menu_params.pos);
            int cursor = -1;
            for (int i = 0; i < 7; i++)
                if (main_menu[i].flags & MENU_CURSOR) cursor = i;
            cursor_at.push_back(cursor);
            for (const Press &p : buffered)
                if (t == p.at) st.keybuf.push_back(p.key << 8);
        };
        // a screen that waits for released keys rests instead of ticking: let them go
        st.on_rest = [this](int) {
            for (const Press &p : presses)
                if (p.key >= 0 && st.ticks >= p.at) key[p.key] = 0;
        };
        run_main_menu();
    }
    static bool is_near(int r, int g, int object)
    {
        return abs(r * 200 - object * g) <= 2 * g;
    }
    // The trace from tick a up to (not including) tick b, ticks counted from 1.
    std::string span(int a, int b) const { return trace.substr(a - 1, b - a); }
};

TEST_F(MainLoop, DispatchLogsSetsTheCursorAndFadesPerCode)
{
    presses = {
        {60, KEY_DOWN},   {100, KEY_ENTER}, // Instructions
        {200, KEY_ESC},                     // closes them
        {360, KEY_ESC},   {400, KEY_ESC},   // to "Exit", and out
    };
    run();
    ASSERT_LT(st.ticks, MAX_TICKS) << trace;
    std::string log = read_log();
    // each move and choice of the menu is logged for the window tests to wait on
    std::string expect = "\nMAIN MENU LOOP\n  menu on Instructions\n  menu chose Instructions\n"
                         " instructions selected\n  instructions dismissed\n  menu on Exit\n  menu chose Exit\n\nShowing credits\n";
    EXPECT_NE(log.find(expect), std::string::npos) << log;

    // the first pass fades in (not a first run)
    EXPECT_EQ(trace[0], 'k') << trace;
    EXPECT_NE(span(2, 16).find('d'), std::string::npos) << trace;
    EXPECT_EQ(span(20, 60), std::string(40, 'M')) << trace;
    // Instructions: shown until Escape, not closed by the choosing Enter
    std::string instr = span(140, 200);
    EXPECT_GT(std::count(instr.begin(), instr.end(), 'I'), 50) << trace;
    EXPECT_EQ(instr.find_first_of("Mk"), std::string::npos) << trace;
    // back on the menu faded in, cursor on "Instructions"
    std::string after = span(200, 320);
    EXPECT_NE(after.find('d'), std::string::npos) << trace;
    EXPECT_EQ(after.substr(after.size() - 30), std::string(30, 'M')) << trace;
    EXPECT_EQ(pos_at[310], 1);
    EXPECT_EQ(cursor_at[310], 1);
    // Exit: a fade out, then the credits
    EXPECT_NE(trace.substr(400).find('d'), std::string::npos) << trace;
    EXPECT_EQ(closeButtonClicked, 0);
    EXPECT_TRUE(dialog_calls.empty());
}

// High Scores and Load Replay come back to the menu with no fade, the cursor on the item.
TEST_F(MainLoop, ScoresAndReplaysComeBackWithoutAFade)
{
    presses = {
        {60, KEY_DOWN},   {100, KEY_DOWN},  {140, KEY_DOWN}, {180, KEY_ENTER}, // High Scores
        {400, KEY_ESC},                                                       // closes them
        {700, KEY_DOWN},  {740, KEY_ENTER},                                   // Load Replay
        {1300, KEY_ESC},  {1340, KEY_ESC},                                    // to "Exit", and out
    };
    buffered = {{1000, KEY_ESC}}; // closes the browser
    run();
    ASSERT_LT(st.ticks, MAX_TICKS) << trace;
    ASSERT_GT(trace.size(), 1340u) << trace;
    std::string log = read_log();
    const size_t chosen = log.find("\n high scores selected\n  menu on Load Replay\n"
                                   "  menu chose Load Replay\n load replay selected\n   opening ");
    EXPECT_NE(chosen, std::string::npos) << log;
    EXPECT_NE(log.find("\n  browser open\n  browser in place\n  browser closed\n", chosen), std::string::npos) << log;
    // each screen shows over the darkened menu, and the menu comes back without going
    // through black, the cursor on its item
    std::string scores = span(200, 400), browser = span(760, 1000);
    EXPECT_GT(std::count(scores.begin(), scores.end(), 'd'), 150) << trace;
    EXPECT_GT(std::count(browser.begin(), browser.end(), 'd'), 150) << trace;
    EXPECT_EQ(span(180, 700).find('k'), std::string::npos) << trace;
    EXPECT_EQ(span(740, 1300).find('k'), std::string::npos) << trace;
    EXPECT_EQ(span(640, 700), std::string(60, 'M')) << trace;
    EXPECT_EQ(span(1240, 1300), std::string(60, 'M')) << trace;
    EXPECT_EQ(pos_at[690], 3);
    EXPECT_EQ(cursor_at[690], 3);
    EXPECT_EQ(pos_at[1290], 4);
    EXPECT_EQ(cursor_at[1290], 4);
    EXPECT_TRUE(dialog_calls.empty());
}

TEST_F(MainLoop, CloseInASubMenuGoesToTheCredits)
{
    menu_params.pos = 5; // "Options"
    int sound = snd_volume_slider.value;
    presses = {{60, KEY_ENTER}, {120, KEY_ENTER}, {180, -1}};
    run();
    ASSERT_LT(st.ticks, MAX_TICKS);
    std::string log = read_log();
    EXPECT_EQ(log.find("selected"), std::string::npos) << log;
    EXPECT_NE(log.find("\nShowing credits\n"), std::string::npos) << log;
    EXPECT_EQ(snd_volume_slider.value, sound);
    EXPECT_EQ(closeButtonClicked, 0); // the credits cleared it
    EXPECT_LT(st.ticks, 180 + 16 + 160);
    EXPECT_TRUE(dialog_calls.empty());
}

// Only a first run with the guest profile opens the first-run dialog (its own window
// test runs it); any other start syncs nothing more and fades the menu in once.
TEST_F(MainLoop, OtherStartsSyncNothingMoreAndFadeInOnce)
{
    struct Case {
        int times_started;
        const char *last;
        bool synced;
    } cases[] = {{2, "guest", false}, {1, "climber", false}};
    char old_dir[sizeof replay_directory];
    memcpy(old_dir, replay_directory, sizeof old_dir);
    for (const Case &c : cases) {
        st = State();
        closeButtonClicked = 0;
        options.timesStarted = c.times_started;
        strcpy(options.lastProfile, c.last);
        strcpy(replay_directory, "elsewhere/");
        presses = {{40, -1}};
        trace.clear();
        run();
        EXPECT_STREQ(replay_directory, c.synced ? "profiles/climber/replays/" : "elsewhere/")
            << c.times_started << c.last;
        EXPECT_EQ(trace[0], 'k') << trace;
        EXPECT_EQ(span(17, 40), std::string(23, 'M')) << c.times_started << c.last << trace;
    }
    memcpy(replay_directory, old_dir, sizeof old_dir);
}

} // namespace
