// The text scroller in both modes, drawn on a memory bitmap.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ui/scroller.h"

namespace {

// A mono font of two glyphs, ' ' and '!', each 10 pixels wide and 8 high, grabbed
// from a grid: border index 255, every cell bordered on its top and left.
FONT *ten_pixel_font()
{
    BITMAP *grid = create_bitmap_ex(8, 1 + 2 * 11, 1 + 9);
    clear_to_color(grid, 255);
    for (int g = 0; g < 2; g++) rectfill(grid, 1 + g * 11, 1, 10 + g * 11, 8, g == 1 ? 1 : 0);
    FONT *f = grab_font_from_bitmap(grid);
    destroy_bitmap(grid);
    return f;
}

class ScrollerTest : public ::testing::Test {
protected:
    BITMAP *bmp = nullptr;
    int old_depth = 8;
    int ink = 0;
    FONT *ten = nullptr;
    void SetUp() override
    {
        old_depth = get_color_depth();
        set_color_depth(32);
        bmp = create_bitmap(800, 200);
        clear_bitmap(bmp);
        ink = makecol(255, 255, 255);
        ten = ten_pixel_font();
        ASSERT_NE(ten, nullptr);
        ASSERT_EQ(text_length(ten, "!!!!!!!!!!"), 100);
    }
    void TearDown() override
    {
        destroy_bitmap(bmp);
        if (ten) destroy_font(ten);
        set_color_depth(old_depth);
    }
    // Inked pixels outside the rectangle (x1, y1)-(x2, y2), both corners included.
    int ink_outside(int x1, int y1, int x2, int y2)
    {
        int n = 0;
        for (int y = 0; y < bmp->h; y++)
            for (int x = 0; x < bmp->w; x++)
                if ((x < x1 || x > x2 || y < y1 || y > y2) && getpixel(bmp, x, y) == ink) n++;
        return n;
    }
    void expect_clip_reset()
    {
        int x1, y1, x2, y2;
        get_clip_rect(bmp, &x1, &y1, &x2, &y2);
        EXPECT_EQ(x1, 0);
        EXPECT_EQ(y1, 0);
        EXPECT_EQ(x2, bmp->w - 1);
        EXPECT_EQ(y2, bmp->h - 1);
    }
};

TEST_F(ScrollerTest, AHundredPixelTextIsDrawnAt741PositionsAndGoneAtMinus101)
{
    char text[] = "!!!!!!!!!!";
    Tscroller sc;
    init_scroller(&sc, ten, text, 640, 30, -1);
    EXPECT_EQ(sc.length, 100);
    EXPECT_EQ(sc.offset, 640);
    EXPECT_EQ(sc.font_height, 8);
    int drawn = 0;
    while (draw_scroller(&sc, bmp, 0, 0, ink) != 0) {
        drawn++;
        scroll_scroller(&sc, -1);
    }
    EXPECT_EQ(drawn, 741);
    EXPECT_EQ(sc.offset, -101);
    // Beyond the right edge it is not drawn either.
    sc.offset = 641;
    EXPECT_EQ(draw_scroller(&sc, bmp, 0, 0, ink), 0);
    restart_scroller(&sc);
    EXPECT_EQ(sc.offset, 640);
}

TEST_F(ScrollerTest, AnEmptyTextCountsAsDrawnWhileInsideTheBox)
{
    char text[] = "";
    Tscroller sc;
    init_scroller(&sc, ten, text, 640, 30, -1);
    EXPECT_EQ(sc.length, 0);
    for (int off : {640, 320, 0}) {
        sc.offset = off;
        EXPECT_EQ(draw_scroller(&sc, bmp, 0, 0, ink), -1) << off;
    }
    sc.offset = -1;
    EXPECT_EQ(draw_scroller(&sc, bmp, 0, 0, ink), 0);
    EXPECT_EQ(ink_outside(0, 0, -1, -1), 0); // nothing inked at all
}

TEST_F(ScrollerTest, DrawsOnlyInsideItsBoxAndResetsTheClip)
{
    // 30 glyphs: 300 pixels through a 200-pixel box at (50, 40), clipped at both edges.
    char text[] = "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";
    Tscroller sc;
    init_scroller(&sc, ten, text, 200, 30, -1);
    for (int off : {150, 0, -50, -250}) {
        clear_bitmap(bmp);
        sc.offset = off;
        EXPECT_EQ(draw_scroller(&sc, bmp, 50, 40, ink), -1);
        EXPECT_EQ(ink_outside(50, 40, 250, 70), 0) << off;
        expect_clip_reset();
    }
    // At -50 the text covers the whole box row: both corners' columns are inked.
    clear_bitmap(bmp);
    sc.offset = -50;
    draw_scroller(&sc, bmp, 50, 40, ink);
    EXPECT_EQ(getpixel(bmp, 50, 41), ink);
    EXPECT_EQ(getpixel(bmp, 250, 41), ink);

    // Vertical: lines centred in the box, those beyond it cut.
    char lines[] = "!!!!!\n!!!!!\n!!!!!\n!!!!!\n!!!!!\n!!!!!";
    Tscroller v;
    init_scroller(&v, ten, lines, 200, 30, 0);
    EXPECT_EQ(v.rows, 6);
    EXPECT_EQ(v.offset, 30);
    for (int off : {30, 10, -20, -47}) {
        clear_bitmap(bmp);
        v.offset = off;
        EXPECT_EQ(draw_scroller(&v, bmp, 50, 40, ink), -1) << off;
        EXPECT_EQ(ink_outside(50, 40, 250, 70), 0) << off;
        expect_clip_reset();
    }
    clear_bitmap(bmp);
    v.offset = 0;
    draw_scroller(&v, bmp, 50, 40, ink);
    EXPECT_EQ(getpixel(bmp, 50 + 100 - 25, 41), ink);  // first line centred on x + 100
    EXPECT_EQ(getpixel(bmp, 50 + 100 + 24, 41), ink);
    EXPECT_NE(getpixel(bmp, 50 + 100 - 26, 41), ink);
    EXPECT_NE(getpixel(bmp, 50 + 100 + 25, 41), ink);
    v.offset = -49;
    EXPECT_EQ(draw_scroller(&v, bmp, 50, 40, ink), 0);
    v.offset = 31;
    EXPECT_EQ(draw_scroller(&v, bmp, 50, 40, ink), 0);
}

TEST_F(ScrollerTest, SixHundredLineFeedsMake512Rows)
{
    std::string text;
    for (int i = 0; i < 600; i++) text += "!\n";
    Tscroller sc;
    init_scroller(&sc, ten, &text[0], 640, 480, 0);
    EXPECT_EQ(sc.rows, 512);
    EXPECT_EQ(sc.offset, 480);
    EXPECT_EQ(sc.lines[0], &text[0]);
    EXPECT_STREQ(sc.lines[510], "!");
    // The 512th line keeps the other 89 line feeds.
    const std::string last = sc.lines[511];
    EXPECT_EQ(std::count(last.begin(), last.end(), '\n'), 89);
    EXPECT_EQ(last.size(), 89 * 2u); // "!\n" 89 times

    // A text ending in a line feed ends with an empty line.
    char two[] = "!\n";
    init_scroller(&sc, ten, two, 640, 480, 0);
    EXPECT_EQ(sc.rows, 2);
    EXPECT_STREQ(sc.lines[1], "");
}

} // namespace
