// The list cursors' rules: the row moves and the joystick repeat the profile chooser
// and the replay browser share, and the chooser's delete rule, thumb and easing.
#include <gtest/gtest.h>
#include <allegro.h>

#include <vector>

#include "ui/list_cursor.h"

namespace {

TEST(ChooserRules, UpAndDownMoves)
{
    struct Case {
        const char *what;
        int count, selection, offset;
        int key;   // KEY_UP or KEY_DOWN
        int want_selection, want_offset, want_sound;
    } cases[] = {
        {"one profile: Down on row 1 stays", 2, 1, 0, KEY_DOWN, 1, 0, 0},
        {"Up on row 0 is silent and resets the offset", 2, 0, 3, KEY_UP, 0, 0, 0},
        {"20 rows: Down reaching row 16 scrolls", 20, 15, 0, KEY_DOWN, 16, 1, 1},
        {"20 rows: Down inside the page", 20, 3, 0, KEY_DOWN, 4, 0, 1},
        {"20 rows: Down on row 19 shows the last page", 20, 19, 0, KEY_DOWN, 19, 4, 0},
        {"few rows: Down on the last row keeps offset 0", 5, 4, 0, KEY_DOWN, 4, 0, 0},
        {"Up above the page scrolls back", 20, 4, 4, KEY_UP, 3, 3, 1},
        {"Up inside the page", 20, 10, 4, KEY_UP, 9, 4, 1},
    };
    for (const Case &c : cases) {
        int sel = c.selection, off = c.offset;
        int sound = c.key == KEY_UP ? list_cursor_up(&sel, &off) : list_cursor_down(&sel, &off, c.count, CHOOSER_PAGE_SIZE);
        EXPECT_EQ(sel, c.want_selection) << c.what;
        EXPECT_EQ(off, c.want_offset) << c.what;
        EXPECT_EQ(sound, c.want_sound) << c.what;
    }
    // Walking down 20 rows from the top: the list starts scrolling at row 16.
    int sel = 0, off = 0;
    std::vector<int> offsets;
    for (int i = 0; i < 19; i++) {
        list_cursor_down(&sel, &off, 20, CHOOSER_PAGE_SIZE);
        offsets.push_back(off);
    }
    EXPECT_EQ(offsets[14], 0);   // row 15
    EXPECT_EQ(offsets[15], 1);   // row 16
    EXPECT_EQ(offsets[18], 4);   // row 19
}

TEST(ChooserRules, DeleteRuleAndSelectionAfterDelete)
{
    struct Case {
        const char *row, *current;
        int may;
    } cases[] = {
        {"CREATE NEW PROFILE", "anna", 0}, {"guest", "anna", 0}, {"GUEST", "anna", 0},
        {"Guest", nullptr, 0},             {"anna", "anna", 0},  {"ANNA", "anna", 0},
        {"bert", "anna", 1},               {"bert", nullptr, 1}, {"guests", "anna", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chooser_may_delete(c.row, c.current), c.may) << c.row << " / " << (c.current ? c.current : "-");

    int sel = 5;
    chooser_after_delete(&sel, 5);   // row 5 was the last; four rows and the create row stay
    EXPECT_EQ(sel, 4);
    sel = 2;
    chooser_after_delete(&sel, 5);
    EXPECT_EQ(sel, 2);
}

TEST(ChooserRules, ScrollThumb)
{
    const int y = 50;
    for (int count : {1, 5, 16}) {
        Tthumb t = chooser_thumb(y, count, 16, 0);
        EXPECT_EQ(t.top, y + 32) << count;
        EXPECT_EQ(t.bottom, y + 328) << count;
    }
    Tthumb t0 = chooser_thumb(y, 20, 16, 0);
    EXPECT_EQ(t0.top, y + 32);
    EXPECT_EQ(t0.bottom, y + 262);   // 16 / 20 of 328
    Tthumb t4 = chooser_thumb(y, 20, 16, 4);
    EXPECT_EQ(t4.top, y + 97);       // 32 + 65.6
    EXPECT_EQ(t4.bottom, y + 328);   // the last page reaches the track's end
}

TEST(ChooserRules, JoystickActsAfterReleaseThenEvery20Passes)
{
    int wait = 1000;
    std::vector<int> acts;
    int pass = 0;
    auto run = [&](bool held, int passes) {
        for (int i = 0; i < passes; i++, pass++)
            if (joystick_repeat(held, &wait))
                acts.push_back(pass);
    };
    run(true, 100);   // held when the chooser opened
    EXPECT_TRUE(acts.empty());
    run(false, 1);
    EXPECT_EQ(wait, 0);
    run(true, 45);
    EXPECT_EQ(acts, (std::vector<int>{101, 121, 141}));
}

TEST(ChooserRules, EasingInExtendedPrecision)
{
    EXPECT_EQ(ease_step(500, 15), 402);   // doubles would give 403
    EXPECT_EQ(ease_step(500, 50), 409);   // and 410
    // The truncation stalls a slide short of a negative target.
    int y = 0;
    for (int i = 0; i < 40; i++)
        y = ease_step(y, -16);
    EXPECT_EQ(y, -12);
    int dark = 0;
    for (int i = 0; i < 60; i++)
        dark = ease_step(dark, 158);
    EXPECT_EQ(dark, 154);
}

// The replay browser's page depends on its font: the same moves on any page size.
TEST(ListCursor, MovesOnOtherPageSizes)
{
    struct Case {
        const char *what;
        int count, page, selection, offset;
        int key;   // KEY_UP or KEY_DOWN
        int want_selection, want_offset, want_sound;
    } cases[] = {
        {"Down past a page of 3 scrolls", 7, 3, 2, 0, KEY_DOWN, 3, 1, 1},
        {"Down inside a page of 3", 7, 3, 1, 0, KEY_DOWN, 2, 0, 1},
        {"Down at the end shows the last page of 3", 7, 3, 6, 2, KEY_DOWN, 6, 4, 0},
        {"Down at the end of a list shorter than its page", 4, 17, 3, 0, KEY_DOWN, 3, 0, 0},
        {"Up at the top of a page of 3 scrolls back", 7, 3, 4, 4, KEY_UP, 3, 3, 1},
        {"a page of 1 follows the cursor", 5, 1, 2, 2, KEY_DOWN, 3, 3, 1},
    };
    for (const Case &c : cases) {
        int sel = c.selection, off = c.offset;
        int sound = c.key == KEY_UP ? list_cursor_up(&sel, &off) : list_cursor_down(&sel, &off, c.count, c.page);
        EXPECT_EQ(sel, c.want_selection) << c.what;
        EXPECT_EQ(off, c.want_offset) << c.what;
        EXPECT_EQ(sound, c.want_sound) << c.what;
    }
}

}  // namespace
