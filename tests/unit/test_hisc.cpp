// High-score tables: ranking, entering, sorting, and their stored form.
#include "records_test_util.h"

#include "records/hisc.h"

#include <cstring>

using namespace records_test;

namespace {

// Owns a table from make_hisc_table and frees it when the test's scope ends. The null check means
// a failed make leaves nothing to destroy.
struct TableGuard {
    Thisc_table *t;
    explicit TableGuard(const char *title = "Best Scores") : t(make_hisc_table(title)) {}
    ~TableGuard()
    {
        if (t)
            destroy_hisc_table(t);
    }
};

// Overwrites each of the HISC_POSTS entries. values is indexed without a size check, so it must
// hold at least HISC_POSTS numbers. Zeroing all 32 name bytes first keeps the bytes behind the
// terminator at zero, which the stored-form checks rely on.
void fill(Thisc_table *t, std::vector<unsigned> values, const char *name = "OLD")
{
    for (int i = 0; i < HISC_POSTS; i++) {
        memset(t->posts[i].name, 0, 32);
        strcpy(t->posts[i].name, name);
        t->posts[i].value = values[i];
    }
}

TEST(HiscTable, MakeCopiesTitleAndResetFillsEveryEntry)
{
    TableGuard g("Highest Floors");
    ASSERT_NE(g.t, nullptr);
    EXPECT_STREQ(g.t->name, "Highest Floors");
    fill(g.t, {5, 4, 3, 2, 1});
    reset_hisc_table(g.t, "Gorvin", 1000, 0);
    for (int i = 0; i < HISC_POSTS; i++) {
        EXPECT_STREQ(g.t->posts[i].name, "Gorvin");
        EXPECT_EQ(g.t->posts[i].value, 0u);
    }
}

// Places count from 1, and 0 means no place. Against {500, 300, 0, 0, 0}: 301 beats 300 and gets
// place 2, while 300 ties and ranks below it at place 3. In the full table {900..500}, both 400
// and a tie with 500 get 0.
TEST(HiscTable, QualifyGivesThePlaceAndTiesRankBelow)
{
    struct Case {
        std::vector<unsigned> table;
        unsigned value;
        int place;
    } cases[] = {
        {{500, 300, 0, 0, 0}, 301, 2}, {{500, 300, 0, 0, 0}, 300, 3},
        {{500, 300, 0, 0, 0}, 1, 3},   {{500, 300, 0, 0, 0}, 0, 0},
        {{500, 300, 0, 0, 0}, 501, 1}, {{900, 800, 700, 600, 500}, 400, 0},
        {{900, 800, 700, 600, 500}, 500, 0}, {{0, 0, 0, 0, 0}, 0xFFFFFFFFu, 1},
    };
    TableGuard g;
    for (const Case &c : cases) {
        fill(g.t, c.table);
        EXPECT_EQ(qualify_hisc_table(g.t, c.value), c.place) << "value " << c.value;
    }
}

// enter_hisc_table does not ask qualify_hisc_table first. It writes over the first entry holding
// the lowest value. With {500, 300, 0, 0, 0} that is posts[2], the first zero, so posts[3] keeps
// "OLD".
TEST(HiscTable, EnterOverwritesTheFirstLowestEntryEvenWithoutQualifying)
{
    TableGuard g;
    fill(g.t, {900, 800, 700, 600, 500});
    enter_hisc_table(g.t, 400, "NEW");
    EXPECT_EQ(g.t->posts[4].value, 400u);
    EXPECT_STREQ(g.t->posts[4].name, "NEW");

    fill(g.t, {500, 300, 0, 0, 0});
    enter_hisc_table(g.t, 300, "NEW");
    EXPECT_EQ(g.t->posts[2].value, 300u);
    EXPECT_STREQ(g.t->posts[2].name, "NEW");
    EXPECT_EQ(g.t->posts[3].value, 0u);
    EXPECT_STREQ(g.t->posts[3].name, "OLD");
}

TEST(HiscTable, EnterLeavesATableOfHugeValuesAlone)
{
    TableGuard g;
    fill(g.t, {20000000, 15000000, 12000000, 10000001, 10000000});
    // Unlike the case above, the test expects this table to be left exactly as it was.
    enter_hisc_table(g.t, 99999999, "NEW");
    const unsigned expect[] = {20000000, 15000000, 12000000, 10000001, 10000000};
    for (int i = 0; i < HISC_POSTS; i++) {
        EXPECT_EQ(g.t->posts[i].value, expect[i]);
        EXPECT_STREQ(g.t->posts[i].name, "OLD");
    }
}

TEST(HiscTable, EnterCutsALongNameToItsField)
{
    TableGuard g;
    fill(g.t, {0, 0, 0, 0, 0});
    std::string longname(60, 'x');
    enter_hisc_table(g.t, 7, longname.c_str());
    // A 60-character name keeps 31 characters, leaving the 32nd byte of the field for the
    // terminator.
    EXPECT_EQ(strlen(g.t->posts[0].name), 31u);
}

TEST(HiscTable, SortIsStableHighestFirst)
{
    TableGuard g;
    fill(g.t, {500, 300, 0, 0, 0});
    enter_hisc_table(g.t, 300, "NEW");
    // Highest first, and stable: the entered 300 stays behind the older 300.
    sort_hisc_table(g.t);
    const unsigned expect[] = {500, 300, 300, 0, 0};
    const char *names[] = {"OLD", "OLD", "NEW", "OLD", "OLD"};
    for (int i = 0; i < HISC_POSTS; i++) {
        EXPECT_EQ(g.t->posts[i].value, expect[i]);
        EXPECT_STREQ(g.t->posts[i].name, names[i]) << i;
    }
    // Values above 2^31 rank as the large unsigned numbers they are.
    fill(g.t, {1, 0x80000000u, 3, 0xFFFFFFFFu, 2});
    sort_hisc_table(g.t);
    const unsigned expect2[] = {0xFFFFFFFFu, 0x80000000u, 3, 2, 1};
    for (int i = 0; i < HISC_POSTS; i++)
        EXPECT_EQ(g.t->posts[i].value, expect2[i]);
}

TEST(HiscTable, EntryChecksumFoldsValueAndNameUpToTheTerminator)
{
    Thisc e;
    memset(&e, 0, sizeof e);
    strcpy(e.name, "AB");
    e.value = 1;
    // The fold starts from the value and adds each name byte: (1*31 + 65)*31 + 66 = 96*31 + 66 =
    // 3042.
    EXPECT_EQ(generate_checksum(&e), (1 * 31 + 65) * 31 + 66);
    e.name[5] = 'z';   // behind the terminator: not covered
    EXPECT_EQ(generate_checksum(&e), (1 * 31 + 65) * 31 + 66);
    // Name bytes are folded as signed chars, so 0xE9 counts as -23, and with value 0 the sum is
    // just -23.
    strcpy(e.name, "\xe9");   // a signed byte: -23
    e.value = 0;
    EXPECT_EQ(generate_checksum(&e), -23);
}

class HiscFile : public RecordsDir {
protected:
    std::vector<unsigned char> saved(Thisc_table *t)
    {
        PACKFILE *pf = pack_fopen("t.bin", "w");
        EXPECT_NE(pf, nullptr);
        EXPECT_EQ(save_hisc_table(t, pf), 0);
        pack_fclose(pf);
        return read_bytes("t.bin");
    }
    int loaded(Thisc_table *t, const std::vector<unsigned char> &b)
    {
        write_bytes("t.bin", b);
        PACKFILE *pf = pack_fopen("t.bin", "r");
        EXPECT_NE(pf, nullptr);
        int r = load_hisc_table(t, pf);
        pack_fclose(pf);
        return r;
    }
};

// Each entry is stored as 40 bytes: 32 name bytes, then the little-endian value at offset 32 and
// its checksum at offset 36. Five entries give the 200 bytes.
TEST_F(HiscFile, StoredFormIs200BytesAndRoundTrips)
{
    TableGuard g, back;
    fill(g.t, {900, 800, 700, 600, 500}, "anna");
    // Byte 20 of entry 1 lies behind the terminator. It is stored and loaded as it was, at offset
    // 40 + 20.
    g.t->posts[1].name[20] = 'q';   // kept as held
    std::vector<unsigned char> b = saved(g.t);
    ASSERT_EQ(b.size(), (size_t)HISC_TABLE_SIZE);
    EXPECT_EQ(memcmp(b.data(), "anna\0", 5), 0);
    EXPECT_EQ(le32(b, 32), 900u);
    EXPECT_EQ(le32(b, 36), (uint32_t)generate_checksum(&g.t->posts[0]));
    EXPECT_EQ(b[40 + 20], 'q');
    EXPECT_EQ(le32(b, 4 * 40 + 32), 500u);

    ASSERT_EQ(loaded(back.t, b), 1);
    for (int i = 0; i < HISC_POSTS; i++) {
        EXPECT_EQ(memcmp(back.t->posts[i].name, g.t->posts[i].name, 32), 0);
        EXPECT_EQ(back.t->posts[i].value, g.t->posts[i].value);
    }
}

TEST_F(HiscFile, DamagedStoredTablesFail)
{
    TableGuard g, back;
    fill(g.t, {900, 800, 700, 600, 500}, "anna");
    const std::vector<unsigned char> good = saved(g.t);

    std::vector<unsigned char> b = good;
    b[2 * 40 + 1] ^= 1;   // one name byte
    EXPECT_EQ(loaded(back.t, b), 0);

    b = good;
    put_le32(b, 3 * 40 + 32, 601);   // a value
    EXPECT_EQ(loaded(back.t, b), 0);

    b = good;
    b.resize(190);   // short: the last entry is incomplete
    EXPECT_EQ(loaded(back.t, b), 0);

    b = good;
    // Byte 10 of "anna" lies behind its terminator. The checksum stops there, so this change still
    // loads.
    b[0 * 40 + 10] ^= 0x40;   // behind the terminator: not covered
    EXPECT_EQ(loaded(back.t, b), 1);
}

TEST_F(HiscFile, NameWithoutTerminatorFailsEvenWithAMatchingChecksum)
{
    TableGuard g, back;
    fill(g.t, {5, 4, 3, 2, 1});
    std::vector<unsigned char> b = saved(g.t);
    Thisc e;
    memset(e.name, 'N', 32);
    e.value = 5;
    // Repeats the fold with unsigned wraparound over all 32 unterminated bytes, so the stored
    // checksum matches. Even so, load_hisc_table returns 0, and the name left in memory is cut to
    // 31 characters.
    uint32_t acc = e.value;   // the fold over all 32 bytes
    for (int i = 0; i < 32; i++)
        acc = acc * 31 + 'N';
    memcpy(b.data(), e.name, 32);
    put_le32(b, 36, acc);
    EXPECT_EQ(loaded(back.t, b), 0);
    EXPECT_EQ(strnlen(back.t->posts[0].name, 32), 31u);   // terminated in memory all the same
}

}  // namespace
