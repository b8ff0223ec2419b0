// Draws every picture and font of data.dat and loading.dat, and the default
// character's frame sheet, into a work folder, with the packing lists.
//   gen_pictures <work dir> <character dir>
#include "art.h"
#include "fonts.h"
#include "data/datafile_ids.h"
#include "data/sort_panel.h"

#include <loadpng.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Set from the first argument in main. add_pic, add_palette and fonts build every output path from
// it, so it must be set before any of them run.
static std::string work;
// One packing-list line: the object type tag ("BMP", "PAL" or "FONT") and the file path.
struct Entry {
    std::string type, path;
};
// Keyed by object index. std::map keeps ascending index order for write_list, and a second entry
// under the same index replaces the first, which shrinks the count main checks.
static std::map<int, Entry> data_list, loader_list;

// Zero-pads to three digits, so 7 gives "007" and the file names sort by index.
static std::string num3(int n)
{
    char b[8];
    snprintf(b, sizeof b, "%03d", n);
    return b;
}

// Saves to <work>/<sub>/<nnn>_<name>.bmp and records it under index n. masked goes to save_canvas;
// opaque backgrounds pass false.
static void add_pic(std::map<int, Entry> &list, int n, const std::string &name, const Canvas &c, bool masked = true,
                    const std::string &sub = "data")
{
    std::string path = work + "/" + sub + "/" + num3(n) + "_" + name + ".bmp";
    save_canvas(c, path, masked);
    list[n] = {"BMP", path};
}

static void make_palette(PALETTE pal)
{
    // A general palette: 6x7x6 colour cube plus a ramp of greys.
    int i = 0;
    // Indices 0..251 hold a 6x7x6 cube (i = r*42 + g*6 + b) in the 0..63 range. Integer division
    // gives index 1 as (0, 0, 12) and index 42 as (12, 0, 0).
    for (int r = 0; r < 6; r++)
        for (int g = 0; g < 7; g++)
            for (int b = 0; b < 6; b++, i++) {
                pal[i].r = r * 63 / 5;
                pal[i].g = g * 63 / 6;
                pal[i].b = b * 63 / 5;
            }
    for (; i < 256; i++) pal[i].r = pal[i].g = pal[i].b = (i - 252 + 256) % 256 * 63 / 255;
    // The last four entries become greys 0, 21, 42 and 63, then index 255 is overwritten with
    // magenta.
    for (int k = 252; k < 256; k++) pal[k].r = pal[k].g = pal[k].b = (k - 252) * 21;
    pal[255].r = 63, pal[255].g = 0, pal[255].b = 63;
}

// Writes the palette with a 16x16 8-bit picture whose pixel (i % 16, i / 16) holds index i, so
// every entry appears once.
static void add_palette(std::map<int, Entry> &list, int n, const std::string &name, const std::string &sub)
{
    PALETTE pal;
    make_palette(pal);
    BITMAP *b = create_bitmap_ex(8, 16, 16);
    for (int i = 0; i < 256; i++) putpixel(b, i % 16, i / 16, i);
    std::string path = work + "/" + sub + "/" + num3(n) + "_" + name + ".pcx";
    save_bitmap(path.c_str(), b, pal);
    destroy_bitmap(b);
    list[n] = {"PAL", path};
}

// ---------------------------------------------------------------------------
static const RGBAf INK = rgb(25, 20, 60);
// Opens the bold face on each call; nothing here closes the returned face.
static TextFace *bold() { return open_face(font_path("DejaVuSans-Bold.ttf")); }


// Background stripes: the tower's inner wall, 528 x 128, four courses of 32 px.
static Canvas stripe(int kind)
{
    // kind picks the decoration: 0 plain bricks, 1 two arched windows, 2 banners, 3 ice crystals,
    // anything else lanterns.
    int W = 528, H = 128;
    Canvas c(W, H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            // Bricks are 64x32, with every other course shifted half a brick. For y = 40 and x =
            // 10, the course is 1 and the offset 32, so bx = 42 in brick 0.
            int course = y / 32, yy = y % 32;
            int off = (course % 2) * 32;
            int bx = (x + off) % 64;
            int brick = (x + off) / 64;
            float n = fbm(x * 0.08f, y * 0.08f, 11, 3);
            float bn = hash2(brick, course + kind * 0, 5);
            RGBAf base = mix(rgb(76, 88, 152), rgb(92, 102, 166), bn);
            base = scale_rgb(base, 0.92f + 0.14f * n);
            // Each brick gets 2 px of mortar on its top and left, then a 2 px lit band, and its
            // last 2 rows and columns are darkened.
            if (yy < 2 || bx < 2) base = rgb(44, 48, 96);           // mortar
            else if (yy < 4 || bx < 4) base = mix(base, rgb(150, 170, 230), 0.35f);  // lit edge
            else if (yy > 29 || bx > 61) base = scale_rgb(base, 0.75f);
            c.at(x, y) = base;
        }
    // frost speckles
    for (int i = 0; i < 60; i++) {
        // Speck positions hash on the kind, so each stripe gets its own set. Drawing is limited to
        // a few pixels around each speck.
        float x = hash2(i, kind, 21) * W, y = hash2(i, kind, 22) * H;
        c.fill_bbox(sd_circle(x, y, 0.8f + hash2(i, 1, 23)), solid(rgb(200, 220, 255, 0.5f)), (int)x - 3, (int)y - 3, (int)x + 4, (int)y + 4);
    }
    // Draws an arched window from its top-left (wx, wy): a box under a half circle, framed by
    // rings grown 5 and 2 px. It holds a sky with a snow line waving along x, is crossed by bars
    // at mid-width and 55% height, and has a snow cap under the sill.
    auto window = [&](float wx, float wy, float ww, float wh) {
        Sdf arch = sd_union(sd_box(wx, wy + ww / 2, wx + ww, wy + wh, 0), sd_circle(wx + ww / 2, wy + ww / 2, ww / 2));
        c.fill(sd_offset(arch, 5), solid(rgb(170, 180, 215)));
        c.fill(sd_offset(arch, 2), solid(rgb(40, 40, 80)));
        c.fill(arch, [&](float x, float y) {
            RGBAf sky = mix(rgb(120, 200, 255), rgb(230, 245, 255), clamp01((y - wy) / wh));
            // m is the snow line row; below it the sky fades to pale blue over 12 rows.
            float m = wy + wh - 14 - 10 * std::sin(x * 0.07f) - 5 * std::sin(x * 0.19f + 1);
            if (y > m) sky = mix(rgb(255, 255, 255), rgb(190, 215, 245), clamp01((y - m) / 12));
            return sky;
        });
        for (int i = 0; i < 6; i++) {
            // Flakes are seeded with the window's x, so the two windows differ.
            float sx = wx + hash2(i, (int)wx, 3) * ww, sy = wy + 8 + hash2(i, (int)wx, 4) * (wh - 24);
            c.fill_bbox(sd_circle(sx, sy, 1.3f), solid(rgb(255, 255, 255)), (int)sx - 3, (int)sy - 3, (int)sx + 4, (int)sy + 4);
        }
        c.fill(sd_box(wx + ww / 2 - 1.5f, wy, wx + ww / 2 + 1.5f, wy + wh, 0), solid(rgb(60, 55, 90)));
        c.fill(sd_box(wx, wy + wh * 0.55f - 1.5f, wx + ww, wy + wh * 0.55f + 1.5f, 0), solid(rgb(60, 55, 90)));
        snow_cap(c, wx - 6, wx + ww + 6, wy + wh + 5, 3, (int)wx);
    };
    switch (kind) {
    case 0: break;
    case 1: window(120, 14, 56, 96); window(352, 14, 56, 96); break;
    case 2: {  // banners
        for (int b = 0; b < 2; b++) {
            float bx = 110 + b * 260;
            RGBAf col = b ? rgb(60, 160, 255) : rgb(255, 90, 80);
            c.fill(sd_box(bx - 6, 6, bx + 54, 12, 3), solid(rgb(150, 110, 60)));
            Sdf ban = sd_polygon({bx, 10, bx + 48, 10, bx + 48, 112, bx + 24, 96, bx, 112});
            c.fill(sd_offset(ban, 2), solid(rgb(30, 20, 50)));
            c.fill(ban, hgrad(bx, bx + 48, col, scale_rgb(col, 0.7f)));
            c.fill(sd_star(bx + 24, 50, 15, 6.5f, 6), solid(rgb(255, 240, 150)));
        }
        break;
    }
    case 3: {  // ice crystals creeping over the bricks
        for (int i = 0; i < 5; i++) {
            float cx = 50 + i * 110 + hash2(i, 3, 9) * 30, cy = 30 + hash2(i, 4, 9) * 70;
            for (int k = 0; k < 6; k++) {
                // Six arms 60 degrees apart, each with a hashed twist and length. The wide pale
                // stroke goes under a thin white core.
                float a = k * (float)M_PI / 3 + hash2(i, k, 1);
                float len = 14 + 14 * hash2(i, k, 2);
                Sdf arm = sd_segment(cx, cy, cx + std::cos(a) * len, cy + std::sin(a) * len, 2.2f);
                c.fill(arm, solid(rgb(200, 240, 255, 0.9f)));
                c.fill(sd_segment(cx, cy, cx + std::cos(a) * len, cy + std::sin(a) * len, 0.8f), solid(rgb(255, 255, 255)));
            }
            c.fill(sd_circle(cx, cy, 4), solid(rgb(255, 255, 255)));
        }
        break;
    }
    default: {  // lanterns with a warm glow
        for (int i = 0; i < 2; i++) {
            float lx = 140 + i * 250, ly = 60;
            c.fill(sd_circle(lx, ly, 46), [&](float x, float y) {
                float d = std::hypot(x - lx, y - ly) / 46;
                // Alpha falls with the square of the distance: halfway out it is 0.45 * 0.25 =
                // 0.1125, and it reaches zero at the 46 px rim.
                return rgb(255, 200, 110, 0.45f * (1 - d) * (1 - d));
            });
            c.fill(sd_segment(lx, 0, lx, ly - 14, 1.2f), solid(rgb(40, 35, 60)));
            c.fill(sd_box(lx - 10, ly - 16, lx + 10, ly + 16, 4), solid(rgb(40, 35, 60)));
            c.fill(sd_box(lx - 7, ly - 12, lx + 7, ly + 12, 3), vgrad(ly - 12, ly + 12, rgb(255, 250, 200), rgb(255, 170, 60)));
            c.fill(sd_box(lx - 12, ly + 14, lx + 12, ly + 18, 2), solid(rgb(40, 35, 60)));
        }
        break;
    }
    }
    return c;
}

// Outer tower wall, 137 x 124, repeats vertically every 124 px.
static Canvas tower_wall()
{
    // 124 rows are exactly four 31-row courses, so bricks and pillar bands line up when the
    // picture repeats vertically.
    int W = 137, H = 124;
    Canvas c(W, H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            RGBAf col;
            if (x < 14) {  // the rounded pillar facing the inside
                float t = x / 14.0f;
                // A sine across the 14 pillar columns gives rounded shading. Column 0 is a dark
                // edge and every 31st row a dark band.
                float sh = 0.55f + 0.6f * std::sin(t * (float)M_PI * 0.9f + 0.2f);
                col = scale_rgb(rgb(190, 205, 235), sh);
                if (x == 0) col = rgb(30, 30, 60);
                int band = y % 31;
                if (band == 0) col = rgb(70, 75, 110);
            } else {
                int course = y / 31, yy = y % 31;
                // Bricks are 60 wide with a 30 px shift on odd courses, counted from x = 14. The
                // pillar shadow scales by 0.7 at x = 14 and 0.85 at x = 18, rising toward 1 by x =
                // 22.
                int off = (course % 2) * 30;
                int bx = (x - 14 + off) % 60;
                int brick = (x - 14 + off) / 60;
                float bn = hash2(brick, course, 41);
                float n = fbm(x * 0.07f, y * 0.07f, 42, 3);
                col = mix(rgb(165, 175, 205), rgb(200, 205, 230), bn);
                col = scale_rgb(col, 0.88f + 0.18f * n);
                if (yy < 2 || bx < 2) col = rgb(70, 78, 120);
                else if (yy < 4) col = rgb(245, 250, 255);   // snow on each course
                else if (yy > 27 || bx > 57) col = scale_rgb(col, 0.78f);
                // shadow from the pillar
                if (x < 22) col = scale_rgb(col, 0.7f + 0.3f * (x - 14) / 8.0f);
            }
            c.at(x, y) = col;
        }
    // hanging icicles under two of the courses
    for (int k = 0; k < 4; k++) {
        // k = 0..3 places icicles at x 30, 63, 82 and 115, hanging from rows 3, 34, 65 and 96 (3
        // px under each course top), with tips 9, 12, 15 and 9 px long.
        float ix = 30 + k * 26 + (k % 2) * 7, iy = 31.0f * (k % 4) + 3;
        Sdf ic = sd_polygon({ix - 3, iy, ix + 3, iy, ix, iy + 9 + (k % 3) * 3});
        c.fill(ic, vgrad(iy, iy + 14, rgb(255, 255, 255), rgb(150, 210, 250)));
    }
    return c;
}

static Canvas clock_face()
{
    Canvas c(64, 64);
    float cx = 32, cy = 32;
    // Painted back to front: a shadow offset 2 px, an ink rim, a blue bezel, then the white dial.
    c.fill(sd_circle(cx + 2, cy + 2, 30), solid(rgb(10, 10, 40, 0.6f)));
    c.fill(sd_circle(cx, cy, 30), solid(INK));
    c.fill(sd_circle(cx, cy, 28.5f), vgrad(4, 60, rgb(210, 240, 255), rgb(80, 140, 220)));
    c.fill(sd_circle(cx, cy, 24), vgrad(8, 56, rgb(255, 255, 255), rgb(210, 225, 245)));
    for (int i = 0; i < 12; i++) {
        // Angles run clockwise from twelve o'clock, since x uses sin and y uses minus cos. Every
        // third tick starts further in, at 16.5, and is thicker.
        float a = i * (float)M_PI / 6;
        float r0 = i % 3 == 0 ? 16.5f : 19, r1 = 21.5f;
        c.fill(sd_segment(cx + std::sin(a) * r0, cy - std::cos(a) * r0, cx + std::sin(a) * r1, cy - std::cos(a) * r1,
                          i % 3 == 0 ? 1.6f : 0.9f),
               solid(INK));
    }
    // bells and a snow cap
    c.fill(sd_circle(cx, cy, 3.5f), solid(rgb(230, 60, 60)));
    snow_cap(c, 14, 50, 6, 4, 5);
    return c;
}

static Canvas clock_hand()
{
    Canvas c(8, 28);
    // the hand points up from the centre (4, 14); the lower half is a short tail
    c.fill(sd_polygon({4, 1.5f, 6.5f, 14, 4, 18, 1.5f, 14}), solid(INK));
    c.fill(sd_polygon({4, 3.5f, 5.3f, 13, 4, 15.5f, 2.7f, 13}), solid(rgb(230, 50, 50)));
    c.fill(sd_circle(4, 14, 2.4f), solid(INK));
    return c;
}

static Canvas combo_badge()
{
    Canvas c(100, 48);
    Sdf burst = sd_star(50, 24, 40, 30, 14);
    // Clipping the 14-point star with the ellipse flattens its points to a 48x23 outline. The ink
    // copy grown 2 px goes down first as the border.
    Sdf shape = sd_intersect(burst, sd_ellipse(50, 24, 48, 23));
    c.fill(sd_offset(shape, 2), solid(INK));
    c.fill(shape, vgrad(0, 48, rgb(255, 120, 200), rgb(170, 40, 150)));
    c.fill(sd_ellipse(50, 24, 30, 15), solid(rgb(255, 255, 255, 0.18f)));
    return c;
}

static Canvas meter_fill()
{
    Canvas c(16, 100);
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 16; x++) {
            // the meter drains from the top: a nearly empty meter shows only the red end
            float t = y / 99.0f;
            // Row t runs from 0 at the top to 1 at row 99: green to yellow over the first half,
            // yellow to red over the second.
            RGBAf col = t < 0.5f ? mix(rgb(60, 220, 120), rgb(255, 220, 40), t * 2) : mix(rgb(255, 220, 40), rgb(255, 80, 60), (t - 0.5f) * 2);
            // Across the 16 columns the brightness runs from about 0.79 at the edges to 1.2 in the
            // middle. Every tenth row is darkened to 0.8 as a tick.
            float sh = 0.75f + 0.45f * std::sin((x + 0.5f) / 16 * (float)M_PI);
            col = scale_rgb(col, sh);
            if (y % 10 == 0) col = scale_rgb(col, 0.8f);
            c.at(x, y) = col;
        }
    return c;
}

static Canvas meter_frame()
{
    // 38 x 128; the fill shows through the hole at x 11..26, y 19..118.
    Canvas c(38, 128);
    Sdf tube = sd_box(2, 10, 36, 127, 10);
    // The hole covers pixel columns 11..26 and rows 19..118. That equals meter_fill's 16x100, so
    // the fill lines up when drawn at (11, 19).
    Sdf hole = sd_box(11, 19, 27, 119, 0);
    // Layers go in order: the ink outline, the tube with the hole cut out, the dark hole, then an
    // ink stroke around the hole.
    c.fill(sd_offset(tube, 1.5f), solid(INK));
    c.fill(sd_subtract(tube, hole), hgrad(2, 36, rgb(210, 235, 255), rgb(90, 130, 200)));
    c.fill(hole, solid(rgb(20, 25, 60)));
    c.stroke(hole, solid(INK), 1.5f);
    // a little snowflake crown
    c.fill(sd_star(19, 9, 9, 4, 6), solid(INK));
    c.fill(sd_star(19, 9, 7, 3, 6), solid(rgb(255, 255, 255)));
    return c;
}

static Canvas button(const std::string &label, bool selected)
{
    // Selected and plain buttons differ only in the body gradient and the label colour.
    Canvas c(70, 26);
    Sdf b = sd_box(1, 1, 69, 25, 8);
    c.fill(sd_offset(b, 0.5f), solid(INK));
    if (selected)
        c.fill(sd_offset(b, -1.5f), vgrad(2, 24, rgb(255, 240, 120), rgb(255, 150, 30)));
    else
        c.fill(sd_offset(b, -1.5f), vgrad(2, 24, rgb(200, 215, 240), rgb(120, 140, 180)));
    c.fill(sd_box(8, 4, 62, 9, 3), solid(rgb(255, 255, 255, 0.4f)));
    TextStyle st;
    st.fill = solid(selected ? rgb(80, 30, 10) : rgb(50, 60, 90));
    // The label is centred on x = 35, the middle of the 70 px width.
    draw_text_c(c, bold(), 14, label, 35, 4, st);
    return c;
}

static Canvas placeholder()
{
    // An 8x8 fully transparent filler for index slots that have no picture of their own.
    Canvas c(8, 8, rgb(255, 0, 255, 0));
    return c;
}

static Canvas rank_icon(int r)
{
    // r indexes 12 colours, so it runs 0..11. 0 is the "NO RANK" badge, 1..6 show F to A, and
    // 7..11 show one to five stars.
    Canvas c(64, 64);
    static const RGBAf cols[12] = {rgb(150, 150, 165), rgb(170, 120, 90), rgb(150, 180, 200), rgb(120, 200, 140),
                                   rgb(90, 170, 255), rgb(200, 120, 255), rgb(255, 130, 90), rgb(255, 210, 60),
                                   rgb(255, 210, 60), rgb(255, 210, 60), rgb(255, 210, 60), rgb(255, 210, 60)};
    RGBAf col = cols[r];
    Sdf shield = sd_polygon({6, 6, 58, 6, 58, 30, 32, 60, 6, 30});
    Sdf sh = sd_union(sd_intersect(shield, sd_box(0, 0, 64, 34, 0)), sd_intersect(sd_circle(32, 18, 40), shield));
    sh = sd_box(5, 5, 59, 59, 12);
    // The rounded square is built in three layers: an ink border grown by 2, a body lighter at the
    // top, and an inset 4 px in with the gradient reversed.
    c.fill(sd_offset(sh, 2), solid(INK));
    c.fill(sh, vgrad(5, 59, mix(col, rgb(255, 255, 255), 0.45f), scale_rgb(col, 0.7f)));
    c.fill(sd_offset(sh, -4), vgrad(9, 55, scale_rgb(col, 0.75f), mix(col, rgb(255, 255, 255), 0.2f)));
    if (r == 0) {
        TextStyle st;
        st.fill = solid(rgb(235, 235, 245));
        st.outline = INK;
        st.outline_w = 2;
        draw_text_c(c, bold(), 13, "NO", 32, 12, st);
        draw_text_c(c, bold(), 11, "RANK", 32, 30, st);
    } else if (r <= 6) {
        static const char *letters[] = {"", "F", "E", "D", "C", "B", "A"};
        TextStyle st;
        st.fill = vgrad(10, 50, rgb(255, 255, 255), rgb(220, 230, 255));
        st.outline = INK;
        st.outline_w = 2.5f;
        st.shadow = rgb(10, 10, 40);
        st.shadow_dx = 2, st.shadow_dy = 2;
        draw_text_c(c, bold(), 40, letters[r], 31, 6, st);
    } else {
        // For r = 9 there are 3 stars at the table's third row of positions, each 11 px.
        int stars = r - 6;
        float positions[5][5][2] = {{{32, 32}},
                                    {{20, 32}, {44, 32}},
                                    {{32, 20}, {19, 42}, {45, 42}},
                                    {{20, 20}, {44, 20}, {20, 44}, {44, 44}},
                                    {{32, 16}, {16, 30}, {48, 30}, {22, 48}, {42, 48}}};
        float size = stars == 1 ? 20 : stars == 2 ? 13 : stars == 3 ? 11 : 10;
        for (int s = 0; s < stars; s++) {
            float x = positions[stars - 1][s][0], y = positions[stars - 1][s][1];
            // Each star sits on an ink copy 2 px larger.
            c.fill(sd_star(x, y, size + 2, (size + 2) * 0.45f, 5), solid(INK));
            c.fill(sd_star(x, y, size, size * 0.45f, 5), vgrad(y - size, y + size, rgb(255, 255, 220), rgb(255, 190, 30)));
        }
    }
    return c;
}

static Canvas reward(int tier)
{
    // tier indexes these ten-entry tables, so it runs 0..9; the letter size is 58 + tier.
    static const char *names[10] = {"GOOD", "SWEET", "GREAT", "SUPER", "WOW", "AMAZING", "EXTREME", "FANTASTIC", "SPLENDID", "NO WAY!"};
    static const RGBAf tops[10] = {rgb(200, 255, 200), rgb(255, 210, 240), rgb(200, 240, 255), rgb(255, 255, 170), rgb(255, 220, 150),
                                   rgb(220, 200, 255), rgb(255, 190, 160), rgb(255, 255, 255), rgb(255, 250, 200), rgb(255, 255, 255)};
    static const RGBAf bots[10] = {rgb(60, 190, 80), rgb(240, 90, 170), rgb(50, 150, 255), rgb(255, 170, 20), rgb(255, 110, 20),
                                   rgb(140, 70, 240), rgb(230, 40, 40), rgb(60, 200, 255), rgb(255, 180, 0), rgb(255, 60, 200)};
    int w = 360, h = 96;
    Canvas c(w, h);
    // the big tiers burst out of a ring of rays
    if (tier >= 5) {
        float cx = w / 2.0f, cy = h / 2.0f;
        // Tiers 5..9 get 20 to 28 rays.
        int rays = 10 + tier * 2;
        // Distances are in units of the half width and half height, so the base shape is an
        // ellipse filling the canvas. Its edge swings between 0.72 and 0.94 with |cos(a*rays/2)|,
        // which peaks rays times a turn. Scaling by h/2 brings the result back toward pixels.
        Sdf burst = [=](float x, float y) {
            float dx = (x - cx) / (w * 0.5f), dy = (y - cy) / (h * 0.5f);
            float r = std::sqrt(dx * dx + dy * dy);
            float a = std::atan2(dy, dx);
            float edge = 0.72f + 0.22f * std::fabs(std::cos(a * rays / 2));
            return (r - edge) * h * 0.5f;
        };
        c.fill(sd_offset(burst, 2), solid(INK));
        c.fill(burst, [=](float x, float y) {
            float a = std::atan2(y - cy, x - cx);
            // atan2 returns -pi..pi, so the fmod argument can go down to -14 for 28 rays; adding
            // 64 keeps it positive. Each turn gets rays light and rays dark wedges.
            bool stripe = std::fmod(a * rays / (2 * (float)M_PI) + 64.0f, 1.0f) < 0.5f;
            return stripe ? rgb(255, 246, 200) : rgb(255, 214, 110);
        });
    }
    // sparkles behind the bigger tiers
    for (int i = 0; i < tier; i++) {
        float x = 20 + hash2(i, tier, 1) * (w - 40), y = 10 + hash2(i, tier, 2) * (h - 20);
        c.fill(sd_star(x, y, 7, 2.5f, 4), solid(rgb(255, 255, 255)));
    }
    // With the burst, the lettering is narrowed by 34 px on each side so it sits inside the rays.
    int inset = tier >= 5 ? 34 : 0;
    Canvas t = lettering(names[tier], 58 + tier, w - 2 * inset, h, tops[tier], bots[tier], INK, 4, 1);
    c.draw(t, inset, 0);
    return c;
}

static Canvas particle(int colour)
{
    static const RGBAf cols[8] = {rgb(255, 255, 255), rgb(255, 240, 80), rgb(255, 120, 60), rgb(255, 90, 200),
                                  rgb(120, 230, 255), rgb(120, 255, 140), rgb(190, 140, 255), rgb(255, 200, 150)};
    // colour indexes 8 tints, so it runs 0..7.
    Canvas c(7, 7);
    c.fill(sd_star(3.5f, 3.5f, 3.6f, 1.2f, 4), solid(cols[colour]));
    c.fill(sd_circle(3.5f, 3.5f, 1.2f), solid(rgb(255, 255, 255)));
    return c;
}

static Canvas hurry_up()
{
    int w = 340, h = 110;
    Canvas c(w, h);
    Sdf sign = sd_box(10, 14, w - 10, h - 10, 20);
    c.fill(sd_offset(sign, 3), solid(INK));
    c.fill(sign, [&](float x, float y) {
        // Diagonal bands 18 px wide alternate between two yellows along x + y.
        int band = (int)std::floor((x + y) / 18);
        RGBAf a = band % 2 ? rgb(255, 210, 40) : rgb(255, 180, 30);
        return a;
    });
    c.fill(sd_box(22, 24, w - 22, h - 20, 12), solid(rgb(60, 30, 90)));
    // The lettering box is 300x70, drawn at (20, 22) inside the purple inset.
    Canvas t = lettering("HURRY UP!", 46, w - 40, h - 40, rgb(255, 255, 255), rgb(255, 120, 80), INK, 3, 1);
    c.draw(t, 20, 22);
    snow_cap(c, 24, w - 24, 15, 6, 9);
    return c;
}

static Canvas results_logo(bool high)
{
    int w = 420, h = 96;
    Canvas c(w, h);
    // The high-score text is 56 px narrower and shifted 28, leaving room for the stars at x = 14
    // and x = 406.
    Canvas t = high ? lettering("HIGH SCORE!", 56, w - 56, h, rgb(255, 255, 190), rgb(255, 150, 20), INK, 4, 1)
                    : lettering("GAME OVER", 58, w, h, rgb(220, 245, 255), rgb(70, 140, 255), INK, 4, 2);
    c.draw(t, high ? 28 : 0, 0);
    if (high)
        for (int i = 0; i < 2; i++) {
            float x = i ? w - 14 : 14;
            c.fill(sd_star(x, 44, 12, 5, 5), solid(INK));
            c.fill(sd_star(x, 44, 10, 4, 5), solid(rgb(255, 230, 80)));
        }
    return c;
}

static Canvas place_badge()
{
    Canvas c(21, 21);
    // Three concentric discs on (10.5, 10.5), the middle of the 21 px square: ink rim, gradient
    // ring, flat centre.
    c.fill(sd_circle(10.5f, 10.5f, 10), solid(INK));
    c.fill(sd_circle(10.5f, 10.5f, 8.8f), vgrad(1, 20, rgb(255, 250, 190), rgb(240, 170, 20)));
    c.fill(sd_circle(10.5f, 10.5f, 6.8f), solid(rgb(255, 240, 150)));
    return c;
}

static Canvas pb_badge()
{
    Canvas c(18, 18);
    // The ink star is 1.5 px larger than the green one, so only a thin border shows.
    c.fill(sd_star(9, 9.5f, 9, 4.2f, 5), solid(INK));
    c.fill(sd_star(9, 9.5f, 7.5f, 3.4f, 5), vgrad(1, 17, rgb(200, 255, 210), rgb(40, 190, 90)));
    return c;
}

static Canvas bullet()
{
    Canvas c(22, 22);
    // A six-point ink star, a lighter star over it, and a yellow centre dot.
    c.fill(sd_star(11, 11, 10.5f, 4.5f, 6), solid(INK));
    c.fill(sd_star(11, 11, 9, 3.5f, 6), vgrad(2, 20, rgb(255, 255, 255), rgb(120, 200, 255)));
    c.fill(sd_circle(11, 11, 2.2f), solid(rgb(255, 220, 80)));
    return c;
}

static Canvas menu_title()
{
    // The frosted plate behind the main menu items at (330, 280).
    int w = 296, h = 180;
    Canvas c(w, h);
    Sdf p = sd_box(1, 1, w - 1, h - 1, 18);
    // Layers inward: a translucent dark plate, a mid-blue rim 2 px in, and a gradient face 5 px in
    // with a light stroke on its edge.
    c.fill(p, solid(rgb(16, 24, 64, 0.9f)));
    c.fill(sd_offset(p, -2), solid(rgb(40, 60, 130)));
    c.fill(sd_offset(p, -5), vgrad(0, h, rgb(60, 95, 175), rgb(30, 50, 115)));
    c.stroke(sd_offset(p, -5), solid(rgb(170, 215, 255)), 1.2f);
    snow_cap(c, 14, w - 14, 4, 6, 3);
    return c;
}

static Canvas chooser_corner()
{
    // A snowy emblem beside the profile list.
    Canvas c(130, 140);
    // A faint white disc behind the head, which is drawn at (10, 10).
    c.fill(sd_circle(65, 70, 56), solid(rgb(255, 255, 255, 0.25f)));
    Canvas head = gorvin_head(0, 110);
    c.draw(head, 10, 10);
    return c;
}

static Canvas sheet_piece(int which)
{
    // Parchment-like ice sheet, wide enough for the longest table title in the title
    // font from x 40; 0 bottom (50), 1 middle (40), 2 top (90).
    int w = 420, h = which == 0 ? 50 : which == 1 ? 40 : 90;
    Canvas c(w, h);
    auto face = [&](float x, float y, float yoff) {
        float n = fbm(x * 0.04f, (y + yoff) * 0.04f, 5, 3);
        RGBAf col = mix(rgb(235, 245, 255), rgb(205, 225, 248), n);
        return col;
    };
    // Noise y offsets of 0, 90 and 130 are the running totals of the top (90) and middle (40)
    // heights. Stacked top, middle, bottom, the ice texture continues across the seams.
    float yoff = which == 2 ? 0 : which == 1 ? 90 : 130;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            float fx = x + 0.5f;
            // d measures from the pixel centre to the nearer side, 4 px in from the edge. Columns
            // outside stay transparent; the first 3 px inside are dark blue and the next 3 light
            // blue.
            float d = std::min(fx - 4, w - 4 - fx);
            if (d < 0) continue;
            RGBAf col = face(fx, y + 0.5f, yoff);
            if (d < 3) col = rgb(40, 60, 120);
            else if (d < 6) col = rgb(150, 200, 250);
            c.at(x, y) = col;
        }
    if (which == 2) {
        // rounded top with a snow cap and a title band
        Canvas m(w, h);
        for (int y = 0; y < 24; y++)
            for (int x = 0; x < w; x++) {
                // The first 24 rows are recut with a radius-20 box that reaches far below, so only
                // its rounded top shows. Pixels outside are cleared, and the 3 + 3 px border
                // follows the curve.
                float d = sd_box(4, 2, w - 4, h + 40, 20)(x + 0.5f, y + 0.5f);
                if (d > 0) c.at(x, y) = RGBAf();
                else if (d > -3) c.at(x, y) = rgb(40, 60, 120);
                else if (d > -6) c.at(x, y) = rgb(150, 200, 250);
            }
        snow_cap(c, 14, w - 14, 7, 6, 12);
        Canvas t = lettering("HIGH SCORES", 28, w - 20, 40, rgb(255, 255, 255), rgb(110, 170, 255), INK, 2.5f, 1);
        c.draw(t, 10, 14);
    } else if (which == 0) {
        for (int y = h - 24; y < h; y++)
            for (int x = 0; x < w; x++) {
                // The bottom piece gets the same cut mirrored: the box starts far above, so only
                // its lower corners round the last 24 rows.
                float d = sd_box(4, -40, w - 4, h - 2, 20)(x + 0.5f, y + 0.5f);
                if (d > 0) c.at(x, y) = RGBAf();
                else if (d > -3) c.at(x, y) = rgb(40, 60, 120);
                else if (d > -6) c.at(x, y) = rgb(150, 200, 250);
            }
    }
    return c;
}

static Canvas hisc_side(bool top)
{
    int w = 140, h = top ? 200 : 90;
    Canvas c(w, h);
    if (top) {
        // a trophy of ice
        c.fill(sd_box(40, 160, 100, 190, 6), solid(INK));
        c.fill(sd_box(43, 163, 97, 187, 4), vgrad(160, 190, rgb(150, 110, 70), rgb(90, 60, 40)));
        c.fill(sd_box(61, 88, 79, 162, 2), solid(INK));
        c.fill(sd_box(63.5f, 88, 76.5f, 162, 2), hgrad(63, 77, rgb(255, 235, 120), rgb(220, 150, 20)));
        c.fill(sd_ellipse(70, 150, 20, 8), solid(INK));
        c.fill(sd_ellipse(70, 150, 18, 6.5f), hgrad(52, 88, rgb(255, 235, 120), rgb(220, 150, 20)));
        Sdf cup = sd_intersect(sd_circle(70, 50, 46), sd_box(20, 40, 120, 130, 0));
        c.fill(sd_offset(sd_union(cup, sd_box(28, 34, 112, 44, 3)), 2.5f), solid(INK));
        c.fill(sd_union(cup, sd_box(28, 34, 112, 44, 3)), hgrad(24, 116, rgb(255, 250, 190), rgb(230, 150, 20)));
        c.stroke(sd_circle(30, 62, 14), solid(INK), 6);
        c.stroke(sd_circle(110, 62, 14), solid(INK), 6);
        c.stroke(sd_circle(30, 62, 14), solid(rgb(255, 210, 60)), 3);
        c.stroke(sd_circle(110, 62, 14), solid(rgb(255, 210, 60)), 3);
        c.fill(sd_star(70, 70, 18, 8, 5), solid(rgb(255, 255, 255, 0.85f)));
    } else {
        for (int i = 0; i < 3; i++) {
            // Flakes sit at x 25, 70 and 115; the middle one is 14 px lower with 14 px arms. Each
            // flake's six ink arms go down before its six light ones, so the ink shows as an
            // outline.
            float x = 25 + i * 45, y = 45 + (i % 2) * 14, r = 18 - (i % 2) * 4;
            for (int k = 0; k < 6; k++) {
                float a = k * (float)M_PI / 3;
                c.fill(sd_segment(x, y, x + std::cos(a) * r, y + std::sin(a) * r, 2.6f), solid(INK));
            }
            for (int k = 0; k < 6; k++) {
                float a = k * (float)M_PI / 3;
                c.fill(sd_segment(x, y, x + std::cos(a) * r, y + std::sin(a) * r, 1.3f), solid(rgb(220, 245, 255)));
            }
        }
    }
    return c;
}

static Canvas sort_panel()
{
    // Sizes and ring positions come from the SORT_ constants. The loop ends the program with code
    // 1 when a word would not fit its ring less a margin on each side.
    const int W = SORT_PANEL_W, H = SORT_PANEL_H;
    Canvas c(W, H);
    c.fill(sd_box(0.5f, 0.5f, W - 0.5f, H - 0.5f, 6), solid(INK));
    c.fill(sd_box(2, 2, W - 2, H - 2, 5), vgrad(0, H, rgb(200, 225, 250), rgb(140, 170, 215)));
    TextFace *f = open_face(font_path("DejaVuSans-Bold.ttf"));
    TextStyle st;
    st.fill = solid(rgb(30, 30, 60));
    draw_text_c(c, f, 8, "SORT BY", W / 2, 2, st);
    st.fill = solid(rgb(40, 50, 90));
    // Each word in the middle of its marker's ring, one row under the ring's top.
    static const char *words[4] = {"NAME", "SCORE", "COMBO", "FLOOR"};
    for (int i = 0; i < 4; i++) {
        if (text_width(f, 8, words[i]) > SORT_RING_W - 2 * SORT_RING_MARGIN) {
            fprintf(stderr, "sort word %s is too wide for its ring\n", words[i]);
            exit(1);
        }
        draw_text_c(c, f, 8, words[i], SORT_RING_X[i] + SORT_RING_W / 2, SORT_RING_Y[i] + 1, st);
    }
    return c;
}

static Canvas sort_marker()
{
    // A red rounded outline the size of one ring; main saves four copies, one per sort index.
    Canvas c(SORT_RING_W, SORT_RING_H);
    c.stroke(sd_box(1, 1, SORT_RING_W - 1, SORT_RING_H - 1, 4), solid(rgb(230, 40, 60)), 1.6f);
    return c;
}

static Canvas replay_panel()
{
    Canvas c(140, 38);
    // A dark plate with a gradient face 1.5 px in, a red dot and the "PLAYBACK" label at the top
    // left, and three dark sockets 10 px apart. Below them are a translucent title strip and a
    // progress track.
    Sdf p = sd_box(0.5f, 0.5f, 139.5f, 37.5f, 8);
    c.fill(p, solid(rgb(15, 20, 50)));
    c.fill(sd_offset(p, -1.5f), vgrad(0, 38, rgb(60, 80, 140), rgb(25, 35, 80)));
    c.fill(sd_box(5, 3, 92, 12, 3), solid(rgb(0, 0, 0, 0.0f)));
    TextStyle st;
    st.fill = solid(rgb(255, 90, 90));
    c.fill(sd_circle(12, 7.5f, 3.5f), solid(rgb(255, 60, 60)));
    st.fill = solid(rgb(200, 210, 240));
    draw_text(c, bold(), 8, "PLAYBACK", 19, 2, st);
    // arrow sockets at 97, 107, 117
    for (int i = 0; i < 3; i++) c.fill(sd_box(96.5f + i * 10, 4.5f, 105.5f + i * 10, 13.5f, 2), solid(rgb(10, 12, 30)));
    // title strip and progress track
    c.fill(sd_box(9, 13, 131, 26, 3), solid(rgb(10, 12, 30, 0.8f)));
    c.fill(sd_box(9, 28, 128, 32, 1), solid(rgb(10, 12, 30)));
    return c;
}

static Canvas arrow(int dir)  // 0 left, 1 right, 2 jump
{
    Canvas c(9, 9);
    Sdf s;
    // Left and right are mirrored triangles filling the 9x9 cell; jump points up and is yellow.
    if (dir == 0) s = sd_polygon({0.5f, 4.5f, 8, 0.5f, 8, 8.5f});
    else if (dir == 1) s = sd_polygon({8.5f, 4.5f, 1, 0.5f, 1, 8.5f});
    else s = sd_polygon({4.5f, 0.5f, 8.5f, 8, 0.5f, 8});
    c.fill(s, solid(dir == 2 ? rgb(255, 220, 60) : rgb(120, 255, 140)));
    return c;
}

static Canvas title_logo()
{
    int w = 400, h = 250;
    Canvas c(w, h);
    // The title fills a 120 px band at y = 24 and the subtitle one at y = 132. Five sparkles fall
    // in rows 12 to 32.
    Canvas t = lettering("VORLAKEN", 78, w, 120, rgb(255, 255, 255), rgb(90, 170, 255), INK, 5, 2);
    c.draw(t, 0, 24);
    Canvas sub = lettering("CLIMB THE ICE TOWER", 22, w, 40, rgb(255, 240, 160), rgb(255, 150, 40), INK, 2.5f, 2);
    c.draw(sub, 0, 132);
    for (int i = 0; i < 5; i++) {
        float x = 30 + hash2(i, 0, 77) * 340, y = 12 + hash2(i, 1, 77) * 20;
        c.fill(sd_star(x, y, 6, 2, 4), solid(rgb(255, 255, 255)));
    }
    return c;
}

static Canvas menu_background()
{
    int W = 640, H = 480;
    // Painted back to front: sky, two mountain ranges, snowy ground, pines, the tower, its
    // windows, then snowfall over everything.
    Canvas c(W, H);
    // sky
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            float t = y / (float)H;
            RGBAf col = mix(rgb(40, 90, 200), rgb(150, 210, 255), t);
            // A pink haze eases in between 55% and 85% of the height, at most at half strength.
            col = mix(col, rgb(255, 225, 240), smooth(0.55f, 0.85f, t) * 0.5f);
            c.at(x, y) = col;
        }
    // far mountains
    for (int layer = 0; layer < 2; layer++) {
        RGBAf mc = layer ? rgb(120, 150, 215) : rgb(170, 195, 240);
        float base = layer ? 360 : 320;
        for (int x = 0; x < W; x++) {
            // The second layer's ridge sits 70 px lower (350 against 280 before noise) in a darker
            // blue and is drawn over the first.
            float top = base - 110 * fbm(x * 0.006f + layer * 5, layer * 3.0f, 31 + layer, 4) - (layer ? 10 : 40);
            for (int y = (int)top; y < H; y++) {
                RGBAf col = mc;
                // Rows just under the ridge turn to snow, 18 deep less a noise amount. The blend
                // weight clamp01(y - top + 0.5) softens the ridge pixel by its fractional height.
                if (y < top + 18 - 8 * value_noise(x * 0.05f, 0, 9)) col = rgb(250, 252, 255);
                c.blend(x, y, col, clamp01(y - top + 0.5f));
            }
        }
    }
    // snowy ground
    for (int x = 0; x < W; x++) {
        float top = 420 + 10 * std::sin(x * 0.01f) + 6 * value_noise(x * 0.03f, 2, 4);
        for (int y = (int)top; y < H; y++) c.blend(x, y, mix(rgb(255, 255, 255), rgb(200, 220, 245), clamp01((y - top) / 50)), clamp01(y - top + 0.5f));
    }
    // snowy pines on the hills
    auto pine = [&](float px, float base, float hgt) {
        // A trunk, then three tiers from the bottom up, each 0.1 of the height narrower. Each tier
        // has an outline, a green gradient, a snow cap on its tip and a pale strip along its lower
        // 3 rows.
        c.fill(sd_box(px - hgt * 0.05f, base - hgt * 0.2f, px + hgt * 0.05f, base, 1), solid(rgb(90, 60, 50)));
        for (int k = 0; k < 3; k++) {
            float ty = base - hgt * (0.15f + 0.28f * k), wdt = hgt * (0.42f - 0.1f * k);
            Sdf tri = sd_polygon({px, ty - hgt * 0.42f, px + wdt, ty, px - wdt, ty});
            c.fill(sd_offset(tri, 1), solid(rgb(20, 60, 70)));
            c.fill(tri, hgrad(px - wdt, px + wdt, rgb(50, 130, 110), rgb(30, 90, 90)));
            Sdf cap = sd_intersect(tri, sd_box(px - wdt, ty - hgt * 0.42f, px + wdt, ty - hgt * 0.3f, 0));
            c.fill(cap, solid(rgb(250, 252, 255)));
            c.fill(sd_intersect(tri, sd_box(px - wdt, ty - 3, px + wdt, ty, 0)), solid(rgb(235, 245, 255)));
        }
    };
    pine(40, 440, 90);
    pine(92, 432, 64);
    pine(150, 446, 110);
    pine(205, 438, 70);
    pine(540, 444, 96);
    pine(600, 436, 74);
    // the tower, right of centre, behind the menu
    float tx0 = 250, tx1 = 470;
    for (int y = 0; y < 440; y++)
        for (int x = (int)tx0 - 10; x < (int)tx1 + 10; x++) {
            // Each side moves in 0.04 px per row above y = 440, so the top row spans about 267.6
            // to 452.4.
            float taper = (440 - y) * 0.04f;
            float l = tx0 + taper, r = tx1 - taper;
            if (x < l - 1 || x > r + 1) continue;
            // u across the current width drives the round shading. Bricks are 40x24 with a 20 px
            // shift on odd courses, shaded 2 px mortar, and rows 2 and 3 whitened as snow.
            float u = (x - l) / (r - l);
            int course = y / 24, yy = y % 24;
            int bx = (int)((x - l) + (course % 2) * 20) % 40;
            float bn = hash2((int)((x - l) + (course % 2) * 20) / 40, course, 3);
            RGBAf col = mix(rgb(170, 180, 215), rgb(205, 212, 238), bn);
            col = scale_rgb(col, 0.65f + 0.5f * std::sin(u * (float)M_PI * 0.9f + 0.25f));
            if (yy < 2 || bx < 2) col = scale_rgb(col, 0.7f);
            if (yy == 2 || yy == 3) col = mix(col, rgb(255, 255, 255), 0.7f);
            // The weight fades over one pixel at each tapered edge, smoothing the slanted sides.
            float cov = clamp01(x - (l - 1) + 0.5f) * clamp01(r + 1 - x + 0.5f);
            c.blend(x, y, col, cov);
        }
    // lit windows on the tower
    for (int i = 0; i < 7; i++) {
        // i % 3 picks one of three columns, and i = 3..5 shift right by 30. Each window is 50 px
        // lower than the last, so i = 4 sits at (380, 260).
        float wx = 290 + (i % 3) * 60 + (i / 3 % 2) * 30, wy = 60 + i * 50;
        Sdf win = sd_union(sd_box(wx, wy + 7, wx + 14, wy + 26, 0), sd_circle(wx + 7, wy + 7, 7));
        c.fill(sd_offset(win, 2), solid(rgb(60, 60, 100)));
        c.fill(win, vgrad(wy, wy + 26, rgb(255, 245, 170), rgb(255, 170, 60)));
    }
    // falling snow
    for (int i = 0; i < 220; i++) {
        float x = hash2(i, 0, 99) * W, y = hash2(i, 1, 99) * H, r = 0.7f + 1.6f * hash2(i, 2, 99);
        c.fill_bbox(sd_circle(x, y, r), solid(rgb(255, 255, 255, 0.85f)), (int)x - 4, (int)y - 4, (int)x + 5, (int)y + 5);
    }
    return c;
}

static Canvas instructions()
{
    int W = 640, H = 480;
    Canvas c(W, H);
    // The panel sits at (40, 30); the heading is drawn over its top.
    Canvas p = panel(560, 420, rgb(235, 245, 255), rgb(190, 215, 245));
    c.draw(p, 40, 30);
    Canvas t = lettering("HOW TO PLAY", 34, 560, 56, rgb(255, 255, 255), rgb(90, 160, 255), INK, 3, 1);
    c.draw(t, 40, 44);
    TextFace *f = open_face(font_path("DejaVuSans-Bold.ttf"));
    TextFace *fr = open_face(font_path("DejaVuSans.ttf"));
    TextStyle head, body;
    head.fill = solid(rgb(200, 40, 60));
    body.fill = solid(rgb(30, 35, 70));
    const char *lines[][2] = {
        {"CLIMB!", "Jump from floor to floor up the endless tower."},
        {"", "Left and Right run, Space jumps (keys in Options)."},
        {"HURRY!", "Soon the tower scrolls down on its own and speeds up."},
        {"", "Don't fall off the bottom of the screen!"},
        {"COMBOS!", "Jump two floors or more in a row to start a combo."},
        {"", "Keep it going before the meter runs out: big combos"},
        {"", "score the square of their floors."},
        {"SPEED!", "Run longer for higher jumps. Bounce off the walls"},
        {"", "to keep your speed."},
        {"KEYS", "P pauses, Esc leaves the game, F1 saves a screenshot."},
    };
    int y = 112;
    // Rows start at y = 112 and step 22, and a row with a heading first adds 8. Ten rows with five
    // headings end at 112 + 40 + 220 = 372. Headings go at x = 80, text at x = 190.
    for (auto &l : lines) {
        if (l[0][0]) {
            y += 8;
            draw_text(c, f, 15, l[0], 80, y, head);
        }
        draw_text(c, fr, 14, l[1], 190, y, body);
        y += 22;
    }
    // a little Gorvin jumping in the corner
    Pose jp;
    // Pose for the small jumping figure, 60x72, placed at (500, 360).
    jp.arms_up = true;
    jp.arm_l = jp.arm_r = 0.6f;
    jp.leg_l = -0.5f, jp.leg_r = 0.4f;
    jp.mouth = 3;
    Canvas g = gorvin_frame(jp, 60, 72);
    c.draw(g, 500, 360);
    TextStyle hint;
    hint.fill = solid(rgb(90, 100, 140));
    draw_text_c(c, fr, 12, "press jump to go back", 320, 420, hint);
    return c;
}

static Canvas large_panel() { return panel(430, 430, rgb(240, 246, 255), rgb(200, 220, 245)); }
static Canvas dialog_panel() { return panel(440, 170, rgb(240, 246, 255), rgb(205, 222, 245)); }
static Canvas message_panel() { return panel(434, 120, rgb(240, 246, 255), rgb(205, 222, 245), 12); }
static Canvas browser_panel()
{
    // A narrow panel with the figure near its bottom and a translucent star painted over the upper
    // part.
    Canvas c = panel(84, 220, rgb(230, 240, 255), rgb(180, 205, 240), 10, false);
    Pose p;
    p.arm_r = 1.2f;
    p.mouth = 3;
    Canvas g = gorvin_frame(p, 56, 68);
    c.draw(g, 14, 120);
    c.fill(sd_star(42, 60, 24, 10, 6), solid(rgb(255, 255, 255, 0.7f)));
    return c;
}

static Canvas head_shadow()
{
    Canvas h = gorvin_head(0, 220);
    // Every pixel with any alpha becomes dark navy at the same alpha, leaving a flat silhouette of
    // the head.
    for (auto &p : h.px)
        if (p.a > 0) p = rgb(0, 0, 30, p.a);
    return h;
}

static Canvas loader_logo()
{
    int w = 360, h = 200;
    // Opaque white ground; main saves this picture unmasked.
    Canvas c(w, h, rgb(255, 255, 255));
    c.fill(sd_circle(180, 70, 56), vgrad(14, 126, rgb(200, 235, 255), rgb(70, 140, 230)));
    for (int k = 0; k < 6; k++) {
        float a = k * (float)M_PI / 3;
        // Six 44 px arms, each with two 12 px branches at radius 28, angled 0.7 rad to either
        // side.
        c.fill(sd_segment(180, 70, 180 + std::cos(a) * 44, 70 + std::sin(a) * 44, 4), solid(rgb(255, 255, 255)));
        for (int s = -1; s <= 1; s += 2) {
            float bx = 180 + std::cos(a) * 28, by = 70 + std::sin(a) * 28;
            float b2 = a + s * 0.7f;
            c.fill(sd_segment(bx, by, bx + std::cos(b2) * 12, by + std::sin(b2) * 12, 2.5f), solid(rgb(255, 255, 255)));
        }
    }
    Canvas t = lettering("VORLAKEN", 44, w, 60, rgb(60, 120, 230), rgb(20, 50, 140), rgb(255, 255, 255), 0.01f, 3);
    c.draw(t, 0, 130);
    return c;
}

// ---------------------------------------------------------------------------
// Gorvin's 15 frames on one sheet: frames 40 x 48 on a row, one background
// column between them; every frame's top row and left column are mask colour
// (never the sheet's background), so the loader finds and measures each one.
static const int FW = 40, FH = 48;

static Pose frame_pose(int i)
{
    // Every frame starts with look 1.5 and both arms at 0.25. Frames 1 and 3, and 2 and 4, are
    // mirrored pairs with arms and legs swapped; 2 and 4 are raised by 0.7. An index outside 0..14
    // keeps the defaults.
    Pose p;
    p.look = 1.5f;
    p.arm_l = p.arm_r = 0.25f;
    switch (i) {
    case 0: break;  // standing
    case 1: p.leg_l = 0.55f, p.leg_r = -0.45f, p.arm_l = -0.5f, p.arm_r = 0.7f, p.lean = 0.08f, p.look = 2.5f; break;
    case 2: p.leg_l = 0.15f, p.leg_r = -0.1f, p.dy = -0.7f, p.arm_l = 0.0f, p.arm_r = 0.3f, p.lean = 0.08f, p.look = 2.5f; break;
    case 3: p.leg_l = -0.45f, p.leg_r = 0.55f, p.arm_l = 0.7f, p.arm_r = -0.5f, p.lean = 0.08f, p.look = 2.5f; break;
    case 4: p.leg_l = -0.1f, p.leg_r = 0.15f, p.dy = -0.7f, p.arm_l = 0.3f, p.arm_r = 0.0f, p.lean = 0.08f, p.look = 2.5f; break;
    case 5:  // rising fast
        p.arms_up = true, p.arm_l = 0.45f, p.arm_r = 0.35f, p.leg_l = 0.35f, p.leg_r = -0.2f, p.squash = -0.1f;
        p.mouth = 3, p.dy = -1.5f, p.scarf_fly = -1.5f, p.look = 2;
        break;
    case 6: p.arm_l = 1.3f, p.arm_r = 1.4f, p.leg_l = -0.45f, p.leg_r = 0.55f, p.mouth = 3, p.dy = -1.5f, p.lean = 0.1f, p.look = 2; break;
    case 7:  // falling fast
        p.arms_up = true, p.arm_l = 0.9f, p.arm_r = 1.1f, p.leg_l = 0.3f, p.leg_r = -0.3f, p.eyes = 2, p.mouth = 2;
        p.dy = -1, p.scarf_fly = 1.5f, p.bobble = 0.5f, p.look = 1;
        break;
    case 8: p.arm_l = 1.5f, p.arm_r = 1.5f, p.leg_l = -0.3f, p.leg_r = 0.3f, p.mouth = 3, p.dy = -1.5f, p.look = 0; break;
    case 9: p.eyes = 1, p.look = 0; break;                         // idle: a happy blink
    case 10: p.arm_r = 2.7f, p.mouth = 3, p.look = 0.5f, p.bobble = 0.3f; break;  // idle: a wave
    case 11: p.eyes = 2, p.mouth = 2, p.squash = 0.06f, p.arm_l = 0.7f, p.arm_r = 0.7f, p.look = 0; break;  // nervous
    case 12: p.ball = true; break;                                 // somersault
    case 13:
        p.cx_off = -7, p.lean = 0.32f, p.arm_l = 2.7f, p.arm_r = 1.5f, p.leg_l = -0.32f, p.leg_r = 0.9f;
        p.eyes = 2, p.mouth = 2, p.look = 2, p.bobble = 0.3f;
        break;
    case 14:
        p.cx_off = -7, p.lean = 0.22f, p.arm_l = 1.5f, p.arm_r = 2.7f, p.leg_l = -0.22f, p.leg_r = 1.1f;
        p.eyes = 2, p.mouth = 1, p.look = 2, p.bobble = -0.3f;
        break;
    }
    return p;
}

static void gorvin_sheet(const std::string &dir, std::vector<Canvas> *frames_out)
{
    // 15 frames at a 41 px pitch after one border column, 1 + 15*41 = 616 wide, and 48 rows with a
    // border row above and below, 50 high.
    int W = 1 + 15 * (FW + 1), H = FH + 2;
    BITMAP *sheet = create_bitmap_ex(24, W, H);
    // The teal background separates the frames and differs from the mask colour.
    int bg = makecol24(0, 96, 96);
    clear_to_color(sheet, bg);
    for (int i = 0; i < 15; i++) {
        Canvas f = gorvin_frame(frame_pose(i), FW, FH);
        // top row and left column stay clear: they frame the picture for the loader
        Canvas framed(FW, FH);
        // The drawing is cropped to exactly FW x FH, then its top row and left column are cleared
        // to transparent.
        framed.draw(f.sub(0, 0, FW, FH), 0, 0);
        for (int x = 0; x < FW; x++) framed.at(x, 0) = RGBAf();
        for (int y = 0; y < FH; y++) framed.at(0, y) = RGBAf();
        // Frames are collected only when a vector is given; main passes null.
        if (frames_out) frames_out->push_back(framed);
        // Converted as a masked bitmap and blitted at x = 1 + i*41, y = 1; frame 2 lands at x =
        // 83.
        BITMAP *b = to_bitmap(framed, true);
        blit(b, sheet, 0, 0, 1 + i * (FW + 1), 1, FW, FH);
        destroy_bitmap(b);
    }
    std::string path = dir + "/gorvin_the_skimbo.png";
    // A failed save is reported but does not stop the run.
    if (save_png(path.c_str(), sheet, nullptr) != 0) fprintf(stderr, "cannot save %s\n", path.c_str());
    destroy_bitmap(sheet);
}

// ---------------------------------------------------------------------------
static void write_list(const std::map<int, Entry> &list, const std::string &path)
{
    // Writes one "index TYPE path" line per entry in ascending index order. Failing to open or
    // close the file ends the program with code 1.
    FILE *f = fopen(path.c_str(), "w");
    if (!f) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        exit(1);
    }
    for (auto &kv : list) fprintf(f, "%d %s %s\n", kv.first, kv.second.type.c_str(), kv.second.path.c_str());
    if (fclose(f) != 0) exit(1);
}

static void fonts()
{
    // b is used only to measure metrics and text widths; each font reopens the bold face by path
    // in write_font.
    TextFace *b = bold();
    // 50 big: combo numbers, big messages
    {
        // The longest big message, the exit question, must fit across 640 pixels.
        const int big_px = 26;
        FontSpec s;
        s.face_path = font_path("DejaVuSans-Bold.ttf");
        s.px_size = big_px;
        s.style.outline_w = 2.0f;
        s.style.outline = INK;
        s.style.shadow = rgb(10, 10, 30);
        s.style.shadow_dx = 1, s.style.shadow_dy = 2;
        int asc, desc;
        face_metrics(b, big_px, &asc, &desc);
        // The fill runs from 0.73 of the size above row 3 + asc down to that row; t clamps to 0
        // above and 1 below.
        float top = 3 + asc - big_px * 0.73f, bot = 3.0f + asc;
        s.style.fill = [=](float, float y) {
            float t = clamp01((y - top) / (bot - top));
            return t < 0.5f ? mix(rgb(255, 255, 220), rgb(255, 220, 60), t * 2) : mix(rgb(255, 200, 40), rgb(255, 120, 20), (t - 0.5f) * 2);
        };
        s.tracking = 0;
        std::string p = write_font(s, work + "/data/050_font_big");
        data_list[DATA_FONT_BIG] = {"FONT", p};
    }
    // 51 titles and menus: line step is the height less 12
    {
        FontSpec s;
        s.face_path = font_path("DejaVuSans-Bold.ttf");
        s.px_size = 22;
        s.top_pad = 3;
        s.height = 36;
        s.style.outline_w = 1.8f;
        s.style.outline = INK;
        s.style.shadow = rgb(10, 10, 30);
        s.style.shadow_dx = 1, s.style.shadow_dy = 2;
        int asc, desc;
        face_metrics(b, 22, &asc, &desc);
        // Same as the big font, with the 3-row top pad added to both ends.
        float top = 3 + 3 + asc - 22 * 0.73f, bot = 3 + 3.0f + asc;
        s.style.fill = [=](float, float y) {
            float t = clamp01((y - top) / (bot - top));
            return mix(rgb(255, 255, 255), rgb(150, 210, 255), t);
        };
        int ws = text_width(b, 22, "Sound"), wm = text_width(b, 22, "Music");
        // Half of how much wider "Sound" is than "Music", at least 1 px: widths 70 and 64 give 3.
        s.spacer_width = std::max(1, (ws - wm) / 2);
        std::string p = write_font(s, work + "/data/051_font_title");
        data_list[DATA_FONT_TITLE] = {"FONT", p};
    }
    // 52 text
    {
        FontSpec s;
        s.face_path = font_path("DejaVuSans-Bold.ttf");
        s.px_size = 16;
        s.top_pad = 1;
        s.style.outline_w = 1.3f;
        s.style.outline = INK;
        s.style.shadow = rgb(10, 10, 30);
        s.style.shadow_dx = 1, s.style.shadow_dy = 2;
        int asc, desc;
        face_metrics(b, 16, &asc, &desc);
        // Top pad 1, outline radius ceil(1.3) = 2 and asc add up to exactly the baseline row
        // write_font uses.
        float top = 1 + 2 + asc - 16 * 0.73f, bot = 1 + 2.0f + asc;
        s.style.fill = [=](float, float y) {
            float t = clamp01((y - top) / (bot - top));
            return mix(rgb(255, 255, 255), rgb(255, 225, 150), t);
        };
        s.check_mark_percent = true;
        std::string p = write_font(s, work + "/data/052_font_text");
        data_list[DATA_FONT_TEXT] = {"FONT", p};
    }
    // 53 small display (statistics, tables): ten pixels a line
    {
        FontSpec s;
        s.face_path = font_path("DejaVuSans-Bold.ttf");
        s.px_size = 9;
        // Mono fonts get no outline, shadow or fill; only ink is kept.
        s.mono = true;
        s.height = 10;
        // A top pad of -1 lifts the baseline one row within the 10-row cell.
        s.top_pad = -1;
        // '{' and '}' become the ring and folder icons instead of bar steps.
        s.icon_braces = true;
        std::string p = write_font(s, work + "/data/053_font_display");
        data_list[DATA_FONT_DISPLAY] = {"FONT", p};
    }
    // 54 small
    {
        FontSpec s;
        s.face_path = font_path("DejaVuSans-Bold.ttf");
        s.px_size = 10;
        s.mono = true;
        s.height = 13;
        s.icon_braces = true;
        std::string p = write_font(s, work + "/data/054_font_small");
        data_list[DATA_FONT_SMALL] = {"FONT", p};
    }
}

int main(int argc, char **argv)
{
    // Both folders are required; the exit code is 2 otherwise.
    if (argc < 3) {
        fprintf(stderr, "usage: gen_pictures <work dir> <character dir>\n");
        return 2;
    }
    work = argv[1];
    std::string chardir = argv[2];
    // Folders that already exist are left as they are.
    std::filesystem::create_directories(work + "/data");
    std::filesystem::create_directories(work + "/loading");
    std::filesystem::create_directories(chardir);
    set_uformat(U_ASCII);
    // Allegro starts with SYSTEM_NONE, with no window or input. 24-bit depth with colour
    // conversion off keeps exact colours, such as the magenta mask and the font border yellow.
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(24);
    set_color_conversion(COLORCONV_NONE);

    // The call order below does not decide the list order: write_list follows the index.
    add_palette(data_list, DATA_PALETTE, "palette", "data");
    for (int s = 0; s < DATA_STRIPE_COUNT; s++) add_pic(data_list, DATA_STRIPE_FIRST + s, "stripe" + std::to_string(s), stripe(s), false);
    add_pic(data_list, DATA_HISC_SIDE_TOP, "hisc_side_top", hisc_side(true));
    add_pic(data_list, DATA_BUTTON_RIGHT, "button_no", button("NO", false));
    add_pic(data_list, DATA_BUTTON_RIGHT_SEL, "button_no_sel", button("NO", true));
    add_pic(data_list, DATA_HISC_SIDE_BOTTOM, "hisc_side_bottom", hisc_side(false));
    add_pic(data_list, DATA_BUTTON_LEFT, "button_yes", button("YES", false));
    add_pic(data_list, DATA_BUTTON_LEFT_SEL, "button_yes_sel", button("YES", true));
    add_pic(data_list, DATA_CLOCK_FACE, "clock_face", clock_face());
    add_pic(data_list, DATA_CLOCK_HAND, "clock_hand", clock_hand());
    add_pic(data_list, DATA_COMBO_BADGE, "combo_badge", combo_badge());
    add_pic(data_list, DATA_COMBO_METER, "combo_meter", meter_fill(), false);
    add_pic(data_list, DATA_COMBO_METER_FRAME, "meter_frame", meter_frame());
    static const char *piece[3] = {"left", "mid", "right"};
    for (int set = 0; set < DATA_TILE_SETS; set++)
        for (int k = 0; k < 3; k++)
            add_pic(data_list, DATA_TILES_FIRST + 3 * set + k, "tile" + std::to_string(set) + "_" + piece[k], floor_piece(set, k));
    // fonts() adds its five font entries to data_list as well.
    fonts();
    add_pic(data_list, DATA_RESULTS_LOGO, "results_logo", results_logo(false));
    add_pic(data_list, DATA_UNUSED_56, "unused56", placeholder());
    add_pic(data_list, DATA_UNUSED_57, "unused57", placeholder());
    for (int f = 0; f < DATA_HEAD_COUNT; f++) add_pic(data_list, DATA_HEAD_FIRST + f, "head" + std::to_string(f), gorvin_head(f, 220));
    add_pic(data_list, DATA_HEAD_SHADOW, "head_shadow", head_shadow());
    add_pic(data_list, DATA_RESULTS_LOGO_HIGH, "results_logo_high", results_logo(true));
    add_pic(data_list, DATA_UNUSED_63, "unused63", placeholder());
    add_pic(data_list, DATA_HISC_SHEET_BOTTOM, "sheet_bottom", sheet_piece(0));
    add_pic(data_list, DATA_HISC_SHEET_MIDDLE, "sheet_middle", sheet_piece(1));
    add_pic(data_list, DATA_HISC_SHEET_TOP, "sheet_top", sheet_piece(2));
    add_pic(data_list, DATA_HURRY_UP, "hurry_up", hurry_up());
    add_pic(data_list, DATA_HISC_PLACE_BADGE, "place_badge", place_badge());
    add_pic(data_list, DATA_PERSONAL_BEST_BADGE, "pb_badge", pb_badge());
    add_pic(data_list, DATA_INSTRUCTIONS, "instructions", instructions());
    add_pic(data_list, DATA_MENU_TITLE, "menu_title", menu_title());
    add_pic(data_list, DATA_MENU_BULLET, "menu_bullet", bullet());
    add_pic(data_list, DATA_CHOOSER_CORNER, "chooser_corner", chooser_corner());
    for (int r = 0; r < DATA_RANK_COUNT; r++) add_pic(data_list, DATA_RANK_FIRST + r, "rank" + std::to_string(r), rank_icon(r));
    add_pic(data_list, DATA_PANEL_LARGE, "panel_large", large_panel());
    add_pic(data_list, DATA_PANEL_DIALOG, "panel_dialog", dialog_panel());
    add_pic(data_list, DATA_PANEL_MESSAGE, "panel_message", message_panel());
    add_pic(data_list, DATA_PANEL_BROWSER, "panel_browser", browser_panel());
    for (int t = 0; t < DATA_REWARD_COUNT; t++) add_pic(data_list, DATA_REWARD_FIRST + t, "reward" + std::to_string(t), reward(t));
    add_pic(data_list, DATA_TOWER_WALL, "tower_wall", tower_wall(), false);
    for (int s = 0; s < DATA_SIGN_COUNT; s++) add_pic(data_list, DATA_SIGN_FIRST + s, "sign" + std::to_string(s), floor_sign(s));
    add_pic(data_list, DATA_SORT_PANEL, "sort_panel", sort_panel());
    add_pic(data_list, DATA_SORT_COMBO, "sort_combo", sort_marker());
    add_pic(data_list, DATA_SORT_FLOOR, "sort_floor", sort_marker());
    add_pic(data_list, DATA_SORT_NAME, "sort_name", sort_marker());
    add_pic(data_list, DATA_SORT_SCORE, "sort_score", sort_marker());
    for (int p = 0; p < DATA_PARTICLE_COUNT; p++) add_pic(data_list, DATA_PARTICLE_FIRST + p, "particle" + std::to_string(p), particle(p));
    add_pic(data_list, DATA_LOGO_OVERLAY, "logo_overlay", title_logo());
    add_pic(data_list, DATA_MENU_BACKGROUND, "menu_background", menu_background(), false);
    add_pic(data_list, DATA_REPLAY_PANEL, "replay_panel", replay_panel());
    add_pic(data_list, DATA_ARROW_LEFT, "arrow_left", arrow(0));
    add_pic(data_list, DATA_ARROW_RIGHT, "arrow_right", arrow(1));
    add_pic(data_list, DATA_ARROW_JUMP, "arrow_jump", arrow(2));

    add_palette(loader_list, LOADING_PALETTE, "palette", "loading");
    add_pic(loader_list, LOADING_LOGO, "logo", loader_logo(), false, "loading");

    // A missing or repeated index leaves the list short of DATA_OBJECT_COUNT, which stops the
    // program before either list is written.
    if ((int)data_list.size() != DATA_OBJECT_COUNT) {
        fprintf(stderr, "data.dat list holds %d objects, expected %d\n", (int)data_list.size(), DATA_OBJECT_COUNT);
        return 1;
    }
    write_list(data_list, work + "/data.lst");
    write_list(loader_list, work + "/loading.lst");

    // The character sheet goes to the character folder and is in neither list.
    gorvin_sheet(chardir, nullptr);
    close_faces();
    return 0;
}
// Allegro 4's macro that completes main on platforms needing a wrapped entry point.
END_OF_MAIN()
