// Fades and screenshots, drawn into memory bitmaps standing in for the screen.
#include <gtest/gtest.h>

#include <allegro.h>
#include <loadpng.h>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/globals.h"
#include "draw/screen.h"
#include "temp_dir.h"
#include "platform/drivers.h"
#include "platform/timer.h"
#include "scripted_platform.h"

namespace {

TEST(Fades, AlphaSequences)
{
    struct {
        int speed;
        std::vector<int> out, in;
    } cases[] = {
        {16, {0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240},
         {255, 239, 223, 207, 191, 175, 159, 143, 127, 111, 95, 79, 63, 47, 31, 15}},
        {32, {0, 32, 64, 96, 128, 160, 192, 224}, {255, 223, 191, 159, 127, 95, 63, 31}},
        {255, {0}, {255}},
        {1000, {0}, {255}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(fade_out_alphas(c.speed), c.out) << c.speed;
        EXPECT_EQ(fade_in_alphas(c.speed), c.in) << c.speed;
    }
    // A speed below 1 is taken as 1, so the fade still ends.
    for (int speed : {0, -5}) {
        std::vector<int> a = fade_out_alphas(speed);
        ASSERT_EQ(a.size(), 255u);
        EXPECT_EQ(a.back(), 254);
        EXPECT_EQ(fade_in_alphas(speed).back(), 1);
    }
}

// The screen and the back buffer as 32-bit memory bitmaps; the null clock never waits.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_depth_ = get_color_depth();
        set_color_depth(32);
        old_screen_ = screen;
        old_swap_ = swap_screen;
        screen = create_bitmap(640, 480);
        swap_screen = create_bitmap(640, 480);
        use_null_platform();
        use_stand_in_screen();
    }
    void TearDown() override
    {
        use_null_platform();
        destroy_bitmap(screen);
        destroy_bitmap(swap_screen);
        screen = old_screen_;
        swap_screen = old_swap_;
        set_color_depth(old_depth_);
    }
    int old_depth_;
    BITMAP *old_screen_, *old_swap_;
};

TEST_F(ScreenTest, FadeOutEndsBlackAndLeavesTheLastStepInTheBackBuffer)
{
    clear_to_color(screen, makecol(200, 100, 40));
    fadeOut(32);
    EXPECT_EQ(getpixel(screen, 10, 10), makecol(0, 0, 0));
    EXPECT_EQ(getpixel(screen, 639, 479), makecol(0, 0, 0));
    // The last step drew black at 224 over the picture.
    int c = getpixel(swap_screen, 320, 240);
    EXPECT_NEAR(getr(c), 200 * 31 / 255, 2);
    EXPECT_NEAR(getg(c), 100 * 31 / 255, 2);
}

TEST_F(ScreenTest, FadeInEndsWithAThinVeilAndLeavesThePictureAlone)
{
    BITMAP *pic = create_bitmap(640, 480);
    clear_to_color(pic, makecol(200, 100, 40));
    fadeIn(pic, 32);
    int c = getpixel(screen, 5, 400);
    EXPECT_NEAR(getr(c), 200 * 224 / 255, 2); // black at 31 over the picture
    EXPECT_NEAR(getb(c), 40 * 224 / 255, 2);
    EXPECT_EQ(getpixel(pic, 5, 400), makecol(200, 100, 40));
    destroy_bitmap(pic);
}

// A signal not yet answered cuts a fade short: its sender may kill soon. The waits are
// counted; a signal can come at one of them.
int fade_waits = 0;
int signal_at_wait = 0; // 0: none comes
void counted_wait()
{
    if (++fade_waits == signal_at_wait) {
        closeSignalled++;
        closeButtonClicked = 1;
    }
}

class SignalledFades : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        read_scripted_keys_and_close();
        clock_driver.wait_for_tick = counted_wait;
    }
    void TearDown() override
    {
        closeSignalled = 0;
        signalsAnswered = 0;
        closeButtonClicked = 0;
        ScreenTest::TearDown();
    }
    static bool screen_shows(BITMAP *pic)
    {
        for (int y = 0; y < pic->h; y++)
            for (int x = 0; x < pic->w; x++)
                if (getpixel(screen, x, y) != getpixel(pic, x, y)) return false;
        return true;
    }
};

TEST_F(SignalledFades, AnUnansweredSignalStopsTheStepsAndFadeInEndsOnItsPicture)
{
    struct Case {
        const char *what;
        std::function<void()> before;
        int signal_at;
        int waits; // of a fade at speed 16
    };
    const std::vector<Case> cases = {
        {"no close", [] {}, 0, 16},
        {"a signal before the fade", [] { closeSignalled = 1, closeButtonClicked = 1; }, 0, 0},
        {"a signal at the fifth step", [] {}, 5, 5},
        {"a signal answered before", [] { closeSignalled = 1, window_driver.clear_close_request(); }, 0, 16},
        {"the close button alone", [] { closeButtonClicked = 1; }, 0, 16},
    };
    BITMAP *pic = create_bitmap(640, 480);
    clear_to_color(pic, makecol(200, 100, 40));
    rectfill(pic, 100, 50, 300, 250, makecol(10, 220, 90));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const bool cut = c.waits < 16;
        for (int fade_in : {1, 0}) {
            SCOPED_TRACE(fade_in ? "fade-in" : "fade-out");
            closeSignalled = signalsAnswered = closeButtonClicked = 0;
            c.before();
            fade_waits = 0;
            signal_at_wait = c.signal_at;
            clear_to_color(screen, makecol(1, 2, 3));
            if (fade_in) {
                fadeIn(pic, 16);
                // a whole fade ends under a thin veil
                EXPECT_EQ(screen_shows(pic), cut);
            } else {
                blit(pic, screen, 0, 0, 0, 0, 640, 480);
                fadeOut(16);
                EXPECT_EQ(getpixel(screen, 320, 240), makecol(0, 0, 0));
            }
            EXPECT_EQ(fade_waits, c.waits);
        }
    }
    destroy_bitmap(pic);
}

// Screenshots are numbered in the working folder.
class Screenshots : public InTempDir {
protected:
    static void touch_range(int from, int to)
    {
        mkdir("screenshots", 0755);
        for (int i = from; i <= to; i++) {
            char name[64];
            snprintf(name, sizeof name, "screenshots/vorlaken_%04d.png", i);
            fclose(fopen(name, "w"));
        }
    }
    static std::string log_text()
    {
        std::ifstream f("log.txt");
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};

TEST_F(Screenshots, NumberingPassesExistingFilesAndNeverFillsGaps)
{
    touch_range(0, 4);
    touch_range(7, 7);
    int counter = 0;
    char name[64];
    ASSERT_EQ(next_screenshot_name(&counter, name, sizeof name), 1);
    EXPECT_STREQ(name, "screenshots/vorlaken_0005.png");
    fclose(fopen(name, "w"));
    ASSERT_EQ(next_screenshot_name(&counter, name, sizeof name), 1);
    EXPECT_STREQ(name, "screenshots/vorlaken_0006.png");
    ASSERT_EQ(next_screenshot_name(&counter, name, sizeof name), 1);
    EXPECT_STREQ(name, "screenshots/vorlaken_0008.png");
    remove("screenshots/vorlaken_0001.png");
    ASSERT_EQ(next_screenshot_name(&counter, name, sizeof name), 1);
    EXPECT_STREQ(name, "screenshots/vorlaken_0009.png");
}

TEST_F(Screenshots, FullFolderLogsAndNeverWrites9999)
{
    touch_range(0, 9998);
    int counter = 0;
    char name[64];
    EXPECT_EQ(next_screenshot_name(&counter, name, sizeof name), 0);
    EXPECT_NE(log_text().find("*** Too many screenshots in the screenshot folder! Delete some and try again."),
              std::string::npos);
    EXPECT_EQ(next_screenshot_name(&counter, name, sizeof name), 0); // logged again on every call
    struct stat st;
    EXPECT_NE(stat("screenshots/vorlaken_9999.png", &st), 0);
}

TEST_F(Screenshots, SavedOpaqueIntoAFolderMadeWhenMissing)
{
    register_png_file_type();
    BITMAP *bmp = create_bitmap_ex(32, 640, 480);
    clear_to_color(bmp, makecol32(10, 200, 30));
    take_screenshot(bmp); // F1 is not held: returns at once
    destroy_bitmap(bmp);

    // the game's counter lives for the whole process: an earlier screenshot moves the number
    std::vector<std::string> saved;
    if (DIR *d = opendir("screenshots")) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.') saved.push_back(e->d_name);
        closedir(d);
    }
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].rfind("vorlaken_", 0), 0u) << saved[0];

    // a window-mode test before may leave the display-less depth 0, which loads nothing
    const int depth = get_color_depth();
    set_color_depth(32);
    set_color_conversion(COLORCONV_NONE);
    PALETTE pal;
    BITMAP *back = load_bitmap(("screenshots/" + saved[0]).c_str(), pal);
    set_color_conversion(COLORCONV_TOTAL);
    set_color_depth(depth);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->w, 640);
    EXPECT_EQ(back->h, 480);
    EXPECT_EQ(bitmap_color_depth(back), 24); // no alpha channel that could read as transparent
    int c = getpixel(back, 100, 100);
    EXPECT_EQ(getr_depth(24, c), 10);
    EXPECT_EQ(getg_depth(24, c), 200);
    EXPECT_EQ(getb_depth(24, c), 30);
    destroy_bitmap(back);
}

// Links planted at the next names (dangling, to a file outside) and a file made there since
// the number was chosen: the screenshot goes to the next free name, nothing outside changes.
TEST_F(Screenshots, LinksAtTheNextNamesAreNeverWrittenThrough)
{
    char outside_tmpl[] = "/tmp/vorlaken_outside_XXXXXX";
    ASSERT_NE(mkdtemp(outside_tmpl), nullptr);
    const std::string outside = outside_tmpl, victim = outside + "/victim.png", made = outside + "/made.png";
    std::ofstream(victim) << "kept as it was";
    mkdir("screenshots", 0755);
    ASSERT_EQ(symlink(made.c_str(), "screenshots/vorlaken_0000.png"), 0);
    ASSERT_EQ(symlink(victim.c_str(), "screenshots/vorlaken_0001.png"), 0);
    BITMAP *bmp = create_bitmap_ex(32, 64, 48);
    clear_to_color(bmp, makecol32(10, 200, 30));
    take_screenshot(bmp);
    destroy_bitmap(bmp);

    EXPECT_NE(access(made.c_str(), F_OK), 0) << "a picture was made outside";
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept as it was");
    struct stat st;
    for (const char *link : {"screenshots/vorlaken_0000.png", "screenshots/vorlaken_0001.png"}) {
        ASSERT_EQ(lstat(link, &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
    }
    // the counter lives for the process: the picture is at some later name, a file of its own
    std::vector<std::string> saved;
    if (DIR *d = opendir("screenshots")) {
        while (dirent *e = readdir(d))
            if (lstat(("screenshots/" + std::string(e->d_name)).c_str(), &st) == 0 && S_ISREG(st.st_mode))
                saved.push_back(e->d_name);
        closedir(d);
    }
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_GT(saved[0], std::string("vorlaken_0001.png"));
    unlink(victim.c_str());
    rmdir(outside.c_str());
}

} // namespace
