// The main menu's picture against the same frame drawn layer by layer, the way it was drawn
// before the layers under the head were composed once and the shadow bounded to its box:
// the real data file, every pose of the head, and the changes that must compose the layers
// again. The two pictures must agree pixel for pixel.
#include <gtest/gtest.h>

#include <allegro.h>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ads/poster.h"
#include "app/main_menu.h"
#include "data/datafile_ids.h"
#include "draw/screen.h"
#include "platform/window_mode.h"
#include "records/profile.h"
#include "screens_fixture.h"
#include "ui/scroller.h"

namespace {

// Yields null both when no data file is loaded and when the object's pointer is null, so every
// layer below is simply skipped when its picture is absent.
BITMAP *picture(int id) { return data ? (BITMAP *)data[id].dat : nullptr; }

// Every layer on every frame, the shadow through a fresh 640x320 strip.
void draw_layer_by_layer(BITMAP *dst, int count, int face)
{
    // Without a backdrop the whole screen is cleared, so nothing from the previous frame shows
    // through.
    if (BITMAP *b = picture(DATA_MENU_BACKGROUND)) blit(b, dst, 0, 0, 0, 0, 640, 480);
    else clear_bitmap(dst);
    if (BITMAP *b = picture(DATA_MENU_TITLE)) draw_sprite(dst, b, 330, 280);
    if (BITMAP *b = picture(DATA_LOGO_OVERLAY)) draw_sprite(dst, b, 0, 0);
    draw_poster(dst);

    int tilt, bob;
    // Both the shadow and the head use this one tilt and bob, so they move together.
    head_pose(count, &tilt, &bob);
    if (BITMAP *shadow = picture(DATA_HEAD_SHADOW)) {
        // The strip is filled with the mask colour, so draw_trans_sprite blends only the rotated
        // shadow's own pixels into the frame, at opacity 110 of 255.
        BITMAP *tmp = create_bitmap(640, 320);
        clear_to_color(tmp, makecol(255, 0, 255));
        rotate_sprite(tmp, shadow, 402, 16 + bob, tilt);
        set_trans_blender(0, 0, 0, 110);
        draw_trans_sprite(dst, tmp, 0, 0);
        destroy_bitmap(tmp);
    }
    // The head sits 2 pixels left of and 4 pixels above its shadow (400,12 against 402,16).
    if (BITMAP *head = picture(DATA_HEAD_FIRST + face)) rotate_sprite(dst, head, 400, 12 + bob, tilt);

    // The ticker moves before it is drawn; frame() checks that both drawings leave the same
    // offset.
    scroll_scroller(&greeting_scroller, -1);
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    set_trans_blender(0, 0, 0, 110);
    // The three translucent rectangles overlap, so the band darkens in steps: row 462 is blended
    // once, row 463 twice, and rows 464 to 479 three times.
    for (int top = 462; top <= 464; top++)
        rectfill(dst, 0, top, 639, 479, makecol(0, 0, 0));
    solid_mode();
    // The grey copy one pixel to the right acts as a shadow under the lighter text drawn next.
    draw_scroller(&greeting_scroller, dst, 1, 462, makecol(150, 150, 150));
    // The ticker is restarted only when the second draw returns false.
    if (!draw_scroller(&greeting_scroller, dst, 0, 462, makecol(200, 200, 200)))
        restart_scroller(&greeting_scroller);

    FONT *small = data ? (FONT *)data[DATA_FONT_SMALL].dat : font;
    // The version is drawn twice, the dark copy one pixel right of and below the light one; a
    // background of -1 leaves the pixels behind the text untouched.
    textprintf_ex(dst, small, 5, 3, makecol(100, 21, 20), -1, "v%s %s", VORLAKEN_VERSION, "");
    textprintf_ex(dst, small, 4, 2, makecol(162, 90, 51), -1, "v%s %s", VORLAKEN_VERSION, "");
    std::string w = welcome_text(profile);
    // The welcome text is right-aligned and stacked from back to front: two grey copies, then
    // light grey, then white, each nudged left or up by a pixel.
    textout_right_ex(dst, small, w.c_str(), 638, 3, makecol(50, 50, 50), -1);
    textout_right_ex(dst, small, w.c_str(), 637, 3, makecol(50, 50, 50), -1);
    textout_right_ex(dst, small, w.c_str(), 637, 2, makecol(200, 200, 200), -1);
    textout_right_ex(dst, small, w.c_str(), 636, 2, makecol(255, 255, 255), -1);
}

int differing_pixels(BITMAP *a, BITMAP *b)
{
    // Bytes per pixel come from (depth+7)/8, which gives 2 at 15 and 16 bits, 3 at 24 and 4 at 32.
    // Both bitmaps must have the same size and depth.
    const size_t row = a->w * ((bitmap_color_depth(a) + 7) / 8);
    int n = 0;
    // Equal rows are passed over with one memcmp; only rows that differ are counted pixel by
    // pixel.
    for (int y = 0; y < a->h; y++)
        if (memcmp(a->line[y], b->line[y], row) != 0)
            for (int x = 0; x < a->w; x++)
                n += getpixel(a, x, y) != getpixel(b, x, y);
    return n;
}

// A picture of one colour with a hole of the mask colour in its middle.
BITMAP *flat_picture(int w, int h, int r, int g, int b)
{
    BITMAP *p = create_bitmap(w, h);
    clear_to_color(p, makecol(r, g, b));
    // In a 640x480 picture the hole spans x 213..320 and y 160..240.
    rectfill(p, w / 3, h / 3, w / 2, h / 2, bitmap_mask_color(p));
    return p;
}

// A poster whose opacity runs across it, so the alpha blender mixes every level.
BITMAP *poster_picture(int w, int h)
{
    BITMAP *p = create_bitmap_ex(32, w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            putpixel(p, x, y, makeacol32(x * 255 / w, 120, y * 255 / h, (x + y) * 255 / (w + h)));
    return p;
}

// Saves each global the menu reads, installs a known state for the test, and puts every global
// back in TearDown.
class MainMenuFrames : public screens_test::ScreensTest {
protected:
    BITMAP *reference = nullptr;
    Tscroller old_scroller{};
    Tprofile *old_profile = nullptr;
    Tprofile player{};
    BITMAP *old_poster = nullptr;
    int old_window = 0;
    // data objects swapped by a test, put back before the file is released
    std::vector<std::pair<int, void *>> swapped;
    std::vector<BITMAP *> made;

    void SetUp() override
    {
        ScreensTest::SetUp();
        // If the base setup failed, data may be unusable, so nothing else is touched.
        if (HasFatalFailure()) return;
        // Drops any layers composed by an earlier test so that the first frame composes them
        // afresh.
        forget_menu_backdrop();
        reference = create_bitmap(640, 480);
        old_scroller = greeting_scroller;
        init_scroller(&greeting_scroller, (FONT *)data[DATA_FONT_SMALL].dat, scroller_greetings, 640, 30, -1);
        old_profile = profile;
        strcpy(player.handle, "climber");
        player.best_floor = 640;
        player.best_combo = 250;
        player.ccc[0] = 120;
        profile = &player;
        old_poster = pQFNAdBitmap;
        pQFNAdBitmap = nullptr;
        old_window = window;
        window = 1;
    }

    void TearDown() override
    {
        forget_menu_backdrop();
        window = old_window;
        pQFNAdBitmap = old_poster;
        profile = old_profile;
        greeting_scroller = old_scroller;
        // Swaps are undone in reverse order, so when one id was swapped twice its original pointer
        // is the last one written back.
        for (auto it = swapped.rbegin(); it != swapped.rend(); ++it)
            data[it->first].dat = it->second;
        // Replacement bitmaps are freed only after the data pointers are restored and the composed
        // backdrop is forgotten, so nothing still points at them.
        for (BITMAP *b : made) destroy_bitmap(b);
        if (reference) destroy_bitmap(reference);
        ScreensTest::TearDown();
    }

    void swap_object(int id, BITMAP *b)
    {
        swapped.push_back({id, data[id].dat});
        data[id].dat = b;
        // A null replacement is recorded for restoring but owns nothing to free.
        if (b) made.push_back(b);
    }

    BITMAP *keep(BITMAP *b)
    {
        made.push_back(b);
        return b;
    }

    // One frame both ways from the same ticker: the pixels that differ, and the ticker moved alike.
    int frame(int count, int face)
    {
        // The real drawing and the reference both start from this ticker state, so their scrolling
        // text lines up.
        const Tscroller before = greeting_scroller;
        draw_main_menu_screen(count, face);
        const int offset = greeting_scroller.offset;
        greeting_scroller = before;
        draw_layer_by_layer(reference, count, face);
        EXPECT_EQ(greeting_scroller.offset, offset) << count;
        return differing_pixels(swap_screen, reference);
    }
};

TEST_F(MainMenuFrames, EveryPoseAndFaceMatchesTheFrameDrawnLayerByLayer)
{
    // the head's pose repeats every 256 frames; the ticker runs out and starts again on the way
    greeting_scroller.offset = -greeting_scroller.length + 100;
    // Faces cycle 0, 1, 2 as the counter runs, and ASSERT stops at the first frame that differs.
    for (int count = 0; count < 256; count++) {
        ASSERT_EQ(frame(count, count % 3), 0) << "count " << count;
    }
    // An offset past 400 after starting near -length+100 shows the ticker wrapped around during
    // the loop.
    EXPECT_GT(greeting_scroller.offset, 400) << "the ticker started again";
    // the counter runs past INT_MAX over a long run
    for (int count : {INT_MAX - 2, INT_MAX, INT_MIN, INT_MIN + 7})
        EXPECT_EQ(frame(count, 2), 0) << "count " << count;
}

// Each change shows on the screen; a copy of the layers composed before it would not.
TEST_F(MainMenuFrames, WhatTheLayersShowComposesThemAgain)
{
    struct Change {
        const char *what;
        std::function<void()> apply;
    };
    BITMAP *backdrop = picture(DATA_MENU_BACKGROUND);
    // The backdrop must exist, because one change paints on it in place.
    ASSERT_NE(backdrop, nullptr);
    const Change changes[] = {
        {"a poster is chosen", [&] { pQFNAdBitmap = keep(poster_picture(200, 200)); }},
        {"another poster, its own size", [&] { pQFNAdBitmap = keep(poster_picture(120, 90)); }},
        {"no poster", [&] { pQFNAdBitmap = nullptr; }},
        {"another backdrop", [&] { swap_object(DATA_MENU_BACKGROUND, flat_picture(640, 480, 30, 60, 90)); }},
        {"the backdrop drawn over in place", [&] {
             // The pointer stays the same while its pixels change, so forget_menu_backdrop is what
             // makes the menu compose its layers again.
             rectfill(picture(DATA_MENU_BACKGROUND), 0, 200, 639, 479, makecol(200, 10, 10));
             forget_menu_backdrop();
         }},
        {"no plate", [&] { swap_object(DATA_MENU_TITLE, nullptr); }},
        {"another logo", [&] { swap_object(DATA_LOGO_OVERLAY, flat_picture(300, 100, 250, 250, 0)); }},
        {"another player", [&] { strcpy(player.handle, "Ann"); player.best_floor = 1600; }},
        {"the guest", [&] { strcpy(player.handle, "guest"); }},
        {"heads that reach the ticker's band", [&] {
             for (int f = 0; f < DATA_HEAD_COUNT; f++)
                 swap_object(DATA_HEAD_FIRST + f, flat_picture(230, 440, 10 + 80 * f, 200, 40));
         }},
        {"a shadow as tall", [&] { swap_object(DATA_HEAD_SHADOW, flat_picture(230, 440, 5, 5, 5)); }},
        {"heads above the band again", [&] {
             for (int f = 0; f < DATA_HEAD_COUNT; f++)
                 swap_object(DATA_HEAD_FIRST + f, flat_picture(100, 100, 90, 10, 200));
             swap_object(DATA_HEAD_SHADOW, flat_picture(100, 100, 0, 0, 0));
         }},
        {"a shadow and heads inked in a corner of their pictures", [&] {
             // Ink only in the top-right 50x30 corner; the rest is mask colour.
             BITMAP *b = create_bitmap(200, 160);
             clear_to_color(b, bitmap_mask_color(b));
             rectfill(b, 150, 0, 199, 29, makecol(20, 0, 40));
             swap_object(DATA_HEAD_SHADOW, b);
             for (int f = 0; f < DATA_HEAD_COUNT; f++) {
                 BITMAP *h = create_bitmap(180, 150);
                 clear_to_color(h, bitmap_mask_color(h));
                 // Ink only in the bottom-left 40x40 corner, tinted differently for each face.
                 rectfill(h, 0, 110, 39, 149, makecol(200, 30 * f, 0));
                 swap_object(DATA_HEAD_FIRST + f, h);
             }
         }},
        {"a shadow of the mask colour alone", [&] {
             BITMAP *b = create_bitmap(200, 160);
             clear_to_color(b, bitmap_mask_color(b));
             // A shadow made only of the mask colour leaves no mark when blended.
             swap_object(DATA_HEAD_SHADOW, b);
         }},
        {"no backdrop", [&] { swap_object(DATA_MENU_BACKGROUND, nullptr); }},
        {"a backdrop that leaves the screen's foot as it was", [&] {
             // At 300 rows high, rows 300 to 479 keep whatever the previous frame left there.
             swap_object(DATA_MENU_BACKGROUND, flat_picture(640, 300, 100, 100, 0));
         }},
    };
    const int first = 40;
    // Four frames before any change make sure the layers are already composed.
    for (int count = first; count < first + 4; count++)
        ASSERT_EQ(frame(count, 0), 0) << "before any change, count " << count;
    BITMAP *before = keep(create_bitmap(640, 480));
    for (const Change &c : changes) {
        // the same pose as the last frame before the change
        const Tscroller ticker = greeting_scroller;
        // Changes build on one another, since none is undone before the next; this captures the
        // screen as it stands just before the current change.
        draw_main_menu_screen(first + 7, 1);
        // Restoring the ticker keeps this capture from moving the text.
        greeting_scroller = ticker;
        blit(swap_screen, before, 0, 0, 0, 0, 640, 480);
        c.apply();
        for (int count = first + 7; count < first + 15; count++)
            ASSERT_EQ(frame(count, count % 3), 0) << c.what << ", count " << count;
        greeting_scroller = ticker;
        // The same pose with face 1, redrawn after the change, must differ from the capture,
        // otherwise the change would prove nothing.
        draw_main_menu_screen(first + 7, 1);
        greeting_scroller = ticker;
        EXPECT_GT(differing_pixels(swap_screen, before), 0) << c.what << " shows";
    }
}

// A new display at another colour depth: the layers are composed in its format.
TEST_F(MainMenuFrames, AnotherColourDepthComposesTheLayersAgain)
{
    // Layers are composed at the starting depth before the depth changes.
    ASSERT_EQ(frame(3, 0), 0);
    for (int depth : {16, 15, 24, 32}) {
        set_color_depth(depth);
        // The data file is loaded while the new depth is set, so its pictures come in that format.
        DATAFILE *converted = screens_test::load_main_data();
        ASSERT_NE(converted, nullptr) << depth;
        DATAFILE *real = data;
        data = converted;
        BITMAP *old_swap = swap_screen, *old_reference = reference;
        // create_bitmap uses the current depth, and differing_pixels needs both bitmaps in one
        // depth.
        swap_screen = create_bitmap(640, 480);
        reference = create_bitmap(640, 480);
        // The ticker needs the converted file's font.
        init_scroller(&greeting_scroller, (FONT *)data[DATA_FONT_SMALL].dat, scroller_greetings, 640, 30, -1);
        for (int count = 100; count < 108; count++)
            EXPECT_EQ(frame(count, count % 3), 0) << depth << " bits, count " << count;
        destroy_bitmap(swap_screen);
        destroy_bitmap(reference);
        swap_screen = old_swap;
        reference = old_reference;
        data = real;
        forget_menu_backdrop(); // the converted file's pictures go
        unload_datafile(converted);
    }
    // The depth goes back to 32 and the original file's font is used again; the final frame checks
    // that the layers are composed afresh at that depth.
    set_color_depth(32);
    init_scroller(&greeting_scroller, (FONT *)data[DATA_FONT_SMALL].dat, scroller_greetings, 640, 30, -1);
    EXPECT_EQ(frame(5, 1), 0);
}

} // namespace
