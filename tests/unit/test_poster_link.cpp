// The main menu's poster link step, headless: F5 or a fresh press on the poster opens the
// link once through a stand-in xdg-open and shows the "Go online!" box.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "ads/poster.h"
#include "ads/poster_link.h"
#include "ads/qfn_adspot.h"
#include "app/startup.h"
#include "platform/window_mode.h"
#include "raw_server.h"
#include "records/options.h"
#include "ui/poster_link.h"
#include "ui_fixture.h"
#include "ui/services.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// The link every test expects: the fixture's ad carries it as its visit URL, and the calls file
// must end up holding exactly this text and a newline.
const char LINK[] = "https://visit.example/poster?id=7";

// Each test runs inside a fresh temporary folder holding a bin/xdg-open script, and that bin is
// put first on PATH, so any call of xdg-open by name appends its arguments as one line to the
// folder's calls file instead of starting a browser.
class PosterLinkStep : public ui_test::UiScreen {
protected:
    void SetUp() override
    {
        UiScreen::SetUp();
        // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/vorlaken-link-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // The old working folder is kept so TearDown can step back out of the temporary one before
        // removing it.
        ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        set_check_mode(0);
        mkdir("bin", 0755);
        FILE *f = fopen("bin/xdg-open", "w");
        // The script writes "$*", all its arguments joined by spaces, as one line to $PWD/calls;
        // the test has already changed into dir_, so the file lands where calls() reads it.
        fputs("#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$PWD/calls\"\n", f);
        fclose(f);
        // Without the execute bit the PATH lookup would skip the script.
        chmod("bin/xdg-open", 0755);
        old_path_ = getenv("PATH") ? getenv("PATH") : "";
        // Prepending rather than replacing keeps /bin/sh and the other tools findable.
        setenv("PATH", (dir_ + "/bin:" + old_path_).c_str(), 1);

        // calloc gives a zeroed ad, so every field not set below starts null or zero; the strings
        // are heap copies made with strdup.
        pQFNAd = (QFNAdSpot *)calloc(1, sizeof(QFNAdSpot));
        pQFNAd->pRemoteImageURL = strdup("http://h/p.png");
        pQFNAd->pLocalImagePath = strdup("cache/p.png");
        pQFNAd->pVisitURL = strdup(LINK);
        pQFNAd->fFrequency = 1;
        // The picture's 100 x 200 size sets the area a click must start in: the tests find x 99
        // inside and x 100 outside.
        pQFNAdBitmap = create_bitmap_ex(32, 100, 200);
        window = 1;
        // The game starts windowed with the option off; only the full-screen test sets these the
        // other way.
        old_full_screen_ = options.full_screen;
        options.full_screen = 0;
        // No button is down now or on the previous step, and the pointer at (320, 100) lies
        // outside the poster area.
        lastMouseB = 0;
        mouse_b = 0;
        mouse_x = 320;
        mouse_y = 100;
        // Enter closes the box on its first tick and is released in its end wait.
        st.on_tick = [](int t) { key[KEY_ENTER] = t == 1; };
    }
    // Undoes SetUp in reverse: bitmap and ad first, then the globals, PATH and the working folder,
    // with UiScreen's own teardown last.
    void TearDown() override
    {
        destroy_bitmap(pQFNAdBitmap);
        pQFNAdBitmap = nullptr;
        qfnads_free_ad(pQFNAd);
        pQFNAd = nullptr;
        options.full_screen = old_full_screen_;
        window = -1;
        mouse_b = 0;
        lastMouseB = 0;
        setenv("PATH", old_path_.c_str(), 1);
        // Leaving dir_ first means rm -rf never deletes the current working folder.
        ASSERT_EQ(chdir(old_cwd_), 0);
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
        UiScreen::TearDown();
    }
    // The browser starts in the background: wait for its calls, then a little longer.
    static std::string calls(size_t want)
    {
        // Polls up to 500 times at 10 ms, about five seconds, until the file has want lines; with
        // want 0 the first read already satisfies it.
        for (int i = 0; i < 500; i++) {
            std::string c = read_whole_file("calls");
            if ((size_t)std::count(c.begin(), c.end(), '\n') >= want)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The extra 100 ms lets a late second call show up, so the exact comparisons also catch a
        // link opened twice.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return read_whole_file("calls");
    }
    std::string dir_, old_path_;
    char old_cwd_[4096];
    int old_full_screen_ = 0;
};

// F5 is down from the start and goes up at the 50th rest, so the step waits at least 50 rests
// before the link opens once and the box runs.
TEST_F(PosterLinkStep, HeldF5OpensTheLinkOnceAfterItsRelease)
{
    key[KEY_F5] = 1;
    // After the 50th rest Enter is released as well, so the box's end wait can finish.
    st.on_rest = [](int r) {
        if (r == 50)
            key[KEY_F5] = 0;
        if (r > 50)
            key[KEY_ENTER] = 0;
    };
    poster_link_step(clock_driver.rest, open_poster_link);
    EXPECT_GE(st.rests, 50);
    EXPECT_GE(st.ticks, 1);  // the box ran
    // A second step with F5 already up must open nothing, which calls(1) below confirms by finding
    // a single line.
    poster_link_step(clock_driver.rest, open_poster_link);      // F5 is up now: nothing more
    EXPECT_EQ(calls(1), std::string(LINK) + "\n");
    // The log must name the link inside the " calling '...'" text.
    EXPECT_NE(read_whole_file("log.txt").find(std::string(" calling '") + LINK + "'"), std::string::npos);
}

// A click counts only when the button goes down on this step while over the poster: held into the
// area, or pressed just outside, does nothing.
TEST_F(PosterLinkStep, OnlyAPressThatStartsOnThePosterOpensIt)
{
    st.on_rest = [](int) { key[KEY_ENTER] = 0; };
    mouse_x = 99;
    mouse_y = 281;  // inside the 100 x 200 corner
    mouse_b = 1;
    // lastMouseB equal to mouse_b means the button was already down, so this is no fresh press.
    lastMouseB = 1;  // held while it moved in
    poster_link_step(clock_driver.rest, open_poster_link);
    // The step still records the held button, leaving lastMouseB at 1.
    EXPECT_EQ(lastMouseB, 1);
    EXPECT_EQ(st.ticks, 0);

    // A step with the button up lets the next press count as fresh.
    mouse_b = 0;
    poster_link_step(clock_driver.rest, open_poster_link);
    // x 100 is one past the 100-wide area, so this fresh press must not open the link.
    mouse_x = 100;  // just outside
    mouse_b = 1;
    poster_link_step(clock_driver.rest, open_poster_link);
    EXPECT_EQ(st.ticks, 0);

    mouse_b = 0;
    poster_link_step(clock_driver.rest, open_poster_link);
    // Another point inside the area, so this fresh press opens the link and runs the box.
    mouse_x = 0;
    mouse_y = 479;
    mouse_b = 1;
    poster_link_step(clock_driver.rest, open_poster_link);
    EXPECT_GE(st.ticks, 1);
    EXPECT_EQ(lastMouseB, 1);
    // Exactly one line: none of the earlier presses opened anything.
    EXPECT_EQ(calls(1), std::string(LINK) + "\n");
}

// With no picture a press over the corner does nothing but F5 still opens; with no ad even F5 does
// nothing.
TEST_F(PosterLinkStep, WithoutPictureOnlyF5OpensAndWithoutAdNothing)
{
    // Both keys go up at the first rest, so each F5 press leads to a single opening.
    st.on_rest = [](int) { key[KEY_ENTER] = 0; key[KEY_F5] = 0; };
    destroy_bitmap(pQFNAdBitmap);
    pQFNAdBitmap = nullptr;
    mouse_x = 0;
    mouse_y = 479;
    mouse_b = 1;
    poster_link_step(clock_driver.rest, open_poster_link);
    EXPECT_EQ(st.ticks, 0);
    key[KEY_F5] = 1;
    poster_link_step(clock_driver.rest, open_poster_link);
    EXPECT_EQ(calls(1), std::string(LINK) + "\n");

    qfnads_free_ad(pQFNAd);
    pQFNAd = nullptr;
    // Ticks are saved so the last step can be shown to run no box.
    const int ticks = st.ticks;
    key[KEY_F5] = 1;
    poster_link_step(clock_driver.rest, open_poster_link);
    EXPECT_EQ(st.ticks, ticks);
    // Still one line: the F5 press without an ad called nothing.
    EXPECT_EQ(calls(1), std::string(LINK) + "\n");
}

// The step itself only waits and hands the link on: the opener it is given does the rest.
TEST_F(PosterLinkStep, TheLinkGoesToTheGivenOpenerOnly)
{
    // Statics, so the captureless lambdas below can reach them.
    static std::vector<std::string> opened;
    static int rests;
    opened.clear();
    rests = 0;
    auto rest = [](int ms) {
        rests++;
        // Each wait the step asks for is 2 ms.
        EXPECT_EQ(ms, 2);
        // F5 goes up on the third rest, so the step waits exactly three times before handing the
        // link on.
        if (rests == 3)
            key[KEY_F5] = 0;
    };
    auto open = [](const char *url) { opened.push_back(url); };
    key[KEY_F5] = 1;
    poster_link_step(rest, open);
    EXPECT_EQ(rests, 3);
    EXPECT_EQ(opened, std::vector<std::string>{LINK});
    // With a given opener the step shows no box, and only that opener receives the link.
    EXPECT_EQ(st.ticks, 0);   // no box
    poster_link_step(rest, open);
    EXPECT_EQ(opened.size(), 1u);
    // The xdg-open script never ran, so the calls file stays empty.
    EXPECT_EQ(calls(0), "");   // no browser
}

// From full screen the option is cleared and put in effect before the browser starts.
TEST_F(PosterLinkStep, FullScreenIsLeftBeforeTheLinkOpens)
{
    // Filled in by the service hook: how often it ran, the option value it saw, and whether the
    // browser had already been called.
    static int applied, option_seen;
    static bool browser_started;
    applied = 0;
    // Starting values that fail the checks unless the hook runs and overwrites them.
    option_seen = -2;
    browser_started = true;
    st.on_rest = [](int) { key[KEY_ENTER] = 0; key[KEY_F5] = 0; };
    // window 0 with full_screen -1 is the full-screen state this test starts from.
    window = 0;
    options.full_screen = -1;
    key[KEY_F5] = 1;
    // The original services are restored at the end so later tests get the real hooks back.
    const Tui_services old_services = ui_services();
    Tui_services services = old_services;
    services.apply_full_screen_option = [] {
        applied++;
        option_seen = options.full_screen;
        // An empty calls file at the moment of applying shows the browser had not yet been
        // started.
        browser_started = !read_whole_file("calls").empty();
    };
    set_ui_services(services);
    poster_link_step(clock_driver.rest, open_poster_link);
    EXPECT_EQ(applied, 1);
    // The option was already 0 when applied, so it was cleared first.
    EXPECT_EQ(option_seen, 0);
    EXPECT_FALSE(browser_started);
    EXPECT_EQ(calls(1), std::string(LINK) + "\n");

    // A counting hook for a second step with no key and no press: the count must stay at 1.
    services.apply_full_screen_option = [] { applied++; };
    set_ui_services(services);
    poster_link_step(clock_driver.rest, open_poster_link);  // no press: the option is left alone
    EXPECT_EQ(applied, 1);
    set_ui_services(old_services);
}

} // namespace
