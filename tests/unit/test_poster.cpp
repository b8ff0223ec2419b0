// The poster headless: which pictures load, how they are drawn, the link filter and the
// browser start through a stand-in xdg-open.
#include <gtest/gtest.h>

#include "ads/csv.h"
#include "ads/poster.h"
#include "ads/qfn_adspot.h"
#include "platform/browser.h"
#include "raw_server.h"
#include "temp_dir.h"

#include <allegro.h>
#include <loadpng.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace {

// Each test draws at a 32-bit colour depth and restores the old depth. TearDown frees the poster
// picture, the chosen ad and the ad cache.
class Poster : public InTempDir {
protected:
    void SetUp() override
    {
        InTempDir::SetUp();
        depth_ = get_color_depth();
        set_color_depth(32);
    }
    void TearDown() override
    {
        if (pQFNAdBitmap)
            destroy_bitmap(pQFNAdBitmap);
        pQFNAdBitmap = nullptr;
        qfnads_free_ad(pQFNAd);
        pQFNAd = nullptr;
        // The ad cache is shared, so it is destroyed with its mutex held.
        pthread_mutex_lock(&gQFNADMutex);
        qfnads_destroy_cache();
        pthread_mutex_unlock(&gQFNADMutex);
        set_color_depth(depth_);
        InTempDir::TearDown();
    }
    // A w x h PNG of one colour: 32 bits with alpha a, or 24 bits without alpha.
    static void make_png(const char *path, int w, int h, int depth, int r, int g, int b, int a)
    {
        BITMAP *bmp = create_bitmap_ex(depth, w, h);
        clear_to_color(bmp, depth == 32 ? makeacol32(r, g, b, a) : makecol_depth(depth, r, g, b));
        ASSERT_EQ(save_png(path, bmp, nullptr), 0);
        destroy_bitmap(bmp);
    }
    // Byte 25 of a PNG is its colour type, read from the header: 6 is RGBA, 2 is RGB and 3 is a
    // palette.
    static int colour_type(const char *path) { return (unsigned char)read_whole_file(path)[25]; }
    int depth_ = 8;
};

TEST_F(Poster, OnlySaneSizedPngsLoadAndAlwaysAs32BitPictures)
{
    make_png("rgba.png", 4, 3, 32, 255, 0, 0, 128);
    make_png("rgb.png", 5, 2, 24, 0, 255, 0, 0);
    ASSERT_EQ(colour_type("rgba.png"), 6);
    ASSERT_EQ(colour_type("rgb.png"), 2);

    BITMAP *p = load_poster_picture("rgba.png");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(bitmap_color_depth(p), 32);
    EXPECT_EQ(p->w, 4);
    int c = getpixel(p, 1, 1);
    EXPECT_EQ(getr32(c), 255);
    // Half alpha comes through unchanged.
    EXPECT_EQ(geta32(c), 128);
    destroy_bitmap(p);

    // Without an alpha channel the picture is opaque, not invisible.
    p = load_poster_picture("rgb.png");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(bitmap_color_depth(p), 32);
    // (4,1) is the last column of the 5 x 2 picture.
    c = getpixel(p, 4, 1);
    EXPECT_EQ(getg32(c), 255);
    EXPECT_EQ(geta32(c), 255);
    destroy_bitmap(p);

    // A palette picture comes out in its palette's colours, opaque.
    PALETTE pal;
    for (int i = 0; i < 256; i++)
        pal[i].r = pal[i].g = pal[i].b = 0;
    // Palette entries run from 0 to 63, so 63 becomes 255 and 31 becomes about 125 in 8-bit
    // channels.
    pal[7].r = 63, pal[7].g = 0, pal[7].b = 31;
    BITMAP *indexed = create_bitmap_ex(8, 3, 3);
    clear_to_color(indexed, 7);
    ASSERT_EQ(save_png("indexed.png", indexed, pal), 0);
    destroy_bitmap(indexed);
    ASSERT_EQ(colour_type("indexed.png"), 3);
    p = load_poster_picture("indexed.png");
    ASSERT_NE(p, nullptr);
    c = getpixel(p, 2, 2);
    EXPECT_EQ(getr32(c), 255);
    EXPECT_EQ(getg32(c), 0);
    EXPECT_NEAR(getb32(c), 125, 1);  // 31 of 63
    EXPECT_EQ(geta32(c), 255);
    destroy_bitmap(p);

    std::string whole = read_whole_file("rgba.png");
    FILE *f = fopen("damaged.png", "wb");
    // Only the first 40 bytes: a PNG cut off after its header.
    fwrite(whole.data(), 1, 40, f);
    fclose(f);
    BITMAP *bmp = create_bitmap_ex(24, 8, 8);
    clear_to_color(bmp, makecol24(1, 2, 3));
    // A BMP picture under a ".png" name.
    ASSERT_EQ(save_bmp("bitmap.png", bmp, nullptr), 0);
    destroy_bitmap(bmp);
    // One pixel wider or taller than 640 x 480 is refused, while exactly 640 x 480 loads.
    make_png("wide.png", 641, 1, 24, 9, 9, 9, 0);
    make_png("tall.png", 1, 481, 24, 9, 9, 9, 0);
    make_png("edge.png", 640, 480, 24, 9, 9, 9, 0);
    // a header that claims 65536 x 65537 pixels over a small picture's data
    std::string forged = whole;
    // Bytes 16 to 23 are the header's width and height.
    forged.replace(16, 8, std::string("\0\1\0\0\0\1\0\1", 8));
    f = fopen("forged.png", "wb");
    fwrite(forged.data(), 1, forged.size(), f);
    fclose(f);
    // "missing.png" is never written.
    for (const char *bad : {"damaged.png", "bitmap.png", "wide.png", "tall.png", "missing.png", "forged.png"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(load_poster_picture(bad), nullptr);
    }
    p = load_poster_picture("edge.png");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->w, 640);
    EXPECT_EQ(p->h, 480);
    destroy_bitmap(p);
}

TEST_F(Poster, DrawnBlendedAtTheLowerLeftAndHitThere)
{
    BITMAP *dest = create_bitmap_ex(32, 640, 480);
    clear_to_color(dest, makecol32(0, 0, 255));
    // No picture: the screen is left as it is and no point counts as a hit.
    draw_poster(dest);  // no picture: nothing
    EXPECT_EQ(getpixel(dest, 0, 280), makecol32(0, 0, 255));
    EXPECT_FALSE(poster_mouse_inside(0, 479));

    make_png("half.png", 4, 200, 32, 255, 0, 0, 128);
    pQFNAdBitmap = load_poster_picture("half.png");
    ASSERT_NE(pQFNAdBitmap, nullptr);
    draw_poster(dest);
    // Half-alpha red over blue gives about 128 red and 127 blue; the 4 x 200 picture fills x 0 to
    // 3 and rows 280 to 479, and the hit test gives the same edges.
    int c = getpixel(dest, 0, 280);
    EXPECT_NEAR(getr32(c), 128, 1);
    EXPECT_NEAR(getb32(c), 127, 1);
    EXPECT_EQ(getpixel(dest, 0, 279), makecol32(0, 0, 255));
    EXPECT_EQ(getpixel(dest, 4, 280), makecol32(0, 0, 255));
    EXPECT_TRUE(poster_mouse_inside(3, 281));
    EXPECT_FALSE(poster_mouse_inside(4, 281));
    EXPECT_TRUE(poster_mouse_inside(0, 280));
    EXPECT_FALSE(poster_mouse_inside(0, 279));
    destroy_bitmap(pQFNAdBitmap);

    make_png("solid.png", 4, 200, 24, 0, 255, 0, 0);
    pQFNAdBitmap = load_poster_picture("solid.png");
    ASSERT_NE(pQFNAdBitmap, nullptr);
    draw_poster(dest);
    // An opaque picture replaces the pixels beneath it.
    c = getpixel(dest, 2, 479);
    EXPECT_EQ(getr32(c), 0);
    EXPECT_EQ(getg32(c), 255);
    EXPECT_EQ(getb32(c), 0);
    destroy_bitmap(dest);
}

// A click counts exactly where the poster shows, for posters shorter, as tall as and
// taller than the 200 rows below y 280.
TEST_F(Poster, ClickAreaIsWhereThePosterIsDrawn)
{
    struct Case {
        int w, h;
    } cases[] = {{4, 200}, {120, 60}, {640, 1}, {30, 480}, {1, 150}};
    BITMAP *dest = create_bitmap_ex(32, 640, 480);
    for (const Case &c : cases) {
        make_png("p.png", c.w, c.h, 24, 255, 255, 255, 0);
        pQFNAdBitmap = load_poster_picture("p.png");
        ASSERT_NE(pQFNAdBitmap, nullptr) << c.w << "x" << c.h;
        clear_to_color(dest, makecol32(0, 0, 0));
        draw_poster(dest);
        int drawn = 0, wrong = 0;
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++) {
                bool shown = getpixel(dest, x, y) != makecol32(0, 0, 0);
                drawn += shown;
                // Only the first three wrong pixels are reported, to keep a failure short.
                if (shown != (poster_mouse_inside(x, y) != 0) && wrong++ < 3)
                    ADD_FAILURE() << c.w << "x" << c.h << " at " << x << "," << y << " shown " << shown;
            }
        // A picture taller than 200 rows shows only 200 of them.
        EXPECT_EQ(drawn, c.w * std::min(c.h, 200)) << c.w << "x" << c.h;
        EXPECT_EQ(wrong, 0) << c.w << "x" << c.h;
        // A point left of the screen is never a hit.
        EXPECT_FALSE(poster_mouse_inside(-1, 300));
        destroy_bitmap(pQFNAdBitmap);
        pQFNAdBitmap = nullptr;
    }
    destroy_bitmap(dest);
}

TEST_F(Poster, ChosenAdKeepsItsLinkWhenThePictureIsDamaged)
{
    // With no ads cached, no ad is chosen and nothing is logged.
    load_new_ad_image();  // no ads yet
    EXPECT_EQ(pQFNAd, nullptr);
    EXPECT_EQ(read_whole_file("log.txt"), "");

    mkdir("cache", 0755);
    FILE *f = fopen("cache/bad.png", "wb");
    // A file that starts with the PNG signature but holds no picture.
    fputs("\x89PNG\r\n\x1a\n not really", f);
    fclose(f);
    const std::string doc = "http://h/bad.png,http://visit.example/bad,1\n";
    CSVParseContext *c = csv_begin(doc.data(), doc.size());
    qfnads_load_cache_from_csv(c);
    csv_destroy(c);
    load_new_ad_image();
    ASSERT_NE(pQFNAd, nullptr);
    EXPECT_STREQ(pQFNAd->pVisitURL, "http://visit.example/bad");
    // The picture is refused and logged, but the ad and its link stay chosen.
    EXPECT_EQ(pQFNAdBitmap, nullptr);
    EXPECT_EQ(read_whole_file("log.txt"), "Got ad: cache/bad.png\nRefused poster cache/bad.png: not a PNG picture\n");
}

TEST(PosterLink, OnlyPlainHttpAndHttpsLinksOpen)
{
    const struct {
        const char *link;
        int ok;
    } cases[] = {
        {"http://visit.example/a", 1},  {"HTTPS://visit.example/b?c=d&e=f", 1}, {"hTtP://x", 1},
        {"ftp://visit.example/a", 0},   {"file:///etc/passwd", 0},              {"javascript:alert(1)", 0},
        {"-http://x", 0},               {"http://a b", 0},                      {"http://a\tb", 0},
        {"http://a\nb", 0},             {"http://a\x7f", 0},                    {"", 0},
        {"http:/x", 0},
    };
    // Only an http or https scheme followed by "//" passes, in any letter case; spaces, tabs,
    // newlines, DEL, a leading dash and an empty string are refused.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(is_openable_link(c.link), c.ok);
    }
    // A null link is refused too.
    EXPECT_EQ(is_openable_link(nullptr), 0);
}

// A stand-in xdg-open first on PATH records its arguments.
class Browser : public InTempDir {
protected:
    void SetUp() override
    {
        InTempDir::SetUp();
        old_path_ = getenv("PATH") ? getenv("PATH") : "";
        ASSERT_EQ(mkdir("bin", 0755), 0);
        FILE *f = fopen("bin/xdg-open", "w");
        // The script writes its argument count and then each argument on its own line, and renames
        // the file when it is done, so wait_for never sees a half-written record.
        fputs("#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$PWD/record.tmp\"\n"
              "mv \"$PWD/record.tmp\" \"$PWD/record\"\n",
              f);
        fclose(f);
        chmod("bin/xdg-open", 0755);
        // The script's folder goes first on PATH, so it is found before any real xdg-open.
        setenv("PATH", (dir_ + "/bin:" + old_path_).c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", old_path_.c_str(), 1);
        InTempDir::TearDown();
    }
    // Polls every 10 ms, up to 500 times, for the file to appear.
    static bool wait_for(const char *path)
    {
        struct stat st;
        for (int i = 0; i < 500; i++) {
            if (stat(path, &st) == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Children of this process that have ended but were not reaped.
    static int zombie_children()
    {
        int count = 0;
        DIR *d = opendir("/proc");
        // Every /proc entry is tried; those without a readable stat hold no ')' and are skipped.
        while (dirent *e = readdir(d)) {
            std::string stat = read_whole_file(std::string("/proc/") + e->d_name + "/stat");
            // State and parent pid follow the last ')', since the process name in parentheses may
            // itself hold spaces or ')'.
            size_t close_paren = stat.rfind(')');
            if (close_paren == std::string::npos)
                continue;
            char state = 0;
            int ppid = 0;
            if (sscanf(stat.c_str() + close_paren + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid() &&
                state == 'Z')
                count++;
        }
        closedir(d);
        return count;
    }
    std::string old_path_;
};

TEST_F(Browser, LinkIsTheOneArgumentVerbatimAndTheChildIsReaped)
{
    // Shell metacharacters throughout; one recorded argument equal to the link, and no "pwned"
    // file, show the link reached xdg-open as a single argument and no shell ran it.
    const std::string link = "https://visit.example/a;b$(touch${IFS}pwned)&c=`id`|'\"<>*?x=1";
    open_web_browser(link.c_str());
    ASSERT_TRUE(wait_for("record"));
    EXPECT_EQ(read_whole_file("record"), "1\n" + link + "\n");
    EXPECT_FALSE(std::ifstream("pwned").good());
    EXPECT_EQ(read_whole_file("log.txt"), " calling '" + link + "'\n");
    // Starts above zero so the loop runs, then waits up to 300 times 10 ms for the ended child to
    // be reaped.
    int zombies = 1;
    for (int i = 0; i < 300 && (zombies = zombie_children()) > 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(zombies, 0);
}

TEST_F(Browser, RefusedLinksAndAMissingXdgOpenOnlyLog)
{
    // A refused link is only logged; no process is started for it.
    open_web_browser("file:///etc/passwd");
    setenv("PATH", "/nonexistent-bin", 1);
    open_web_browser("http://visit.example/");
    // Gives any child that was started time to write its record before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::ifstream("record").good());
    EXPECT_EQ(read_whole_file("log.txt"),
              " refusing to open a link that is not a plain http or https address\n"
              " calling 'http://visit.example/'\n"
              " could not start xdg-open (2)\n");
}

} // namespace
