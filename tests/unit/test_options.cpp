// The options record, its checksum, and the settings file "tower.cfg".
#include "records_test_util.h"

#include "records/hisc.h"
#include "records/options.h"
#include "records/profile.h"

#include <cstring>

using namespace records_test;

namespace {

// Zeroes the whole record before resetting it, so bytes that reset_options leaves alone, padding
// and string tails included, are zero. The byte round trip and the checksum comparisons below need
// two equal records to be equal byte for byte.
Toptions fresh_defaults()
{
    Toptions o;
    memset(&o, 0, sizeof o);
    reset_options(&o);
    return o;
}

// Fixes the stored layout of the record: checksum at 4, jump_hold at 8, start_speed at 24,
// msc_volume at 36, sort_method at 44, fixed texts at 48 and 64, posterSrc at 336, lastProfile at
// 596 and timesStarted at 628, all little-endian.
TEST(Options, DefaultsAndTheirStoredBytes)
{
    Toptions o = fresh_defaults();
    EXPECT_EQ(o.flash, 0);
    EXPECT_EQ(o.full_screen, 0);
    EXPECT_EQ(o.jump_hold, 1);
    EXPECT_EQ(o.msc_volume, 150);
    EXPECT_EQ(o.snd_volume, 150);
    EXPECT_EQ(o.floor_shrink, 1);
    EXPECT_EQ(o.speed_increase, 1);
    EXPECT_EQ(o.start_speed, 5);
    EXPECT_EQ(o.floor_size, 1);
    EXPECT_EQ(o.gravity, 1);
    EXPECT_EQ(o.sort_method, 1);
    EXPECT_EQ(o.timesStarted, 0);
    EXPECT_STREQ(o.lastProfile, "guest");
    EXPECT_EQ(strlen(o.posterUrl), 45u);
    EXPECT_STREQ(o.posterSrc, "default.dat");
    EXPECT_EQ(o.posterSize, 0);   // no data/com/default.dat here

    // Values other than the defaults, so reading offsets 4 and 628 shows these fields were really
    // written there and did not just happen to read as zero.
    o.checksum = 0x11223344;
    o.timesStarted = 7;
    unsigned char b[OPTIONS_RECORD_SIZE];
    options_to_bytes(&o, b);
    std::vector<unsigned char> v(b, b + sizeof b);
    EXPECT_EQ(le32(v, 4), 0x11223344u);
    EXPECT_EQ(le32(v, 8), 1u);     // jump_hold
    EXPECT_EQ(le32(v, 24), 5u);    // start_speed
    EXPECT_EQ(le32(v, 36), 150u);  // msc_volume
    EXPECT_EQ(le32(v, 44), 1u);    // sort_method
    EXPECT_EQ(memcmp(b + 48, "2001-12-22", 11), 0);
    EXPECT_EQ(memcmp(b + 64, "1111-22-33", 11), 0);
    EXPECT_EQ(memcmp(b + 336, "default.dat", 12), 0);
    EXPECT_EQ(memcmp(b + 596, "guest", 6), 0);
    EXPECT_EQ(le32(v, 628), 7u);

    // Fills the target with 0x5a first, so every byte that options_from_bytes fails to write
    // differs from o and the memcmp catches it.
    Toptions back;
    memset(&back, 0x5a, sizeof back);
    options_from_bytes(&back, b);
    EXPECT_EQ(memcmp(&back, &o, sizeof o), 0);
}

TEST(Options, ChecksumCoversTheSettingsAndPosterFieldsOnly)
{
    Toptions o = fresh_defaults();
    const int base = generate_options_checksum(&o);
    EXPECT_EQ(base, (int)0x7AE3426E);   // fixed by the stored format

    // covered means the change must alter the checksum. posterUrl[200], past the string's
    // terminator, is covered, so the sum runs over the whole array. timesStarted, sort_method,
    // lastProfile and checksum are left out, so these can change without the loaded record being
    // thrown away.
    struct Change {
        const char *what;
        void (*apply)(Toptions *);
        bool covered;
    } changes[] = {
        {"msc_volume", [](Toptions *x) { x->msc_volume++; }, true},
        {"flash", [](Toptions *x) { x->flash = 1; }, true},
        {"posterSize", [](Toptions *x) { x->posterSize = 3; }, true},
        {"posterUrl", [](Toptions *x) { x->posterUrl[3] ^= 1; }, true},
        {"posterUrl after terminator", [](Toptions *x) { x->posterUrl[200] = 'k'; }, true},
        {"updateDate", [](Toptions *x) { x->updateDate[9] = '3'; }, true},
        {"posterDate", [](Toptions *x) { x->posterDate[15] = 1; }, true},
        {"timesStarted", [](Toptions *x) { x->timesStarted = 99; }, false},
        {"sort_method", [](Toptions *x) { x->sort_method = 3; }, false},
        {"lastProfile", [](Toptions *x) { strcpy(x->lastProfile, "anna"); }, false},
        {"checksum", [](Toptions *x) { x->checksum = 12345; }, false},
    };
    for (const Change &c : changes) {
        // Each change goes on a fresh copy, so the cases do not add up.
        Toptions t = o;
        c.apply(&t);
        EXPECT_EQ(generate_options_checksum(&t) != base, c.covered) << c.what;
    }
    // The same moved between places counts differently.
    Toptions a = o, b = o;
    // In both records flash + jump_hold is 2 (1 + 1 and 0 + 2), so a plain sum of fields would
    // match. The checksum must weigh each field by its place.
    a.flash = 1;
    a.jump_hold = 1;
    b.flash = 0;
    b.jump_hold = 2;
    EXPECT_NE(generate_options_checksum(&a), generate_options_checksum(&b));
}

// Shares the global options and hisc_tables with the code under test. SetUp creates the tables and
// TearDown destroys them, and sort_method goes back to 1 because it outlives each test.
class ConfigFile : public RecordsDir {
protected:
    void SetUp() override
    {
        RecordsDir::SetUp();
        // Clears whatever an earlier test left in the global record.
        memset(&options, 0, sizeof options);
        ASSERT_EQ(create_hisc_tables(), 1);
    }
    void TearDown() override
    {
        destroy_hisc_tables();
        options.sort_method = 1;
        RecordsDir::TearDown();
    }
    // A settings file with distinct tables and options, unpacked.
    std::vector<unsigned char> written()
    {
        // Sets non-default options and names every post "p<t>_<i>" with value 1000*(t+1)-i, so
        // table 7 post 2 gets 7998. Then saves and returns the unpacked file bytes.
        reset_options(&options);
        options.timesStarted = 4;
        options.msc_volume = 77;
        strcpy(options.lastProfile, "anna");
        options.sort_method = 3;
        for (int t = 0; t < NUM_HISC_TABLES; t++)
            for (int i = 0; i < HISC_POSTS; i++) {
                snprintf(hisc_tables[t]->posts[i].name, 32, "p%d_%d", t, i);
                hisc_tables[t]->posts[i].value = 1000 * (t + 1) - i;
            }
        EXPECT_EQ(save_config(), 0);
        return unpack_file("tower.cfg");
    }
    // Packs the bytes back into the file, then fills every table with "Gorvin" entries and zeroes
    // options before loading. Anything load_config does not replace can then be told apart from
    // what it read.
    void reload(const std::vector<unsigned char> &content)
    {
        ASSERT_TRUE(pack_file("tower.cfg", content));
        memset(&options, 0, sizeof options);
        for (int t = 0; t < NUM_HISC_TABLES; t++)
            reset_hisc_table(hisc_tables[t], "Gorvin", 1000, 0);
        options.sort_method = 1;
        EXPECT_EQ(load_config(), 1);
    }
    // True only if every post carries that name and a value of 0.
    bool table_is(int t, const char *name)
    {
        for (int i = 0; i < HISC_POSTS; i++)
            if (strcmp(hisc_tables[t]->posts[i].name, name) || hisc_tables[t]->posts[i].value)
                return false;
        return true;
    }
};

TEST_F(ConfigFile, MissingFileGivesDefaultsAndKeepsTheTables)
{
    // 0 means there was no file to read. The options get their defaults, and the tables keep what
    // SetUp gave them.
    EXPECT_EQ(load_config(), 0);
    EXPECT_STREQ(options.lastProfile, "guest");
    EXPECT_EQ(options.timesStarted, 0);
    EXPECT_EQ(options.msc_volume, 150);
    for (int t = 0; t < NUM_HISC_TABLES; t++)
        EXPECT_TRUE(table_is(t, "Gorvin")) << t;
    std::string log = read_text("log.txt");
    EXPECT_NE(log.find("Loading config file\n *** failed\nResetting to default config\n"),
              std::string::npos);
}

TEST_F(ConfigFile, SavedFileUnpacksTo3632BytesAndReadsBack)
{
    std::vector<unsigned char> b = written();
    // A 632-byte record followed by tables of 200 bytes each, 40 per post: 632 + 15*200 = 3632.
    // Table 14's post 4 name therefore starts at 632 + 2800 + 160.
    ASSERT_EQ(b.size(), (size_t)CONFIG_FILE_SIZE);
    EXPECT_EQ(CONFIG_FILE_SIZE, 3632);
    EXPECT_EQ(le32(b, 44), 3u);   // the browser's sort order is stored
    EXPECT_EQ(memcmp(b.data() + 632, "p0_0", 5), 0);
    EXPECT_EQ(memcmp(b.data() + 632 + 14 * 200 + 4 * 40, "p14_4", 6), 0);

    reload(b);
    EXPECT_EQ(options.timesStarted, 4);
    EXPECT_EQ(options.msc_volume, 77);
    EXPECT_STREQ(options.lastProfile, "anna");
    EXPECT_EQ(options.sort_method, 3);
    EXPECT_EQ(hisc_tables[7]->posts[2].value, 7998u);
    EXPECT_STREQ(hisc_tables[7]->posts[2].name, "p7_2");
    // A successful save leaves no temporary file beside the settings file.
    EXPECT_EQ(temporaries_of("tower.cfg"), "");
}

TEST_F(ConfigFile, TamperTable)
{
    const std::vector<unsigned char> good = written();
    struct Case {
        const char *what;
        size_t at;
        unsigned char xor_with;
        bool record_kept;
    } cases[] = {
        {"timesStarted", 628, 0x01, true},
        {"lastProfile", 596, 0x02, true},   // "anna" -> "cnna"
        {"sort_method", 44, 0x03, true},    // 3 -> 0, clamped to 1
        {"msc_volume", 36, 0x01, false},
        {"posterUrl", 80 + 10, 0x01, false},
        {"checksum", 4, 0x80, false},
    };
    // The single byte flip in each case decides the outcome. A flip in a field outside the
    // checksum keeps the record. A flip in a covered field resets it to defaults (msc_volume 150,
    // lastProfile "guest", sort_method 1). In every case the tables still load, since they are
    // checked apart from the record.
    for (const Case &c : cases) {
        std::vector<unsigned char> b = good;
        b[c.at] ^= c.xor_with;
        reload(b);
        EXPECT_EQ(options.msc_volume, c.record_kept ? 77 : 150) << c.what;
        if (!c.record_kept) {
            EXPECT_EQ(options.sort_method, 1) << c.what;   // the browser sorts by name again
        }
        EXPECT_STREQ(options.lastProfile, c.record_kept ? (c.at == 596 ? "cnna" : "anna") : "guest")
            << c.what;
        for (int t = 0; t < NUM_HISC_TABLES; t++)
            EXPECT_STREQ(hisc_tables[t]->posts[0].name, ("p" + std::to_string(t) + "_0").c_str());
    }
    // sort_method 3 ^ 3 gives 0, which the loader raises to 1.
    std::vector<unsigned char> b = good;
    b[44] ^= 0x03;
    reload(b);
    EXPECT_EQ(options.sort_method, 1);
}

TEST_F(ConfigFile, OneChangedNameByteRefillsOnlyThatTable)
{
    std::vector<unsigned char> b = written();
    // Flips the second name byte of table 6's post 2. Only table 6 is refilled with "QFN" entries
    // of value 0, while the record and the other 14 tables load as saved.
    b[632 + 6 * 200 + 2 * 40 + 1] ^= 0x01;
    reload(b);
    EXPECT_EQ(options.msc_volume, 77);
    for (int t = 0; t < NUM_HISC_TABLES; t++) {
        if (t == 6) {
            EXPECT_TRUE(table_is(t, "QFN"));
        } else {
            EXPECT_EQ(hisc_tables[t]->posts[4].value, 1000u * (t + 1) - 4) << t;
        }
    }
}

TEST_F(ConfigFile, ShortFileResetsTheRecordAndFailsUnreadTables)
{
    std::vector<unsigned char> b = written();
    // 1082 bytes: the record, tables 0 and 1 whole, and 50 bytes of table 2. Table 1's post 0
    // keeps 1000*2-0 = 2000, while table 2 and every table after it are refilled.
    b.resize(632 + 2 * 200 + 50);
    reload(b);
    EXPECT_EQ(hisc_tables[1]->posts[0].value, 1999u + 1);
    EXPECT_TRUE(table_is(2, "QFN"));
    EXPECT_TRUE(table_is(14, "QFN"));

    // With fewer than 632 bytes the record itself cannot be read, so it takes its defaults and
    // even table 0 is refilled.
    b.resize(300);   // the record itself is cut: defaults
    reload(b);
    EXPECT_EQ(options.msc_volume, 150);
    EXPECT_STREQ(options.lastProfile, "guest");
    EXPECT_TRUE(table_is(0, "QFN"));
}

TEST_F(ConfigFile, StoredValuesOutsideTheirRangesAreClamped)
{
    reset_options(&options);
    options.flash = 9;
    options.floor_size = -4;
    options.start_speed = 77;
    options.gravity = 3;
    options.msc_volume = 9999;
    options.snd_volume = -1;
    options.jump_hold = 5;
    options.floor_shrink = -1;
    options.speed_increase = 42;
    options.sort_method = 12;
    // save_config writes a checksum over these odd values, so only the loader's range checks
    // change them: 9999 becomes 250, -1 becomes 0, and sort_method 12 becomes 4.
    ASSERT_EQ(save_config(), 0);   // a valid checksum over the odd values
    reload(unpack_file("tower.cfg"));
    EXPECT_EQ(options.flash, 2);
    EXPECT_EQ(options.floor_size, 0);
    EXPECT_EQ(options.start_speed, 5);
    EXPECT_EQ(options.gravity, 2);
    EXPECT_EQ(options.msc_volume, 250);
    EXPECT_EQ(options.snd_volume, 0);
    EXPECT_EQ(options.jump_hold, 1);
    EXPECT_EQ(options.floor_shrink, 1);
    EXPECT_EQ(options.speed_increase, 1);
    EXPECT_EQ(options.sort_method, 4);
}

TEST_F(ConfigFile, LastProfileThatCannotNameAFolderBecomesGuest)
{
    const std::vector<unsigned char> good = written();
    // Names with a path separator, a leading dot, no characters or a control character. Each turns
    // into "guest", but lastProfile lies outside the checksum, so msc_volume stays 77.
    const char *bad[] = {"../x", "a/b", ".hidden", "..", "", "tab\there"};
    for (const char *name : bad) {
        std::vector<unsigned char> b = good;
        memset(b.data() + 596, 0, 32);
        memcpy(b.data() + 596, name, strlen(name));
        reload(b);
        EXPECT_STREQ(options.lastProfile, "guest") << name;
        EXPECT_EQ(options.msc_volume, 77) << name;   // the record itself stays
    }
    std::vector<unsigned char> b = good;
    // Fills all 32 bytes with no terminator, which must also give "guest".
    memset(b.data() + 596, 'a', 32);   // no terminator
    reload(b);
    EXPECT_STREQ(options.lastProfile, "guest");
}

TEST_F(ConfigFile, FailedSaveReportsAndKeepsTheOldFile)
{
    std::vector<unsigned char> before = written();
    std::vector<unsigned char> packed = read_bytes("tower.cfg");
    {
        FixedTempName fixed;
        // A directory already holds the temporary file's name that is expected while fixed is in
        // scope. The save fails with -1, logs the failure, and leaves the packed file exactly as
        // it was.
        ASSERT_EQ(mkdir("tower.cfg.fixed0.tmp", 0777), 0);   // the temporary file cannot be made
        options.msc_volume = 5;
        EXPECT_EQ(save_config(), -1);
        EXPECT_EQ(read_bytes("tower.cfg"), packed);
        EXPECT_NE(read_text("log.txt").find("  saving config and scores\n    *** failed\n"),
                  std::string::npos);
        ASSERT_EQ(rmdir("tower.cfg.fixed0.tmp"), 0);
    }

    // The rename over the old file fails: the temporary file goes, the old one stays.
    ASSERT_EQ(rename("tower.cfg", "keep.cfg"), 0);
    ASSERT_EQ(mkdir("tower.cfg", 0777), 0);
    // tower.cfg is now a directory with an entry in it, so the final rename cannot put the new
    // file there. The save returns -1 and the temporary file must be gone.
    ASSERT_EQ(mkdir("tower.cfg/x", 0777), 0);
    EXPECT_EQ(save_config(), -1);
    EXPECT_EQ(temporaries_of("tower.cfg"), "");
}

}  // namespace
