// The widest names and values a player can make stay inside their panels and columns:
// a 31-letter handle of W's, the longest replay name, 8-digit scores.
#include "draw/screen.h"
#include "screens_fixture.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/game.h"
#include "draw/text_fit.h"
#include "records/game_end.h"
#include "records/profile.h"
#include "records/profile_list.h"
#include "records/stats.h"
#include "replay/replay.h"
#include "ui/dialogs.h"
#include "ui/profile_screens.h"
#include "ui/replay_browser.h"

using namespace screens_test;

namespace {

const std::string WIDEST(31, 'W');

// Columns of bmp holding colour c in rows [y0, y1): first and last, or -1.
Ink ink_cols(BITMAP *bmp, int x0, int x1, int y0, int y1, int c)
{
    int first = -1, last = -1;
    for (int x = x0; x < x1 && x < bmp->w; x++)
        for (int y = y0; y < y1 && y < bmp->h; y++)
            if (getpixel(bmp, x, y) == c) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

class WidestTexts : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        old_font_here_ = font;
        if (HasFatalFailure())   // no data file: nothing to draw with
            return;
        font = (FONT *)data[DATA_FONT_SMALL].dat;   // as the chooser and the browser set it
    }
    void TearDown() override
    {
        font = old_font_here_;
        ScreensTest::TearDown();
    }
    FONT *old_font_here_ = nullptr;
};

TEST_F(WidestTexts, ChooserRowsEndBeforeTheScrollBar)
{
    Tavailable_profile list[3];
    snprintf(list[0].handle, sizeof list[0].handle, "CREATE NEW PROFILE");
    snprintf(list[1].handle, sizeof list[1].handle, "%s", WIDEST.c_str());
    snprintf(list[2].handle, sizeof list[2].handle, "%s", WIDEST.c_str());
    Tprofile current{};
    snprintf(current.handle, sizeof current.handle, "%s", WIDEST.c_str());
    const int x = 140, y = 50, fh = text_height(font), fg = makecol(25, 25, 25);
    for (int selection : {0, 1, 2}) {
        clear_to_color(swap_screen, makecol(255, 255, 255));
        draw_profile_selector(swap_screen, &current, list, 3, selection, 0, 16, x, y);
        for (int row = 0; row < 3; row++) {
            const int top = y + 32 + fh * row;
            const Ink ink = ink_cols(swap_screen, x, 640, top, top + fh, fg);
            ASSERT_GE(ink.first, 0) << row;
            EXPECT_LT(ink.last, x + 254) << "row " << row << " runs under the scroll bar";
        }
        // Both long rows are cut, not dropped: each ends within a W of the scroll bar.
        for (int row = 1; row < 3; row++)
            EXPECT_GE(ink_cols(swap_screen, x, 640, y + 32 + fh * row, y + 32 + fh * (row + 1), fg).last,
                      x + 254 - text_length(font, "W")) << row;
    }
    // What is stored stays whole.
    EXPECT_EQ(std::string(list[1].handle), WIDEST);
}

TEST_F(WidestTexts, BrowserDetailsNameStopsBeforeTheScore)
{
    Treplay *rep = create_replay(0);
    ASSERT_NE(rep, nullptr);
    rep->score = 99999999;
    rep->floor = 9999;
    rep->combo = 999;
    const int x = 120, y = 25, fg = makecol(25, 25, 25), fh = text_height(font);
    const int row = y + 350;
    num_vkr_files = 0;

    memset(rep->name, 0, sizeof rep->name);
    clear_to_color(swap_screen, makecol(255, 255, 255));
    draw_replay_selector(swap_screen, rep, vkr_file_list, 0, 0, 16, x, y);
    const Ink score = ink_cols(swap_screen, x, x + 185, row, row + fh, fg);
    ASSERT_GE(score.first, 0);
    EXPECT_LE(score.last, x + 180);   // right-aligned at its column
    BITMAP *score_only = create_bitmap(640, 480);
    blit(swap_screen, score_only, 0, 0, 0, 0, 640, 480);

    memcpy(rep->name, WIDEST.c_str(), sizeof rep->name - 1);
    clear_to_color(swap_screen, makecol(255, 255, 255));
    draw_replay_selector(swap_screen, rep, vkr_file_list, 0, 0, 16, x, y);
    const Ink name = ink_cols(swap_screen, x, score.first - 1, row, row + fh, fg);
    ASSERT_GE(name.first, 0);
    EXPECT_LT(name.last, score.first - 2) << "the name runs into the score";
    for (int yy = row; yy < row + fh; yy++)
        for (int xx = score.first - 2; xx < x + 400; xx++)
            ASSERT_EQ(getpixel(swap_screen, xx, yy), getpixel(score_only, xx, yy)) << xx << "," << yy;
    destroy_bitmap(score_only);
    destroy_replay(rep);
}

// The details' columns at 10 digits (and the 11 characters of the least number): the name,
// SCORE, FLOOR, COMBO and DATE apart from each other on both lines, inside the panel (at 8
// digits they overlapped).
TEST_F(WidestTexts, BrowserColumnsApartAtTenDigits)
{
    Treplay *rep = create_replay(0);
    ASSERT_NE(rep, nullptr);
    memcpy(rep->name, WIDEST.c_str(), sizeof rep->name - 1);
    snprintf(rep->date, sizeof rep->date, "%s", "31.12.2099 23:59");
    const int x = 120, y = 25, fg = makecol(25, 25, 25), fh = text_height(font);
    const int gap = text_length(font, " ");   // the name ends a space before the score
    num_vkr_files = 0;
    for (int value : {2147483647, (int)-2147483647 - 1, 99999999, 980}) {
        SCOPED_TRACE(value);
        rep->score = rep->floor = rep->combo = value;
        clear_to_color(swap_screen, makecol(255, 255, 255));
        draw_replay_selector(swap_screen, rep, vkr_file_list, 0, 0, 16, x, y);
        for (int row : {y + 335, y + 350}) {
            // the runs of ink, apart where a space's gap stands between them
            std::vector<Ink> runs;
            int blank = gap;
            for (int xx = x; xx < x + 420; xx++) {
                bool any = false;
                for (int yy = row; yy < row + fh; yy++)
                    if (getpixel(swap_screen, xx, yy) == fg) any = true;
                if (any) {
                    if (blank >= gap) runs.push_back({xx, xx});
                    runs.back().last = xx;
                    blank = 0;
                } else {
                    blank++;
                }
            }
            std::string seen;
            for (const Ink &r : runs) seen += " " + std::to_string(r.first) + "-" + std::to_string(r.last);
            ASSERT_GE(runs.size(), 5u) << "columns run together on the line at " << row << ":" << seen;
            EXPECT_LE(runs.back().last, x + 391) << "the date runs past the details at " << row;
        }
    }
    destroy_replay(rep);
}

TEST_F(WidestTexts, DialogLinesFitTheMessageBox)
{
    BITMAP *box = (BITMAP *)data[DATA_PANEL_MESSAGE].dat;
    FONT *title = (FONT *)data[DATA_FONT_TITLE].dat, *small = (FONT *)data[DATA_FONT_SMALL].dat;
    struct Case {
        bool is_title;
        const char *before, *after;
    } cases[] = {
        {true, "Welcome ", "!"},
        {true, "Really delete '", "'?"},
        {false, "Now using profile '", "'"},
    };
    for (const Case &c : cases) {
        const std::string around = std::string(c.before) + c.after;
        for (const std::string &name : {WIDEST, std::string("anna")}) {
            const std::string cut = c.is_title ? dialog_title_name(name.c_str(), around.c_str())
                                               : dialog_text_name(name.c_str(), around.c_str());
            const std::string line = c.before + cut + c.after;
            EXPECT_LE(text_length(c.is_title ? title : small, line.c_str()), box->w - 40) << line;
            if (name == "anna")
                EXPECT_EQ(cut, "anna");
            else
                EXPECT_EQ(cut.substr(cut.size() - 3), "...");
        }
    }
}

// The game end's box naming everything it could not save, at its longest, fits uncut.
TEST_F(WidestTexts, UnsavedBoxFitsTheMessageBox)
{
    BITMAP *box = (BITMAP *)data[DATA_PANEL_MESSAGE].dat;
    FONT *title = (FONT *)data[DATA_FONT_TITLE].dat, *small = (FONT *)data[DATA_FONT_SMALL].dat;
    for (int unsaved : {UNSAVED_LAST_GAME | UNSAVED_BEST_REPLAYS,
                        UNSAVED_LAST_GAME | UNSAVED_BEST_REPLAYS | UNSAVED_PROFILE | UNSAVED_SETTINGS}) {
        std::string t, line;
        unsaved_box_texts(unsaved, t, line);
        EXPECT_LE(text_length(title, t.c_str()), box->w - 40) << t;
        EXPECT_LE(text_length(small, line.c_str()), box->w - 40) << line;
    }
}

// A profile with the longest handle and every counter at its largest: the viewer's title
// and texts stay inside the panel's frame, and each counter's number stands apart from its
// label ("Top Floor, No Combo:2147483647" ran together).
TEST_F(WidestTexts, ProfileViewerAtTheLongestHandleAndLargestCounters)
{
    Tprofile p{};
    memcpy(p.header, PROFILE_TAG, 6);
    snprintf(p.handle, sizeof p.handle, "%s", WIDEST.c_str());
    snprintf(p.creationDate, sizeof p.creationDate, "%s", "31.12.2099 23h");
    for (int *v : {&p.games_played, &p.custom_games_played, &p.games_quit, &p.seconds_spent_playing,
                   &p.total_floors, &p.total_score, &p.total_combos, &p.total_combo_floors, &p.best_floor,
                   &p.best_combo, &p.best_score, &p.no_combo_top_floor, &p.biggest_lost_combo, &p.total_jumps})
        *v = 2147483647;
    for (int i = 0; i < 5; i++)
        p.cccNum[i] = p.cccTotal[i] = p.ccc[i] = p.jc[i] = 2147483647;
    for (int &r : p.rewards) r = 2147483647;

    BITMAP *panel = (BITMAP *)data[DATA_PANEL_LARGE].dat;
    BITMAP *page = make_profile_page(&p);
    ASSERT_NE(page, nullptr);
    BITMAP *plain = create_bitmap(page->w, page->h);
    clear_to_color(plain, makecol(255, 0, 255));
    draw_sprite(plain, panel, 50, 0);
    const int inner_right = 50 + panel->w - PROFILE_PAGE_FRAME;
    // the right half: the rank icon and the hint stand at the left
    int last = -1;
    for (int y = 0; y < page->h; y++)
        for (int x = 200; x < page->w; x++)
            if (getpixel(page, x, y) != getpixel(plain, x, y) && x > last) last = x;
    EXPECT_GT(last, inner_right - 40) << "nothing reaches the right: is the page drawn?";
    EXPECT_LT(last, inner_right) << "a text runs into the panel's right frame";
    if (const char *shots = getenv("VORLAKEN_SHOTS")) {   // for looking at
        BITMAP *rgb = create_bitmap_ex(24, page->w, page->h);
        blit(page, rgb, 0, 0, 0, 0, page->w, page->h);
        save_bitmap((std::string(shots) + "/profile_viewer_widest.png").c_str(), rgb, nullptr);
        destroy_bitmap(rgb);
    }
    destroy_bitmap(plain);
    destroy_bitmap(page);

    // each counter line: its number right at the column's end, apart from its label
    FONT *f = (FONT *)data[DATA_FONT_DISPLAY].dat;
    BITMAP *col = create_bitmap(640, 480);
    const int ink = makecol(30, 20, 10);
    struct Page {
        char *text;
        int x, right;
    } pages[] = {{profile_data_page_basic(&p), 85, 280}, {profile_data_page_advanced(&p), 290, inner_right}};
    for (const Page &pg : pages) {
        clear_to_color(col, makecol(255, 255, 255));
        const int end = draw_counters(col, pg.text, pg.x, 0, pg.right);
        int lines = 0;
        for (int top = 0; top < end; top += 10) {
            int first = -1, last_ink = -1, widest_gap = 0, run = 0;
            for (int x = 0; x < 640; x++) {
                bool any = false;
                for (int y = top; y < top + text_height(f) && y < 480; y++)
                    if (getpixel(col, x, y) == ink) any = true;
                if (any) {
                    if (first >= 0 && run > widest_gap) widest_gap = run;
                    if (first < 0) first = x;
                    last_ink = x;
                    run = 0;
                } else {
                    run++;
                }
            }
            if (first < 0) continue;   // an empty line
            lines++;
            EXPECT_GE(first, pg.x) << "line at " << top;
            EXPECT_LE(last_ink, pg.right) << "line at " << top;
            EXPECT_GE(last_ink, pg.right - 3) << "the number is not at the column's end, line at " << top;
            EXPECT_GE(widest_gap, 2 * text_length(f, " ")) << "label and number run together, line at " << top;
        }
        EXPECT_GE(lines, 10);
        free(pg.text);
    }
    destroy_bitmap(col);
}

}  // namespace
