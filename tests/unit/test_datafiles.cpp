// The built data files and the default character, checked against the table
// of object numbers and loaded the way the game loads them.
#include <allegro.h>
#include <gtest/gtest.h>
#include <loadpng.h>

#include <filesystem>
#include <string>

#include "build_config.h"
#include "character_fixtures.h"
#include "characters/custom.h"
#include "data/datafile_ids.h"
#include "data/password.h"
#include "platform/sound.h"

namespace {

std::string run_dir() { return TEST_RUN_DIR; }

std::string data_password()
{
    char key[] = VORLAKEN_DATA_KEY;
    pwd_garble_string(key, DATA_PASSWORD_KEY);
    return key;
}

DATAFILE *load_with(const std::string &path, const std::string &password)
{
    packfile_password(password.c_str());
    DATAFILE *df = load_datafile(path.c_str());
    packfile_password(nullptr);
    return df;
}

int count_objects(DATAFILE *df)
{
    int n = 0;
    while (df[n].type != DAT_END) n++;
    return n;
}

// Loads with colour conversion to 32 bits, as the game does after its mode set.
struct TrueColour {
    int depth, conv;
    TrueColour() : depth(get_color_depth()), conv(get_color_conversion())
    {
        set_color_depth(32);
        set_color_conversion(COLORCONV_TOTAL);
    }
    ~TrueColour()
    {
        set_color_conversion(conv);
        set_color_depth(depth);
    }
};

struct FileCase {
    const char *file;
    bool loader;
    int count;
    int (*type_of)(int);
};
int sfx_type(int i) { return sfx_dat_object_type(i); }

bool has_glyph(FONT *f, int c)
{
    for (int r = 0; r < get_font_ranges(f); r++)
        if (c >= get_font_range_begin(f, r) && c <= get_font_range_end(f, r)) return true;
    return false;
}

}  // namespace

TEST(Datafiles, EachFileMatchesTheObjectTable)
{
    const FileCase cases[] = {
        {"loading.dat", true, LOADING_OBJECT_COUNT, loading_dat_object_type},
        {"data.dat", false, DATA_OBJECT_COUNT, data_dat_object_type},
        {"sfx15.dat", false, SFX_OBJECT_COUNT, sfx_type},
    };
    TrueColour tc;
    for (const FileCase &fc : cases) {
        SCOPED_TRACE(fc.file);
        std::string path = run_dir() + "/data/" + fc.file;
        DATAFILE *df = load_with(path, fc.loader ? VORLAKEN_LOADER_PASSWORD : data_password());
        ASSERT_NE(df, nullptr);
        EXPECT_EQ(count_objects(df), fc.count);
        for (int i = 0; i < count_objects(df) && i < fc.count; i++) EXPECT_EQ(df[i].type, fc.type_of(i)) << "object " << i;
        unload_datafile(df);
    }
}

TEST(Datafiles, WrongPasswordDoesNotLoad)
{
    TrueColour tc;
    EXPECT_EQ(load_with(run_dir() + "/data/data.dat", VORLAKEN_LOADER_PASSWORD), nullptr);
    EXPECT_EQ(load_with(run_dir() + "/data/loading.dat", data_password()), nullptr);
}

// Sizes the drawing code relies on: full-screen pictures, the stripes that tile
// the tower, the meter's fill window and the fonts' line heights.
TEST(Datafiles, PicturesHaveTheSizesTheScreensUse)
{
    TrueColour tc;
    DATAFILE *df = load_with(run_dir() + "/data/data.dat", data_password());
    ASSERT_NE(df, nullptr);
    auto bmp = [&](int n) { return (BITMAP *)df[n].dat; };
    EXPECT_EQ(bmp(DATA_MENU_BACKGROUND)->w, 640);
    EXPECT_EQ(bmp(DATA_MENU_BACKGROUND)->h, 480);
    EXPECT_EQ(bmp(DATA_INSTRUCTIONS)->w, 640);
    EXPECT_EQ(bmp(DATA_INSTRUCTIONS)->h, 480);
    for (int s = 0; s < DATA_STRIPE_COUNT; s++) {
        EXPECT_EQ(bmp(DATA_STRIPE_FIRST + s)->w, 528);  // x 37 to the right wall at 565
        EXPECT_EQ(bmp(DATA_STRIPE_FIRST + s)->h, 128);  // one stripe every 128 rows
    }
    EXPECT_GE(bmp(DATA_TOWER_WALL)->h, 124);              // walls repeat every 124 rows
    EXPECT_GE(bmp(DATA_TOWER_WALL)->w, 94);               // mirrored at -57, meets the stripes at 37
    EXPECT_EQ(bmp(DATA_COMBO_METER)->w, 16);
    EXPECT_GE(bmp(DATA_COMBO_METER)->h, 100);
    for (int set = 0; set < DATA_TILE_SETS; set++) {
        EXPECT_EQ(bmp(DATA_TILES_FIRST + 3 * set + 1)->w, 16);  // middle tiles follow the 16-pixel columns
        EXPECT_EQ(bmp(DATA_TILES_FIRST + 3 * set)->h, bmp(DATA_TILES_FIRST + 3 * set + 1)->h);
    }
    EXPECT_GT(text_height((FONT *)df[DATA_FONT_TITLE].dat), 12);  // menu line step is the height less 12
    EXPECT_LE(text_height((FONT *)df[DATA_FONT_DISPLAY].dat), 10); // statistics lines are 10 apart
    EXPECT_FALSE(is_color_font((FONT *)df[DATA_FONT_DISPLAY].dat)); // drawn in given colours
    EXPECT_FALSE(is_color_font((FONT *)df[DATA_FONT_SMALL].dat));
    EXPECT_TRUE(is_color_font((FONT *)df[DATA_FONT_BIG].dat));      // drawn in their own colours
    EXPECT_TRUE(is_color_font((FONT *)df[DATA_FONT_TITLE].dat));
    EXPECT_TRUE(is_color_font((FONT *)df[DATA_FONT_TEXT].dat));
    unload_datafile(df);
}

// The special characters the game's texts use are real glyphs, not the
// missing-glyph mark: the slider steps, the spacer, the done and rub-out marks.
TEST(Datafiles, FontsCarryTheSpecialCharacters)
{
    TrueColour tc;
    DATAFILE *df = load_with(run_dir() + "/data/data.dat", data_password());
    ASSERT_NE(df, nullptr);
    for (int n = DATA_FONT_BIG; n <= DATA_FONT_SMALL; n++) {
        SCOPED_TRACE(n);
        FONT *f = (FONT *)df[n].dat;
        const char *specials[] = {"{", "}", "\\", "%", "\xA4", "A", "~"};
        for (const char *s : specials) {
            EXPECT_TRUE(has_glyph(f, (unsigned char)s[0])) << s;
            EXPECT_GT(text_length(f, s), 0) << s;
        }
        // the longest big message fits across the screen
        if (n == DATA_FONT_BIG) {
            EXPECT_LE(text_length(f, "DO YOU REALLY WANT TO EXIT?"), 630);
        }
        // the menu font's spacer is a narrow gap ("Music" is already about as wide as "Sound")
        if (n == DATA_FONT_TITLE) {
            EXPECT_GT(text_length(f, "\\"), 0);
            EXPECT_LT(text_length(f, "\\\\"), text_length(f, "Sound") / 4);
        }
    }
    unload_datafile(df);
}

// Every sound object decodes with the game's own decoder.
TEST(Datafiles, EverySoundDecodes)
{
    DATAFILE *df = load_with(run_dir() + "/data/sfx15.dat", data_password());
    ASSERT_NE(df, nullptr);
    ASSERT_EQ(count_objects(df), SFX_OBJECT_COUNT);
    for (int i = 0; i < SFX_OBJECT_COUNT; i++) {
        SAMPLE *s = getSampleFromOggDatafile(df, i);
        ASSERT_NE(s, nullptr) << "object " << i;
        EXPECT_GT(s->len, 1000u) << "object " << i;
        destroy_sample(s);
    }
    // the tunes are long enough to loop as music
    SAMPLE *beat = getSampleFromOggDatafile(df, SFX_BG_BEAT);
    ASSERT_NE(beat, nullptr);
    EXPECT_GT((double)beat->len / beat->freq, 8.0);
    destroy_sample(beat);
    unload_datafile(df);
}

// The default character loads through the game's own loader: its sheet yields
// fifteen frames and every sound of its text file loads.
TEST(Datafiles, DefaultCharacterLoads)
{
    register_png_file_type();
    charfix::TempWorld world;
    std::filesystem::copy(run_dir() + "/characters/gorvin_the_skimbo", "characters/gorvin_the_skimbo",
                          std::filesystem::copy_options::recursive);
    Tcustom c;
    init_custom(&c, "gorvin_the_skimbo", 0);
    ASSERT_EQ(load_frames(&c), 1);
    EXPECT_TRUE(charfix::Alerts::list().empty());
    for (int i = 0; i < CUSTOM_FRAMES; i++) {
        ASSERT_NE(c.frame[i], nullptr) << i;
        EXPECT_EQ(c.frame[i]->h, c.frame[0]->h) << i;  // every frame stands on frame 0's height
        EXPECT_GE(c.frame[i]->w, 22) << i;              // wide enough for both feet
    }
    EXPECT_EQ(load_sounds(&c), 1);
    for (int i = 0; i < 3; i++) EXPECT_NE(c.jump_sound[i], nullptr) << i;
    EXPECT_NE(c.falling, nullptr);
    EXPECT_NE(c.edge, nullptr);
    EXPECT_NE(c.yo, nullptr);
    EXPECT_NE(c.wazup, nullptr);
    RGB pal[256];
    int uses_df = -1;
    BITMAP *preview = load_character_bmp("gorvin_the_skimbo", &uses_df, pal);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(uses_df, 0);
    EXPECT_EQ(preview->w, c.frame[0]->w);
    destroy_bitmap(preview);
    destroy_custom_data(&c);
}
