// The high-score viewer: the sheet's pieces and text, its scrolling and its ending.
#include "draw/screen.h"
#include "screens_fixture.h"

#include <string>

#include "records/hisc.h"
#include "records/hisc_sheet.h"
#include "ui/hisc_view.h"

using namespace records_test;
using namespace screens_test;

namespace {

TEST(HiscSheet, MiddlePiecesHoldAllTheText)
{
    struct Case {
        int list_height, want;
    } cases[] = {
        {0, 2},       // empty: top, two middles, bottom
        {93, 2},      // one full table
        {186, 4},     // two: the text runs to y 248, below two middle pieces
        {1395, 35},   // fifteen: the plain count (26) would end the sheet at 1180
    };
    for (const Case &c : cases)
        EXPECT_EQ(hisc_sheet_middles(c.list_height, 90, 40, 50), c.want) << c.list_height;
    // Where the plain count is larger, it stays.
    EXPECT_EQ(hisc_sheet_middles(1000, 90, 100, 50), 19);
}

TEST(HiscSheet, UpAndDownTargets)
{
    const int tall = 1540, short_sheet = 230;
    EXPECT_EQ(hisc_next_target(0, 1, 0, tall), 0);      // Up at the top stays
    EXPECT_EQ(hisc_next_target(-15, 1, 0, tall), 0);
    EXPECT_EQ(hisc_next_target(-32, 1, 0, tall), -16);
    EXPECT_EQ(hisc_next_target(0, 0, 1, tall), -16);
    EXPECT_EQ(hisc_next_target(-1060, 0, 1, tall), -1070);   // the bottom edge stops at 470
    EXPECT_EQ(hisc_next_target(-1070, 0, 1, tall), -1070);
    EXPECT_EQ(hisc_next_target(0, 0, 1, short_sheet), 240);   // a short sheet moves down
    EXPECT_EQ(hisc_next_target(0, 0, 0, tall), 0);
    // Walking Down from the top reaches the limit in 16-pixel steps.
    int t = 0, steps = 0;
    while (t != 470 - tall && steps < 200) {
        t = hisc_next_target(t, 0, 1, tall);
        steps++;
    }
    EXPECT_EQ(t, -1070);
    EXPECT_EQ(steps, 67);
}

class HiscView : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        for (int i = 0; i < NUM_HISC_TABLES; i++) {
            tables_[i] = make_hisc_table(hisc_names[i]);
            for (int j = 0; j < HISC_POSTS; j++)
                tables_[i]->posts[j].value = 0;
        }
    }
    void TearDown() override
    {
        for (Thisc_table *t : tables_)
            destroy_hisc_table(t);
        ScreensTest::TearDown();
    }
    void fill_all()
    {
        for (Thisc_table *t : tables_)
            for (int j = 0; j < HISC_POSTS; j++) {
                snprintf(t->posts[j].name, sizeof t->posts[j].name, "player%d", j);
                t->posts[j].value = 1000 - j;
            }
    }
    BITMAP *piece(int id) { return (BITMAP *)data[id].dat; }
    Thisc_table *tables_[NUM_HISC_TABLES];
};

TEST_F(HiscView, EmptyTablesGiveTheSmallestSheetWithoutText)
{
    BITMAP *top = piece(DATA_HISC_SHEET_TOP), *mid = piece(DATA_HISC_SHEET_MIDDLE),
           *bot = piece(DATA_HISC_SHEET_BOTTOM);
    // A table whose first entry is empty is left out even when others are not.
    tables_[3]->posts[1].value = 500;
    BITMAP *sheet = make_hisc_sheet(tables_, hisc_names);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->w, top->w);
    EXPECT_EQ(sheet->h, top->h + 2 * mid->h + bot->h);
    EXPECT_EQ(ink_rows(sheet, 0, sheet->w, 0, sheet->h, 30, 20, 10).first, -1);
    destroy_bitmap(sheet);
}

TEST_F(HiscView, TitleAndFirstRowStandWhereTheSheetPutsThem)
{
    tables_[0]->posts[0].value = 1234;
    snprintf(tables_[0]->posts[0].name, 32, "anna");
    tables_[0]->posts[2].value = 99;   // an empty place between leaves no gap
    BITMAP *b = create_bitmap(400, 200);
    clear_to_color(b, makecol(255, 255, 255));
    EXPECT_EQ(draw_table(b, 40, HISC_SHEET_TEXT_Y, "Score", tables_[0]), 80 + 15 + 24);
    EXPECT_EQ(draw_table(nullptr, 40, 0, "Score", tables_[0]), 15 + 24);
    // Title ink starts at or below y 60 and above the rows; the first row's ink at 95.
    FONT *title = (FONT *)data[DATA_FONT_TITLE].dat;
    bool title_ink = false;
    for (int y = 0; y < 95 && !title_ink; y++)
        for (int x = 40; x < 400; x++)
            if (getpixel(b, x, y) != makecol(255, 255, 255)) {
                EXPECT_GE(y, 60);
                EXPECT_LT(y, 60 + text_height(title));
                title_ink = true;
                break;
            }
    EXPECT_TRUE(title_ink);
    auto rows = ink_rows(b, 0, 400, 0, 200, 30, 20, 10);
    EXPECT_GE(rows.first, 95);
    EXPECT_LT(rows.first, 95 + 10);
    EXPECT_LT(rows.last, 95 + 12 + 10);   // two rows, no gap for the empty place
    destroy_bitmap(b);
}

TEST_F(HiscView, FifteenFullTablesFitOnTheSheet)
{
    fill_all();
    BITMAP *sheet = make_hisc_sheet(tables_, hisc_names);
    ASSERT_NE(sheet, nullptr);
    auto rows = ink_rows(sheet, 0, sheet->w, 0, sheet->h, 30, 20, 10);
    EXPECT_GE(rows.last, 80 + 14 * 93 + 15 + 4 * 12);   // the last table's fifth row
    EXPECT_LT(rows.last, sheet->h - piece(DATA_HISC_SHEET_BOTTOM)->h);
    destroy_bitmap(sheet);
}

TEST_F(HiscView, AKeyHeldFromTheMenuDoesNotCloseIt)
{
    fill_all();
    key[KEY_ESC] = 1;
    static int released_at, pressed_at;
    released_at = 20;
    pressed_at = 30;
    script_.on_tick = [](int tick) {
        if (tick == released_at)
            key[KEY_ESC] = 0;
        if (tick == pressed_at)
            key[KEY_ESC] = 1;
    };
    view_scores(tables_, hisc_names);
    // Closed in the pass after the new press, then the slide-out.
    EXPECT_GT(script_.ticks, pressed_at);
    EXPECT_LT(script_.ticks, pressed_at + 30);
}

TEST_F(HiscView, TheJumpControlClosesAndTheCloseButtonEndsAtOnce)
{
    ctrl.key_fire = KEY_LCONTROL;
    key[KEY_LCONTROL] = 0;
    script_.on_tick = [](int tick) {
        if (tick == 10)
            key[KEY_LCONTROL] = 1;
    };
    view_scores(tables_, hisc_names);
    EXPECT_GT(script_.ticks, 10);
    EXPECT_LT(script_.ticks, 40);

    script_.ticks = 0;
    key[KEY_LCONTROL] = 0;
    script_.on_tick = [](int tick) {
        if (tick == 5)
            closeButtonClicked = 1;
    };
    view_scores(tables_, hisc_names);
    EXPECT_EQ(script_.ticks, 5);
}

}  // namespace

namespace {

class HiscViewWidest : public HiscView {};

TEST_F(HiscViewWidest, EveryTitleFitsTheSheet)
{
    fill_all();
    BITMAP *sheet = make_hisc_sheet(tables_, hisc_names);
    ASSERT_NE(sheet, nullptr);
    FONT *title = (FONT *)data[DATA_FONT_TITLE].dat;
    // The sheet's frame is six pixels wide; titles start at x 40.
    for (int i = 0; i < NUM_HISC_TABLES; i++)
        EXPECT_LE(40 + text_length(title, hisc_names[i]), sheet->w - 6) << hisc_names[i];
    // On screen it stays left of the trophies.
    EXPECT_GE(hisc_sheet_x(sheet->w), 0);
    EXPECT_LE(hisc_sheet_x(sheet->w) + sheet->w, 500);
    destroy_bitmap(sheet);
}

TEST_F(HiscViewWidest, SheetPlaceAndValueColumn)
{
    struct Case {
        int w, x, value_right;
    } cases[] = {
        {300, 160, 220},   // where the narrow sheet always stood
        {340, 140, 260},
        {420, 80, 340},    // right edge held at 500
        {500, 0, 420},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(hisc_sheet_x(c.w), c.x) << c.w;
        EXPECT_EQ(hisc_value_right(c.w), c.value_right) << c.w;
    }
}

// A handle of 31 W's beside an 8-digit value: the name stops a space before the value.
TEST_F(HiscViewWidest, TheLongestNameStopsBeforeTheLargestValue)
{
    for (int value_right : {220, 340}) {
        Thisc_table *t = tables_[0];
        t->posts[0].value = 99999999;
        BITMAP *with_name = create_bitmap(500, 60), *value_only = create_bitmap(500, 60);
        clear_to_color(with_name, makecol(255, 255, 255));
        clear_to_color(value_only, makecol(255, 255, 255));
        snprintf(t->posts[0].name, sizeof t->posts[0].name, "%s", std::string(31, 'W').c_str());
        draw_table(with_name, 40, 30, "", t, value_right);
        t->posts[0].name[0] = 0;
        draw_table(value_only, 40, 30, "", t, value_right);
        EXPECT_EQ(std::string(tables_[0]->posts[0].name), "");

        const int ink = makecol(30, 20, 10);
        int value_left = -1;
        for (int x = 0; x < 500 && value_left < 0; x++)
            for (int y = 45; y < 57; y++)
                if (x > 40 + 25 && getpixel(value_only, x, y) == ink) {
                    value_left = x;
                    break;
                }
        ASSERT_GT(value_left, 0);
        EXPECT_LE(40 + value_right - value_left, text_length((FONT *)data[DATA_FONT_DISPLAY].dat, "99999999"));
        bool name_ink = false;
        for (int y = 45; y < 57; y++)
            for (int x = 40 + 25; x < 500; x++) {
                const bool a = getpixel(with_name, x, y) == ink, b = getpixel(value_only, x, y) == ink;
                if (x >= value_left - 2)
                    ASSERT_EQ(a, b) << "name ink at " << x << "," << y << " width " << value_right;
                else if (a)
                    name_ink = true;
            }
        EXPECT_TRUE(name_ink);
        destroy_bitmap(with_name);
        destroy_bitmap(value_only);
    }
}

}  // namespace
