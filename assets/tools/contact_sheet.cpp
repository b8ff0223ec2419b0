// Lays every object of the data files out on one picture, with two mock
// screens (a game frame and the main menu) built from them, for people to
// look at.   contact_sheet <data dir> <character dir> <out.png>
#include "build_config.h"
#include "data/datafile_ids.h"
#include "data/password.h"
#include "data/sort_panel.h"

#include <loadpng.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

// data.dat, loaded once in main before any mock screen is drawn; B and F index into it.
static DATAFILE *data;
// Casts object n with no type check, so n must name a bitmap object; F likewise needs a font.
static BITMAP *B(int n) { return (BITMAP *)data[n].dat; }
static FONT *F(int n) { return (FONT *)data[n].dat; }

// Draws a sample game screen at fixed positions: background stripes, floors with number signs,
// particles, four player frames, tower walls and the HUD. frames must hold the 15 frames cut in
// main.
static void mock_game(BITMAP *dst, BITMAP *frames[15])
{
    // Stripe order for the five rows; each entry plus one is the object drawn, so rows show
    // objects 2, 1, 3, 4, 5.
    static const int kinds[5] = {1, 0, 2, 3, 4};
    // Stands for a scroll offset: with 40 the stripes move down (40 % 256) / 2 = 20 px and the
    // walls (40 % 84) * 1.476, about 59 px.
    int off = 40;
    // i runs from -1 to 3 so five 128-px rows span y = -108 to 531, still covering the 480-px
    // screen after the shift.
    for (int i = -1; i <= 3; i++) blit(B(kinds[i + 1] + 1), dst, 0, 0, 37, 128 * i + (off % 256) / 2, 528, 128);
    draw_sprite(dst, B(DATA_HURRY_UP), 320 - B(DATA_HURRY_UP)->w / 2, 300);
    // floors every 80 px: the ground, then ordinary floors of growing sets
    struct Row { int y, s, e, set, sign; } rows[] = {{432, 0, 40, 0, 0}, {352, 8, 17, 0, 10}, {272, 16, 27, 1, 0},
                                                     {192, 6, 13, 2, 20}, {112, 20, 30, 5, 0}, {32, 10, 19, 7, 30}};
    for (auto &r : rows) {
        // Each tile set is three consecutive objects: left end, middle, right end.
        int t = DATA_TILES_FIRST + 3 * r.set;
        // Tiles sit 6 px above the floor line and the left end starts 5 px before its column; row
        // {352, 8, 17} gives the left end at x = 123, middles at 144 to 256 and the right end at
        // 272.
        draw_sprite(dst, B(t), 16 * r.s - 5, r.y - 6);
        for (int c = r.s + 1; c < r.e; c++) draw_sprite(dst, B(t + 1), 16 * c, r.y - 6);
        draw_sprite(dst, B(t + 2), 16 * r.e, r.y - 6);
        // A nonzero sign number hangs that set's sign under the middle column; row {352, 8, 17}
        // puts it at (192, 362).
        if (r.sign) {
            BITMAP *sb = B(DATA_SIGN_FIRST + r.set);
            int xs = 16 * ((r.e - r.s) / 2 + r.s), ys = r.y + 10;
            int cx = xs + sb->w / 2;
            draw_sprite(dst, sb, xs, ys);
            char num[8];
            snprintf(num, sizeof num, "%d", r.sign);
            // Four grey copies one pixel around (cx + 1, ys + 6) form an outline; the white copy
            // drawn last at that centre sits on top.
            int grey = makecol(55, 55, 55);
            textprintf_centre_ex(dst, F(DATA_FONT_SMALL), cx + 1, ys + 7, grey, -1, "%s", num);
            textprintf_centre_ex(dst, F(DATA_FONT_SMALL), cx + 2, ys + 6, grey, -1, "%s", num);
            textprintf_centre_ex(dst, F(DATA_FONT_SMALL), cx, ys + 6, grey, -1, "%s", num);
            textprintf_centre_ex(dst, F(DATA_FONT_SMALL), cx + 1, ys + 5, grey, -1, "%s", num);
            textprintf_centre_ex(dst, F(DATA_FONT_SMALL), cx + 1, ys + 6, makecol(255, 255, 255), -1, "%s", num);
        }
    }
    // Eight particle pictures in turn, spread by fixed multipliers over a 90x60 box at (280, 230),
    // so every run gives the same layout.
    for (int i = 0; i < 30; i++) draw_sprite(dst, B(DATA_PARTICLE_FIRST + i % 8), 280 + (i * 37) % 90, 230 + (i * 53) % 60);
    // the player: standing on the ground, one jumping, one balancing
    int h0 = frames[0]->h;
    draw_sprite(dst, frames[0], 200 - frames[0]->w / 2, 431 + 1 - h0);
    draw_sprite_h_flip(dst, frames[5], 330 - frames[5]->w / 2, 300 + 1 - h0);
    draw_sprite(dst, frames[13], 16 * 17 + 8 - 11, 351 + 1 - h0);
    // itofix(40) is 40 of Allegro's 256 units per turn, about 56 degrees.
    rotate_sprite(dst, frames[12], 420 - frames[12]->w / 2, 200 - 8 - h0, itofix(40));
    // Five wall pieces 124 px apart on each side, the left one mirrored and mostly off screen at x
    // = -57.
    for (int y0 = -124; y0 <= 372; y0 += 124) {
        int yy = y0 + (int)((off % 84) * 1.476);
        draw_sprite(dst, B(DATA_TOWER_WALL), 565, yy);
        draw_sprite_h_flip(dst, B(DATA_TOWER_WALL), -57, yy);
    }
    draw_sprite(dst, B(DATA_COMBO_METER_FRAME), 22, 100);
    int in_combo = 60;
    // Copies only the bottom in_combo rows of the fill picture so the meter reads 60 of 100 px
    // full, its fill ending at screen y 218.
    blit(B(DATA_COMBO_METER), dst, 0, 100 - in_combo, 33, 219 - in_combo, 16, in_combo);
    draw_sprite(dst, B(DATA_COMBO_BADGE), -8, 210);
    textprintf_centre_ex(dst, F(DATA_FONT_BIG), 42, 210, -1, -1, "%d", 12);
    draw_sprite(dst, B(DATA_CLOCK_FACE), 6, 10);
    rotate_sprite(dst, B(DATA_CLOCK_HAND), 34, 28, itofix(40));
    BITMAP *rw = B(DATA_REWARD_FIRST + 5);
    // Puts the reward picture's bottom edge at y = 270, centred.
    draw_sprite(dst, rw, 320 - rw->w / 2, 360 - rw->h - 90);
    textprintf_ex(dst, F(DATA_FONT_TEXT), 8, 440, -1, -1, "score: %d", 1234);
    BITMAP *rp = B(DATA_REPLAY_PANEL);
    // Anchors the replay panel's bottom-right corner at (635, 475); the arrows, caption and bar
    // below are offsets from it.
    int px = 635 - rp->w, py = 475 - rp->h;
    draw_sprite(dst, rp, px, py);
    draw_sprite(dst, B(DATA_ARROW_LEFT), px + 97, py + 5);
    draw_sprite(dst, B(DATA_ARROW_JUMP), px + 107, py + 5);
    textprintf_ex(dst, F(DATA_FONT_DISPLAY), px + 12, py + 14, makecol(200, 200, 210), -1, "%s", "gorvin - best run");
    rect(dst, px + 10, py + 29, px + 10 + 70, py + 30, makecol(50, 200, 50));
    textprintf_ex(dst, F(DATA_FONT_DISPLAY), 600, 4, makecol(255, 255, 255), -1, "REPLAY");
}

// Draws the main menu: background, title, logo, a tilted head over a soft shadow, seven entries
// with the second marked, and a footer and header text.
static void mock_menu(BITMAP *dst)
{
    blit(B(DATA_MENU_BACKGROUND), dst, 0, 0, 0, 0, 640, 480);
    draw_sprite(dst, B(DATA_MENU_TITLE), 330, 280);
    draw_sprite(dst, B(DATA_LOGO_OVERLAY), 0, 0);
    // The shadow is rotated into a magenta-cleared scratch bitmap first so the whole result can
    // then be blended at 110/255 by draw_trans_sprite, with magenta left transparent.
    BITMAP *tmp = create_bitmap(640, 320);
    clear_to_color(tmp, makecol(255, 0, 255));
    rotate_sprite(tmp, B(DATA_HEAD_SHADOW), 402, 16, itofix(3));
    set_trans_blender(0, 0, 0, 110);
    draw_trans_sprite(dst, tmp, 0, 0);
    destroy_bitmap(tmp);
    // The head goes 2 px right of and 4 px above its shadow, at the same tilt.
    rotate_sprite(dst, B(DATA_HEAD_FIRST), 400, 12, itofix(3));
    static const char *items[] = {"Play Game", "Instructions", "Profile", "High Scores", "Load Replay", "Options", "Exit"};
    // Entries are spaced 12 px closer than the title font's height.
    int step = text_height(F(DATA_FONT_TITLE)) - 12;
    for (int i = 0; i < 7; i++) {
        // Only entry 1 gets the bullet, its right edge 3 px before the text column.
        if (i == 1) draw_sprite(dst, B(DATA_MENU_BULLET), 355 - B(DATA_MENU_BULLET)->w - 3, 285 + step * i - 3);
        textprintf_ex(dst, F(DATA_FONT_TITLE), 355, 285 + step * i, -1, -1, "%s", items[i]);
    }
    // Uses the 110 blender still set above; the three fills overlap, so row 462 is darkened once,
    // 463 twice and 464 on three times, grading the band.
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    for (int r = 462; r <= 464; r++) rectfill(dst, 0, r, 639, 479, makecol(0, 0, 0));
    solid_mode();
    // Each footer and header text is drawn twice, a darker copy one pixel off underneath.
    textprintf_ex(dst, F(DATA_FONT_SMALL), 1, 462, makecol(150, 150, 150), -1, "%s", "Welcome to Vorlaken! Jump, combo, climb!");
    textprintf_ex(dst, F(DATA_FONT_SMALL), 0, 462, makecol(200, 200, 200), -1, "%s", "Welcome to Vorlaken! Jump, combo, climb!");
    textprintf_ex(dst, F(DATA_FONT_SMALL), 5, 3, makecol(100, 21, 20), -1, "v%s", "1.5.1");
    textprintf_ex(dst, F(DATA_FONT_SMALL), 4, 2, makecol(162, 90, 51), -1, "v%s", "1.5.1");
    const char *wel = "Welcome, gorvin! Your rank is Ace.";
    textprintf_right_ex(dst, F(DATA_FONT_SMALL), 637, 3, makecol(50, 50, 50), -1, "%s", wel);
    textprintf_right_ex(dst, F(DATA_FONT_SMALL), 636, 2, makecol(255, 255, 255), -1, "%s", wel);
}

// Shows a quit dialog over the darkened menu background, a results panel below it, and sample
// strings for special characters of the fonts.
static void mock_dialogs(BITMAP *dst)
{
    blit(B(DATA_MENU_BACKGROUND), dst, 0, 0, 0, 0, 640, 480);
    set_trans_blender(0, 0, 0, 158);
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    rectfill(dst, 0, 0, 639, 479, makecol(0, 0, 0));
    solid_mode();
    draw_sprite(dst, B(DATA_PANEL_MESSAGE), 103, 130);
    textprintf_centre_ex(dst, F(DATA_FONT_TITLE), 320, 135, -1, -1, "%s", "Really quit?");
    textprintf_centre_ex(dst, F(DATA_FONT_SMALL), 320, 180, makecol(0, 0, 0), -1, "%s", "Your progress is saved in your profile.");
    draw_sprite(dst, B(DATA_BUTTON_LEFT_SEL), 240, 220);
    draw_sprite(dst, B(DATA_BUTTON_RIGHT), 365, 220);
    // the results panel below
    BITMAP *logo = B(DATA_RESULTS_LOGO_HIGH);
    int y = 280;
    draw_sprite(dst, logo, 320 - logo->w / 2, y);
    const char *labels[3] = {"Score:", "Floor:", "Best Combo:"};
    const int vals[3] = {4210, 312, 48};
    for (int i = 0; i < 3; i++) {
        // Lines start 3 px under the logo and step 30 px; the loop stops at a line that would
        // start past y = 470.
        int T = y + logo->h + 3 + 30 * i;
        if (T > 470) break;
        textprintf_ex(dst, F(DATA_FONT_TEXT), 200, T, -1, -1, "%s", labels[i]);
        textprintf_right_ex(dst, F(DATA_FONT_TEXT), 440, T, -1, -1, "%d", vals[i]);
        draw_sprite(dst, B(DATA_PERSONAL_BEST_BADGE), 476, T + 10);
        draw_sprite(dst, B(DATA_HISC_PLACE_BADGE), 498, T + 10);
        textprintf_ex(dst, F(DATA_FONT_DISPLAY), 505, T + 15, makecol(0, 0, 0), -1, "%d", i + 1);
    }
    // 0xA4 is passed as a character code and %% prints a single percent sign.
    textprintf_centre_ex(dst, F(DATA_FONT_TEXT), 320, 20, -1, -1, "Enter your initials: A B %c %%", 0xA4);
    // The braces and the doubled backslash below are printed as they are, showing how the title
    // font draws those characters.
    textprintf_ex(dst, F(DATA_FONT_TITLE), 20, 60, -1, -1, "Sound: }}}}{{{{{{");
    textprintf_ex(dst, F(DATA_FONT_TITLE), 20, 84, -1, -1, "Music\\\\: }}}}}}}{{{");
}

// Every floor set with its sign, and the character's frames doubled.
static void mock_floors(BITMAP *dst, BITMAP *frames[15])
{
    clear_to_color(dst, makecol(30, 30, 40));
    // Four stripe rows over the left 528 px; i % 5 never reaches 4 here.
    for (int i = 0; i < 4; i++) blit(B(DATA_STRIPE_FIRST + i % 5), dst, 0, 0, 0, 128 * i, 528, 128);
    for (int set = 0; set < DATA_TILE_SETS; set++) {
        // Set rows are 40 px apart from y = 30, alternating between columns 1 and 13: set 1 spans
        // columns 13 to 22 at y = 70.
        int y = 30 + set * 40, s = 1 + (set % 2) * 12, e = s + 9;
        int t = DATA_TILES_FIRST + 3 * set;
        draw_sprite(dst, B(t), 16 * s - 5, y - 6);
        for (int c = s + 1; c < e; c++) draw_sprite(dst, B(t + 1), 16 * c, y - 6);
        draw_sprite(dst, B(t + 2), 16 * e, y - 6);
        BITMAP *sb = B(DATA_SIGN_FIRST + set);
        int xs = 16 * ((e - s) / 2 + s), ys = y + 10, cx = xs + sb->w / 2;
        draw_sprite(dst, sb, xs, ys);
        int grey = makecol(55, 55, 55);
        // Sign numbers run 110, 210, 310 and so on.
        int num = (set + 1) * 100 + 10;
        textprintf_centre_ex(dst, F(DATA_FONT_SMALL), cx + 1, ys + 7, grey, -1, "%d", num);
        textprintf_centre_ex(dst, F(DATA_FONT_SMALL), cx + 2, ys + 6, grey, -1, "%d", num);
        textprintf_centre_ex(dst, F(DATA_FONT_SMALL), cx, ys + 6, grey, -1, "%d", num);
        textprintf_centre_ex(dst, F(DATA_FONT_SMALL), cx + 1, ys + 5, grey, -1, "%d", num);
        textprintf_centre_ex(dst, F(DATA_FONT_SMALL), cx + 1, ys + 6, makecol(255, 255, 255), -1, "%d", num);
        if (set == 0) draw_sprite(dst, frames[0], 16 * s + 40 - frames[0]->w / 2, y - frames[0]->h);
    }
    // A three-column grid of 72x96 cells from (420, 10), each frame doubled on a light blue
    // backing; frames wider than 34 px or taller than 46 px overlap the next cell's backing.
    for (int i = 0; i < 15; i++) {
        BITMAP *f = frames[i];
        int x = 420 + (i % 3) * 72, y = 10 + (i / 3) * 96;
        rectfill(dst, x - 2, y - 2, x + 2 * f->w + 1, y + 2 * f->h + 1, makecol(120, 170, 230));
        masked_stretch_blit(f, dst, 0, 0, f->w, f->h, x, y, 2 * f->w, 2 * f->h);
        // The index uses Allegro's built-in font, inside the bottom of the doubled frame.
        textprintf_ex(dst, font, x, y + 2 * f->h - 8, makecol(0, 0, 0), -1, "%d", i);
    }
}

// Blends black over the 640x480 screen at level/255, then goes back to solid mode so later drawing
// is opaque.
static void darken(BITMAP *dst, int level)
{
    set_trans_blender(0, 0, 0, level);
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    rectfill(dst, 0, 0, 639, 479, makecol(0, 0, 0));
    solid_mode();
}

// The high-score viewer: the sheet built from its three pieces, two tables.
static void mock_hisc(BITMAP *dst)
{
    blit(B(DATA_MENU_BACKGROUND), dst, 0, 0, 0, 0, 640, 480);
    darken(dst, 154);
    BITMAP *top = B(DATA_HISC_SHEET_TOP), *mid = B(DATA_HISC_SHEET_MIDDLE), *bot = B(DATA_HISC_SHEET_BOTTOM);
    // The sheet is the top, six middle strips and the bottom; its height is the sum of these, and
    // the bottom is placed flush with its end.
    int lh = 6;
    BITMAP *sheet = create_bitmap(top->w, top->h + bot->h + lh * mid->h);
    clear_to_color(sheet, makecol(255, 0, 255));
    draw_sprite(sheet, top, 0, 0);
    for (int i = 0; i < lh; i++) draw_sprite(sheet, mid, 0, top->h + i * mid->h);
    draw_sprite(sheet, bot, 0, sheet->h - bot->h);
    const char *titles[2] = {"Best Score", "Best Floor"};
    const char *names[5] = {"GORVIN", "ICE", "YETI", "QFN", "BOB"};
    int y = 80, ink = makecol(30, 20, 10);
    for (int t = 0; t < 2; t++) {
        textprintf_ex(sheet, F(DATA_FONT_TITLE), 40, y - 20, -1, -1, "%s", titles[t]);
        y += 15;
        for (int e = 0; e < 5; e++) {
            textprintf_right_ex(sheet, F(DATA_FONT_DISPLAY), 40 + 20, y, ink, -1, "%d.", e + 1);
            textprintf_ex(sheet, F(DATA_FONT_DISPLAY), 40 + 25, y, ink, -1, "%s", names[e]);
            // Values fall from 5 to 1 times 1311 in the first table and 97 in the second: the top
            // entries read 6555 and 485.
            textprintf_right_ex(sheet, F(DATA_FONT_DISPLAY), 40 + 220, y, ink, -1, "%d", (5 - e) * (t ? 97 : 1311));
            y += 12;
        }
        y += 18;
    }
    draw_sprite(dst, sheet, 160, 0);
    destroy_bitmap(sheet);
    draw_sprite(dst, B(DATA_HISC_SIDE_BOTTOM), 504, 380);
    draw_sprite(dst, B(DATA_HISC_SIDE_TOP), 504, 40);
}

// The replay browser panel at (x, y) = (120, 40).
static void mock_browser(BITMAP *dst)
{
    blit(B(DATA_MENU_BACKGROUND), dst, 0, 0, 0, 0, 640, 480);
    darken(dst, 158);
    // fg draws most text and frames; mg marks the parent-directory row, the selected row and the
    // selected file's details.
    int x = 115, y = 45, fg = makecol(25, 25, 25), mg = makecol(85, 85, 85);
    draw_sprite(dst, B(DATA_PANEL_LARGE), x - 15, y - 15);
    // File list box with a 10-px scrollbar track on its right; the filled thumb runs from y + 32
    // to y + 120.
    rect(dst, x + 5, y + 30, x + 305, y + 300, fg);
    rect(dst, x + 295, y + 30, x + 305, y + 300, fg);
    rectfill(dst, x + 297, y + 32, x + 303, y + 120, fg);
    rect(dst, x + 5, y + 310, x + 394, y + 394, fg);
    textprintf_ex(dst, F(DATA_FONT_TITLE), x + 10, y - 12, -1, -1, "SELECT REPLAY");
    draw_sprite(dst, B(DATA_PANEL_BROWSER), x + 310, y + 34);
    // The sort panel is centred on x + 352, and the ring offsets from sort_panel.h place the score
    // marker on ring 1.
    draw_sprite(dst, B(DATA_SORT_PANEL), x + 352 - SORT_PANEL_W / 2, y + 260);
    draw_sprite(dst, B(DATA_SORT_SCORE), x + 352 - SORT_PANEL_W / 2 + SORT_RING_X[1], y + 260 + SORT_RING_Y[1]);
    FONT *f = F(DATA_FONT_SMALL);
    const char *rows[] = {"} .. (parent directory)", "{ best_floor.vkr", "{ last_game.vkr", "{ combo_king.vkr"};
    for (int i = 0; i < 4; i++)
        textprintf_ex(dst, f, x + 8, y + 32 + i * text_height(f), i == 1 ? mg : (i == 0 ? mg : fg), -1, "%s%s", i == 1 ? "> " : "  ", rows[i]);
    textprintf_ex(dst, f, x + 10, y + 315, mg, -1, "%s", "best_floor.vkr");
    textprintf_ex(dst, f, x + 10, y + 335, fg, -1, "NAME");
    textprintf_right_ex(dst, f, x + 180, y + 335, fg, -1, "SCORE");
    textprintf_right_ex(dst, f, x + 230, y + 335, fg, -1, "FLOOR");
    textprintf_right_ex(dst, f, x + 280, y + 335, fg, -1, "COMBO");
    textprintf_ex(dst, f, x + 300, y + 335, fg, -1, "DATE ");
    textprintf_ex(dst, f, x + 10, y + 350, fg, -1, "gorvin");
    textprintf_right_ex(dst, f, x + 180, y + 350, fg, -1, "%6d", 4210);
    textprintf_right_ex(dst, f, x + 230, y + 350, fg, -1, "%4d", 312);
    textprintf_right_ex(dst, f, x + 280, y + 350, fg, -1, "%3d", 48);
    textprintf_ex(dst, f, x + 300, y + 350, fg, -1, "2026-12-15 ");
    textprintf_ex(dst, f, x + 10, y + 370, mg, -1, "what a climb!");
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: contact_sheet <data dir> <character dir> <out.png>\n");
        return 2;
    }
    std::string dir = argv[1], chardir = argv[2];
    set_uformat(U_ASCII);
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(32);
    // COLORCONV_TOTAL converts loaded bitmaps to the 32-bit depth set above.
    set_color_conversion(COLORCONV_TOTAL);
    char key[] = VORLAKEN_DATA_KEY;
    pwd_garble_string(key, DATA_PASSWORD_KEY);
    // Each datafile needs its own password set just before load_datafile; the password is cleared
    // once both are loaded.
    packfile_password(key);
    data = load_datafile((dir + "/data.dat").c_str());
    packfile_password(VORLAKEN_LOADER_PASSWORD);
    DATAFILE *loader = load_datafile((dir + "/loading.dat").c_str());
    packfile_password(nullptr);
    if (!data || !loader) {
        fprintf(stderr, "contact_sheet: cannot load the data files\n");
        return 1;
    }
    // the character's frames, cut by the same rules the game uses
    BITMAP *frames[15] = {};
    BITMAP *sheet = load_png((chardir + "/gorvin_the_skimbo.png").c_str(), nullptr);
    if (!sheet) {
        fprintf(stderr, "contact_sheet: cannot load the frame sheet\n");
        return 1;
    }
    {
        // The sheet's top-left pixel is taken as background. Each frame is the next column, from x
        // on, that holds a non-background pixel; that pixel is the frame's top-left corner.
        int bg = getpixel(sheet, 0, 0), x = 0;
        for (int i = 0; i < 15; i++) {
            int fx = -1, fy = -1;
            for (; x < sheet->w && fx < 0; x++)
                for (int y = 0; y < sheet->h; y++)
                    if (getpixel(sheet, x, y) != bg) {
                        fx = x, fy = y;
                        break;
                    }
            if (fx < 0) {
                fprintf(stderr, "contact_sheet: only %d frames on the sheet\n", i);
                return 1;
            }
            // Width is measured along the frame's top row and height down its left column until
            // background returns, so each frame needs an unbroken top and left edge.
            int w = 0, h = 0;
            while (fx + w < sheet->w - 1 && getpixel(sheet, fx + w, fy) != bg) w++;
            while (fy + h < sheet->h - 1 && getpixel(sheet, fx, fy + h) != bg) h++;
            frames[i] = create_bitmap(w, h);
            blit(sheet, frames[i], fx, fy, 0, 0, w, h);
            // The next search starts just past this frame, so frames must stand side by side; one
            // starting in an earlier column is skipped.
            x = fx + w;
        }
    }

    const int W = 1920;
    // Tall scratch sheet; only the part used, down to y + 10, is saved.
    BITMAP *out = create_bitmap(W, 6000);
    clear_to_color(out, makecol(54, 58, 70));
    int white = makecol(255, 255, 255), grey = makecol(120, 125, 140);
    // mock screens on top
    BITMAP *scr = create_bitmap(640, 480);
    mock_game(scr, frames);
    blit(scr, out, 0, 0, 0, 0, 640, 480);
    mock_menu(scr);
    blit(scr, out, 0, 0, 640, 0, 640, 480);
    mock_dialogs(scr);
    blit(scr, out, 0, 0, 1280, 0, 640, 480);
    mock_floors(scr, frames);
    blit(scr, out, 0, 0, 0, 480, 640, 480);
    mock_hisc(scr);
    blit(scr, out, 0, 0, 640, 480, 640, 480);
    mock_browser(scr);
    blit(scr, out, 0, 0, 1280, 480, 640, 480);
    destroy_bitmap(scr);

    // every object with its number, flowing in rows
    int x = 8, y = 980, rowh = 0;
    // Flow layout: each item is as wide as the larger of its picture and label and wraps to a new
    // row when it would come within 8 px of the right edge; a row is as tall as its tallest item
    // plus the 12-px label.
    auto place = [&](BITMAP *b, const char *label, bool masked) {
        int w = std::max(b->w, text_length(font, label)), h = b->h + 12;
        if (x + w > W - 8) {
            x = 8;
            y += rowh + 10;
            rowh = 0;
        }
        // a checker behind masked pictures shows their transparency
        for (int cy = 0; cy < b->h; cy += 8)
            for (int cx = 0; cx < b->w; cx += 8)
                rectfill(out, x + cx, y + cy, x + std::min(cx + 7, b->w - 1), y + std::min(cy + 7, b->h - 1),
                         ((cx + cy) / 8) % 2 ? makecol(90, 95, 110) : makecol(70, 74, 88));
        // draw_sprite lets the checker show through masked pixels; the loader logo is blitted
        // opaque.
        if (masked)
            draw_sprite(out, b, x, y);
        else
            blit(b, out, 0, 0, x, y, b->w, b->h);
        textout_ex(out, font, label, x, y + b->h + 2, white, -1);
        x += w + 10;
        rowh = std::max(rowh, h);
    };
    int n = 0;
    while (data[n].type != DAT_END) n++;
    char label[64];
    // Only bitmap objects are placed, labelled with their object number, so gaps in the numbers
    // mark objects of other types.
    for (int i = 0; i < n; i++) {
        if (data[i].type == DAT_BITMAP) {
            snprintf(label, sizeof label, "%d", i);
            place(B(i), label, true);
        }
    }
    for (int i = 0; i < 15; i++) {
        snprintf(label, sizeof label, "f%d", i);
        place(frames[i], label, true);
    }
    snprintf(label, sizeof label, "loader 1");
    place((BITMAP *)loader[LOADING_LOGO].dat, label, false);
    // the fonts
    x = 8;
    y += rowh + 20;
    // Every object numbered from DATA_FONT_BIG to DATA_FONT_SMALL is read as a font.
    for (int i = DATA_FONT_BIG; i <= DATA_FONT_SMALL; i++) {
        FONT *f = F(i);
        // Colour fonts get -1 so their own colours show; mono fonts draw in white.
        int col = is_color_font(f) ? -1 : white;
        textprintf_ex(out, font, x, y, grey, -1, "font %d (%s, height %d)", i, is_color_font(f) ? "colour" : "mono", text_height(f));
        y += 10;
        textout_ex(out, f, " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`", x, y, col, -1);
        y += text_height(f) + 2;
        char tail[64];
        snprintf(tail, sizeof tail, "abcdefghijklmnopqrstuvwxyz{|}~ %c  Music\\\\: }}}}{{{{", 0xA4);
        textout_ex(out, f, tail, x, y, col, -1);
        y += text_height(f) + 8;
    }
    // Copies into a 24-bit bitmap cropped to the height actually used before saving.
    BITMAP *final = create_bitmap_ex(24, W, y + 10);
    blit(out, final, 0, 0, 0, 0, W, y + 10);
    int rc = 0;
    // save_png returns nonzero on failure; cleanup still runs and the exit status becomes 1.
    if (save_png(argv[3], final, nullptr) != 0) {
        fprintf(stderr, "contact_sheet: cannot save %s\n", argv[3]);
        rc = 1;
    }
    destroy_bitmap(final);
    destroy_bitmap(out);
    for (BITMAP *f : frames) destroy_bitmap(f);
    destroy_bitmap(sheet);
    unload_datafile(loader);
    unload_datafile(data);
    return rc;
}
END_OF_MAIN()
