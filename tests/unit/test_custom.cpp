// The character in play: text-file reading, frame sheets, packed character files,
// sounds and the release.
#include <gtest/gtest.h>

#include <cstdio>

#include "character_fixtures.h"
#include "characters/custom.h"
#include "platform/file_checks.h"

using namespace charfix;

namespace {

struct CustomTest : ::testing::Test {
    TempWorld world;
    Tcustom c;
    CustomTest() { init_custom(&c, "none", 0); }
    ~CustomTest() override { destroy_custom_data(&c); }
    std::string log() { return read_file("log.txt"); }
    int frames_present()
    {
        int n = 0;
        for (BITMAP *b : c.frame)
            n += b != NULL;
        return n;
    }
    std::vector<SAMPLE *> sounds()
    {
        return {c.jump_sound[0], c.jump_sound[1], c.jump_sound[2], c.yo,
                c.wazup,         c.falling,       c.edge,          c.bg_music};
    }
    int sounds_present()
    {
        int n = 0;
        for (SAMPLE *s : sounds())
            n += s != NULL;
        return n;
    }
};

std::string value_of(const std::string &text, const char *tag)
{
    FILE *f = fmemopen((void *)text.data(), text.size(), "r");
    std::string v;
    bool found = find_tag_value(f, tag, v);
    fclose(f);
    return found ? v : "<none>";
}

}  // namespace

TEST(CustomText, TagValues)
{
    struct Case {
        const char *text, *tag, *want;
    } cases[] = {
        {"[frames] sheet.png\n", "[frames]", "sheet.png"},
        {"[frames]sheet.png\n", "[frames]", "sheet.png"},
        {"[frames] \t sheet.png   this is a comment\n", "[frames]", "sheet.png"},
        {"[frames] sheet.png\r\n", "[frames]", "sheet.png"},
        {"[frames] a.png\n[frames] b.png\n", "[frames]", "a.png"},
        {" [frames] a.png\n", "[frames]", "<none>"},        // tag must start the line
        {"[FRAMES] a.png\n", "[frames]", "<none>"},         // case counts
        {"# comment\n\n[datafile] hero.dat", "[datafile]", "hero.dat"},  // no final line end
        {"[frames] sub/sheet.png\n", "[frames]", "sub/sheet.png"},
        {"[frames] ../other/sheet.png\n", "[frames]", "<none>"},
        {"[frames] sub/../../x.png\n", "[frames]", "<none>"},
        {"[frames] /etc/passwd\n", "[frames]", "<none>"},
        {"[frames] ..\\x.png\n", "[frames]", "<none>"},
        {"[frames] a..b.png\n", "[frames]", "a..b.png"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(value_of(k.text, k.tag), k.want) << k.text;
}

TEST(CustomText, OverlongLinesAreIgnoredWhole)
{
    // a 2000-character line whose tail starts with a tag must not count as a line
    std::string tail = "[frames] tail.png";
    std::string text = "[frames] " + std::string(2000 - 9 - tail.size(), 'x') + tail + "\n" +
                       "[frames] real.png\n";
    EXPECT_EQ(value_of(text, "[frames]"), "real.png");
    std::string exactly = "[frames] " + std::string(1023 - 9, 'y') + "\n";
    EXPECT_EQ(value_of(exactly, "[frames]"), std::string(1023 - 9, 'y'));
    EXPECT_EQ(value_of(exactly.substr(0, exactly.size() - 1) + "z\n", "[frames]"), "<none>");
}

TEST(CustomText, StringHelpers)
{
    char line[] = "[edge]  \t edge.wav trailing";
    char *v = get_string_data("[edge]", line);
    ASSERT_NE(v, nullptr);
    clear_trailing_whitespace(v);
    EXPECT_STREQ(v, "edge.wav");
    char direct[] = "[edge]x";
    EXPECT_STREQ(get_string_data("[edge]", direct), "x");
    char other[] = "[edges] x";
    EXPECT_EQ(get_string_data("[edge]", other), nullptr);
    char none[] = "edge x";
    EXPECT_EQ(get_string_data("[edge]", none), nullptr);
}

TEST_F(CustomTest, SheetOfFifteenFramesLoads)
{
    std::string d = make_character("hero", "[frames] sheet.png\n");
    save_sheet(d + "sheet.png", 608, 56, classic_rects(15));
    init_custom(&c, "hero", 0);
    ASSERT_EQ(load_frames(&c), 1);
    EXPECT_TRUE(Alerts::list().empty());
    for (int i = 0; i < 15; i++) {
        ASSERT_NE(c.frame[i], nullptr);
        EXPECT_EQ(c.frame[i]->w, 32);
        EXPECT_EQ(c.frame[i]->h, 40);
        EXPECT_EQ(bitmap_color_depth(c.frame[i]), 32);
        EXPECT_TRUE(is_rgb(c.frame[i], 0, 0, 255, 255, 255));
        EXPECT_TRUE(is_rgb(c.frame[i], 31, 39, 255, 255, 255));
    }

    int uses = -1;
    PALETTE pal;
    BITMAP *preview = load_character_bmp("hero", &uses, pal);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(uses, 0);
    EXPECT_EQ(preview->w, 32);
    EXPECT_EQ(preview->h, 40);
    destroy_bitmap(preview);
}

TEST_F(CustomTest, FourteenFramesAlertAndReleaseWhatWasMade)
{
    std::string d = make_character("hero", "[frames] sheet.png\n");
    save_sheet(d + "sheet.png", 608, 56, classic_rects(14));
    init_custom(&c, "hero", 0);
    EXPECT_EQ(load_frames(&c), 0);
    ASSERT_EQ(Alerts::list().size(), 1u);
    EXPECT_EQ(Alerts::list()[0].first, "not enough frames in characters/hero/sheet.png");
    EXPECT_EQ(Alerts::list()[0].second, "or unaligned frames (ERR: 14)");
    EXPECT_EQ(frames_present(), 0);
}

TEST_F(CustomTest, SheetEdgesInGameAndPreview)
{
    // last frame touches the last column and row: one pixel narrower in the game,
    // one pixel taller in the preview (the first frame reaches the last row)
    std::vector<Rect> r = classic_rects(15);
    r[0].h = 48;   // rows 8..55: reaches the last row
    r[14].w = 40;  // columns 568..607: reaches the last column
    std::string d = make_character("hero", "[frames] sheet.png\n");
    save_sheet(d + "sheet.png", 608, 56, r);
    init_custom(&c, "hero", 0);
    ASSERT_EQ(load_frames(&c), 1);
    EXPECT_EQ(c.frame[14]->w, 39);
    EXPECT_EQ(c.frame[0]->h, 47);
    int uses;
    PALETTE pal;
    BITMAP *preview = load_character_bmp("hero", &uses, pal);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->h, 48);
    destroy_bitmap(preview);

    // a corner in the last column gives a frame of width 0
    std::vector<Rect> bad = classic_rects(14);
    bad.push_back({607, 8, 1, 10});
    save_sheet(d + "sheet.png", 608, 56, bad);
    destroy_custom_data(&c);
    init_custom(&c, "hero", 0);
    Alerts::list().clear();
    EXPECT_EQ(load_frames(&c), 0);
    ASSERT_EQ(Alerts::list().size(), 1u);
    EXPECT_EQ(Alerts::list()[0].first, "failed to load characters/hero/sheet.png");
    EXPECT_EQ(Alerts::list()[0].second,
              "palette might be messed up or frames are too few or unaligned");
    EXPECT_EQ(frames_present(), 0);
}

TEST_F(CustomTest, SheetFailures)
{
    struct Case {
        const char *txt;
        bool make_uniform_sheet;
        const char *alert1, *alert2;
    } cases[] = {
        {"[frames] missing.png\n", false, "failed depth loading: characters/hero/missing.png",
         "character will be skipped"},
        {"[frames] sheet.png\n", true, "failed loading: characters/hero/sheet.png",
         "frame background color must be index 255 (no such pixel color found)"},
        {"nothing here\n", false, nullptr, nullptr},
        {"[frames] ../escape.png\n", false, nullptr, nullptr},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.txt);
        std::string d = make_character("hero", k.txt);
        if (k.make_uniform_sheet)
            save_sheet(d + "sheet.png", 64, 16, {});
        Alerts::list().clear();
        int uses;
        PALETTE pal;
        EXPECT_EQ(load_character_bmp("hero", &uses, pal), nullptr);
        if (k.alert1) {
            ASSERT_EQ(Alerts::list().size(), 1u);
            EXPECT_EQ(Alerts::list()[0].first, k.alert1);
            EXPECT_EQ(Alerts::list()[0].second, k.alert2);
        } else {
            EXPECT_TRUE(Alerts::list().empty());
        }
        fs::remove_all("characters/hero");
    }
    int uses;
    PALETTE pal;
    EXPECT_EQ(load_character_bmp("nobody", &uses, pal), nullptr);
    EXPECT_NE(log().find("Could not open characters/nobody/nobody.txt\n"), std::string::npos);
    EXPECT_NE(log().find("refused ../escape.png"), std::string::npos);
}

TEST_F(CustomTest, EightBitSheetKeepsIndexZeroTransparent)
{
    // background index 2, frames of index 1 with an index-0 hole inside
    BITMAP *b = create_bitmap_ex(8, 608, 56);
    clear_to_color(b, 2);
    for (const Rect &r : classic_rects(15)) {
        rectfill(b, r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, 1);
        putpixel(b, r.x + 5, r.y + 5, 0);
    }
    PALETTE pal;
    for (int i = 0; i < 256; i++)
        pal[i].r = pal[i].g = pal[i].b = 0;
    pal[1].r = pal[1].g = pal[1].b = 63;
    pal[0].r = 20;
    std::string d = make_character("hero", "[frames] sheet.png\n");
    save_bitmap((d + "sheet.png").c_str(), b, pal);
    destroy_bitmap(b);

    init_custom(&c, "hero", 0);
    ASSERT_EQ(load_frames(&c), 1);
    EXPECT_EQ(c.pal[0].r, 63);
    EXPECT_EQ(c.pal[0].g, 0);
    EXPECT_EQ(c.pal[0].b, 63);
    ASSERT_NE(c.frame[3], nullptr);
    EXPECT_EQ(c.frame[3]->w, 32);
    EXPECT_EQ(bitmap_color_depth(c.frame[3]), 32);
    EXPECT_TRUE(is_rgb(c.frame[3], 0, 0, 255, 255, 255));
    EXPECT_TRUE(is_rgb(c.frame[3], 5, 5, 255, 0, 255));
    EXPECT_EQ(getpixel(c.frame[3], 5, 5), bitmap_mask_color(c.frame[3]));

    int uses;
    PALETTE ppal;
    BITMAP *preview = load_character_bmp("hero", &uses, ppal);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(ppal[0].r, 63);
    EXPECT_EQ(ppal[0].b, 63);
    destroy_bitmap(preview);
}

TEST_F(CustomTest, TextFileWithFramesAndDatafileIsASheetCharacter)
{
    std::string d = make_character("hero", "[datafile] hero.dat\n[frames] sheet.png\n[frames] other.png\n");
    save_sheet(d + "sheet.png", 608, 56, classic_rects(15));
    int uses = -1;
    PALETTE pal;
    BITMAP *preview = load_character_bmp("hero", &uses, pal);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(uses, 0);
    destroy_bitmap(preview);
}

TEST_F(CustomTest, PackedFilesGiveFramesAndSounds)
{
    struct Case {
        int objects, sounds;
    } cases[] = {{18, 1}, {24, 7}, {25, 8}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.objects);
        std::string d = make_character("hero", "[datafile] hero.dat\n");
        ASSERT_TRUE(save_packed(d + "hero.dat", character_objects(k.objects, 19)));
        init_custom(&c, "hero", 1);
        ASSERT_EQ(load_frames(&c), 1);
        ASSERT_NE(c.df, nullptr);
        for (int i = 0; i < 15; i++) {
            ASSERT_NE(c.frame[i], nullptr);
            EXPECT_EQ(c.frame[i]->w, 11 + i);  // frame order is object order
            EXPECT_EQ(bitmap_color_depth(c.frame[i]), 32);
        }
        EXPECT_TRUE(is_rgb(c.frame[0], 0, 0, 255, 255, 255));
        EXPECT_EQ(getpixel(c.frame[0], 5, 10), bitmap_mask_color(c.frame[0]));
        EXPECT_EQ(c.pal[0].r + c.pal[0].g + c.pal[0].b, 0);
        EXPECT_EQ(load_sounds(&c), 1);
        EXPECT_EQ(sounds_present(), k.sounds);
        EXPECT_NE(c.jump_sound[0], nullptr);
        if (k.sounds >= 4) {
            ASSERT_NE(c.yo, nullptr);  // object 19: an Ogg object, decoded
            EXPECT_EQ(c.yo->bits, 16);
            EXPECT_EQ(c.yo->len, 2000u);
        }
        destroy_custom_data(&c);
        EXPECT_EQ(c.df, nullptr);
        fs::remove_all("characters/hero");
    }
    std::string l = log();
    EXPECT_EQ(count_lines(l, "  loading from datafile"), 3);
    EXPECT_EQ(count_lines(l, "    loading bg music"), 1);
    EXPECT_EQ(count_lines(l, "    loading jump lo"), 3);
}

TEST_F(CustomTest, PackedFilePreviewAndBadFiles)
{
    std::string d = make_character("hero", "[datafile] hero.dat\n");
    ASSERT_TRUE(save_packed(d + "hero.dat", character_objects(17)));
    int uses = -1;
    PALETTE pal;
    BITMAP *preview = load_character_bmp("hero", &uses, pal);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(uses, 1);
    EXPECT_EQ(preview->w, 11);
    EXPECT_EQ(preview->h, 20);
    EXPECT_EQ(pal[0].r, 63);
    EXPECT_EQ(pal[0].g, 0);
    EXPECT_EQ(pal[0].b, 63);
    EXPECT_EQ(pal[1].g, 3);
    destroy_bitmap(preview);

    // ten objects; frames that are not bitmaps; a file that is no packed file
    std::vector<PackedObject> wrong_type = character_objects(17);
    wrong_type[7] = data_object();
    std::vector<std::vector<PackedObject>> bad = {character_objects(10), wrong_type};
    for (size_t i = 0; i <= bad.size(); i++) {
        if (i < bad.size())
            ASSERT_TRUE(save_packed(d + "hero.dat", bad[i]));
        else
            write_file(d + "hero.dat", "not a packed file");
        Alerts::list().clear();
        EXPECT_EQ(load_character_bmp("hero", &uses, pal), nullptr);
        init_custom(&c, "hero", 1);
        EXPECT_EQ(load_frames(&c), 0);
        EXPECT_EQ(c.df, nullptr);
        ASSERT_EQ(Alerts::list().size(), 2u);
        for (auto &a : Alerts::list()) {
            EXPECT_EQ(a.first, "failed loading: characters/hero/hero.dat");
            EXPECT_EQ(a.second, "character will be skipped");
        }
    }
}

TEST_F(CustomTest, TakenOverSampleOutlivesThePackedFile)
{
    std::string d = make_character("hero", "[datafile] hero.dat\n");
    ASSERT_TRUE(save_packed(d + "hero.dat", character_objects(18)));
    init_custom(&c, "hero", 1);
    ASSERT_EQ(load_frames(&c), 1);
    load_sounds(&c);
    SAMPLE *s = c.jump_sound[0];
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(c.df[16].dat, nullptr);
    unload_datafile(c.df);
    c.df = NULL;
    EXPECT_EQ(s->len, 116u);
    EXPECT_EQ(((unsigned char *)s->data)[115], 0x80);
    // destroy_custom_data releases it (a leak or double free shows under the sanitizers)
}

TEST_F(CustomTest, SoundsFromTheTextFile)
{
    std::string d = make_character(
        "hero",
        "[frames] sheet.png\n"
        "[jumplo] lo1.wav\n"
        "[jumplo] lo2.wav\n"        // replaces the first; the first is released
        "[greeting]hello.ogg\n"
        "[edge] missing.wav\n"
        "[pause] ../../outside.wav\n"
        "[bgmusic] tune.MID\n"
        "[death] sub/fall.WAV  # comment\n");
    save_wav(d + "lo1.wav", 50);
    save_wav(d + "lo2.wav", 70);
    save_ogg(d + "hello.ogg", 3000);
    save_midi(d + "tune.MID");
    fs::create_directory(d + "sub");
    save_wav(d + "sub/fall.WAV", 90);
    save_wav("outside.wav", 10);

    init_custom(&c, "hero", 0);
    EXPECT_EQ(load_sounds(&c), 1);
    ASSERT_NE(c.jump_sound[0], nullptr);
    EXPECT_EQ(c.jump_sound[0]->len, 70u);
    EXPECT_EQ(c.jump_sound[1], nullptr);
    EXPECT_EQ(c.jump_sound[2], nullptr);
    ASSERT_NE(c.yo, nullptr);
    EXPECT_EQ(c.yo->bits, 16);
    EXPECT_EQ(c.yo->len, 3000u);
    EXPECT_EQ(c.edge, nullptr);
    EXPECT_EQ(c.wazup, nullptr);
    EXPECT_NE(c.bg_midi, nullptr);
    EXPECT_EQ(c.bg_music, nullptr);
    ASSERT_NE(c.falling, nullptr);
    EXPECT_EQ(c.falling->len, 90u);

    std::string l = log();
    EXPECT_EQ(count_lines(l, "  loading from txtfile"), 1);
    EXPECT_NE(l.find("   [jumplo]     loading sound characters/hero/lo2.wav\n"), std::string::npos);
    EXPECT_NE(l.find("   [edge]       could not open characters/hero/missing.wav\n"), std::string::npos);
    EXPECT_NE(l.find("refused ../../outside.wav"), std::string::npos);
    EXPECT_EQ(l.find("could not open characters/hero/tune"), std::string::npos);
    EXPECT_EQ(l.find("loading sound characters/hero/tune"), std::string::npos);

    // no text file: nothing loads
    Tcustom other;
    init_custom(&other, "nobody", 0);
    EXPECT_EQ(load_sounds(&other), 0);
    // packed character without its loaded file
    init_custom(&other, "hero", 1);
    EXPECT_EQ(load_sounds(&other), 0);
}

TEST_F(CustomTest, OggMusicAndBadOgg)
{
    std::string d = make_character("hero", "[bgmusic] tune.ogg\n[jumphi] broken.ogg\n");
    save_ogg(d + "tune.ogg", 4000);
    write_file(d + "broken.ogg", "garbage, not vorbis");
    init_custom(&c, "hero", 0);
    load_sounds(&c);
    ASSERT_NE(c.bg_music, nullptr);
    EXPECT_EQ(c.bg_music->len, 4000u);
    EXPECT_EQ(c.bg_midi, nullptr);
    EXPECT_EQ(c.jump_sound[2], nullptr);
    EXPECT_EQ(log().find("could not open"), std::string::npos);
}

// A refused tune's log line says why, each reason the checks can tell apart.
TEST_F(CustomTest, ARefusedTuneNamesItsReason)
{
    const std::string big = std::to_string(MIDI_FILE_MAX_BYTES + 1);
    struct Case {
        const char *what;
        void (*make)(const std::string &path);
        std::string reason;
    } cases[] = {
        {"missing", [](const std::string &) {}, "missing, or no regular file"},
        {"a folder", [](const std::string &p) { fs::create_directory(p); }, "missing, or no regular file"},
        {"over the bound", [](const std::string &p) {
             save_midi(p);
             fs::resize_file(p, MIDI_FILE_MAX_BYTES + 1);
         }, big + " bytes, over the " + std::to_string(MIDI_FILE_MAX_BYTES) + " a tune may have"},
        {"damaged", [](const std::string &p) { write_file(p, "MThd but nothing after"); },
         "damaged, or a tune the player cannot time"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        std::string d = make_character("hero", "[bgmusic] tune.mid\n");
        std::error_code ec;
        fs::remove_all(d + "tune.mid", ec);
        k.make(d + "tune.mid");
        write_file("log.txt", "");
        init_custom(&c, "hero", 0);
        load_sounds(&c);
        EXPECT_EQ(c.bg_midi, nullptr);
        EXPECT_NE(log().find("   [bgmusic]    could not open characters/hero/tune.mid: " + k.reason + "\n"),
                  std::string::npos) << log();
    }
}

TEST_F(CustomTest, ReleaseLeavesAPreparedRecord)
{
    std::string d = make_character("hero",
                                   "[frames] sheet.png\n[jumpmed] a.wav\n[death] b.wav\n"
                                   "[bgmusic] c.wav\n[bgmusic] m.midi\n");
    save_sheet(d + "sheet.png", 608, 56, classic_rects(15));
    save_wav(d + "a.wav", 10);
    save_wav(d + "b.wav", 10);
    save_wav(d + "c.wav", 10);
    save_midi(d + "m.midi");
    init_custom(&c, "hero", 0);
    ASSERT_EQ(load_frames(&c), 1);
    load_sounds(&c);
    EXPECT_EQ(sounds_present(), 3);
    EXPECT_NE(c.bg_midi, nullptr);
    remove("log.txt");

    EXPECT_EQ(destroy_custom_data(&c), 0);
    EXPECT_STREQ(c.name, "none");
    EXPECT_EQ(c.uses_datafile, 0);
    EXPECT_EQ(frames_present(), 0);
    EXPECT_EQ(sounds_present(), 0);
    EXPECT_EQ(c.bg_midi, nullptr);
    EXPECT_EQ(c.df, nullptr);
    EXPECT_EQ(log(),
              "    destroying frames\n"
              "    destroying jump med\n"
              "    destroying fall\n"
              "    destroying bg music\n"
              "    destroying bg midi\n");
}

TEST(CustomRecord, InitCustomCutsTheName)
{
    Tcustom c;
    memset(&c, 0x55, sizeof c);
    std::string longname(300, 'n');
    EXPECT_EQ(init_custom(&c, longname.c_str(), 1), 1);
    EXPECT_EQ(strlen(c.name), 127u);
    EXPECT_EQ(c.uses_datafile, 1);
    EXPECT_EQ(c.ok, 0);
    EXPECT_EQ(c.df, nullptr);
    EXPECT_EQ(c.bg_midi, nullptr);
    for (BITMAP *b : c.frame)
        EXPECT_EQ(b, nullptr);
}
