// Profiles: the stored file byte for byte, round trips, damaged files, creation and deletion.
#include "records_test_util.h"

#include "platform/control.h"
#include "records/profile.h"

#include <cstring>
#include <grp.h>
#include <sys/wait.h>
#include <memory>

using namespace records_test;

namespace {

// unique_ptr deleter: the profiles that create_profile and load_profile return are released with
// free.
struct FreeProfile {
    void operator()(Tprofile *p) const { free(p); }
};
using ProfilePtr = std::unique_ptr<Tprofile, FreeProfile>;

// Today's date in the profile's own text form, the value create and save write into records.
std::string today()
{
    char d[16];
    profile_date_text(d, time(nullptr));
    return d;
}

// Paths of the stored record and its statistics text for the handle "anna", relative to the
// working folder.
const char *VKP = "profiles/anna/anna.vkp";
const char *STATS = "profiles/anna/anna_stats.txt";

// Adds a freshly initialised global ctrl to RecordsDir's setup, since create and load change the
// player's controls.
class ProfileFile : public RecordsDir {
protected:
    void SetUp() override
    {
        RecordsDir::SetUp();
        init_control(&ctrl);
    }
    // A stored file with its checksum made right again after an edit.
    static void fix_checksum(std::vector<unsigned char> &b)
    {
        // The checksum word sits at byte 40 of the stored file, little-endian; rewriting it after
        // an edit lets the file pass the checksum so a test reaches the checks behind it.
        put_le32(b, 40, (uint32_t)profile_checksum_of_bytes(b.data()));
    }
    // Values a default profile does not carry (left key 1, fire key 2, joystick on), so any change
    // a load or create makes to ctrl shows up.
    static Tcontrol sentinel_controls()
    {
        Tcontrol c;
        init_control(&c);
        c.key_left = 1;
        c.key_fire = 2;
        c.use_joy = 1;
        return c;
    }
    static bool same_controls(const Tcontrol &a, const Tcontrol &b)
    {
        // Compares use_joy, every key field and flags one by one.
        return a.use_joy == b.use_joy && a.key_left == b.key_left && a.key_right == b.key_right &&
               a.key_up == b.key_up && a.key_down == b.key_down && a.key_fire == b.key_fire &&
               a.key_enter == b.key_enter && a.key_pause == b.key_pause && a.flags == b.flags;
    }
};

TEST_F(ProfileFile, NewProfileFileByteForByte)
{
    // A non-default value first, so the later check that key_left became KEY_LEFT proves creation
    // reset the controls.
    ctrl.key_left = 3;   // a new profile starts with the default controls
    ProfilePtr p(create_profile("anna", 0));
    ASSERT_TRUE(p);
    EXPECT_EQ(ctrl.key_left, KEY_LEFT);

    std::vector<unsigned char> want(PROFILE_FILE_SIZE, 0);
    // The header "VKP140" followed by the handle from byte 6; the zeroed vector supplies the
    // terminators.
    memcpy(&want[0], "VKP140anna", 10);
    put_le32(want, 1244, 0);      // flash
    put_le32(want, 1248, 1);      // jump_hold
    memcpy(&want[1252], "gorvin_the_skimbo", 17);
    put_le32(want, 1316, 0);      // start_floor
    put_le32(want, 1320, 150);    // msc_volume
    put_le32(want, 1324, 150);    // snd_volume
    const std::string d = today();
    memcpy(&want[1328], d.c_str(), d.size());
    memcpy(&want[1344], d.c_str(), d.size());
    // The control block: use_joy 0, then seven key codes, each a little-endian word; KEY_LEFT and
    // KEY_P are pinned below because the file stores their numbers.
    const uint32_t keys[] = {0, KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_SPACE, KEY_ENTER, KEY_P};
    for (int i = 0; i < 8; i++)
        put_le32(want, 1360 + 4 * i, keys[i]);
    EXPECT_EQ(KEY_LEFT, 82);
    EXPECT_EQ(KEY_P, 16);
    fix_checksum(want);

    std::vector<unsigned char> got = read_bytes(VKP);
    // 1396 bytes: the record ends at 1360 and the control block fills the last 36, the eight words
    // and four bytes after them.
    ASSERT_EQ(got.size(), 1396u);
    EXPECT_EQ(got, want);
    // The returned profile carries the same checksum as word 40 of the file.
    EXPECT_EQ((int)le32(got, 40), p->checksum);
    EXPECT_TRUE(is_dir("profiles/anna/replays"));
    // No temporary file is left next to the profile after its write.
    EXPECT_EQ(temporaries_of("profiles/anna/anna.vkp"), "");
}

TEST_F(ProfileFile, NewProfileStatisticsTextByteForByte)
{
    ProfilePtr p(create_profile("anna", 0));
    ASSERT_TRUE(p);
    const std::string d = today();
    const std::string want =
        "VORLAKEN 1.4 PROFILE\n"
        "**********************************************\n"
        "Profile name:          anna\n"
        "Last updated:          " + d + "\n"
        "Rank:                  no rank\n"
        "Created:               " + d + "\n"
        "\n"
        "Time played:           none\n"
        "Games played:          0" + std::string(17, ' ') + "Custom games played:      0\n"
        "Games quit:            0\n"
        "\n"
        "Best score ever:          0\n"
        "Total score:              0\n"
        "\n"
        "Highest floor ever:       0\n"
        "Floors jumped:            0\n"
        "\n"
        "Best combo ever:          0\n"
        "Combos jumped:            0\n"
        "\n"
        "Total jumps:    0\n"
        "\n"
        "\n";
    EXPECT_EQ(read_text(STATS), want);
}

// The checksum of a hand-built record is pinned, so any change to the stored layout or to the
// checksum's sum fails here.
TEST(ProfileChecksum, PinnedForAFixedRecord)
{
    Tprofile p;
    memset(&p, 0, sizeof p);
    memcpy(p.header, "VKP140", 6);
    strcpy(p.handle, "anna");
    strcpy(p.last_avatar, "gorvin_the_skimbo");
    p.jump_hold = 1;
    p.msc_volume = p.snd_volume = 150;
    strcpy(p.creationDate, "2009-03-07");
    strcpy(p.saveDate, "2009-03-07");
    EXPECT_EQ(generate_profile_checksum(&p), (int)0x527A6635);   // fixed by the stored format
    // The checksum field is skipped: setting it changes neither the result nor the field itself.
    p.checksum = 123;   // the checksum word itself is not covered
    EXPECT_EQ(generate_profile_checksum(&p), (int)0x527A6635);
    EXPECT_EQ(p.checksum, 123);
    // The last byte of the last replay name, to show the sum reaches the record's end.
    p.best_replay_names[31][31] = 'x';   // every word counts, to the last byte
    EXPECT_NE(generate_profile_checksum(&p), (int)0x527A6635);
}

TEST(ProfileDates, LocalCalendarDayWithLeadingZeros)
{
    struct {
        int y, m, d;
        const char *text;
    } cases[] = {{2009, 3, 7, "2009-03-07"}, {2010, 11, 12, "2010-11-12"},
                 {1999, 12, 31, "1999-12-31"}, {2024, 2, 29, "2024-02-29"}};
    for (auto &c : cases) {
        struct tm tmv;
        memset(&tmv, 0, sizeof tmv);
        tmv.tm_year = c.y - 1900;
        tmv.tm_mon = c.m - 1;
        tmv.tm_mday = c.d;
        // Noon with tm_isdst -1 lets mktime decide daylight time itself, so the local day cannot
        // slip; 2024-02-29 covers a leap day.
        tmv.tm_hour = 12;
        tmv.tm_isdst = -1;
        char out[16];
        profile_date_text(out, mktime(&tmv));
        EXPECT_STREQ(out, c.text);
    }
}

// A record in which every counter, array and setting has its own non-default value, so a round
// trip that drops or swaps a field is caught.
Tprofile busy_profile()
{
    Tprofile p;
    memset(&p, 0, sizeof p);
    memcpy(p.header, "VKP140", 6);
    strcpy(p.handle, "anna");
    int v = 1;
    int *ints[] = {&p.games_played, &p.custom_games_played, &p.games_quit,
                   &p.seconds_spent_playing, &p.total_floors, &p.total_score, &p.total_combos,
                   &p.total_combo_floors, &p.best_floor, &p.best_combo, &p.best_score,
                   &p.no_combo_top_floor, &p.biggest_lost_combo, &p.total_jumps};
    // The counters get 1000, 2000, up to 14000, in list order.
    for (int *x : ints)
        *x = 1000 * v++;
    for (int k = 0; k < 5; k++) {
        p.cccNum[k] = 10 + k;
        p.cccTotal[k] = 200 + k;
        p.ccc[k] = 30 + k;
        p.jc[k] = 40 + k;
    }
    for (int t = 0; t < 10; t++)
        p.rewards[t] = 50 + t;
    for (int s = 0; s < 15; s++)
        snprintf(p.best_replay_names[s], 32, "anna_best_%d.vkr", s);
    // The round trip below checks that this byte comes back.
    p.best_replay_names[3][30] = 'z';   // behind the terminator: kept as it stands
    p.flash = 2;
    p.jump_hold = 0;
    strcpy(p.last_avatar, "someone_else");
    p.start_floor = 7;
    p.msc_volume = 200;
    p.snd_volume = 100;
    // saveDate stays zeroed: save_profile fills it in, as the round trip test checks.
    strcpy(p.creationDate, "2009-03-07");
    return p;
}

// Saving then loading gives back the same record bytes, and loading adopts the stored controls
// into ctrl.
TEST_F(ProfileFile, FullProfileRoundTrip)
{
    Tprofile p = busy_profile();
    ctrl.key_fire = KEY_LCONTROL;
    ctrl.use_joy = 1;
    ASSERT_EQ(save_profile(&p), 0);
    EXPECT_EQ(std::string(p.saveDate), today());
    EXPECT_EQ(p.checksum, generate_profile_checksum(&p));

    // ctrl is reset before loading, so the fire key and joystick seen afterwards can only have
    // come from the file.
    init_control(&ctrl);
    ProfilePtr back(load_profile("anna"));
    ASSERT_TRUE(back);
    unsigned char a[PROFILE_RECORD_SIZE], b[PROFILE_RECORD_SIZE];
    // Both records are compared in their stored byte form.
    profile_to_bytes(&p, a);
    profile_to_bytes(back.get(), b);
    EXPECT_EQ(memcmp(a, b, sizeof a), 0);
    EXPECT_EQ(back->best_replay_names[3][30], 'z');
    EXPECT_EQ(ctrl.key_fire, KEY_LCONTROL);
    EXPECT_EQ(ctrl.use_joy, 1);
}


// The session's copy is stored with the controls it copied: the player's own are neither
// written nor touched, and the stored checksum is the written record's.
TEST_F(ProfileFile, SaveWithGivenControlsStoresThoseAndTheWrittenRecordsChecksum)
{
    Tprofile p = busy_profile();
    // Sentinels in ctrl show that saving with given controls leaves the player's own alone, and
    // that loading afterwards replaces them with the given ones.
    ctrl = sentinel_controls();
    Tcontrol given;
    init_control(&given);
    given.key_left = KEY_A;
    given.key_fire = KEY_LCONTROL;
    given.key_pause = KEY_F3;
    ASSERT_EQ(save_profile_with(&p, &given), 0);
    EXPECT_TRUE(same_controls(ctrl, sentinel_controls()));

    const std::vector<unsigned char> got = read_bytes(VKP);
    ASSERT_EQ(got.size(), (size_t)PROFILE_FILE_SIZE);
    unsigned char block[CONTROL_BLOCK_SIZE];
    control_to_block(&given, block);
    // The file's tail after the record is exactly the given controls' block.
    EXPECT_EQ(std::vector<unsigned char>(got.begin() + PROFILE_RECORD_SIZE, got.end()),
              std::vector<unsigned char>(block, block + CONTROL_BLOCK_SIZE));
    // The file's checksum word matches its own bytes, and p is given the same value.
    EXPECT_EQ((int)le32(got, 40), profile_checksum_of_bytes(got.data()));
    EXPECT_EQ(p.checksum, profile_checksum_of_bytes(got.data()));

    ProfilePtr back(load_profile("anna"));
    ASSERT_TRUE(back);
    EXPECT_TRUE(same_controls(ctrl, given));
}
// Each case edits a good file, stores it and loads it with sentinels in ctrl; loads says whether a
// profile comes back and controls_adopted whether ctrl then equals the file's control block. The
// cases show the checksum covers the whole record, alignment and bytes after terminators included,
// but not the control block; a wrong header with a matching checksum still loads; a file of 1360
// to 1395 bytes loads without taking controls, and a shorter one fails.
TEST_F(ProfileFile, TamperTable)
{
    Tprofile p = busy_profile();
    ASSERT_EQ(save_profile(&p), 0);
    const std::vector<unsigned char> good = read_bytes(VKP);
    ASSERT_EQ(good.size(), 1396u);

    struct Case {
        const char *what;
        void (*edit)(std::vector<unsigned char> &);
        bool loads;
        bool controls_adopted;
    } cases[] = {
        {"raised best_floor", [](std::vector<unsigned char> &b) { put_le32(b, 76, 99999); },
         false, false},
        {"alignment byte", [](std::vector<unsigned char> &b) { b[38] = 1; }, false, false},
        {"byte after a terminator", [](std::vector<unsigned char> &b) { b[1300] ^= 1; }, false,
         false},
        {"changed key code", [](std::vector<unsigned char> &b) { put_le32(b, 1364, 30); }, true,
         true},
        {"changed padding of the controls", [](std::vector<unsigned char> &b) { b[1395] = 9; },
         true, true},
        {"wrong header, matching checksum",
         [](std::vector<unsigned char> &b) {
             // Header changed and the checksum made right, so only a header check could refuse
             // this file.
             memcpy(&b[0], "XXXXXX", 6);
             fix_checksum(b);
         },
         true, true},
        {"alignment byte, matching checksum",
         [](std::vector<unsigned char> &b) {
             b[39] = 0xee;
             fix_checksum(b);
         },
         true, true},
        {"ends right after the record", [](std::vector<unsigned char> &b) { b.resize(1360); },
         true, false},
        {"controls block cut short", [](std::vector<unsigned char> &b) { b.resize(1390); }, true,
         false},
        {"record cut short", [](std::vector<unsigned char> &b) { b.resize(1359); }, false, false},
        {"empty file", [](std::vector<unsigned char> &b) { b.clear(); }, false, false},
    };
    for (const Case &c : cases) {
        // Each case starts from an unedited copy.
        std::vector<unsigned char> b = good;
        c.edit(b);
        write_bytes(VKP, b);
        const Tcontrol before = sentinel_controls();
        ctrl = before;
        ProfilePtr back(load_profile("anna"));
        EXPECT_EQ((bool)back, c.loads) << c.what;
        if (c.controls_adopted) {
            Tcontrol stored;
            // The expected controls are decoded from the edited bytes, so the changed key case
            // expects its new code.
            control_from_block(&stored, b.data() + 1360);
            EXPECT_TRUE(same_controls(ctrl, stored)) << c.what;
        } else {
            EXPECT_TRUE(same_controls(ctrl, before)) << c.what;
        }
    }
    write_bytes(VKP, good);
    ctrl = sentinel_controls();
    put_le32(const_cast<std::vector<unsigned char> &>(good), 0, 0);   // no effect on the file
    // The unedited file loads and its stored left key replaces the sentinel 1.
    ProfilePtr again(load_profile("anna"));
    ASSERT_TRUE(again);
    EXPECT_EQ(ctrl.key_left, KEY_LEFT);   // the stored controls became the player's
}

// Records that pass the checksum but hold values the loader must refuse or correct.
TEST_F(ProfileFile, StoredRecordsThatAreValidButUnusable)
{
    Tprofile p = busy_profile();
    ASSERT_EQ(save_profile(&p), 0);
    const std::vector<unsigned char> good = read_bytes(VKP);

    // A handle that would lead outside the profile folders is refused, with a log line.
    const char *bad_handles[] = {"../evil", "a/b", ".hidden", "..", ""};
    for (const char *h : bad_handles) {
        std::vector<unsigned char> b = good;
        // The handle field is 32 bytes from byte 6; zeroing it first leaves each bad handle
        // terminated.
        memset(&b[6], 0, 32);
        memcpy(&b[6], h, strlen(h));
        fix_checksum(b);
        write_bytes(VKP, b);
        ctrl = sentinel_controls();
        EXPECT_FALSE(ProfilePtr(load_profile("anna"))) << h;
        // A refused load leaves the sentinel controls in place.
        EXPECT_EQ(ctrl.key_left, 1) << h;
    }
    EXPECT_NE(read_text("log.txt").find(" refusing profile name '../evil'"), std::string::npos);

    std::vector<unsigned char> b = good;
    // 32 letters fill the field so no terminator remains, and the load fails.
    memset(&b[6], 'a', 32);   // handle without terminator
    fix_checksum(b);
    write_bytes(VKP, b);
    EXPECT_FALSE(ProfilePtr(load_profile("anna")));

    // Settings that index menus are clamped; texts end inside their fields.
    b = good;
    // Clamped on load: flash 7 becomes 2, jump_hold 3 becomes 1, start_floor 42 becomes 9, music
    // -1 becomes 0 and sound 1000 becomes 250; texts without a terminator are cut to their field
    // size less one.
    put_le32(b, 1244, 7);             // flash
    put_le32(b, 1248, 3);             // jump_hold
    put_le32(b, 1316, 42);            // start_floor
    put_le32(b, 1320, 0xFFFFFFFF);    // msc_volume -1
    put_le32(b, 1324, 1000);          // snd_volume
    memset(&b[1252], 'c', 64);        // last_avatar without terminator
    memset(&b[1328], '9', 32);        // both dates without terminator
    // The replay names are 32-byte slots starting at byte 220; this fills slot 5.
    memset(&b[220 + 5 * 32], 'r', 32);
    fix_checksum(b);
    write_bytes(VKP, b);
    ProfilePtr q(load_profile("anna"));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->flash, 2);
    EXPECT_EQ(q->jump_hold, 1);
    EXPECT_EQ(q->start_floor, 9);
    EXPECT_EQ(q->msc_volume, 0);
    EXPECT_EQ(q->snd_volume, 250);
    EXPECT_EQ(strlen(q->last_avatar), 63u);
    EXPECT_EQ(strlen(q->creationDate), 15u);
    EXPECT_EQ(strlen(q->saveDate), 15u);
    EXPECT_EQ(strlen(q->best_replay_names[5]), 31u);
}

// profile_count adds to a counter but stops at INT32_MAX, so INT32_MAX - 5 plus INT32_MAX gives
// INT32_MAX; zero or negative amounts leave it unchanged.
TEST(ProfileCounters, StopAtTheLargestStoredValue)
{
    struct Case {
        int before;
        long long amount;
        int after;
    } cases[] = {
        {0, 1, 1},
        {41, 1000, 1041},
        {INT32_MAX - 1, 1, INT32_MAX},
        {INT32_MAX, 1, INT32_MAX},
        {INT32_MAX - 5, INT32_MAX, INT32_MAX},
        {INT32_MAX, (long long)INT32_MAX * 4, INT32_MAX},
        {7, 0, 7},
        {7, -3, 7},
    };
    for (const Case &c : cases) {
        int v = c.before;
        profile_count(&v, c.amount);
        EXPECT_EQ(v, c.after) << c.before << " + " << c.amount;
    }
}

// Every statistic stored below 0 loads as 0 (the statistics text then shows no minus sign);
// the largest stored value stays.
TEST_F(ProfileFile, NegativeCountersLoadAsZero)
{
    // Every counter is stored as INT32_MIN and every array element negative, except rewards[9],
    // which holds INT32_MAX.
    Tprofile p = busy_profile();
    int *ints[] = {&p.games_played, &p.custom_games_played, &p.games_quit,
                   &p.seconds_spent_playing, &p.total_floors, &p.total_score, &p.total_combos,
                   &p.total_combo_floors, &p.best_floor, &p.best_combo, &p.best_score,
                   &p.no_combo_top_floor, &p.biggest_lost_combo, &p.total_jumps};
    for (int *x : ints)
        *x = INT32_MIN;
    for (int k = 0; k < 5; k++)
        p.cccNum[k] = p.cccTotal[k] = p.ccc[k] = p.jc[k] = -1 - k;
    for (int &r : p.rewards)
        r = -7;
    p.rewards[9] = INT32_MAX;
    ASSERT_EQ(save_profile(&p), 0);
    ProfilePtr q(load_profile("anna"));
    ASSERT_TRUE(q);
    Tprofile want = p;
    for (int *x : ints)
        *(int *)((char *)&want + ((char *)x - (char *)&p)) = 0;
    for (int k = 0; k < 5; k++)
        want.cccNum[k] = want.cccTotal[k] = want.ccc[k] = want.jc[k] = 0;
    // rewards 0 to 8 load as 0; rewards[9] keeps INT32_MAX.
    for (int t = 0; t < 9; t++)
        want.rewards[t] = 0;
    // The checksum is taken from the loaded record; only the corrected fields are being compared.
    want.checksum = q->checksum;
    unsigned char a[PROFILE_RECORD_SIZE], b[PROFILE_RECORD_SIZE];
    profile_to_bytes(&want, a);
    profile_to_bytes(q.get(), b);
    EXPECT_EQ(memcmp(a, b, sizeof a), 0);
    EXPECT_EQ(q->rewards[9], INT32_MAX);
    char *page = profile_data_page_general(q.get(), "");
    ASSERT_NE(page, nullptr);
    EXPECT_NE(std::string(page).find("Games played:   0 "), std::string::npos) << page;
    // No minus sign anywhere after "Time played" on the general page.
    EXPECT_EQ(std::string(page).find('-', std::string(page).find("Time played")), std::string::npos) << page;
    free(page);
}

// A record whose handle does not name its folder (a copied or renamed folder) is damage: kept
// as ".bad", never loaded, so it is never saved over the profile it names. The caller is told
// whose record it is; a damaged record names nobody.
TEST_F(ProfileFile, RecordInAnotherProfilesFolderIsDamaged)
{
    Tprofile p = busy_profile();
    ASSERT_EQ(save_profile(&p), 0);
    const std::vector<unsigned char> anna = read_bytes(VKP);
    const std::string anna_stats = read_text(STATS);
    // Folders other than the record's handle: a different name, another case, and names that start
    // with "anna".
    const char *folders[] = {"bert", "Anna", "anna2", "anna_"};
    for (const char *h : folders) {
        SCOPED_TRACE(h);
        const std::string dir = std::string("profiles/") + h + "/";
        const std::string file = dir + h + ".vkp";
        ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
        write_bytes(file, anna);
        ctrl = sentinel_controls();
        Tdamaged_profile damaged;
        // With the out parameter the loader reports the file, the name of its .bad copy and the
        // handle inside the record.
        EXPECT_FALSE(ProfilePtr(load_profile(h, &damaged)));
        EXPECT_EQ(damaged.file, file);
        EXPECT_EQ(damaged.kept_as, file + ".bad");
        EXPECT_EQ(damaged.record_of, "anna");
        std::vector<unsigned char> broken = anna;
        // One flipped byte breaks the checksum, so the damaged record names nobody.
        broken[100] ^= 0x5A;
        write_bytes(file, broken);
        Tdamaged_profile plain;
        EXPECT_FALSE(ProfilePtr(load_profile(h, &plain)));
        EXPECT_EQ(plain.file, file);
        EXPECT_EQ(plain.record_of, "");
        write_bytes(file, anna);
        // A load without the out parameter is refused as well.
        EXPECT_FALSE(ProfilePtr(load_profile(h)));
        EXPECT_EQ(ctrl.key_left, 1);   // the record's controls are not taken either
        // The .bad copy holds the foreign record and the original file is left in place unchanged.
        EXPECT_EQ(read_bytes(file + ".bad"), anna);
        EXPECT_EQ(read_bytes(file), anna);
        EXPECT_NE(read_text("log.txt").find(" profile file \"" + file + "\" holds another profile's record"),
                  std::string::npos);
    }
    // anna's own files are untouched by all of this.
    EXPECT_EQ(read_bytes(VKP), anna);
    EXPECT_EQ(read_text(STATS), anna_stats);
    ProfilePtr back(load_profile("anna"));   // the record in its own folder still loads
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->handle, "anna");
}

// Only a profile file that is not there is missing. One that cannot be opened stays as it is,
// with a log line, and no new profile is made over it, asked to overwrite or not.
TEST_F(ProfileFile, ProfileFileThatCannotBeOpenedIsKept)
{
    // A stored guest profile gives every case real bytes to plant.
    Tprofile guest = busy_profile();
    strcpy(guest.handle, "guest");
    ASSERT_EQ(save_profile(&guest), 0);
    const std::string file = "profiles/guest/guest.vkp";
    const std::vector<unsigned char> stored = read_bytes(file);
    // Answers an exit code: 0 when the file was refused both ways and the reason given for
    // it is `why`, else which step failed.
    auto refused = [&file](const char *why) {
        if (ProfilePtr(load_profile("guest"))) return 1;
        if (ProfilePtr(create_profile("guest", 1))) return 2;
        if (ProfilePtr(create_profile("guest", 0))) return 3;
        if (profile_read_problem("guest") != file + ": " + why) return 4;
        return 0;
    };
    struct Case {
        const char *name;
        bool other_user;   // the file is the owner's, readable by nobody else
        const char *why;   // the reason the player is told
        void (*plant)(const std::string &file, const std::vector<unsigned char> &stored);
    };
    // Four ways a file can exist yet not be read: mode 000, a non-empty folder, a FIFO and a
    // symlink that points nowhere.
    const Case cases[] = {
        {"mode 000, another user", true, "Permission denied",
         [](const std::string &f, const std::vector<unsigned char> &b) {
             write_bytes(f, b);
             ASSERT_EQ(chmod(f.c_str(), 0), 0);
         }},
        {"a folder", false, "Is a directory",
         [](const std::string &f, const std::vector<unsigned char> &) {
             ASSERT_EQ(mkdir(f.c_str(), 0777), 0);
             ASSERT_EQ(mkdir((f + "/x").c_str(), 0777), 0);
         }},
        {"a FIFO", false, "not a regular file",
         [](const std::string &f, const std::vector<unsigned char> &) { ASSERT_EQ(mkfifo(f.c_str(), 0666), 0); }},
        {"a link to nothing", false, "No such file or directory",
         [](const std::string &f, const std::vector<unsigned char> &) {
             ASSERT_EQ(symlink("/nonexistent/guest.vkp", f.c_str()), 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with nothing at the path.
        ASSERT_EQ(system(("rm -rf '" + file + "'").c_str()), 0);
        c.plant(file, stored);
        struct stat before;
        // lstat rather than stat, so a symlink itself is recorded; its inode and mode must be the
        // same afterwards.
        ASSERT_EQ(lstat(file.c_str(), &before), 0);
        int result;
        // Root passes the permission check, so the refusal runs in a child that drops to uid and
        // gid 65534 after the folders and log are opened to all.
        if (c.other_user && geteuid() == 0) {
            // root reads anything: the game runs as nobody in folders open to all
            ASSERT_EQ(chmod(".", 0777), 0);
            ASSERT_EQ(chmod("profiles", 0777), 0);
            ASSERT_EQ(chmod("profiles/guest", 0777), 0);
            // log.txt is created first and made writable by all, so the child can still append its
            // lines.
            FILE *log = fopen("log.txt", "a");
            ASSERT_NE(log, nullptr);
            fclose(log);
            ASSERT_EQ(chmod("log.txt", 0666), 0);
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                // Groups are cleared, then the gid and then the uid are set, since after the uid
                // drop the gid could no longer be changed; exit code 9 marks a failed drop, apart
                // from refused's 1 to 4.
                if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                    setresuid(65534, 65534, 65534) != 0)
                    _exit(9);
                _exit(refused(c.why));
            }
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status));
            result = WEXITSTATUS(status);
        } else {
            result = refused(c.why);
        }
        EXPECT_EQ(result, 0);
        struct stat after;
        ASSERT_EQ(lstat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        // No .bad copy: a file that cannot be read is not treated as damaged.
        EXPECT_FALSE(is_file(file + ".bad"));
        std::string log = read_text("log.txt");
        EXPECT_NE(log.find(" profile file \"" + file + "\" cannot be read, it is kept as it is"), std::string::npos);
        EXPECT_NE(log.find(" not replacing profile file \"" + file + "\": it cannot be read"), std::string::npos);
        // Only a regular file can be read back, after its permission is restored.
        if (S_ISREG(after.st_mode)) {
            ASSERT_EQ(chmod(file.c_str(), 0644), 0);
            EXPECT_EQ(read_bytes(file), stored);
        }
        // The log is removed so each case's lines are looked for afresh.
        ASSERT_EQ(system(("rm -rf '" + file + "' log.txt").c_str()), 0);
    }
    // missing is missing: a new guest is made; neither it nor the missing file has a problem
    EXPECT_EQ(profile_read_problem("guest"), "");
    ProfilePtr made(create_profile("guest", 1));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->games_played, 0);
    EXPECT_EQ(profile_read_problem("guest"), "");
}

// With overwrite 0 an existing profile stays, and so do the controls; with 1 a fresh profile
// replaces it.
TEST_F(ProfileFile, CreateRefusesToOverwriteUnlessAsked)
{
    Tprofile p = busy_profile();
    ASSERT_EQ(save_profile(&p), 0);
    const std::vector<unsigned char> before = read_bytes(VKP);
    ctrl = sentinel_controls();
    EXPECT_FALSE(ProfilePtr(create_profile("anna", 0)));
    EXPECT_EQ(read_bytes(VKP), before);
    EXPECT_EQ(ctrl.key_left, 1);
    EXPECT_NE(read_text("log.txt").find("Overwrite is false and profiles/anna/anna.vkp already exists"),
              std::string::npos);

    ProfilePtr fresh(create_profile("anna", 1));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->best_floor, 0);
    ProfilePtr back(load_profile("anna"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->best_floor, 0);
}

TEST_F(ProfileFile, FailedCreationPutsTheControlsBack)
{
    // Without the profiles folder there is nowhere to write, so creation fails.
    ASSERT_EQ(rmdir("profiles"), 0);   // nowhere to store it
    ctrl = sentinel_controls();
    EXPECT_FALSE(ProfilePtr(create_profile("anna", 1)));
    // The failed creation puts back the controls it reset.
    EXPECT_EQ(ctrl.key_left, 1);
    EXPECT_EQ(ctrl.use_joy, 1);
    std::string log = read_text("log.txt");
    EXPECT_NE(log.find("Failed to open \"profiles/anna/anna.vkp\" for writing"), std::string::npos);
    EXPECT_NE(log.find("failed to create profile anna"), std::string::npos);
}

TEST_F(ProfileFile, FailedSavesKeepWhatWasStored)
{
    Tprofile p = busy_profile();
    ASSERT_EQ(save_profile(&p), 0);
    const std::vector<unsigned char> vkp = read_bytes(VKP);
    const std::string stats = read_text(STATS);

    // With FixedTempName in scope the temporary file gets the fixed name used below, so a folder
    // of that name makes its write fail.
    FixedTempName fixed;
    ASSERT_EQ(mkdir("profiles/anna/anna.vkp.fixed0.tmp", 0777), 0);
    p.best_floor = 5;
    // The save reports -1 and both stored files stay as they were.
    EXPECT_EQ(save_profile(&p), -1);
    EXPECT_EQ(read_bytes(VKP), vkp);
    EXPECT_EQ(read_text(STATS), stats);
    ASSERT_EQ(rmdir("profiles/anna/anna.vkp.fixed0.tmp"), 0);

    // This time only the statistics text's temporary is blocked.
    ASSERT_EQ(mkdir("profiles/anna/anna_stats.txt.fixed0.tmp", 0777), 0);
    EXPECT_EQ(save_profile(&p), -1);   // the profile file is stored, the text is not
    ProfilePtr back(load_profile("anna"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->best_floor, 5);
    EXPECT_EQ(read_text(STATS), stats);
    EXPECT_NE(read_text("log.txt").find(
                  "failed to open profile stats \"profiles/anna/anna_stats.txt\" for writing"),
              std::string::npos);
}

// Refused handles: empty, "." and "..", a leading dot, a slash either way, a tab, and 32
// characters.
TEST_F(ProfileFile, HandlesThatCannotNameAFolderAreRefused)
{
    const char *bad[] = {"", ".", "..", ".anna", "a/b", "a\\b", "tab\tx",
                         "12345678901234567890123456789012"};
    for (const char *h : bad) {
        EXPECT_FALSE(ProfilePtr(create_profile(h, 1))) << h;
        EXPECT_FALSE(ProfilePtr(load_profile(h))) << h;
        delete_profile(h);
    }
    // 31 characters is the longest handle accepted.
    EXPECT_TRUE(ProfilePtr(create_profile("1234567890123456789012345678901", 0)));   // 31 fit
    // The "." handle created no file next to the profile folders.
    EXPECT_FALSE(is_file("profiles/..vkp"));
}

// Deleting removes the record and the text; a folder with a replay in it is kept, while bert's
// folder with nothing left is removed.
TEST_F(ProfileFile, DeleteKeepsFoldersThatHoldReplays)
{
    ASSERT_TRUE(ProfilePtr(create_profile("anna", 0)));
    ASSERT_TRUE(ProfilePtr(create_profile("bert", 0)));
    write_bytes("profiles/anna/replays/x.vkr", {1, 2, 3});
    delete_profile("anna");
    EXPECT_FALSE(is_file(VKP));
    EXPECT_FALSE(is_file(STATS));
    EXPECT_TRUE(is_file("profiles/anna/replays/x.vkr"));
    delete_profile("bert");
    EXPECT_FALSE(is_dir("profiles/bert"));
}

// A plain replay name ends in ".vkr", has something before it, holds no slash or newline and is at
// most 31 characters long: 31 passes, 32 does not.
TEST(ProfileReplayNames, OnlyPlainReplayFileNamesMayBeDeleted)
{
    struct {
        const char *name;
        int ok;
    } cases[] = {{"anna_best_floor_120.vkr", 1}, {"x.vkr", 1}, {"", 0}, {".vkr", 0},
                 {"anna_best_floor_120.vkp", 0}, {"../anna.vkr", 0}, {"sub/x.vkr", 0},
                 {"/etc/x.vkr", 0}, {"..", 0}, {"a.vkr\n", 0},
                 {"abcdefghijklmnopqrstuvwxyz1.vkr", 1}, {"abcdefghijklmnopqrstuvwxyz12.vkr", 0}};
    for (auto &c : cases)
        EXPECT_EQ(is_plain_replay_name(c.name), c.ok) << c.name;
}

}  // namespace
