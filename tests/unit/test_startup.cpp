// Start-up and shutdown as the program runs them: the settings file and the high-score tables
// go through the same functions the records tests exercise, and a display lost for good ends
// through the shutdown that saves.
#include "records_test_util.h"

#include "app/startup.h"
#include "platform/clock.h"
#include "platform/drivers.h"
#include "platform/timer.h"
#include "platform/window_mode.h"
#include "records/hisc.h"
#include "records/options.h"
#include "records/profile.h"
#include "records/session_copy.h"
#include "replay/recorder.h"
#include "replay/replay.h"
#include "sim/player.h"

#include <cstring>

using namespace records_test;

namespace {

class Startup : public RecordsDir {
protected:
    void TearDown() override
    {
        destroy_hisc_tables();
        destroy_replay(demo);
        demo = nullptr;
        init_ok = 0;
        window = -1;
        RecordsDir::TearDown();
    }
    // Check-mode start-up over a loadable replay: everything up to the player record.
    int start_in_check_mode()
    {
        Treplay *r = create_replay(0);
        int saved = save_replay("", "x.vkr", r, 0, 0);
        destroy_replay(r);
        EXPECT_EQ(saved, 0);
        char a0[] = "vorlaken", a1[] = "-check", a2[] = "x.vkr";
        char *argv[] = {a0, a1, a2, nullptr};
        return init_game(3, argv);
    }
    bool table_is(int t, const char *name)
    {
        for (int i = 0; i < HISC_POSTS; i++)
            if (strcmp(hisc_tables[t]->posts[i].name, name) || hisc_tables[t]->posts[i].value)
                return false;
        return true;
    }
};

} // namespace

TEST_F(Startup, ReadsTheSettingsFileAndRefillsFailingTables)
{
    // without a settings file: default options, every table "Gorvin"
    ASSERT_EQ(start_in_check_mode(), -1);
    EXPECT_EQ(init_ok, 1);
    ASSERT_NE(get_player(), nullptr);
    EXPECT_STREQ(options.lastProfile, "guest");
    for (int t = 0; t < NUM_HISC_TABLES; t++)
        EXPECT_TRUE(table_is(t, "Gorvin")) << t;
    EXPECT_STREQ(hisc_tables[3]->name, "Biggest Lost Combos");

    // a settings file with one damaged table: that one alone becomes "QFN"
    options.msc_volume = 77;
    for (int t = 0; t < NUM_HISC_TABLES; t++)
        hisc_tables[t]->posts[0].value = 100u + (unsigned)t;
    ASSERT_EQ(save_config(), 0);
    std::vector<unsigned char> b = unpack_file("tower.cfg");
    ASSERT_EQ(b.size(), (size_t)CONFIG_FILE_SIZE);
    b[OPTIONS_RECORD_SIZE + 9 * HISC_TABLE_SIZE + 40 + 33] ^= 0x01;   // a value of table 9
    // a fresh run over that file
    TearDown();
    SetUp();
    ASSERT_TRUE(pack_file("tower.cfg", b));
    memset(&options, 0, sizeof options);

    ASSERT_EQ(start_in_check_mode(), -1);
    EXPECT_EQ(options.msc_volume, 77);
    for (int t = 0; t < NUM_HISC_TABLES; t++) {
        if (t == 9)
            EXPECT_TRUE(table_is(t, "QFN"));
        else
            EXPECT_EQ(hisc_tables[t]->posts[0].value, 100u + (unsigned)t) << t;
    }
}

// Neither full screen nor the window can be set (no display here): the program ends with
// status 1, and the shutdown has written the settings file first.
TEST_F(Startup, LostDisplayEndsThroughTheSavingShutdown)
{
    ASSERT_EQ(create_hisc_tables(), 1);
    reset_options(&options);
    hisc_tables[0]->posts[0].value = 4242;
    init_ok = 1;
    window = 1;
    options.full_screen = -1;
    EXPECT_EXIT(testWindowResolution(), ::testing::ExitedWithCode(1), "");

    std::vector<unsigned char> b = unpack_file("tower.cfg");
    ASSERT_EQ(b.size(), (size_t)CONFIG_FILE_SIZE);
    EXPECT_EQ(le32(b, OPTIONS_RECORD_SIZE + 32), 4242u);
    std::string log = read_text("log.txt");
    const char *lines[] = {"Switching to fullscreen (640x480)\n *** failed\n *** failed\n",
                           "Cleaning up Allegro\n\nUNINIT\nSaving config\n  saving config and scores\n",
                           "Exiting Allegro\nDone...\n"};
    size_t at = 0;
    for (const char *l : lines) {
        size_t found = log.find(l, at);
        EXPECT_NE(found, std::string::npos) << l << "\nin:\n" << log;
        if (found != std::string::npos)
            at = found;
    }
    EXPECT_EQ(temporaries_of("tower.cfg"), "");
}

// The option already matches the display, or no mode is set yet: nothing is switched (here
// without a display a switch would end the program).
TEST_F(Startup, MatchingOptionSwitchesNothing)
{
    reset_options(&options);
    struct {
        int window, full_screen;
    } cases[] = {{1, 0}, {0, -1}, {0, 1}, {-1, 0}, {-1, -1}};
    for (const auto &c : cases) {
        window = c.window;
        options.full_screen = c.full_screen;
        testWindowResolution();
        EXPECT_EQ(window, c.window);
        EXPECT_EQ(options.full_screen, c.full_screen);
    }
    EXPECT_EQ(read_text("log.txt").find("Switching"), std::string::npos) << read_text("log.txt");
}

// Start-up's mode without a display: the failed window falls back to full screen, whose
// failure start-up reports; the option remembers full screen for the next start.
TEST_F(Startup, FailedWindowFallsBackToFullScreen)
{
    reset_options(&options);
    options.full_screen = 0;
    EXPECT_EQ(enter_graphics_mode(), 0);
    EXPECT_EQ(options.full_screen, -1);
    EXPECT_NE(read_text("log.txt").find("Setting windowed mode 640x480\n *** failed\n"
                                        "Setting fullscreen mode 640x480\n *** failed\n"),
              std::string::npos)
        << read_text("log.txt");
}

// Check-mode start-up ends before the session is loaded (a full start-up needs a window): a
// signal at a wait there stores nothing, even with a copy taken, so no default record ever
// replaces the player's files.
TEST_F(Startup, NothingIsSavedBetweenPassesBeforeTheSessionIsLoaded)
{
    ASSERT_EQ(start_in_check_mode(), -1);
    options.timesStarted = 99;
    take_session_copy();
    window_driver.close_signalled = signal_unanswered;
    closeSignalled = 1;
    closeButtonClicked = 1;
    set_between_passes(session_between_passes);
    clock_driver.wait_for_tick();
    clock_driver.rest(2);
    session_between_passes(false);
    set_between_passes(nullptr);
    closeSignalled = 0;
    closeButtonClicked = 0;
    forget_session_copy();
    use_null_platform();

    EXPECT_FALSE(is_file("tower.cfg"));
    EXPECT_EQ(read_text("log.txt").find("Saving config"), std::string::npos) << read_text("log.txt");
}

// The lost display's save may come while the main thread is half-way through a pass: it stores
// the copy of the last boundary, and only once. In a child, since a run saves its session once.
TEST_F(Startup, LostDisplayStoresTheCopyOfTheLastPassBoundaryOnce)
{
    ASSERT_EQ(create_hisc_tables(), 1);
    reset_options(&options);
    EXPECT_EXIT(
        {
            profile = nullptr;
            options.timesStarted = 5;
            hisc_tables[2]->posts[0].value = 4242;
            take_session_copy();
            options.timesStarted = 6;
            hisc_tables[2]->posts[0].value = 4343;
            end_without_display();
            end_without_display();
            exit(0);
        },
        ::testing::ExitedWithCode(0), "");

    std::vector<unsigned char> b = unpack_file("tower.cfg");
    ASSERT_EQ(b.size(), (size_t)CONFIG_FILE_SIZE);
    Toptions stored;
    options_from_bytes(&stored, b.data());
    EXPECT_EQ(stored.timesStarted, 5);
    EXPECT_EQ(le32(b, OPTIONS_RECORD_SIZE + 2 * HISC_TABLE_SIZE + 32), 4242u);
    const std::string log = read_text("log.txt");
    size_t saves = 0;
    for (size_t at = log.find("Saving config"); at != std::string::npos; at = log.find("Saving config", at + 1))
        saves++;
    EXPECT_EQ(saves, 1u) << log;
    EXPECT_NE(log.find("The display is gone"), std::string::npos) << log;
}
