// Replay records and the "vkr" file: one codec for the fixed layout, the checksum, and the
// header probe the replay browser uses.
#include "replay/replay.h"
#include "replay/recorder.h"
#include "data/checksum.h"
#include "data/le_codec.h"
#include "platform/atomic_file.h"
#include "platform/directories.h"
#include "platform/regular_file.h"
#include "sim/player.h"
#include "sim/combo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

typedef long double ext;

namespace {

// File-format constants: changing any of them invalidates every stored replay.
const uint32_t CHECKSUM_SEED = 1013904223u;
// Field i of calc_replay_checksum's list is weighted by FIELD_MULT[i].
const uint32_t FIELD_MULT[13] = {3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43};
// Level i (0..4) of ccc is weighted 47 + 6i and of jc 53 + 6i, so level 5 weighs 71 and 77.
const uint32_t CCC_MULT = 47, JC_MULT = 53, LEVEL_MULT_STEP = 6;
// stamp_replay_date fills the date with these 31 characters before writing its text over the
// start. The bytes up to index 30 behind the terminator, which the checksum reads, therefore do
// not depend on what the date held before.
const char DATE_FILL[] = "vorlaken replay date, unstamped";   // 31 characters
const char *const MONTHS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The header's fields follow each other in this order, from these offsets: magic 0, record
// count 6, name 10, date 42, results 74, ccc 94, jc 114, settings 134, comment 162,
// checksum 204, tc_posts 208, the time-check samples 212.
const size_t OFF_SIZE = 6, OFF_NAME = 10;
// get_replay_property reads up to and including gravity.
const size_t PROPERTY_BYTES = 154;

// A 32-bit value read by le_get_i32 from the four bytes at p.
int32_t geti(const uint8_t *p) { return le_get_i32(p); }

// The fields of the header up to the settings that get_replay_property reads.
void decode_results_and_settings(Treplay *r, LeReader &in)
{
    // Reads in file order from offset 0; decode_header continues from where this function stops.
    in.chars(r->header, 6);
    r->size = in.i32();
    in.chars(r->name, 32);
    in.chars(r->date, 32);
    r->score = in.i32();
    r->floor = in.i32();
    r->combo = in.i32();
    r->no_combo_top_floor = in.i32();
    r->biggest_lost_combo = in.i32();
    in.i32s(r->ccc, 5);
    in.i32s(r->jc, 5);
    r->floor_shrink = in.i32();
    r->floor_size = in.i32();
    r->start_speed = in.i32();
    r->speed_increase = in.i32();
    r->gravity = in.i32();
}

void decode_header(Treplay *r, const uint8_t *b)
{
    LeReader in(b, REPLAY_HEADER_BYTES);
    decode_results_and_settings(r, in);
    r->rejump = in.i32();
    r->random_seed = in.i32();
    in.chars(r->comment, 42);
    r->checksum = in.i32();
    r->tc_posts = in.i32();
    for (int k = 0; k < REPLAY_TC_SLOTS; k++) {
        r->tc_c_data[k] = in.f32();
        r->tc_q_data[k] = in.f32();
        r->tc_t_data[k] = in.f32();
        r->tc_s_data[k] = in.f32();
        r->tc_f_data[k] = in.f32();
    }
}

void encode_header(const Treplay *r, uint8_t *b)
{
    LeWriter out(b, REPLAY_HEADER_BYTES);
    out.chars(r->header, 6);
    out.i32(r->size);
    out.chars(r->name, 32);
    out.chars(r->date, 32);
    // The five results are written in the order decode_results_and_settings reads them back.
    const int32_t results[5] = {r->score, r->floor, r->combo, r->no_combo_top_floor,
                                r->biggest_lost_combo};
    out.i32s(results, 5);
    out.i32s(r->ccc, 5);
    out.i32s(r->jc, 5);
    // rejump and random_seed follow the five settings that the property probe reads, matching
    // decode_header's order.
    const int32_t settings[7] = {r->floor_shrink, r->floor_size, r->start_speed, r->speed_increase,
                                 r->gravity, r->rejump, r->random_seed};
    out.i32s(settings, 7);
    out.chars(r->comment, 42);
    out.i32(r->checksum);
    out.i32(r->tc_posts);
    for (int k = 0; k < REPLAY_TC_SLOTS; k++) {
        out.f32(r->tc_c_data[k]);
        out.f32(r->tc_q_data[k]);
        out.f32(r->tc_t_data[k]);
        out.f32(r->tc_s_data[k]);
        out.f32(r->tc_f_data[k]);
    }
}

// Length of an open file, or -1.
long long file_length(FILE *f)
{
    // Leaves the position at the start, so the caller's later header read begins at offset 0.
    if (fseek(f, 0, SEEK_END) != 0)
        return -1;
    long len = ftell(f);
    if (len < 0 || fseek(f, 0, SEEK_SET) != 0)
        return -1;
    return len;
}

// A record count the file of length len can actually hold.
bool size_fits_file(int32_t size, long long len)
{
    // The product is formed in long long, so a count near INT32_MAX cannot overflow. A length of
    // -1 fails every count.
    return size >= 0 && REPLAY_HEADER_BYTES + (long long)REPLAY_RECORD_BYTES * size <= len;
}

// No recorded game holds more: a sparse file can hold any count the header claims.
bool size_was_recorded(int32_t size) { return size <= RECORD_CAPACITY; }

bool read_records(FILE *f, Treplay *r)
{
    // Records are read 4096 at a time through a fixed buffer. Each record is a 32-bit cycle count
    // followed by the flag byte at offset 4.
    uint8_t buf[REPLAY_RECORD_BYTES * 4096];
    int32_t done = 0;
    while (done < r->size) {
        int32_t n = r->size - done;
        if (n > 4096)
            n = 4096;
        // A short read fails the whole load, even when part of the chunk arrived.
        if (fread(buf, REPLAY_RECORD_BYTES, (size_t)n, f) != (size_t)n)
            return false;
        for (int32_t i = 0; i < n; i++) {
            r->data[done + i].cycle_count = geti(buf + REPLAY_RECORD_BYTES * i);
            r->data[done + i].key_flags = buf[REPLAY_RECORD_BYTES * i + 4];
        }
        done += n;
    }
    return true;
}

} // namespace

uint32_t replay_checksum_sample_step(uint32_t acc, float sample, uint32_t weight)
{
    // An infinite or NaN sum, or one beyond the int64 range, resets the accumulator to 0.
    // Otherwise the sum is truncated and its low 32 bits are kept: acc 10, sample 2.5, weight 3
    // gives 17, and acc 0, sample -1, weight 2 gives -2, kept as 0xFFFFFFFE.
    ext sum = (ext)acc + (ext)sample * (ext)weight;
    // Decide NaN and range before converting: the conversion itself is undefined there.
    if (sum != sum)
        return 0;
    if (!(sum > -9223372036854775809.0L && sum < 9223372036854775808.0L))
        return 0;
    return (uint32_t)(uint64_t)(int64_t)sum;
}

int32_t calc_replay_checksum(const Treplay *r)
{
    // All sums wrap modulo 2^32 as unsigned arithmetic. The stored checksum field is not among the
    // inputs.
    uint32_t acc = CHECKSUM_SEED;
    const int32_t fields[13] = {r->floor_shrink, r->floor_size, r->start_speed, r->speed_increase,
                                r->gravity, r->no_combo_top_floor, r->biggest_lost_combo,
                                r->random_seed, r->tc_posts, r->rejump, r->score, r->combo,
                                r->floor};
    for (int i = 0; i < 13; i++)
        acc += (uint32_t)fields[i] * FIELD_MULT[i];
    for (uint32_t i = 0; i < 5; i++) {
        acc += (uint32_t)r->ccc[i] * (CCC_MULT + LEVEL_MULT_STEP * i);
        acc += (uint32_t)r->jc[i] * (JC_MULT + LEVEL_MULT_STEP * i);
    }
    // Only the clock, counter and calendar series enter. A weight of 0 (for example k = 6 in the
    // first series) adds nothing unless the sample is infinite or NaN, which resets the sum.
    for (uint32_t k = 0; k < REPLAY_TC_SLOTS; k++) {
        acc = replay_checksum_sample_step(acc, r->tc_c_data[k], (k + 1) % 7);
        acc = replay_checksum_sample_step(acc, r->tc_q_data[k], (k + 2) % 11);
        acc = replay_checksum_sample_step(acc, r->tc_t_data[k], (k + 3) % 13);
    }
    // Name and date bytes are taken as signed and combined position by position, so bytes after a
    // terminator count too.
    for (int j = 0; j < 32; j++) {
        int d = j + (int8_t)r->date[j];
        int n = j + (int8_t)r->name[j];
        acc += (uint32_t)(d * n) * (uint32_t)(3 + 2 * j);
    }
    for (int j = 0; j < 42; j++) {
        int c = j + (int8_t)r->comment[j];
        acc += (uint32_t)(c * c) * (uint32_t)(5 + j);
    }
    // Records are weighted by position, with flag weights cycling 1..5 and count weights 1..9. A
    // replay without data counts only its header.
    if (r->data) {
        for (int32_t l = 0; l < r->size; l++) {
            acc += (uint32_t)r->data[l].key_flags * 7u * (uint32_t)(l % 5 + 1);
            acc += (uint32_t)r->data[l].cycle_count * 3u * (uint32_t)(l % 9 + 1);
        }
    }
    return (int32_t)wang_hash(acc);
}

Treplay *create_replay(int size)
{
    if (size < 0)
        return nullptr;
    Treplay *r = (Treplay *)calloc(1, sizeof(Treplay));
    if (!r)
        return nullptr;
    // Room for four records beyond size, all zeroed like the header fields.
    r->data = (Trecord *)calloc((size_t)size + 4, sizeof(Trecord));
    if (!r->data) {
        free(r);
        return nullptr;
    }
    // A new replay carries the magic and a default name and date; every other field is zero.
    memcpy(r->header, REPLAY_MAGIC, 6);
    r->size = size;
    strcpy(r->name, "Gorvin");
    strcpy(r->date, "no date");
    return r;
}

void destroy_replay(Treplay *r)
{
    if (!r)
        return;
    free(r->data);
    free(r);
}

int replay_settings_valid(const Treplay *r)
{
    // Each setting must lie in its inclusive range, for example floor_size 0 to 4 and gravity 0 to
    // 2.
    auto within = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
    return within(r->floor_shrink, 0, 1) && within(r->floor_size, 0, 4) &&
           within(r->start_speed, 0, 5) && within(r->speed_increase, 0, 1) &&
           within(r->gravity, 0, 2) && within(r->rejump, 0, 1);
}

Treplay *load_replay(const char *filename)
{
    FILE *f = fopen_regular(filename, "rb");
    if (!f)
        return nullptr;
    uint8_t head[REPLAY_HEADER_BYTES];
    // Only the magic and the record count are read at first.
    if (fread(head, 1, OFF_NAME, f) != OFF_NAME || memcmp(head, REPLAY_MAGIC, 6) != 0) {
        fclose(f);
        return nullptr;
    }
    // The record count is checked against the file before anything is allocated.
    int32_t size = geti(head + OFF_SIZE);
    // file_length rewinds the file, so the full header read below starts again at offset 0.
    long long len = file_length(f);
    if (!size_fits_file(size, len)) {
        fclose(f);
        if (size < 0)
            log2file("%s has a bad record count (%d)", filename, (int)size);
        else
            log2file("%s is shorter than its %d records", filename, (int)size);
        return nullptr;
    }
    if (!size_was_recorded(size)) {
        fclose(f);
        log2file("%s claims %d records, more than a game records", filename, (int)size);
        return nullptr;
    }
    Treplay *r = create_replay(size);
    if (!r) {
        fclose(f);
        return nullptr;
    }
    // The header is read whole only after the allocation. A short header and short records both
    // end as "could not be read".
    bool ok = fread(head, 1, REPLAY_HEADER_BYTES, f) == REPLAY_HEADER_BYTES;
    if (ok) {
        decode_header(r, head);
        ok = read_records(f, r);
    }
    fclose(f);
    if (!ok) {
        log2file("%s could not be read", filename);
        destroy_replay(r);
        return nullptr;
    }

    int32_t stored = r->checksum;
    // The replay is returned with its checksum field set to 0.
    r->checksum = 0;
    int32_t computed = calc_replay_checksum(r);
    if (computed != stored) {
        log2file("Checksum failed for %s: got %d, expected %d", filename, (int)computed, (int)stored);
        destroy_replay(r);
        return nullptr;
    }
    // The game indexes its tables with these settings.
    if (!replay_settings_valid(r)) {
        log2file("%s has game settings out of range", filename);
        destroy_replay(r);
        return nullptr;
    }
    return r;
}

void stamp_replay_date(Treplay *r, const struct tm *tm)
{
    memcpy(r->date, DATE_FILL, 31);
    int mon = tm->tm_mon;
    // A month outside 0..11 is written as Jan instead of indexing past the table.
    if (mon < 0 || mon > 11)
        mon = 0;
    char text[64];
    snprintf(text, sizeof text, "%2d %3s %4d", tm->tm_mday, MONTHS[mon], tm->tm_year + 1900);
    size_t n = strlen(text);
    // The text is cut to 31 characters so that its terminator still fits the 32-byte field. With a
    // four-digit year, "%2d %3s %4d" gives 11 characters.
    if (n > 31)
        n = 31;
    memcpy(r->date, text, n);
    r->date[n] = 0;
}

int save_replay(const char *path, const char *file, Treplay *r, int size, int make_new_date)
{
    std::string target = std::string(path) + file;
    log2file("  saving replay: %s", target.c_str());
    // A positive size needs records; size 0 saves the header alone.
    if (!r || size < 0 || (size > 0 && !r->data)) {
        log2file("   *** failed (no records to save)");
        return -1;
    }
    if (make_new_date) {
        time_t now = time(nullptr);
        struct tm tm;
        // The date is kept as it was if the local time cannot be worked out.
        if (localtime_r(&now, &tm))
            stamp_replay_date(r, &tm);
    }
    // size replaces r->size before the checksum is computed, so the checksum covers exactly the
    // records written.
    r->size = size;
    r->checksum = calc_replay_checksum(r);

    std::vector<uint8_t> bytes(REPLAY_HEADER_BYTES + (size_t)REPLAY_RECORD_BYTES * size);
    encode_header(r, bytes.data());
    for (int32_t l = 0; l < size; l++) {
        uint8_t *p = bytes.data() + REPLAY_HEADER_BYTES + REPLAY_RECORD_BYTES * l;
        // The cycle count goes little-endian at offset 0 of the record and the flags at offset 4,
        // the layout read_records reads back.
        le_put_i32(p, r->data[l].cycle_count);
        p[4] = r->data[l].key_flags;
    }

    // Written beside the target and renamed over it, so a failed save keeps the old file.
    int saved = save_bytes_atomically(target.c_str(), bytes.data(), bytes.size());
    // A temporary file that could not be created is reported by its own path. Any result other
    // than ATOMIC_SAVED counts as a failed write.
    if (saved == ATOMIC_NOT_CREATED) {
        log2file("   *** failed to create %s", atomic_temp_path(target.c_str()).c_str());
        return -1;
    }
    if (saved != ATOMIC_SAVED) {
        log2file("   *** failed to write %s", target.c_str());
        return -1;
    }
    return 0;
}

// Returns 0 for a readable header in range, and also when the file cannot be opened, in which case
// values stay as reset. Returns -1000, -1001 or -1130 for a wrong kind or version, and -1 for a
// record count the file cannot hold.
int probe_replay_header(const char *filename, int property, Treplay_values *values)
{
    *values = Treplay_values();
    // Zeroed so that a short file leaves the unread bytes at 0. The 154 bytes are the 134 before
    // the settings plus five 4-byte settings through gravity (134 + 20).
    uint8_t head[PROPERTY_BYTES] = {0};
    long long len = 0;
    const long got = read_regular_start(filename, head, PROPERTY_BYTES, &len);
    if (got < 0) {
        log2file("Couldn't open %s", filename);
        return 0;
    }

    if (memcmp(head, "VKR", 3) != 0) {
        log2file("%s has wrong first 3 bytes of header", filename);
        return -1000;
    }
    if (memcmp(head + 3, "140", 3) != 0) {
        log2file("%s has wrong header version", filename);
        if (memcmp(head + 3, "001", 3) == 0)
            return -1001;
        if (memcmp(head + 3, "130", 3) == 0)
            return -1130;
        return -1000;
    }
    // A count the file cannot hold would only make a huge allocation for nothing.
    int32_t size = got >= (long)OFF_NAME ? geti(head + OFF_SIZE) : 0;
    char problem[96] = "";
    // size is 0 when fewer than 10 bytes arrived; this first length test then reports the short
    // file.
    if (got < (long)PROPERTY_BYTES || len < (long long)REPLAY_HEADER_BYTES)
        snprintf(problem, sizeof problem, "shorter than its header (%lld bytes)", len);
    else if (size < 0)
        snprintf(problem, sizeof problem, "a bad record count (%d)", (int)size);
    else if (!size_fits_file(size, len))
        snprintf(problem, sizeof problem, "shorter than its %d records (%lld bytes)", (int)size, len);
    else if (!size_was_recorded(size))
        snprintf(problem, sizeof problem, "claims %d records, more than a game records", (int)size);
    if (problem[0]) {
        log2file("Couldn't create a replay object from %s: %s", filename, problem);
        return -1;
    }
    // The header alone: the records are never read here.
    Treplay r{};
    LeReader in(head, PROPERTY_BYTES);
    decode_results_and_settings(&r, in);
    values->score = r.score;
    values->combo = r.combo;
    values->floor = r.floor;

    // Properties 2, 3 and 4 log score, combo and floor; any other property only fills values.
    switch (property) {
    case 2: log2file("%s:score=%d", filename, (int)r.score); break;
    case 3: log2file("%s:combo=%d", filename, (int)r.combo); break;
    case 4: log2file("%s:floor=%d", filename, (int)r.floor); break;
    default: break;
    }
    return 0;
}

int get_replay_property(const char *filename, int property)
{
    Treplay_values v;
    // Non-zero codes are returned as they are. Code 0 returns the property read, or 0 for a
    // property other than 2, 3 or 4.
    int code = probe_replay_header(filename, property, &v);
    if (code != 0)
        return code;
    switch (property) {
    case 2: return v.score;
    case 3: return v.combo;
    case 4: return v.floor;
    default: return 0;
    }
}

std::string replay_field_text(const char *field, size_t width)
{
    // Stops at the first NUL or at width bytes, so a field that fills its width without a
    // terminator stays in bounds.
    return std::string(field, strnlen(field, width));
}

void write_results_into_replay(Treplay *r, const Tplayer *p, int rejump)
{
    // These are the same results that fill_game_data copies, so a checked replay compares like
    // with like.
    r->score = game_score(*p);
    r->floor = p->level;
    r->combo = p->best_combo;
    r->rejump = rejump;
    r->no_combo_top_floor = p->no_combo_top_floor;
    r->biggest_lost_combo = p->biggest_lost_combo;
    for (int i = 0; i < 5; i++) {
        r->ccc[i] = p->ccc[i];
        r->jc[i] = p->jcTop[i];
    }
}
