// Files and texts from outside that once crashed, held or emptied the game: pictures whose
// header claims a huge size, FIFOs in place of files, damaged profiles and data files, and
// texts too long for a message box.
#include <algorithm>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "character_fixtures.h"
#include "characters/custom.h"
#include "platform/data_digest.h"
#include "platform/directories.h"
#include "platform/picture_check.h"
#include "platform/platform.h"
#include "platform/regular_file.h"
#include "records/options.h"
#include "records/profile.h"
#include "replay/replay.h"

using namespace charfix;

namespace {

// A PNG's first 33 bytes: signature and IHDR (the CRC is not looked at).
std::vector<unsigned char> png_header(uint32_t w, uint32_t h, int depth = 8, int colour = 6)
{
    std::vector<unsigned char> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b.push_back((unsigned char)(v >> s));
    b.push_back((unsigned char)depth);
    b.push_back((unsigned char)colour);
    b.insert(b.end(), {0, 0, 0, 0, 0, 0, 0});
    return b;
}

// A blocked open ends the test run rather than holding it.
struct Watchdog {
    Watchdog() { alarm(10); }
    ~Watchdog() { alarm(0); }
};

} // namespace

TEST(PictureCheck, OnlyPngHeadersOfAHoldableSizePass)
{
    struct Case {
        const char *what;
        std::vector<unsigned char> bytes;
        bool fits;
    } cases[] = {
        {"32-bit", png_header(608, 56), true},
        {"24-bit", png_header(608, 56, 8, 2), true},
        {"8-bit palette", png_header(608, 56, 8, 3), true},
        {"largest", png_header(4096, 4096), true},
        {"too wide", png_header(4097, 10), false},
        {"too high", png_header(10, 4097), false},
        {"65536 x 65537", png_header(65536, 65537), false},
        {"sign bit", png_header(0x80000001u, 1), false},
        {"no width", png_header(0, 10), false},
        {"16 bits per sample", png_header(10, 10, 16, 6), true},
        {"grey", png_header(10, 10, 8, 0), true},
        {"2-bit palette", png_header(10, 10, 2, 3), true},
        {"16-bit palette, which PNG does not have", png_header(10, 10, 16, 3), false},
        {"3 bits per sample", png_header(10, 10, 3, 0), false},
        {"bad colour type", png_header(10, 10, 8, 7), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(png_header_fits(c.bytes.data(), c.bytes.size()), c.fits);
    }
    std::vector<unsigned char> b = png_header(10, 10);
    EXPECT_FALSE(png_header_fits(b.data(), 32));         // cut short
    b[1] = 'Q';
    EXPECT_FALSE(png_header_fits(b.data(), b.size()));   // no PNG signature
    b = png_header(10, 10);
    b[11] = 14;
    EXPECT_FALSE(png_header_fits(b.data(), b.size()));   // IHDR of the wrong length
    b = png_header(10, 10);
    b[12] = 'X';
    EXPECT_FALSE(png_header_fits(b.data(), b.size()));   // first chunk not IHDR
    EXPECT_FALSE(png_header_fits(nullptr, 0));
}

// A sheet claiming 65536 x 65537 pixels takes the path of a sheet that did not load, and so
// do a damaged one (a chunk running past the file's end) and a BMP (no longer loaded from
// outside): the box of a sheet the probe could not load, and the log says why.
TEST(PictureCheck, OversizedOrForeignSheetIsSkipped)
{
    struct Case {
        const char *file;
        std::vector<unsigned char> bytes;   // none: a real BMP sheet
        const char *why;
    } cases[] = {
        {"huge.png", png_header(65536, 65537, 8, 3), "65536 x 65537 pixels, over the bound of 4096 x 4096"},
        {"wide.png", png_header(5000, 40), "5000 x 40 pixels, over the bound"},
        {"damaged.png", png_header(10, 10), "damaged: a chunk runs past the end of the file"},
        {"sheet.bmp", {}, "not a PNG picture"},
    };
    // the damaged one: an image data chunk stating 4000 bytes, of which 20 follow
    cases[2].bytes.insert(cases[2].bytes.end(), {0, 0, 0x0f, 0xa0, 'I', 'D', 'A', 'T'});
    cases[2].bytes.resize(cases[2].bytes.size() + 20, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        TempWorld world;
        std::string d = make_character("hero", std::string("[frames] ") + c.file + "\n");
        if (!c.bytes.empty()) {
            write_file(d + c.file, std::string(c.bytes.begin(), c.bytes.end()));
        } else {
            save_sheet(d + c.file, 608, 56, classic_rects(15));
        }
        int uses;
        PALETTE pal;
        EXPECT_EQ(load_character_bmp("hero", &uses, pal), nullptr);
        ASSERT_EQ(Alerts::list().size(), 1u);
        EXPECT_EQ(Alerts::list()[0].first, std::string("failed depth loading: characters/hero/") + c.file);
        EXPECT_EQ(Alerts::list()[0].second, "character will be skipped");
        const std::string log = read_file("log.txt");
        EXPECT_NE(log.find("refused characters/hero/" + std::string(c.file) + ": " + c.why), std::string::npos)
            << log;
        Tcustom custom_c;
        init_custom(&custom_c, "hero", 0);
        EXPECT_EQ(load_frames(&custom_c), 0);
        destroy_custom_data(&custom_c);
    }
}

// The start of a file from outside: read only as far as asked, from a plain file only, and
// at once whatever is in its place.
TEST(HostileFiles, TheStartOfAFileIsReadOnlyFromAPlainFile)
{
    TempWorld world;
    Watchdog watchdog;
    write_file("long", std::string(5000, 'a'));
    write_file("short", "abc");
    write_file("empty", "");
    ASSERT_EQ(symlink("long", "link"), 0);
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    ASSERT_EQ(mkfifo("held", 0600), 0);
    const int writer_side = open("held", O_RDWR | O_NONBLOCK);   // a FIFO someone keeps open
    ASSERT_GE(writer_side, 0);
    ASSERT_EQ(write(writer_side, "zzzz", 4), 4);
    ASSERT_EQ(symlink("/dev/zero", "device"), 0);
    ASSERT_EQ(mkdir("folder", 0700), 0);
    const struct {
        const char *path;
        long got;
        long long length;
    } cases[] = {
        {"long", 154, 5000}, {"short", 3, 3}, {"empty", 0, 0}, {"link", 154, 5000},
        {"pipe", -1, -1}, {"held", -1, -1}, {"device", -1, -1}, {"folder", -1, -1}, {"missing", -1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        char buf[160];
        memset(buf, 'x', sizeof buf);
        long long length = -1;
        EXPECT_EQ(read_regular_start(c.path, buf, 154, &length), c.got);
        EXPECT_EQ(length, c.length);
        for (long i = 0; i < c.got; i++)
            ASSERT_EQ(buf[i], c.path[0] == 's' ? "abc"[i] : 'a') << i;
        EXPECT_EQ(buf[c.got > 0 ? c.got : 0], 'x') << "read past what was asked or there";
    }
    char b[4];
    EXPECT_EQ(read(writer_side, b, 4), 4) << "the FIFO was read";
    close(writer_side);
}

// A FIFO where a replay, the settings file, a profile or a character's text file belongs
// counts as missing, at once.
TEST(HostileFiles, FifosCountAsMissingWithoutBlocking)
{
    TempWorld world;
    Watchdog watchdog;
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    EXPECT_FALSE(is_regular_file("pipe"));
    EXPECT_EQ(fopen_regular("pipe", "rb"), nullptr);
    EXPECT_EQ(fopen_regular("missing", "rb"), nullptr);
    EXPECT_FALSE(is_regular_file("characters"));
    write_file("plain", "x");
    FILE *f = fopen_regular("plain", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fgetc(f), 'x');
    fclose(f);

    EXPECT_EQ(load_replay("pipe"), nullptr);
    EXPECT_EQ(get_replay_property("pipe", 0), 0);

    ASSERT_EQ(mkdir("profiles", 0700), 0);
    ASSERT_EQ(mkdir("profiles/anna", 0700), 0);
    ASSERT_EQ(mkfifo("profiles/anna/anna.vkp", 0600), 0);
    EXPECT_EQ(load_profile("anna"), nullptr);

    char cfg[256];
    get_configfile_path(cfg, sizeof cfg);
    ASSERT_EQ(mkfifo(cfg, 0600), 0);
    options.timesStarted = 5;
    EXPECT_EQ(load_config(), 0);
    EXPECT_EQ(options.timesStarted, 0);   // the defaults

    make_character("hero", "");
    ASSERT_EQ(unlink("characters/hero/hero.txt"), 0);
    ASSERT_EQ(mkfifo("characters/hero/hero.txt", 0600), 0);
    int uses;
    PALETTE pal;
    EXPECT_EQ(load_character_bmp("hero", &uses, pal), nullptr);
    Tcustom c;
    init_custom(&c, "hero", 0);
    EXPECT_EQ(load_frames(&c), 0);
    EXPECT_EQ(load_sounds(&c), 0);
    destroy_custom_data(&c);

    // a packed character file and a MIDI tune named by the text file
    make_character("packed", "[datafile] packed.dat\n");
    ASSERT_EQ(mkfifo("characters/packed/packed.dat", 0600), 0);
    EXPECT_EQ(load_character_bmp("packed", &uses, pal), nullptr);
    init_custom(&c, "packed", 1);
    EXPECT_EQ(load_frames(&c), 0);
    destroy_custom_data(&c);
    make_character("tune", "[bgmusic] tune.mid\n");
    ASSERT_EQ(mkfifo("characters/tune/tune.mid", 0600), 0);
    init_custom(&c, "tune", 0);
    load_sounds(&c);
    EXPECT_EQ(c.bg_midi, nullptr);
    destroy_custom_data(&c);
}

// A profile that fails its checksum (or is cut short) is kept byte for byte as
// "<handle>.vkp.bad" before anything replaces it; a later one replaces the older copy.
TEST(HostileFiles, DamagedProfileIsKeptBesideIt)
{
    TempWorld world;
    ASSERT_EQ(mkdir("profiles", 0700), 0);
    Tprofile *p = create_profile("guest", 1);
    ASSERT_NE(p, nullptr);
    free(p);
    const std::string vkp = "profiles/guest/guest.vkp", bad = vkp + ".bad";
    const std::string good = read_file(vkp);
    for (size_t flip : {0ul, 40ul, 700ul, 1359ul}) {
        SCOPED_TRACE(flip);
        std::string damaged = good;
        damaged[flip] ^= 0x10;
        write_file(vkp, damaged);
        EXPECT_EQ(load_profile("guest"), nullptr);
        EXPECT_EQ(read_file(bad), damaged);
        EXPECT_EQ(read_file(vkp), damaged);   // the file itself is left to the caller
    }
    write_file(vkp, good.substr(0, 100));
    EXPECT_EQ(load_profile("guest"), nullptr);
    EXPECT_EQ(read_file(bad), good.substr(0, 100));
    EXPECT_NE(read_file("log.txt").find(" damaged profile kept as \"profiles/guest/guest.vkp.bad\""),
              std::string::npos);

    // a sound profile leaves no copy
    unlink(bad.c_str());
    write_file(vkp, good);
    p = load_profile("guest");
    EXPECT_NE(p, nullptr);
    free(p);
    EXPECT_FALSE(is_regular_file(bad.c_str()));
}

TEST(HostileFiles, MessageBoxTextsAreCut)
{
    struct Case {
        size_t len, shown;
        bool dots;
    } cases[] = {{0, 0, false}, {999, 999, false}, {1000, 1000, false}, {1001, 1000, true}, {4095, 1000, true},
                 {100000, 1000, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.len);
        std::string text(c.len, 'a');
        std::string shown = message_box_text(text);
        EXPECT_EQ(shown.size(), c.shown);
        EXPECT_EQ(shown.size() >= 3 && shown.compare(shown.size() - 3, 3, "...") == 0, c.dots);
    }
}

// The box's lines are broken where xmessage would cut them: at the last space within the
// widest line it shows, in a word only when it has none; every character kept, in order.
TEST(HostileFiles, MessageBoxLinesFitTheBox)
{
    const std::string line60(MESSAGE_BOX_MAX_LINE, 'a');
    struct Case {
        std::string text, shown;
    } cases[] = {
        {"", ""},
        {"Failed to set graphics mode.", "Failed to set graphics mode."},
        {line60 + "\n" + line60, line60 + "\n" + line60},
        {line60 + "b", line60 + "\nb"},
        {"aaa " + line60, "aaa\n" + line60},
        {"Set the display to 16 bits per pixel or more and start the game again.",
         "Set the display to 16 bits per pixel or more and start the\ngame again."},
        {"one\n\n" + std::string(130, 'p') + " end", "one\n\n" + std::string(60, 'p') + "\n" +
                                                           std::string(60, 'p') + "\n" + std::string(10, 'p') + " end"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::string shown = message_box_lines(c.text);
        EXPECT_EQ(shown, c.shown);
        size_t start = 0;
        for (size_t end; (end = shown.find('\n', start)) != std::string::npos; start = end + 1)
            EXPECT_LE(end - start, MESSAGE_BOX_MAX_LINE);
        EXPECT_LE(shown.size() - start, MESSAGE_BOX_MAX_LINE);
    }
    // a path of 1024 bytes in its sentence loses nothing more than the cut to a safe length
    const std::string cut = message_box_text("Failed to create profile directory /" + std::string(1023, 'd'));
    auto no_blanks = [](std::string t) {
        t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == ' ' || c == '\n'; }), t.end());
        return t;
    };
    EXPECT_EQ(no_blanks(message_box_lines(cut)), no_blanks(cut));
}

// The build's digest list accepts exactly the files it was made from.
TEST(DataDigest, FlipsAndTruncationsAreRefused)
{
    std::string bytes(5000, 0);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (char)(i * 131 + 7);
    auto u = [](const std::string &s) { return (const unsigned char *)s.data(); };
    const std::string list = data_digest_line("other.dat", u("x"), 1) +
                             data_digest_line("data.dat", u(bytes), bytes.size());
    EXPECT_TRUE(data_digest_matches(list, "data.dat", u(bytes), bytes.size()));
    EXPECT_TRUE(data_digest_matches(list, "other.dat", u("x"), 1));
    EXPECT_FALSE(data_digest_matches(list, "sfx15.dat", u(bytes), bytes.size()));
    EXPECT_FALSE(data_digest_matches("", "data.dat", u(bytes), bytes.size()));
    for (size_t at : {0ul, 1ul, 2500ul, 4999ul})
        for (int bit = 0; bit < 8; bit += 3) {
            std::string flipped = bytes;
            flipped[at] ^= (char)(1 << bit);
            EXPECT_FALSE(data_digest_matches(list, "data.dat", u(flipped), flipped.size())) << at << " " << bit;
        }
    for (size_t len : {0ul, 1ul, 4999ul})
        EXPECT_FALSE(data_digest_matches(list, "data.dat", u(bytes), len)) << len;
    std::string longer = bytes + "x";
    EXPECT_FALSE(data_digest_matches(list, "data.dat", u(longer), longer.size()));
}

// The built data files pass against the list the build wrote beside them; a copy with one
// byte changed, a missing list or a FIFO does not.
TEST(DataDigest, BuiltDataFilesAreVerified)
{
    const std::string built = std::string(TEST_RUN_DIR) + "/data/";
    for (const char *name : {"loading.dat", "data.dat", "sfx15.dat"})
        EXPECT_TRUE(data_file_verified(built, name)) << name;
    EXPECT_FALSE(data_file_verified(built, "nothing.dat"));

    TempWorld world;
    Watchdog watchdog;
    ASSERT_EQ(mkdir("data", 0700), 0);
    EXPECT_FALSE(data_file_verified("data/", "loading.dat"));   // no list
    write_file("data/" DATA_DIGEST_LIST, read_file(built + DATA_DIGEST_LIST));
    std::string loader = read_file(built + "loading.dat");
    write_file("data/loading.dat", loader);
    EXPECT_TRUE(data_file_verified("data/", "loading.dat"));
    loader[loader.size() / 2] ^= 1;
    write_file("data/loading.dat", loader);
    EXPECT_FALSE(data_file_verified("data/", "loading.dat"));
    ASSERT_EQ(mkfifo("data/sfx15.dat", 0600), 0);
    EXPECT_FALSE(data_file_verified("data/", "sfx15.dat"));
}
