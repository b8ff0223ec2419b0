// Small pieces that must keep to their panels and read on any backdrop, drawn with the
// real data file: the start-floor preview inside the menu plate, the replay browser's sort
// marker around its word, the results' text over any floor.
#include "draw/screen.h"
#include "screens_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>
#include <string>

#include "app/main_loop.h"
#include "data/sort_panel.h"
#include "draw/outlined_text.h"
#include "draw/results_panel.h"
#include "records/options.h"
#include "ui/dialogs.h"
#include "ui/menu.h"
#include "ui/post_game.h"
#include "ui/replay_browser.h"
#include "ui/menu_tables.h"

using namespace screens_test;

namespace {

// Where the main menu stands: its plate and its items (see main_menu.cpp, main_loop.cpp).
const int PLATE_X = MAIN_MENU_PLATE_X, PLATE_Y = MAIN_MENU_PLATE_Y, ITEMS_X = 359, ITEMS_Y = MAIN_MENU_ITEMS_Y;
// The plate's frame is 5 px wide: what a menu draws stays inside it.
const int FRAME = 5;

struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    void add(int x, int y)
    {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
};

// The box of the pixels where a and b differ.
Box changed(BITMAP *a, BITMAP *b)
{
    Box box;
    for (int y = 0; y < a->h; y++)
        for (int x = 0; x < a->w; x++)
            if (getpixel(a, x, y) != getpixel(b, x, y))
                box.add(x, y);
    return box;
}

using PanelEdges = ScreensTest;

// Every floor's preview (and the character over it) lies inside the plate's frame, its
// right piece near the frame's edge.
TEST_F(PanelEdges, StartFloorPreviewStaysInsideTheMenuPlate)
{
    BITMAP *plate = (BITMAP *)data[DATA_MENU_TITLE].dat;
    BITMAP *piece = (BITMAP *)data[DATA_TILES_FIRST + 2].dat;
    BITMAP *plain = create_bitmap(640, 480);
    BITMAP *hero = create_bitmap(24, 30);
    clear_to_color(hero, makecol(200, 30, 30));
    Tmenu_params mp{};
    mp.font = (FONT *)data[DATA_FONT_TITLE].dat;
    mp.bullet = (BITMAP *)data[DATA_MENU_BULLET].dat;
    mp.data = data;
    BITMAP *old_hero = play_char.bmp;
    play_char.bmp = hero;
    reset_menu(gfx_menu, &mp, 1);
    const int inside_x1 = PLATE_X + plate->w - 1 - FRAME, inside_y1 = PLATE_Y + plate->h - 1 - FRAME;
    for (int floor = 0; floor < DATA_TILE_SETS - 1; floor++) {
        SCOPED_TRACE("floor " + std::to_string(floor));
        mp.fo = DATA_TILES_FIRST + 3 * floor;
        clear_to_color(plain, makecol(1, 2, 3));
        draw_sprite(plain, plate, PLATE_X, PLATE_Y);
        blit(plain, swap_screen, 0, 0, 0, 0, 640, 480);
        draw_main_menu_items(swap_screen, gfx_menu, &mp);
        const Box b = changed(plain, swap_screen);
        EXPECT_GT(b.y0, PLATE_Y + FRAME);
        EXPECT_LT(b.x1, inside_x1) << "the preview pokes into or past the plate's frame";
        EXPECT_LT(b.y1, inside_y1);
        EXPECT_GE(b.x1, inside_x1 - piece->w / 2) << "the preview is not at the plate's right";
    }
    play_char.bmp = old_hero;
    destroy_bitmap(hero);
    destroy_bitmap(plain);
}

// A character's preview of w x h whose bottom ink_h rows are inked in colour c, the rest mask.
BITMAP *made_preview(int w, int h, int ink_h, int c)
{
    BITMAP *b = create_bitmap(w, h);
    clear_to_color(b, bitmap_mask_color(b));
    rectfill(b, 0, h - ink_h, w - 1, h - 1, c);
    return b;
}

// Every menu the main menu's plate carries, with the cursor on each of its items, and the
// character's preview as the game has it, a short one and one far too tall: no item's text,
// shadow, bullet, start-floor or character preview touches the plate's frame (the bullet
// crossed the left one, "Exit"'s shadow the bottom one, rows 454-456, the hat rose above
// the top one).
TEST_F(PanelEdges, MainMenuItemsLeaveThePlatesFrameUntouched)
{
    BITMAP *plate = (BITMAP *)data[DATA_MENU_TITLE].dat;
    BITMAP *plain = create_bitmap(640, 480);
    Tmenu_params mp{};
    mp.font = (FONT *)data[DATA_FONT_TITLE].dat;
    mp.bullet = (BITMAP *)data[DATA_MENU_BULLET].dat;
    mp.data = data;
    mp.fo = DATA_TILES_FIRST;
    BITMAP *old_hero = play_char.bmp;
    const int green = makecol(10, 200, 10);
    BITMAP *shorter = made_preview(20, 34, 26, green), *taller = made_preview(40, 160, 150, green);
    // a player's own frames of 268 px, and one both too wide and too tall
    BITMAP *wider = made_preview(268, 60, 50, green), *huge = made_preview(268, 300, 290, green);
    BITMAP *heroes[] = {old_hero, shorter, taller, wider, huge};
    // the frame: 6 px at the left, top and bottom (measured on the plate), 6 at the right
    const int in_x0 = MAIN_MENU_PLATE_X + 7, in_y0 = MAIN_MENU_PLATE_Y + 7;
    const int in_x1 = MAIN_MENU_PLATE_X + plate->w - 8, in_y1 = MAIN_MENU_PLATE_Y + plate->h - 8;
    Tmenu *menus[] = {main_menu, play_menu, custom_menu, profile_menu, opt_menu, gfx_menu, snd_menu, ctrl_menu};
    for (BITMAP *hero : heroes)
    for (Tmenu *m : menus) {
        play_char.bmp = hero;
        for (int item = 0;; item++) {
            SCOPED_TRACE(std::string(m[0].caption) + ", cursor on " + m[item].caption +
                         (hero == shorter ? ", a short character" : hero == taller ? ", a tall character"
                          : hero == wider ? ", a wide character" : hero == huge ? ", a huge character" : ""));
            clear_to_color(plain, makecol(1, 2, 3));
            draw_sprite(plain, plate, MAIN_MENU_PLATE_X, MAIN_MENU_PLATE_Y);
            blit(plain, swap_screen, 0, 0, 0, 0, 640, 480);
            reset_menu(m, &mp, item);
            draw_main_menu_items(swap_screen, m, &mp);
            const Box b = changed(plain, swap_screen);
            EXPECT_GE(b.x0, in_x0);
            EXPECT_GE(b.y0, in_y0);
            EXPECT_LE(b.x1, in_x1);
            EXPECT_LE(b.y1, in_y1);
            if (m[item].flags & MENU_LAST) break;
        }
    }

    // The short character is drawn as it is, its bottom edge 15 px below the next line's top.
    play_char.bmp = shorter;
    blit(plain, swap_screen, 0, 0, 0, 0, 640, 480);
    reset_menu(gfx_menu, &mp, 0);
    draw_main_menu_items(swap_screen, gfx_menu, &mp);
    Box hero;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            if (getpixel(swap_screen, x, y) == green) hero.add(x, y);
    EXPECT_EQ(hero.x1 - hero.x0 + 1, 20);
    EXPECT_EQ(hero.y1, MAIN_MENU_ITEMS_Y + mp.font_height - 12 + 15 - 1);
    EXPECT_EQ(hero.y1 - hero.y0 + 1, 26);

    // The wide ones are drawn smaller, not cut: their bottom kept, centred where the short
    // one stands, their shape kept, and filling the room one way: the width (58 px between
    // the floor pieces' ends) or the height up to the plate's frame.
    const int middle = (hero.x0 + hero.x1) / 2;
    for (BITMAP *pic : {wider, huge}) {
        SCOPED_TRACE(pic == wider ? "the wide character" : "the huge character");
        play_char.bmp = pic;
        blit(plain, swap_screen, 0, 0, 0, 0, 640, 480);
        draw_main_menu_items(swap_screen, gfx_menu, &mp);
        Box drawn;
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++)
                if (getpixel(swap_screen, x, y) == green) drawn.add(x, y);
        ASSERT_GE(drawn.x1, 0) << "not drawn at all";
        const int w = drawn.x1 - drawn.x0 + 1, h = drawn.y1 - drawn.y0 + 1;
        EXPECT_EQ(drawn.y1, hero.y1);
        EXPECT_LE(std::abs((drawn.x0 + drawn.x1) / 2 - middle), 1);
        EXPECT_NEAR(w * (pic == wider ? 50 : 290), h * 268, 268 * 3) << w << " x " << h << " is not the picture's shape";
        EXPECT_TRUE(w >= 50 || drawn.y0 <= in_y0 + 2) << w << " x " << h << " from row " << drawn.y0;
        keep(swap_screen, pic == wider ? "menu_wide_character.png" : "menu_huge_character.png");
    }
    play_char.bmp = old_hero;
    destroy_bitmap(shorter);
    destroy_bitmap(taller);
    destroy_bitmap(wider);
    destroy_bitmap(huge);
    destroy_bitmap(plain);
}

int channel_distance(int a, int b)
{
    return std::abs(getr(a) - getr(b)) + std::abs(getg(a) - getg(b)) + std::abs(getb(a) - getb(b));
}

// The sort marker (a ring) stands around its word and touches no letter of any word, for
// each order the browser sorts by. The words are the sort panel's ink: pixels that stand
// out from their row's plain colour, below the "SORT BY" line.
TEST_F(PanelEdges, SortMarkerRingsItsWordWithoutTouchingIt)
{
    const int x = 120, y = 25;       // where the browser's panel rests
    const int px = x + 352 - SORT_PANEL_W / 2, py = y + 260;   // the sort panel in it
    BITMAP *panel = (BITMAP *)data[DATA_SORT_PANEL].dat;
    BITMAP *plain = create_bitmap(640, 480);
    num_vkr_files = 0;
    const int old_sort = options.sort_method;
    options.sort_method = 0;
    clear_to_color(plain, makecol(255, 255, 255));
    draw_replay_selector(plain, nullptr, vkr_file_list, 0, 0, 16, x, y);
    // Ink of the words, and where they stand: the two lines and the two columns.
    // (clear of the frame's rounded corners)
    const int x0 = px + 6, x1 = px + panel->w - 6, y1 = py + panel->h - 3;
    std::vector<std::vector<bool>> ink(panel->h, std::vector<bool>(panel->w, false));
    int title_end = -1;   // the first row after the title's ink
    bool in_title = false;
    for (int yy = py + 3; yy < y1; yy++) {
        std::map<int, int> seen;   // the row's commonest colour is its ground
        for (int xx = x0; xx < x1; xx++) seen[getpixel(plain, xx, yy)]++;
        int ground = 0, most = 0;
        for (const auto &kv : seen)
            if (kv.second > most) most = kv.second, ground = kv.first;
        bool any = false;
        for (int xx = x0; xx < x1; xx++)
            if (channel_distance(getpixel(plain, xx, yy), ground) > 40) {
                ink[yy - py][xx - px] = true;
                any = true;
            }
        if (any) in_title = true;
        if (in_title && !any && title_end < 0) title_end = yy;
    }
    ASSERT_GT(title_end, 0) << "no title line";
    for (int yy = py; yy < title_end; yy++)
        for (int xx = 0; xx < panel->w; xx++)
            ink[yy - py][xx] = false;
    const int mid_x = panel->w / 2;
    int mid_y = -1;   // a row without ink between the two lines of words
    for (int yy = title_end - py; yy < panel->h && mid_y < 0; yy++) {
        bool seen_before = false;
        for (int r = title_end - py; r < yy; r++)
            for (int xx = 0; xx < panel->w; xx++) seen_before = seen_before || ink[r][xx];
        bool any = false;
        for (int xx = 0; xx < panel->w; xx++) any = any || ink[yy][xx];
        if (seen_before && !any) mid_y = yy;
    }
    ASSERT_GT(mid_y, 0) << "no two lines of words";
    keep(plain, "sort_none.png");

    struct Case {
        int method;
        const char *word;
        bool right, lower;   // the word's column and line
    } cases[] = {
        {1, "NAME", false, false}, {2, "SCORE", true, false},
        {3, "COMBO", true, true},  {4, "FLOOR", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        options.sort_method = c.method;
        clear_to_color(swap_screen, makecol(255, 255, 255));
        draw_replay_selector(swap_screen, nullptr, vkr_file_list, 0, 0, 16, x, y);
        keep(swap_screen, std::string("sort_") + c.word + ".png");
        Box ring, word;
        int touching = 0;
        for (int yy = 0; yy < panel->h; yy++)
            for (int xx = 0; xx < panel->w; xx++) {
                const bool marked = getpixel(swap_screen, px + xx, py + yy) != getpixel(plain, px + xx, py + yy);
                if (marked) {
                    ring.add(xx, yy);
                    for (int dy = -1; dy <= 1; dy++)
                        for (int dx = -1; dx <= 1; dx++) {
                            const int ny = yy + dy, nx = xx + dx;
                            if (ny >= 0 && ny < panel->h && nx >= 0 && nx < panel->w && ink[ny][nx])
                                touching++;
                        }
                }
                if (ink[yy][xx] && (xx >= mid_x) == c.right && (yy >= mid_y) == c.lower)
                    word.add(xx, yy);
            }
        ASSERT_GE(ring.x1, 0) << "no marker drawn";
        ASSERT_GE(word.x1, 0) << "no word";
        EXPECT_EQ(touching, 0) << "the ring runs over or against a letter";
        EXPECT_LT(ring.x0, word.x0);
        EXPECT_GT(ring.x1, word.x1);
        EXPECT_LT(ring.y0, word.y0);
        EXPECT_GT(ring.y1, word.y1);
        // and stays on the sort panel
        EXPECT_GE(ring.x0, 2);
        EXPECT_LT(ring.x1, panel->w - 2);
        EXPECT_LT(ring.y1, panel->h - 2);
    }
    options.sort_method = old_sort;
    destroy_bitmap(plain);
}

// The least squared distance from a light pixel of the box to a pixel of the plain
// backdrop colour, looked for up to 3 px away (so at most 18); light: a mean channel over
// 160 that is not the backdrop. Also counts the light pixels.
int light_to_backdrop(BITMAP *bmp, int x0, int y0, int x1, int y1, int backdrop, int *lights)
{
    int least = 18;
    *lights = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const int c = getpixel(bmp, x, y);
            if (c == backdrop || getr(c) + getg(c) + getb(c) <= 480)
                continue;
            ++*lights;
            for (int dy = -3; dy <= 3; dy++)
                for (int dx = -3; dx <= 3; dx++)
                    if (dx * dx + dy * dy < least && getpixel(bmp, x + dx, y + dy) == backdrop)
                        least = dx * dx + dy * dy;
        }
    return least;
}

// The results' lines, drawn straight over the game, keep a dark edge over two pixels wide
// (corners too) between every light letter pixel and a light floor, a mid-grey wall or
// white snow. The font's own thin outline alone leaves light pixels a diagonal step away.
TEST_F(PanelEdges, ResultsTextKeepsADarkEdgeOverAnyBackdrop)
{
    BITMAP *logo = (BITMAP *)data[DATA_RESULTS_LOGO].dat;
    FONT *text = (FONT *)data[DATA_FONT_TEXT].dat;
    int qualified[15] = {}, values[15] = {};
    values[0] = 98765432, values[1] = 999, values[2] = 9999;
    const int y = 139, rows_top = y + logo->h, rows_bottom = rows_top + 3 + 60 + text_height(text) + 3;
    struct Case {
        const char *name;
        int r, g, b;
    } cases[] = {{"pale floor", 205, 215, 230}, {"snow", 250, 250, 250}, {"grey wall", 128, 128, 128}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int backdrop = makecol(c.r, c.g, c.b);
        clear_to_color(swap_screen, backdrop);
        draw_results(swap_screen, logo, y, qualified, values, 0);
        textout_outlined(swap_screen, text, "Enter your initials", 320, rows_bottom + 10, OUTLINE_CENTRE);
        keep(swap_screen, std::string("results_") + c.name + ".png");
        int lights = 0;
        const int least = light_to_backdrop(swap_screen, 150, rows_top, 490, rows_bottom + 40, backdrop, &lights);
        EXPECT_GT(lights, 500) << "no text drawn";
        EXPECT_GE(least, 5) << "a light letter pixel stands sqrt(" << least << ") px from the backdrop";
    }
}

// The save form's boxes hold their texts at the longest: the file name suggested from a
// 31-letter name of W's and a 10-digit score, the name itself, the longest comment. In the
// box, and while it is typed with the cursor blinking after it, the text stays inside the
// box's frame; the entry shows the file name's end, where the cursor stands, and what it
// edits stays whole.
TEST_F(PanelEdges, SaveFormTextsStayInsideTheirBoxes)
{
    FONT *small = (FONT *)data[DATA_FONT_SMALL].dat;
    const std::string name(31, 'W');
    char suggested[SAVE_FIELD_SIZE];
    snprintf(suggested, sizeof suggested, "%s_%d_%d_%d", name.c_str(), 2147483647, 9999, 999);
    const std::string comment(SAVE_COMMENT_SIZE - 2, 'W');
    ASSERT_GT(text_length(small, suggested), SLOT_W) << "the case no longer shows the fault";
    const int x = 140, y = 250, fh = text_height(small);
    // the box's inside, its frame left out
    const int in_x0 = x, in_x1 = x + SLOT_W - 1, in_y0 = y, in_y1 = y + 17;
    BITMAP *empty = create_bitmap(640, 480);
    auto empty_slot = [&] {
        clear_to_color(empty, makecol(1, 2, 3));
        drawSlot(empty, x, y, "Filename:", "", makecol(50, 50, 50));
        blit(empty, swap_screen, 0, 0, 0, 0, 640, 480);
    };
    for (const std::string &text : {name, std::string(suggested), comment}) {
        SCOPED_TRACE(text);
        empty_slot();
        drawSlot(swap_screen, x, y, "Filename:", text.c_str(), makecol(50, 50, 50));
        const Box b = changed(empty, swap_screen);
        ASSERT_GE(b.x1, 0) << "no text drawn";
        EXPECT_GE(b.x0, in_x0);
        EXPECT_LE(b.x1, in_x1) << "the text runs under or past the box's frame";
        EXPECT_GE(b.y0, in_y0);
        EXPECT_LE(b.y1, in_y1);
    }
    keep(swap_screen, "save_slot_comment.png");

    // The entry on the suggested file name, caught with its cursor shown, then left.
    empty_slot();
    drawSlot(swap_screen, x, y, "Filename:", suggested, makecol(50, 50, 50));
    char edited[SAVE_FIELD_SIZE];
    snprintf(edited, sizeof edited, "%s", suggested);
    BITMAP *typing = create_bitmap(640, 480);
    script_.on_tick = [&](int tick) {
        if (tick != 12) return;   // the cursor shows from the 8th pass to the 15th
        blit(swap_screen, typing, 0, 0, 0, 0, 640, 480);
        script_.buffer.push_back(KEY_ESC << 8 | 27);
    };
    EXPECT_EQ(get_string(swap_screen, edited, SLOT_W, SAVE_FIELD_SIZE, small, x, y, makecol(0, 0, 0),
                         makecol(255, 255, 255)), -1);
    script_.on_tick = nullptr;
    EXPECT_STREQ(edited, suggested);
    keep(typing, "save_entry_suggested.png");
    const Box b = changed(empty, typing);
    ASSERT_GE(b.x1, 0) << "no text drawn";
    EXPECT_GE(b.x0, in_x0);
    EXPECT_LE(b.x1, in_x1) << "the text or the cursor runs under or past the box's frame";
    EXPECT_GE(b.y0, in_y0);
    EXPECT_LE(b.y1, in_y1);
    // the cursor stands at the right, after the text's end
    Box cursor;
    for (int yy = y; yy < y + fh; yy++)
        for (int xx = in_x1 - 20; xx <= in_x1; xx++)
            if (getpixel(typing, xx, yy) == makecol(0, 0, 0)) cursor.add(xx, yy);
    EXPECT_GE(cursor.x1, 0) << "no cursor near the box's right";
    EXPECT_GE(cursor.y1 - cursor.y0 + 1, fh / 2) << "no upright cursor there";
    destroy_bitmap(typing);
    destroy_bitmap(empty);
}

}  // namespace
