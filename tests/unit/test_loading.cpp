// The loading bar, drawn into the loading screen's picture and shown on a memory bitmap
// standing in for the screen.
#include <gtest/gtest.h>

#include <allegro.h>
#include <cstring>

#include "platform/directories.h"
#include "app/globals.h"
#include "app/loading.h"
#include "platform/drivers.h"
#include "scripted_platform.h"

namespace {

// Half-width of the bar's fill, read back from the row through its middle.
int fill_half_width()
{
    int grey = makecol(100, 100, 100);
    if (getpixel(screen, 320, 405) != grey)
        return -1;
    int w = 0;
    while (getpixel(screen, 321 + w, 405) == grey)
        w++;
    return w;
}

TEST(LoadingBar, StepsCallbacksCheckModeAndTheLogLine)
{
    int old_depth = get_color_depth();
    set_color_depth(32);
    BITMAP *old_screen = screen;
    screen = create_bitmap(640, 480);
    use_null_platform();
    use_stand_in_screen();
    release_loading_screen();   // the bar starts empty
    clear_to_color(screen, makecol(255, 255, 255));
    char old_log[256];
    std::memcpy(old_log, last_log, sizeof old_log);

    // Check mode touches nothing.
    set_check_mode(1);
    clear_to_color(screen, makecol(1, 2, 3));
    draw_progress_bar();
    datafile_callback(nullptr);
    EXPECT_EQ(getpixel(screen, 320, 405), makecol(1, 2, 3));
    EXPECT_EQ(getpixel(screen, 108, 400), makecol(1, 2, 3));
    set_check_mode(0);

    std::strcpy(last_log, "Loading data");
    draw_progress_bar();
    int w0 = fill_half_width();
    ASSERT_GE(w0, 0);
    EXPECT_EQ(getpixel(screen, 108, 400), makecol(150, 150, 150));
    EXPECT_EQ(getpixel(screen, 532, 410), makecol(150, 150, 150));
    // The text line: grey ink on a white band.
    int ink = 0;
    for (int y = 420; y < 430; y++)
        for (int x = 250; x < 390; x++)
            ink += getpixel(screen, x, y) == makecol(150, 150, 150);
    EXPECT_GT(ink, 20);
    EXPECT_EQ(getpixel(screen, 5, 425), makecol(255, 255, 255));

    // The main data file steps at objects 1 and 17: 16 objects one step, 17 two.
    for (int i = 0; i < 16; i++)
        datafile_callback_slow(nullptr);
    EXPECT_EQ(fill_half_width(), w0 + 4);
    datafile_callback_slow(nullptr);
    EXPECT_EQ(fill_half_width(), w0 + 8);
    // The sound data file steps on every object.
    for (int i = 0; i < 3; i++)
        datafile_callback(nullptr);
    EXPECT_EQ(fill_half_width(), w0 + 20);

    // A full bar stays full; a line wider than the screen is clipped at both edges.
    std::memset(last_log, 'W', 255);
    last_log[255] = 0;
    for (int i = 0; i < 60; i++)
        draw_progress_bar();
    EXPECT_EQ(fill_half_width(), 212);
    int left = 0, right = 0;
    for (int y = 420; y < 428; y++)
        for (int x = 0; x < 8; x++) {
            left += getpixel(screen, x, y) == makecol(150, 150, 150);
            right += getpixel(screen, 632 + x, y) == makecol(150, 150, 150);
        }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);

    std::memcpy(last_log, old_log, sizeof old_log);
    release_loading_screen();
    use_null_platform();
    destroy_bitmap(screen);
    screen = old_screen;
    set_color_depth(old_depth);
}

} // namespace
