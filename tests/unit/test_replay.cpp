// Replay file: layout, round trip, checksum, damaged and foreign files, header probe.
#include "replay/replay.h"
#include "replay/recorder.h"
#include "temp_dir.h"
#include "data/checksum.h"
#include "data/le_codec.h"
#include "platform/directories.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

Bytes read_file(const std::string &p)
{
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Truncates on open, so a byte vector shorter than the existing file replaces it entirely; the
// damaged-file cases rely on this after resizing.
void write_file(const std::string &p, const Bytes &b)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write((const char *)b.data(), (std::streamsize)b.size());
}

// Reads a little-endian 32-bit value; an offset past the end records a nonfatal failure and
// answers 0 rather than reading outside the vector.
uint32_t le32(const Bytes &b, size_t off)
{
    EXPECT_LE(off + 4, b.size());
    return off + 4 <= b.size() ? le_get_u32(b.data() + off) : 0;
}

// ASSERT here returns only from this helper, so the calling test keeps running after a bad offset.
void set_le32(Bytes &b, size_t off, uint32_t v)
{
    ASSERT_LE(off + 4, b.size());
    le_put_u32(b.data() + off, v);
}

float lef(const Bytes &b, size_t off)
{
    EXPECT_LE(off + 4, b.size());
    return off + 4 <= b.size() ? le_get_f32(b.data() + off) : 0.0f;
}

// A replay as a played game leaves it: results, settings, samples, records.
Treplay *sample_replay(int records)
{
    // Every field gets a distinct value so that the layout test can tell the offsets apart.
    Treplay *r = create_replay(records);
    strcpy(r->name, "skimbo");
    strcpy(r->comment, "a good run");
    r->score = 1234;
    r->floor = 98;
    r->combo = 17;
    r->no_combo_top_floor = 12;
    r->biggest_lost_combo = 9;
    for (int i = 0; i < 5; i++) {
        // ccc runs 20, 40, …, 100 and jc runs 7 down to 3; the layout test reads ccc[0] at 94,
        // ccc[4] at 94+16, jc[0] at 114 and jc[4] at 130.
        r->ccc[i] = 20 * (i + 1);
        r->jc[i] = 7 - i;
    }
    r->floor_shrink = 1;
    r->floor_size = 1;
    r->start_speed = 5;
    r->speed_increase = 1;
    r->gravity = 1;
    r->rejump = 1;
    r->random_seed = 987654321;
    r->tc_posts = 40;
    for (int k = 0; k < REPLAY_TC_SLOTS; k++) {
        // Each series differs within a slot; for example slot 2 holds c=50.5, q=2001.0 and s=-6.0,
        // the values the layout test reads from slot offsets 0, 4 and 12.
        r->tc_c_data[k] = 50.0f + 0.25f * k;
        r->tc_q_data[k] = 1000.5f * k;
        r->tc_t_data[k] = 0.05f * k;
        r->tc_s_data[k] = -3.0f * k;
        r->tc_f_data[k] = 12.9f + k;
    }
    for (int l = 0; l < records; l++) {
        // Records where l%3==0 get the jump flag, and odd l gets left, else right; record 1 is
        // plain CTRL_LEFT with cycle count (1*37)%101 = 37.
        r->data[l].key_flags = (uint8_t)((l % 3 == 0 ? CTRL_JUMP : 0) | (l % 2 ? CTRL_LEFT : CTRL_RIGHT));
        r->data[l].cycle_count = (l * 37) % 101;
    }
    if (records > 0)
        r->data[records - 1].key_flags = CTRL_END_OF_RECORDING;
    return r;
}

class ReplayTest : public ::testing::Test {
protected:
    std::string dir;   // ends with a separator, as replay folders do

    void SetUp() override
    {
        // mkdtemp rewrites the X's in place, so tmpl then names the created folder.
        char tmpl[] = "/tmp/vk_replay_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = std::string(tmpl) + "/";
        // Cleared so that a test's log checks cannot see a line left by an earlier test.
        last_log[0] = 0;
    }
    void TearDown() override
    {
        // A recursive remove, because tests leave files and nested folders such as
        // folder.vkr/inside behind.
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    std::string path(const char *file) const { return dir + file; }

    // Saves a sample replay and answers the bytes of its file.
    Bytes saved_sample(const char *file, int records)
    {
        Treplay *r = sample_replay(records);
        EXPECT_EQ(save_replay(dir.c_str(), file, r, records, 1), 0);
        destroy_replay(r);
        return read_file(path(file));
    }
};

TEST_F(ReplayTest, CreateSetsDefaults)
{
    Treplay *r = create_replay(3);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(memcmp(r->header, "VKR140", 6), 0);
    EXPECT_EQ(r->size, 3);
    EXPECT_STREQ(r->name, "Gorvin");
    EXPECT_STREQ(r->date, "no date");
    EXPECT_EQ(r->score, 0);
    EXPECT_EQ(r->random_seed, 0);
    EXPECT_EQ(r->tc_posts, 0);
    EXPECT_EQ(r->comment[0], 0);
    // The buffer holds size plus 4 records, so a size of 3 checks 7 zeroed entries.
    for (int l = 0; l < 3 + 4; l++) {   // room for size + 4 records
        EXPECT_EQ(r->data[l].key_flags, 0);
        EXPECT_EQ(r->data[l].cycle_count, 0);
    }
    destroy_replay(r);
    // A negative size yields null, and destroying null is accepted.
    EXPECT_EQ(create_replay(-1), nullptr);
    destroy_replay(nullptr);
}

// The file layout checked byte by byte, independent of the codec under test.
TEST_F(ReplayTest, FileLayoutAtDocumentedOffsets)
{
    Bytes b = saved_sample("layout.vkr", 3);
    // The file is a 2212-byte header plus 5 bytes per record: 3 records give 2227 bytes.
    ASSERT_EQ(b.size(), 2212u + 5 * 3);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 6), "VKR140");
    EXPECT_EQ(le32(b, 6), 3u);
    EXPECT_EQ(std::string((const char *)&b[10]), "skimbo");
    EXPECT_EQ(le32(b, 74), 1234u);
    EXPECT_EQ(le32(b, 78), 98u);
    EXPECT_EQ(le32(b, 82), 17u);
    EXPECT_EQ(le32(b, 86), 12u);
    EXPECT_EQ(le32(b, 90), 9u);
    EXPECT_EQ(le32(b, 94), 20u);
    EXPECT_EQ(le32(b, 94 + 16), 100u);
    EXPECT_EQ(le32(b, 114), 7u);
    EXPECT_EQ(le32(b, 114 + 16), 3u);
    // Seven 32-bit settings at 134, 138, …, 158, in the order floor_shrink, floor_size,
    // start_speed, speed_increase, gravity, rejump, random_seed, matching the sample's 1, 1, 5, 1,
    // 1, 1 and seed.
    const uint32_t settings[7] = {1, 1, 5, 1, 1, 1, 987654321};
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(le32(b, 134 + 4 * i), settings[i]) << i;
    EXPECT_EQ(std::string((const char *)&b[162]), "a good run");
    // tc_posts sits at 208, just after the checksum at 204; the 100 slots of 20 bytes each start
    // at 212 and end at 212+2000 = 2212, where the records begin.
    EXPECT_EQ(le32(b, 208), 40u);
    // slot k holds the five series in turn
    EXPECT_EQ(lef(b, 212 + 20 * 2 + 0), 50.5f);
    EXPECT_EQ(lef(b, 212 + 20 * 2 + 4), 2001.0f);
    EXPECT_EQ(lef(b, 212 + 20 * 2 + 12), -6.0f);
    // Slot 99's last series is at 212+1980+16 and holds 12.9f+99.
    EXPECT_EQ(lef(b, 212 + 20 * 99 + 16), 12.9f + 99);
    // records: count then flags
    EXPECT_EQ(le32(b, 2212 + 5), 37u);
    EXPECT_EQ(b[2212 + 5 + 4], CTRL_LEFT);
    EXPECT_EQ(b[2212 + 10 + 4], CTRL_END_OF_RECORDING);
}

TEST_F(ReplayTest, RoundTripIsByteExact)
{
    Treplay *r = sample_replay(500);
    ASSERT_EQ(save_replay(dir.c_str(), "first.vkr", r, 500, 1), 0);
    // Saving stores the computed checksum into the replay itself and at file offset 204.
    int32_t saved_checksum = r->checksum;
    EXPECT_EQ(saved_checksum, calc_replay_checksum(r));
    Bytes first = read_file(path("first.vkr"));
    EXPECT_EQ(first.size(), 2212u + 5 * 500);
    EXPECT_EQ((int32_t)le32(first, 204), saved_checksum);

    Treplay *loaded = load_replay(path("first.vkr").c_str());
    ASSERT_NE(loaded, nullptr);
    // The loaded copy's checksum field reads 0, not the stored value.
    EXPECT_EQ(loaded->checksum, 0);
    EXPECT_EQ(loaded->size, 500);
    // All 32 date bytes are compared, including those after the terminator.
    EXPECT_EQ(memcmp(loaded->date, r->date, 32), 0);
    EXPECT_EQ(memcmp(loaded->tc_s_data, r->tc_s_data, sizeof r->tc_s_data), 0);
    for (int l = 0; l < 500; l++) {
        EXPECT_EQ(loaded->data[l].key_flags, r->data[l].key_flags);
        EXPECT_EQ(loaded->data[l].cycle_count, r->data[l].cycle_count);
    }
    // Saving the loaded copy reproduces the first file byte for byte.
    ASSERT_EQ(save_replay(dir.c_str(), "second.vkr", loaded, loaded->size, 0), 0);
    EXPECT_EQ(read_file(path("second.vkr")), first);
    EXPECT_EQ(temporaries_of(path("second.vkr")), "");
    destroy_replay(loaded);
    destroy_replay(r);
}

TEST_F(ReplayTest, EmptyReplayIs2212BytesAndLoads)
{
    Bytes b = saved_sample("empty.vkr", 0);
    // No records leave only the header, so the file is exactly 2212 bytes.
    EXPECT_EQ(b.size(), 2212u);
    Treplay *r = load_replay(path("empty.vkr").c_str());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->size, 0);
    destroy_replay(r);
}

TEST_F(ReplayTest, SaveWritesTheGivenRecordCount)
{
    Treplay *r = sample_replay(10);
    // A count of 7 below the 10 allocated writes only 7 records and sets r->size to 7.
    ASSERT_EQ(save_replay(dir.c_str(), "rec.vkr", r, 7, 1), 0);
    EXPECT_EQ(r->size, 7);
    EXPECT_EQ(read_file(path("rec.vkr")).size(), 2212u + 5 * 7);
    // the records beyond the count are not covered
    r->data[8].cycle_count = 99;
    EXPECT_EQ(calc_replay_checksum(r), r->checksum);
    Treplay *back = load_replay(path("rec.vkr").c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->size, 7);
    destroy_replay(back);
    destroy_replay(r);
}

TEST_F(ReplayTest, DateStamp)
{
    Treplay *r = create_replay(0);
    // A marker in the last date byte shows that stamping leaves it alone.
    r->date[31] = 'Z';
    struct tm tm = {};
    // tm_mon counts from 0 and tm_year from 1900, as in the C library; the day is right-aligned in
    // two characters.
    tm.tm_mday = 5;
    tm.tm_mon = 2;
    tm.tm_year = 110;
    stamp_replay_date(r, &tm);
    EXPECT_STREQ(r->date, " 5 Mar 2010");
    // The stamp writes 11 characters and a terminator, so bytes 12 to 30 keep what create_replay
    // put there.
    EXPECT_EQ(memcmp(r->date + 12, std::string("vorlaken replay date, unstamped").substr(12).c_str(), 19), 0);
    EXPECT_EQ(r->date[31], 'Z');

    tm.tm_mday = 28;
    tm.tm_mon = 11;
    tm.tm_year = 126;
    stamp_replay_date(r, &tm);
    EXPECT_STREQ(r->date, "28 Dec 2026");

    // save_replay stamps today's date
    ASSERT_EQ(save_replay(dir.c_str(), "today.vkr", r, 0, 1), 0);
    time_t now = time(nullptr);
    struct tm today;
    localtime_r(&now, &today);
    char expect[16];
    // Only the day is compared, formatted with "%2d" as the stamp formats it, plus the stamp's
    // length of 11.
    snprintf(expect, sizeof expect, "%2d", today.tm_mday);
    EXPECT_EQ(std::string(r->date, 2), expect);
    EXPECT_EQ(strlen(r->date), 11u);
    destroy_replay(r);
}

// Every covered field refuses a change; the two uncovered timing series do not.
TEST_F(ReplayTest, TamperedFilesAreRefused)
{
    Bytes good = saved_sample("good.vkr", 20);
    struct Case {
        const char *what;
        size_t offset;
        bool loads;
    } cases[] = {
        {"score + 1", 74, false},
        {"name byte", 12, false},
        {"last date byte", 42 + 31, false},
        {"comment byte", 162 + 41, false},
        {"ccc 5", 94 + 16, false},
        {"jc 1", 114, false},
        {"random seed", 158, false},
        {"tc_posts", 208, false},
        {"clk slot 99 beyond tc_posts", 212 + 20 * 99 + 3, false},
        {"tme slot 50", 212 + 20 * 50 + 8 + 3, false},
        {"record count of last record", 2212 + 5 * 19, false},
        {"record flags", 2212 + 5 * 3 + 4, false},
        {"dns slot 0", 212 + 12 + 3, true},
        {"flr slot 99", 212 + 20 * 99 + 16 + 3, true},
        {"flr slot 0, low byte", 212 + 16, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        b[c.offset] += 1;
        write_file(path("t.vkr"), b);
        // Preset to "-" so that it is visible whether the load wrote a line.
        strcpy(last_log, "-");
        Treplay *r = load_replay(path("t.vkr").c_str());
        EXPECT_EQ(r != nullptr, c.loads);
        if (!c.loads) {
            // rfind at position 0 serves as a prefix test.
            EXPECT_EQ(std::string(last_log).rfind("Checksum failed for " + path("t.vkr") + ": got ", 0), 0u)
                << last_log;
        }
        destroy_replay(r);
    }

    // the log line names the computed and the stored value
    Treplay *g = load_replay(path("good.vkr").c_str());
    ASSERT_NE(g, nullptr);
    // The expected "got" value is the checksum of the good data with score raised by one, computed
    // in memory.
    g->score += 1;
    int32_t got = calc_replay_checksum(g);
    destroy_replay(g);
    Bytes b = good;
    // Raises the score as a whole 32-bit value so that the file matches the in-memory change
    // exactly.
    set_le32(b, 74, le32(b, 74) + 1);
    write_file(path("t.vkr"), b);
    EXPECT_EQ(load_replay(path("t.vkr").c_str()), nullptr);
    EXPECT_EQ(std::string(last_log), "Checksum failed for " + path("t.vkr") + ": got " +
                                         std::to_string(got) + ", expected " +
                                         std::to_string((int32_t)le32(good, 204)));
}

TEST_F(ReplayTest, ForeignMagicsAndCodes)
{
    Bytes good = saved_sample("good.vkr", 2);
    // Per the cases, VKR130 answers -1130 and VKR001 answers -1001; VKR141 and a wrong first three
    // bytes answer -1000.
    struct Case {
        const char *magic;
        int code;
        const char *log_tail;
    } cases[] = {
        {"VKR130", -1130, " has wrong header version"},
        {"VKR001", -1001, " has wrong header version"},
        {"VKR141", -1000, " has wrong header version"},
        {"VKX140", -1000, " has wrong first 3 bytes of header"},
        {"vkr140", -1000, " has wrong first 3 bytes of header"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.magic);
        Bytes b = good;
        memcpy(b.data(), c.magic, 6);
        write_file(path("m.vkr"), b);
        strcpy(last_log, "-");
        EXPECT_EQ(load_replay(path("m.vkr").c_str()), nullptr);
        // The loader refuses a foreign header silently; only the property probe logs it.
        EXPECT_STREQ(last_log, "-");   // refused without a log line
        // Properties 1 to 4 all give the same code and log line for a bad header.
        for (int property : {1, 2, 3, 4}) {
            EXPECT_EQ(get_replay_property(path("m.vkr").c_str(), property), c.code);
            EXPECT_EQ(std::string(last_log), path("m.vkr") + c.log_tail);
        }
    }
    // not a replay at all, and too short to hold a magic
    for (const Bytes &b : {Bytes{'h', 'e', 'l', 'l', 'o'}, Bytes{}}) {
        write_file(path("x.vkr"), b);
        EXPECT_EQ(load_replay(path("x.vkr").c_str()), nullptr);
        // A five-byte file and an empty file are both answered with -1000.
        EXPECT_EQ(get_replay_property(path("x.vkr").c_str(), 2), -1000);
    }
    EXPECT_EQ(load_replay(path("missing.vkr").c_str()), nullptr);
    // A missing file gives null from the loader but 0 from the probe, which logs that it couldn't
    // open the file.
    EXPECT_EQ(get_replay_property(path("missing.vkr").c_str(), 2), 0);
    EXPECT_EQ(std::string(last_log), "Couldn't open " + path("missing.vkr"));
}

TEST_F(ReplayTest, HeaderPropertiesIgnoreTheChecksum)
{
    Bytes b = saved_sample("p.vkr", 4);
    const std::string p = path("p.vkr");
    // Property 2 is the score, 3 the combo and 4 the floor, each logged as path:name=value; 1 and
    // 5 answer 0 with no log line.
    EXPECT_EQ(get_replay_property(p.c_str(), 2), 1234);
    EXPECT_EQ(std::string(last_log), p + ":score=1234");
    EXPECT_EQ(get_replay_property(p.c_str(), 3), 17);
    EXPECT_EQ(std::string(last_log), p + ":combo=17");
    EXPECT_EQ(get_replay_property(p.c_str(), 4), 98);
    EXPECT_EQ(std::string(last_log), p + ":floor=98");
    strcpy(last_log, "-");
    EXPECT_EQ(get_replay_property(p.c_str(), 1), 0);
    EXPECT_EQ(get_replay_property(p.c_str(), 5), 0);
    EXPECT_STREQ(last_log, "-");

    set_le32(b, 74, 1235);
    write_file(p, b);
    // A score of 1235 breaks the checksum, so the load fails, yet the probe still reads 1235.
    EXPECT_EQ(load_replay(p.c_str()), nullptr);
    EXPECT_EQ(get_replay_property(p.c_str(), 2), 1235);
}

// Record counts the file cannot hold, short files, and settings the game cannot index with.
TEST_F(ReplayTest, DamagedFilesAreRefused)
{
    Bytes good = saved_sample("good.vkr", 10);
    enum Why { BAD_COUNT, SHORT_RECORDS, SHORT_HEADER };
    // Each case rewrites the count at offset 6 and cuts the file to length: 10 records make 2262
    // bytes, a count of 11 needs 2267, and 1000 bytes fall short of the 2212-byte header.
    struct Case {
        const char *what;
        int32_t size;       // stored record count
        size_t length;      // bytes of the file kept
        int property;       // answer of get_replay_property(.., 2)
        Why why;            // the reason its log line names
    } cases[] = {
        {"negative count", -1, good.size(), -1, BAD_COUNT},
        {"most negative count", INT32_MIN, good.size(), -1, BAD_COUNT},
        {"huge count", INT32_MAX, good.size(), -1, SHORT_RECORDS},
        {"count one beyond the file", 11, good.size(), -1, SHORT_RECORDS},
        {"records cut short", 10, good.size() - 1, -1, SHORT_RECORDS},
        {"header cut short", 10, 1000, -1, SHORT_HEADER},
        {"only magic and count", 10, 10, -1, SHORT_HEADER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        set_le32(b, 6, (uint32_t)c.size);
        b.resize(c.length);
        write_file(path("d.vkr"), b);
        EXPECT_EQ(load_replay(path("d.vkr").c_str()), nullptr);
        const std::string n = std::to_string(c.size);
        // The loader's line names only the record count, even when the header itself is cut short.
        EXPECT_EQ(std::string(last_log),
                  path("d.vkr") + (c.size < 0 ? " has a bad record count (" + n + ")"
                                              : " is shorter than its " + n + " records"));
        EXPECT_EQ(get_replay_property(path("d.vkr").c_str(), 2), c.property);
        const std::string bytes = " (" + std::to_string(c.length) + " bytes)";
        // The probe answers -1 and gives a finer reason, adding the file's byte length for short
        // files.
        const std::string why = c.why == BAD_COUNT       ? "a bad record count (" + n + ")"
                                : c.why == SHORT_RECORDS ? "shorter than its " + n + " records" + bytes
                                                         : "shorter than its header" + bytes;
        EXPECT_EQ(std::string(last_log), "Couldn't create a replay object from " + path("d.vkr") + ": " + why);
    }
    // a longer file than its count is fine: the records it names are there
    Bytes longer = good;
    // One extra byte after the last record still loads.
    longer.push_back(0);
    write_file(path("long.vkr"), longer);
    Treplay *r = load_replay(path("long.vkr").c_str());
    EXPECT_NE(r, nullptr);
    destroy_replay(r);
}

TEST_F(ReplayTest, SettingsOutsideTheGameRangesAreRefused)
{
    struct Case {
        const char *field;
        int32_t Treplay::*member;
        int32_t lo, hi;
    } cases[] = {
        {"floor_shrink", &Treplay::floor_shrink, 0, 1},
        {"floor_size", &Treplay::floor_size, 0, 4},
        {"start_speed", &Treplay::start_speed, 0, 5},
        {"speed_increase", &Treplay::speed_increase, 0, 1},
        {"gravity", &Treplay::gravity, 0, 2},
        {"rejump", &Treplay::rejump, 0, 1},
    };
    for (const Case &c : cases) {
        // Each setting is tried at one below, at both ends, at one above and at INT32_MIN; saving
        // accepts every value, and loading refuses those outside lo..hi.
        for (int32_t v : {c.lo - 1, c.lo, c.hi, c.hi + 1, INT32_MIN}) {
            SCOPED_TRACE(std::string(c.field) + "=" + std::to_string(v));
            Treplay *r = sample_replay(2);
            r->*c.member = v;
            ASSERT_EQ(save_replay(dir.c_str(), "s.vkr", r, 2, 1), 0);
            destroy_replay(r);
            bool valid = v >= c.lo && v <= c.hi;
            Treplay *back = load_replay(path("s.vkr").c_str());
            EXPECT_EQ(back != nullptr, valid);
            if (!valid) {
                EXPECT_EQ(std::string(last_log), path("s.vkr") + " has game settings out of range");
            }
            destroy_replay(back);
        }
    }
}

TEST_F(ReplayTest, FailedSaveKeepsTheOldFile)
{
    Bytes old = saved_sample("keep.vkr", 5);
    Treplay *r = sample_replay(400);
    r->score = 1;

    // missing folder: nothing can be created
    std::string missing = dir + "no_such_folder/";
    // A missing folder gives -1.
    EXPECT_EQ(save_replay(missing.c_str(), "keep.vkr", r, 400, 1), -1);

    // a write that fails half-way (file size limit) leaves neither a new file nor a temp file
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // 400 records need 2212+2000 = 4212 bytes, over the 1000-byte limit; ignoring SIGXFSZ turns
    // the overrun into a failed write instead of ending the process.
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int result = save_replay(dir.c_str(), "keep.vkr", r, 400, 1);
    // The limit and handler are restored before any check, so later writes in this and other tests
    // are not cut off.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);
    EXPECT_EQ(result, -1);
    // The failed save leaves the old file byte for byte.
    EXPECT_EQ(read_file(path("keep.vkr")), old);
    EXPECT_EQ(temporaries_of(path("keep.vkr")), "");

    // a target that cannot be replaced (a folder of that name)
    ASSERT_EQ(mkdir(path("folder.vkr").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(path("folder.vkr/inside").c_str(), 0700), 0);
    EXPECT_EQ(save_replay(dir.c_str(), "folder.vkr", r, 400, 1), -1);
    EXPECT_EQ(temporaries_of(path("folder.vkr")), "");

    // A negative record count gives -1 and leaves the old file untouched.
    EXPECT_EQ(save_replay(dir.c_str(), "keep.vkr", r, -1, 1), -1);
    EXPECT_EQ(read_file(path("keep.vkr")), old);
    destroy_replay(r);
}

// The one mixing hash every record checksum (replay, profile, options) ends in.
TEST(ReplayChecksum, WangHashVectors)
{
    EXPECT_EQ(wang_hash(0), 0xC0A9496Au);
    EXPECT_EQ(wang_hash(1), 0x27922C9Du);
    EXPECT_EQ(wang_hash(0x12345678), 0x45ADCDD4u);
}

// The float step: extended precision, truncation toward zero, NaN and range decided first.
TEST(ReplayChecksum, SampleStepEdges)
{
    // The step adds sample*weight to acc in extended precision, truncates the sum toward zero and
    // keeps its low 32 bits; sums from -2^63 up to below 2^63 are kept, while NaN, infinities and
    // out-of-range sums give 0.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float p60 = ldexpf(1, 60), p61 = ldexpf(1, 61), p63 = ldexpf(1, 63);
    const float below63 = nextafterf(p63, 0);      // 2^63 - 2^39
    const float beyond63 = -nextafterf(p63, inf);  // -(2^63 + 2^40)
    struct Case {
        const char *what;
        uint32_t acc;
        float sample;
        uint32_t weight;
        uint32_t expect;
    } cases[] = {
        {"plain", 100, 2.5f, 3, 107},
        {"zero weight", 100, 123.0f, 0, 100},
        {"negative truncates toward zero", 0, -1.5f, 1, 0xFFFFFFFFu},
        {"negative sum above -1", 2, -0.625f, 4, 0},
        {"negative remainder", 10, -2.75f, 3, 1},
        {"NaN", 5, nan, 1, 0},
        {"NaN with weight 0", 5, nan, 0, 0},
        {"infinity", 5, inf, 1, 0},
        {"infinity with weight 0", 5, inf, 0, 0},
        {"minus infinity", 5, -inf, 2, 0},
        {"largest float", 5, std::numeric_limits<float>::max(), 1, 0},
        {"huge", 5, 1e30f, 12, 0},
        {"exactly 2^63", 0, p63, 1, 0},
        {"just below 2^63, low bits only in extended", 0xFFFFFFFFu, below63, 1, 0xFFFFFFFFu},
        {"exactly -2^63", 0, -p63, 1, 0},
        {"-2^63 + 1", 1, -p63, 1, 1},
        {"below -2^63", 0xFFFFFFFFu, beyond63, 1, 0},
        {"2^60 + 1 (double would lose the 1)", 1, p60, 1, 1},
        {"3 * 2^61 + 2^32 - 1", 0xFFFFFFFFu, p61, 3, 0xFFFFFFFFu},
        {"subnormal", 7, 1e-40f, 12, 7},
        {"fraction", 7, 0.99f, 1, 7},
    };
    // A sample below 1 with an integral acc adds nothing once truncated, as the subnormal and
    // fraction cases show.
    for (const Case &c : cases)
        EXPECT_EQ(replay_checksum_sample_step(c.acc, c.sample, c.weight), c.expect) << c.what;
}

// Pins the format (values worked out independently from the published constants): a change
// of any constant shows up here before it breaks stored files.
TEST(ReplayChecksum, KnownValue)
{
    Treplay *r = sample_replay(30);
    // All 32 date bytes are fixed because the checksum covers them to the last byte.
    memcpy(r->date, " 5 Mar 2010\0replay date, unstamped", 32);
    EXPECT_EQ(calc_replay_checksum(r), 1989625499);

    Treplay *e = create_replay(0);
    EXPECT_EQ(calc_replay_checksum(e), -487550104);
    // a NaN sample resets the sum, so only what follows it counts
    e->tc_c_data[6] = std::numeric_limits<float>::quiet_NaN();
    int32_t with_nan = calc_replay_checksum(e);
    e->tc_c_data[6] = 0;
    EXPECT_NE(with_nan, calc_replay_checksum(e));
    destroy_replay(e);
    destroy_replay(r);
}

} // namespace

// A header may claim any record count a sparse file can hold; a game never records more than
// 64,000, so more is refused before the records are allocated, in the loader and the probe.
TEST_F(ReplayTest, RecordCountsBeyondARecordedGameAreRefused)
{
    const Bytes full = saved_sample("full.vkr", RECORD_CAPACITY);
    const Bytes small = saved_sample("small.vkr", 10);
    struct Case {
        const char *what;
        int64_t count;    // stored record count; the file is made long enough to hold them
        bool loads;
    } cases[] = {
        {"a full recording", RECORD_CAPACITY, true},
        {"one record more", RECORD_CAPACITY + 1, false},
        {"2 GB of zero records", (2147483647LL - 2212) / 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string p = path("sparse.vkr");
        // A refused case starts from the 10-record file, since only the header's count matters;
        // the allowed case keeps the full recording's bytes.
        Bytes b = c.loads ? full : small;
        set_le32(b, 6, (uint32_t)c.count);
        write_file(p, b);
        // zero records add nothing to the checksum: the file stays valid as far as it goes
        ASSERT_EQ(truncate(p.c_str(), (off_t)(2212 + 5 * c.count)), 0);
        strcpy(last_log, "-");
        Treplay *r = load_replay(p.c_str());
        EXPECT_EQ(r != nullptr, c.loads);
        if (r) {
            EXPECT_EQ(r->size, c.count);
        }
        destroy_replay(r);
        if (!c.loads) {
            // The loader logs the claim itself; the probe then answers -1 and logs the same reason
            // after its own prefix.
            EXPECT_EQ(std::string(last_log),
                      p + " claims " + std::to_string(c.count) + " records, more than a game records");
            EXPECT_EQ(get_replay_property(p.c_str(), 2), -1);
            EXPECT_EQ(std::string(last_log), "Couldn't create a replay object from " + p + ": claims " +
                                                 std::to_string(c.count) + " records, more than a game records");
        } else {
            // The full recording passes, so the probe reads its score of 1234.
            EXPECT_EQ(get_replay_property(p.c_str(), 2), 1234);
        }
    }
}
