// Small pieces that must keep to their panels and read on any backdrop, drawn with the
// real data file: the start-floor preview inside the menu plate.
#include "draw/screen.h"
#include "screens_fixture.h"

#include <string>

#include "ui/menu.h"
#include "ui/menu_tables.h"

using namespace screens_test;

namespace {

// Where the main menu stands: its plate and its items (see main_menu.cpp, main_loop.cpp).
const int PLATE_X = 330, PLATE_Y = 280, ITEMS_X = 355, ITEMS_Y = 285;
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
        draw_menu(swap_screen, gfx_menu, &mp, ITEMS_X, ITEMS_Y, 0);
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

}  // namespace
