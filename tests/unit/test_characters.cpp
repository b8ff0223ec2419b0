// Discovery of the characters in the characters folder, the choice by the
// profile's last_avatar, and the default character that ships with the game.
#include <gtest/gtest.h>
#include <allegro.h>
#include <loadpng.h>

#include <algorithm>
#include <set>

#include "character_fixtures.h"
#include "characters/characters.h"
#include "characters/custom.h"
#include "ui/character_choice.h"
#include "ui/menu.h"
#include "records/profile.h"

using namespace charfix;

namespace {

// Each test gets its own TempWorld and a profile whose last_avatar is gorvin_the_skimbo. The
// constructor points the global profile at that profile and zeroes curr_char and play_char. The
// destructor frees the character table and restores all of these, so no test sees another test's
// table or choice.
struct CharactersTest : ::testing::Test {
    TempWorld world;
    Tprofile me{};
    // This is initialised from the global before the constructor body points profile at me, so it
    // holds the pointer the destructor restores.
    Tprofile *old_profile = profile;
    CharactersTest()
    {
        snprintf(me.last_avatar, sizeof me.last_avatar, "%s", "gorvin_the_skimbo");
        profile = &me;
        curr_char = 0;
        play_char.value = 0;
        play_char.max = 0;
    }
    ~CharactersTest() override
    {
        destroy_characters();
        profile = old_profile;
        curr_char = 0;
        play_char.value = 0;
        play_char.max = 0;
    }
    void good(const std::string &name)
    {
        // Makes a character that loads: its text names sheet.png, and that sheet is written beside
        // it at 608 by 56 with classic_rects(15).
        std::string d = make_character(name, "[frames] sheet.png\n");
        save_sheet(d + "sheet.png", 608, 56, classic_rects(15));
    }
    // The text names missing.png, which is never written, so loading the preview fails and raises
    // an alert.
    void broken(const std::string &name) { make_character(name, "[frames] missing.png\n"); }
    // The table follows the order of the folder scan, so tests compare its names as a set.
    std::set<std::string> table_names()
    {
        std::set<std::string> s;
        for (int i = 0; i < num_chars; i++)
            s.insert(characters[i].name);
        return s;
    }
    // The match is exact and case-sensitive, and the result is -1 when no entry has that name.
    int index_of(const std::string &name)
    {
        for (int i = 0; i < num_chars; i++)
            if (name == characters[i].name)
                return i;
        return -1;
    }
};

}  // namespace

// Of the eight entries made, only alpha and gamma may pass. broken fails to load, .hidden starts
// with a dot, notxt has no notxt.txt, plain.txt is not a folder, dirtxt.txt is a folder, and the
// 64-character name is logged as skipped.
TEST_F(CharactersTest, OnlyFoldersWithTheirTextFileAreCharacters)
{
    good("alpha");
    broken("broken");
    good("gamma");
    good(".hidden");                                    // leading dot
    fs::create_directories("characters/notxt");         // no text file
    write_file("characters/notxt/other.txt", "[frames] sheet.png\n");
    write_file("characters/plain.txt", "[frames] x\n");  // a plain file
    fs::create_directories("characters/dirtxt/dirtxt.txt");  // a folder, not a file
    std::string longname(64, 'l');                      // the profile keeps 63
    good(longname);

    // check_characters gives 1 when at least one character loads, and play_char.max holds the last
    // index, num_chars - 1.
    ASSERT_EQ(check_characters(), 1);
    EXPECT_EQ(num_chars, 2);
    EXPECT_EQ(table_names(), (std::set<std::string>{"alpha", "gamma"}));
    EXPECT_EQ(play_char.max, 1);
    for (int i = 0; i < num_chars; i++) {
        EXPECT_EQ(characters[i].ok, 1);
        ASSERT_NE(characters[i].bmp, nullptr);
        EXPECT_EQ(characters[i].bmp->w, 32);
        EXPECT_EQ(characters[i].uses_datafile, 0);
    }
    // The log must name the searched folder by its full path, each folder tried, and an ok or
    // error verdict for each character text file.
    std::string log = read_file("log.txt");
    std::string base = world.dir() + "/characters/";
    EXPECT_NE(log.find("Searching " + base + " for characters\n"), std::string::npos);
    EXPECT_NE(log.find("\n" + base + "alpha\n"), std::string::npos);
    EXPECT_NE(log.find(" alpha (" + base + "alpha/alpha.txt): ok\n"), std::string::npos);
    EXPECT_NE(log.find(" broken (" + base + "broken/broken.txt): error\n"), std::string::npos);
    EXPECT_NE(log.find("skipped " + base + longname), std::string::npos);
    ASSERT_EQ(Alerts::list().size(), 1u);  // the broken preview
    EXPECT_EQ(Alerts::list()[0].first, "failed depth loading: characters/broken/missing.png");
}

// A missing characters folder and a folder of only broken characters both give 0 and an empty
// table; with no folder the table pointer also stays null.
TEST_F(CharactersTest, NothingUsable)
{
    // no characters folder at all
    fs::remove_all("characters");
    EXPECT_EQ(check_characters(), 0);
    EXPECT_EQ(characters, nullptr);
    EXPECT_EQ(num_chars, 0);

    // only broken characters
    broken("one");
    broken("two");
    EXPECT_EQ(check_characters(), 0);
    EXPECT_EQ(num_chars, 0);
}

// Matching against last_avatar ignores case. Both hero and HERO match Hero, and the later table
// index wins. Because the scan order is not fixed, the expected index is the larger of the two.
TEST_F(CharactersTest, LastCaseBlindMatchOfLastAvatarWins)
{
    good("hero");
    good("HERO");
    good("zed");
    snprintf(me.last_avatar, sizeof me.last_avatar, "%s", "Hero");
    ASSERT_EQ(check_characters(), 1);
    ASSERT_EQ(num_chars, 3);
    int last = std::max(index_of("hero"), index_of("HERO"));
    EXPECT_EQ(curr_char, last);
    EXPECT_EQ(play_char.value, last);

    snprintf(me.last_avatar, sizeof me.last_avatar, "%s", "ZED");
    set_current_avatar();
    EXPECT_EQ(curr_char, index_of("zed"));
    EXPECT_EQ(play_char.value, index_of("zed"));

    // A name that matches nothing leaves both curr_char and play_char.value where they were.
    snprintf(me.last_avatar, sizeof me.last_avatar, "%s", "nobody");
    set_current_avatar();
    EXPECT_EQ(curr_char, index_of("zed"));  // unchanged
    EXPECT_EQ(play_char.value, index_of("zed"));

    // the table's own choice, without the menu
    play_char.value = -7;
    // select_character returns the chosen index or -1, and it moves curr_char only on a match. It
    // never writes play_char.value, which the -7 sentinel shows.
    EXPECT_EQ(select_character("nobody"), -1);
    EXPECT_EQ(curr_char, index_of("zed"));
    EXPECT_EQ(select_character("hERO"), last);
    EXPECT_EQ(curr_char, last);
    EXPECT_EQ(play_char.value, -7);
}

TEST_F(CharactersTest, FoldersVanishingBetweenScansLeaveNoEmptySlots)
{
    // the first broken preview removes every text file: characters not yet
    // loaded drop out of the second pass after being counted in the first
    good("good");
    broken("brokena");
    broken("brokenb");
    // A static local needs no capture, so the lambda below stays captureless.
    static bool fired;
    fired = false;
    set_character_alert([](const char *, const char *) {
        if (fired)
            return;
        fired = true;
        for (const char *n : {"good", "brokena", "brokenb"})
            remove((std::string("characters/") + n + "/" + n + ".txt").c_str());
    });
    int r = check_characters();
    ASSERT_TRUE(fired);
    // Whether good loads before the first broken preview fires depends on scan order. So the table
    // holds either good alone or nothing, and no slot may be left unloaded.
    EXPECT_LE(num_chars, 1);
    EXPECT_EQ(r, num_chars > 0 ? 1 : 0);
    for (int i = 0; i < num_chars; i++) {
        EXPECT_NE(characters[i].bmp, nullptr);
        EXPECT_EQ(characters[i].ok, 1);
        EXPECT_STREQ(characters[i].name, "good");
    }
}

// A character whose text names a datafile takes its preview from the packed file and is marked
// uses_datafile.
TEST_F(CharactersTest, PackedCharacterIsFound)
{
    std::string d = make_character("packed", "[datafile] packed.dat\n");
    ASSERT_TRUE(save_packed(d + "packed.dat", character_objects(25)));
    ASSERT_EQ(check_characters(), 1);
    ASSERT_EQ(num_chars, 1);
    EXPECT_EQ(characters[0].uses_datafile, 1);
    EXPECT_EQ(characters[0].bmp->w, 11);
}

// The default character that ships with the game, from a copy of the run folder's.
TEST(DefaultCharacter, LoadsAllFramesAndSounds)
{
    // The test is skipped when the run folder lacks the built default character.
    fs::path shipped = fs::path(TEST_RUN_DIR) / "characters" / "gorvin_the_skimbo";
    if (!fs::exists(shipped / "gorvin_the_skimbo.txt"))
        GTEST_SKIP() << "default character not built into " << shipped;
    TempWorld world;
    // Registers PNG loading with the library so the copied PNG files can be read.
    register_png_file_type();
    fs::copy(shipped, "characters/gorvin_the_skimbo", fs::copy_options::recursive);

    int uses = -1;
    PALETTE pal;
    // This call also reports through uses whether the character is packed, and init_custom below
    // needs that value.
    BITMAP *preview = load_character_bmp("gorvin_the_skimbo", &uses, pal);
    ASSERT_NE(preview, nullptr);
    destroy_bitmap(preview);
    EXPECT_TRUE(Alerts::list().empty());

    Tcustom c;
    init_custom(&c, "gorvin_the_skimbo", uses);
    ASSERT_EQ(load_frames(&c), 1);
    for (BITMAP *b : c.frame)
        EXPECT_NE(b, nullptr);
    EXPECT_EQ(load_sounds(&c), 1);

    // every sound the character names is loaded
    std::string txt = read_file("characters/gorvin_the_skimbo/gorvin_the_skimbo.txt");
    struct Slot {
        const char *tag;
        bool loaded;
    } slots[] = {
        {"[jumplo]", c.jump_sound[0] != NULL}, {"[jumpmed]", c.jump_sound[1] != NULL},
        {"[jumphi]", c.jump_sound[2] != NULL}, {"[greeting]", c.yo != NULL},
        {"[pause]", c.wazup != NULL},          {"[death]", c.falling != NULL},
        {"[edge]", c.edge != NULL},
        {"[bgmusic]", c.bg_music != NULL || c.bg_midi != NULL},
    };
    for (const Slot &s : slots) {
        // A tag counts as named when it starts a line of the text, either after a newline or at
        // offset 0. A packed character (uses == 1) is held to every slot.
        bool named = uses == 1 || txt.find(std::string("\n") + s.tag) != std::string::npos ||
                     txt.rfind(s.tag, 0) == 0;
        if (named) {
            EXPECT_TRUE(s.loaded) << s.tag;
        }
    }
    // No file that the character's text names may have failed to open.
    EXPECT_EQ(read_file("log.txt").find("could not open"), std::string::npos);
    destroy_custom_data(&c);
}
