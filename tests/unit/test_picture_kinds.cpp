// Pictures of every bit depth and colour type the PNG loader reads, written with libpng: the
// check takes them all, a poster and a frame sheet of each show as the picture looks, and
// the few the loader cannot read are refused with their reason in the log.
#include <gtest/gtest.h>

#include <allegro.h>
#include <loadpng.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ads/poster.h"
#include "character_fixtures.h"
#include "characters/custom.h"
#include "platform/picture_check.h"

using namespace charfix;

namespace {

struct Kind {
    const char *name;
    int colour;   // PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA
    int depth;    // bits per sample
    bool interlaced;
    bool trns;    // a transparency chunk
};

const Kind kinds[] = {
    {"grey 1", 0, 1, false, false},        {"grey 2", 0, 2, false, false},
    {"grey 4", 0, 4, false, false},        {"grey 4 interlaced", 0, 4, true, false},
    {"grey 8", 0, 8, false, false},        {"grey 16", 0, 16, false, false},
    {"grey 8 see-through", 0, 8, false, true},
    {"grey alpha 8", 4, 8, false, false},  {"grey alpha 16", 4, 16, false, false},
    {"palette 1", 3, 1, false, false},     {"palette 2", 3, 2, false, false},
    {"palette 4", 3, 4, false, false},     {"palette 4 interlaced", 3, 4, true, false},
    {"palette 8", 3, 8, false, false},     {"palette 2 see-through", 3, 2, false, true},
    {"palette 8 see-through", 3, 8, false, true},
    {"RGB 8", 2, 8, false, false},         {"RGB 16", 2, 16, false, false},
    {"RGB 16 interlaced", 2, 16, true, false},
    {"RGB 8 see-through", 2, 8, false, true},
    {"RGBA 8", 6, 8, false, false},        {"RGBA 8 interlaced", 6, 8, true, false},
    {"RGBA 16", 6, 16, false, false},
};

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// What each pixel of a sheet is; each kind gives every role a colour it can hold.
enum Role { BG, INK, INK2, HOLE };

struct Palette4 {
    Rgba of[4];
    bool see_through;   // HOLE is transparent in the game
};

Palette4 colours_of(const Kind &k)
{
    const Rgba clear = {0, 0, 0, 0}, magenta = {255, 0, 255, 255};
    if (k.colour == 0 || k.colour == 4) {
        // grey levels the depth holds exactly: steps of 255 / (2^depth - 1)
        const int top = (1 << (k.depth > 8 ? 8 : k.depth)) - 1;
        auto grey = [&](int step, int of) {
            int v = 255 * (step * top / of) / top;
            return Rgba{v, v, v, 255};
        };
        Rgba bg = grey(2, 5), ink = grey(5, 5), ink2 = grey(1, 5);
        if (k.depth == 1)
            bg = grey(0, 5), ink2 = ink;
        if (k.colour == 4)
            return {{bg, ink, ink2, clear}, true};
        if (k.trns)
            return {{bg, ink, ink2, {10, 10, 10, 0}}, true};
        return {{bg, ink, ink2, ink2}, false};   // grey alone has no see-through colour
    }
    const Rgba bg = {0, 96, 96, 255}, ink = {240, 200, 40, 255}, ink2 = {30, 60, 220, 255};
    if (k.colour == 3 && k.depth == 1)
        return {{bg, ink, ink, ink}, false};   // two entries: no room for a hole
    if (k.colour == 6)
        return {{bg, ink, ink2, clear}, true};
    if (k.trns)
        return {{bg, ink, ink2, k.colour == 3 ? clear : Rgba{10, 10, 10, 0}}, true};
    return {{bg, ink, ink2, magenta}, true};   // the sheets' own see-through colour
}

// The sheet: 15 frames of 8 x 10 at (2 + 10 i, 2) on BG, each with its top row and left
// column in INK, a hole at (3, 3) and (4, 4), INK2 in its lower half.
const int SHEET_W = 152, SHEET_H = 14, FRAME_W = 8, FRAME_H = 10;

Role frame_role(int x, int y)
{
    if (x == 0 || y == 0)
        return INK;
    if ((x == 3 && y == 3) || (x == 4 && y == 4))
        return HOLE;
    return y >= FRAME_H / 2 ? INK2 : INK;
}

Role sheet_role(int x, int y)
{
    if (y < 2 || y >= 2 + FRAME_H || x < 2 || (x - 2) % 10 >= FRAME_W || x >= 2 + 15 * 10)
        return BG;
    return frame_role((x - 2) % 10, y - 2);
}

// Writes the sheet as a PNG of kind k with libpng. Palette entries in order of first
// appearance, except that a hole takes index 0, the see-through index of palette sheets.
bool write_sheet(const std::string &path, const Kind &k)
{
    const Palette4 pal = colours_of(k);
    std::vector<Rgba> entries;
    if (k.colour == 3 && pal.see_through)
        entries.push_back(pal.of[HOLE]);
    auto index_of = [&](const Rgba &c) {
        for (size_t i = 0; i < entries.size(); i++)
            if (entries[i] == c)
                return (int)i;
        entries.push_back(c);
        return (int)entries.size() - 1;
    };
    const int channels = k.colour == 0 ? 1 : k.colour == 2 ? 3 : k.colour == 3 ? 1 : k.colour == 4 ? 2 : 4;
    const int top = (1 << k.depth) - 1;
    std::vector<std::vector<png_byte>> rows(SHEET_H, std::vector<png_byte>((SHEET_W * channels * k.depth + 7) / 8));
    for (int y = 0; y < SHEET_H; y++) {
        int bit = 0;
        for (int x = 0; x < SHEET_W; x++) {
            const Rgba c = pal.of[sheet_role(x, y)];
            int samples[4] = {c.r, c.g, c.b, c.a};
            if (k.colour == 0 || k.colour == 4)
                samples[1] = c.a;
            if (k.colour == 3)
                samples[0] = index_of(c);
            for (int s = 0; s < channels; s++) {
                unsigned v = k.colour == 3 ? (unsigned)samples[s] : (unsigned)(samples[s] * top / 255);
                png_byte *at = &rows[y][bit / 8];
                if (k.depth == 16) {
                    at[0] = (png_byte)(v >> 8);
                    at[1] = (png_byte)v;
                } else {
                    *at |= (png_byte)(v << (8 - k.depth - bit % 8));
                }
                bit += k.depth;
            }
        }
    }
    if ((int)entries.size() > (k.colour == 3 ? 1 << k.depth : 256))
        return false;

    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_write_struct(&p, &info);
        fclose(f);
        return false;
    }
    png_init_io(p, f);
    png_set_IHDR(p, info, SHEET_W, SHEET_H, k.depth, k.colour,
                 k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> plte;
    std::vector<png_byte> alphas;
    for (const Rgba &e : entries) {
        plte.push_back({(png_byte)e.r, (png_byte)e.g, (png_byte)e.b});
        alphas.push_back((png_byte)e.a);
    }
    if (k.colour == 3)
        png_set_PLTE(p, info, plte.data(), (int)plte.size());
    if (k.trns && k.colour == 3) {
        png_set_tRNS(p, info, alphas.data(), (int)alphas.size(), nullptr);
    } else if (k.trns) {
        const Rgba key = pal.of[HOLE];
        png_color_16 c = {};
        c.gray = c.red = (png_uint_16)(key.r * top / 255);
        c.green = (png_uint_16)(key.g * top / 255);
        c.blue = (png_uint_16)(key.b * top / 255);
        png_set_tRNS(p, info, nullptr, 0, &c);
    }
    png_write_info(p, info);
    std::vector<png_bytep> pointers;
    for (auto &r : rows)
        pointers.push_back(r.data());
    png_write_image(p, pointers.data());   // every pass of an interlaced one
    png_write_end(p, info);
    png_destroy_write_struct(&p, &info);
    return fclose(f) == 0;
}

// Palette colours pass through the library's 6-bit palettes.
bool near(const Rgba &got, const Rgba &want)
{
    return abs(got.r - want.r) <= 4 && abs(got.g - want.g) <= 4 && abs(got.b - want.b) <= 4 && got.a == want.a;
}

Rgba pixel32(BITMAP *b, int x, int y)
{
    int c = getpixel(b, x, y);
    return {getr32(c), getg32(c), getb32(c), geta32(c)};
}

std::string kind_of_file(const std::string &path)
{
    const std::string b = read_file(path);
    return b.size() < 29 ? "" : std::to_string((int)(unsigned char)b[24]) + "/" + std::to_string((int)(unsigned char)b[25]);
}

std::string be32(uint32_t v)
{
    std::string s;
    for (int k = 24; k >= 0; k -= 8)
        s += (char)(v >> k);
    return s;
}

// One chunk: length, type, data, CRC.
std::string png_chunk(const char *type, const std::string &data)
{
    const std::string body = std::string(type, 4) + data;
    return be32((uint32_t)data.size()) + body + be32((uint32_t)crc32(0, (const Bytef *)body.data(), (uInt)body.size()));
}

// A 4 x 2 picture: its header, the chunks before the image data, and image data of rows
// filled with zero bytes (when with_data).
std::string raw_png(int depth, int colour, const std::vector<std::pair<const char *, std::string>> &before,
                    bool with_data = true, int interlace = 0)
{
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) +
                      png_chunk("IHDR", be32(4) + be32(2) + std::string{(char)depth, (char)colour, 0, 0, (char)interlace});
    for (const auto &c : before)
        png += png_chunk(c.first, c.second);
    if (with_data) {
        std::string rows(2 * (1 + 4 * 8), '\0');   // enough for any kind of 4 pixels
        uLongf n = compressBound(rows.size());
        std::string z(n, '\0');
        compress((Bytef *)&z[0], &n, (const Bytef *)rows.data(), rows.size());
        z.resize(n);
        png += png_chunk("IDAT", z);
    }
    return png + png_chunk("IEND", "");
}

const std::string four_entries(12, '\x40');

} // namespace

// Every kind of the table is one the library's loader reads, and the check takes it.
TEST(PictureKinds, EveryKindTheLoaderReadsPassesTheCheck)
{
    TempWorld world;
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(write_sheet("p.png", k));
        ASSERT_EQ(kind_of_file("p.png"), std::to_string(k.depth) + "/" + std::to_string(k.colour));
        PALETTE pal;
        BITMAP *b = load_png("p.png", pal);
        ASSERT_NE(b, nullptr) << "the loader does not read it";
        destroy_bitmap(b);
        const char *problem = picture_file_problem("p.png");
        EXPECT_EQ(problem, nullptr) << problem;
        Tpicture_header header = {};
        EXPECT_TRUE(picture_file_fits("p.png", &header));
        EXPECT_EQ(header.w, (unsigned)SHEET_W);
        EXPECT_EQ(header.h, (unsigned)SHEET_H);
    }
}

namespace {

// A poster of kind k: 32 bits, its colours, opaque unless the picture is see-through there;
// drawn over the menu, a see-through pixel leaves the menu showing.
void poster_looks_as_the_picture(const Kind &k, BITMAP *dest)
{
    ASSERT_TRUE(write_sheet("p.png", k));
    BITMAP *p = load_poster_picture("p.png");
    ASSERT_NE(p, nullptr) << read_file("log.txt");
    EXPECT_EQ(bitmap_color_depth(p), 32);
    const Palette4 pal = colours_of(k);
    int wrong = 0;
    for (int y = 0; y < SHEET_H; y++)
        for (int x = 0; x < SHEET_W; x++) {
            Rgba want = pal.of[sheet_role(x, y)];
            Rgba got = pixel32(p, x, y);
            if (want.a == 0)
                got.r = got.g = got.b = want.r = want.g = want.b = 0;   // unseen
            if (!near(got, want) && wrong++ < 3)
                ADD_FAILURE() << "at " << x << "," << y << ": " << got.r << " " << got.g << " " << got.b << " alpha "
                              << got.a << ", not " << want.r << " " << want.g << " " << want.b << " alpha " << want.a;
        }
    EXPECT_EQ(wrong, 0);
    clear_to_color(dest, makecol32(1, 2, 3));
    pQFNAdBitmap = p;
    draw_poster(dest);
    pQFNAdBitmap = nullptr;
    destroy_bitmap(p);
    const Rgba hole = pixel32(dest, 2 + 3, 280 + 2 + 3), ink = pixel32(dest, 2, 280 + 2);
    EXPECT_TRUE(near({ink.r, ink.g, ink.b, 0}, {pal.of[INK].r, pal.of[INK].g, pal.of[INK].b, 0}));
    if (pal.of[HOLE].a == 0) {
        EXPECT_TRUE(near({hole.r, hole.g, hole.b, 0}, {1, 2, 3, 0}));
    }
}

// A frame sheet of kind k: fifteen frames at the screen's depth in the picture's colours,
// see-through where the picture is (the sheets' magenta, index 0 of a palette, alpha), and
// the preview the same.
void frames_look_as_the_picture(const Kind &k)
{
    std::string d = make_character("hero", "[frames] sheet.png\n");
    ASSERT_TRUE(write_sheet(d + "sheet.png", k));
    Tcustom c;
    init_custom(&c, "hero", 0);
    ASSERT_EQ(load_frames(&c), 1) << read_file("log.txt");
    EXPECT_TRUE(Alerts::list().empty());
    const Palette4 pal = colours_of(k);
    int wrong = 0;
    for (int i = 0; i < 15 && c.frame[i]; i++) {
        BITMAP *f = c.frame[i];
        EXPECT_EQ(f->w, FRAME_W);
        EXPECT_EQ(f->h, FRAME_H);
        EXPECT_EQ(bitmap_color_depth(f), 32);
        for (int y = 0; y < FRAME_H && y < f->h; y++)
            for (int x = 0; x < FRAME_W && x < f->w; x++) {
                const Role r = frame_role(x, y);
                const bool see_through = r == HOLE && pal.see_through;
                const int px = getpixel(f, x, y);
                Rgba got = pixel32(f, x, y), want = pal.of[r];
                got.a = want.a = 0;
                const bool ok = see_through ? px == bitmap_mask_color(f) : px != bitmap_mask_color(f) && near(got, want);
                if (!ok && wrong++ < 3)
                    ADD_FAILURE() << "frame " << i << " at " << x << "," << y << ": " << got.r << " " << got.g << " "
                                  << got.b << (see_through ? ", not see-through" : "");
            }
    }
    EXPECT_EQ(wrong, 0);
    destroy_custom_data(&c);

    int uses;
    PALETTE ppal;
    BITMAP *preview = load_character_bmp("hero", &uses, ppal);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->w, FRAME_W);
    if (pal.see_through) {
        EXPECT_EQ(getpixel(preview, 3, 3), bitmap_mask_color(preview));
    }
    destroy_bitmap(preview);
}

} // namespace

TEST(PictureKinds, PostersOfEveryKindLookAsThePicture)
{
    TempWorld world;
    BITMAP *dest = create_bitmap_ex(32, 640, 480);
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        poster_looks_as_the_picture(k, dest);
    }
    destroy_bitmap(dest);
}

TEST(PictureKinds, FrameSheetsOfEveryKindLookAsThePicture)
{
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        TempWorld world;
        frames_look_as_the_picture(k);
    }
}

// What the loader cannot read is refused before it, with the reason: as a check, as a poster
// (in the log) and as a frame sheet (in the log, with the character's alert).
TEST(PictureKinds, WhatTheLoaderCannotReadIsRefusedWithItsReason)
{
    struct Case {
        const char *what;
        std::string bytes;
        const char *why;
    } cases[] = {
        {"palette without its palette", raw_png(2, 3, {}), "damaged: a palette picture without its palette before the image data"},
        {"palette after the image data", raw_png(2, 3, {}), "damaged: a palette picture without its palette before the image data"},
        {"palette of 7 bytes", raw_png(2, 3, {{"PLTE", std::string(7, 'p')}}), "damaged: a palette of 7 bytes"},
        {"empty palette", raw_png(8, 3, {{"PLTE", ""}}), "damaged: a palette of 0 bytes"},
        {"no image data", raw_png(8, 0, {}, false), "damaged: no image data"},
        {"16-bit palette", raw_png(16, 3, {{"PLTE", four_entries}}), "damaged: no PNG has 16 bits per sample in palette colour"},
        {"3-bit grey", raw_png(3, 0, {}), "damaged: no PNG has 3 bits per sample in grey colour"},
        {"4-bit RGB", raw_png(4, 2, {}), "damaged: no PNG has 4 bits per sample in RGB colour"},
        {"2-bit RGBA", raw_png(2, 6, {}), "damaged: no PNG has 2 bits per sample in RGBA colour"},
        {"colour type 5", raw_png(8, 5, {}), "damaged: colour type 5, which PNG does not have"},
        {"interlace method 2", raw_png(8, 0, {}, true, 2), "damaged: an unknown compression, filter or interlace method"},
    };
    cases[1].bytes.insert(cases[1].bytes.size() - 12, png_chunk("PLTE", four_entries));   // before the IEND
    TempWorld world;
    std::string d = make_character("hero", "[frames] sheet.png\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write_file("p.png", c.bytes);
        PALETTE pal;
        BITMAP *b = load_png("p.png", pal);
        EXPECT_EQ(b, nullptr) << "the loader reads it";
        if (b)
            destroy_bitmap(b);
        const char *problem = picture_file_problem("p.png");
        EXPECT_EQ(std::string(problem ? problem : "passed"), c.why);

        write_file("log.txt", "");
        EXPECT_EQ(load_poster_picture("p.png"), nullptr);
        EXPECT_NE(read_file("log.txt").find(std::string("Refused poster p.png: ") + c.why), std::string::npos)
            << read_file("log.txt");

        write_file("log.txt", "");
        Alerts::list().clear();
        write_file(d + "sheet.png", c.bytes);
        Tcustom custom_c;
        init_custom(&custom_c, "hero", 0);
        EXPECT_EQ(load_frames(&custom_c), 0);
        destroy_custom_data(&custom_c);
        EXPECT_EQ(Alerts::list().size(), 1u);
        EXPECT_TRUE(!Alerts::list().empty() && Alerts::list()[0].first == "failed depth loading: characters/hero/sheet.png");
        EXPECT_NE(read_file("log.txt").find(std::string("refused characters/hero/sheet.png: ") + c.why),
                  std::string::npos)
            << read_file("log.txt");
    }
}

// A poster the check passes that is still no poster says why in the log: larger than the
// screen, or image data the loader gives up on.
TEST(PictureKinds, APosterThatCannotBeShownSaysWhy)
{
    TempWorld world;
    BITMAP *wide = create_bitmap_ex(24, 641, 2);
    clear_to_color(wide, makecol24(9, 9, 9));
    ASSERT_EQ(save_png("wide.png", wide, nullptr), 0);
    destroy_bitmap(wide);
    std::string damaged = raw_png(8, 0, {});
    damaged.replace(damaged.size() - 12 - 4 - 6, 6, std::string(6, '\x55'));   // inside the deflate stream
    write_file("damaged.png", damaged);
    struct Case {
        const char *file, *why;
    } cases[] = {
        {"wide.png", "Refused poster wide.png: 641 x 2 pixels, larger than the screen's 640 x 480"},
        {"damaged.png", "Refused poster damaged.png: the PNG loader could not read it"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        write_file("log.txt", "");
        EXPECT_EQ(load_poster_picture(c.file), nullptr);
        EXPECT_NE(read_file("log.txt").find(c.why), std::string::npos) << read_file("log.txt");
    }
}
