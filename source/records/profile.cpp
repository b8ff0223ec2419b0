// Profiles: the record, its file and statistics text under "profiles/<handle>/".
#include "records/profile.h"
#include "data/checksum.h"
#include "data/le_codec.h"
#include "platform/atomic_file.h"
#include "platform/control.h"
#include "platform/directories.h"
#include "platform/file_search.h"
#include "platform/regular_file.h"

#include <allegro.h>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Keeps the current profile, null at start, and moves profile records between memory and a fixed
// little-endian layout that walk defines once for both directions. The stored record carries a
// checksum of its own bytes; loading rejects a record whose checksum, handle or terminators fail
// or which names another handle, keeps such a file's bytes as "<handle>.vkp.bad", and otherwise
// also takes the control block following the record. Saving stamps the date and checksum, writes
// record and controls atomically, then the statistics text. Handles are checked before any path is
// built from them, and counters saturate instead of wrapping.
Tprofile *profile = nullptr;

// These offsets are part of the file format: a change to the struct or to walk's steps must keep
// them, or stored profiles stop decoding into the right fields.
static_assert(offsetof(Tprofile, checksum) == 40, "record layout");
static_assert(offsetof(Tprofile, best_replay_names) == 220, "record layout");
static_assert(offsetof(Tprofile, saveDate) == 1344, "record layout");
static_assert(sizeof(Tprofile) == PROFILE_RECORD_SIZE, "record layout");

// ---- record layout -----------------------------------------------------------------------

namespace {
// One field order for writing and reading, at the file's offsets.
template <class C, class P> void walk(C &c, P *p)
{
    // Steps must follow the struct's field order and widths: header 6 and handle 32 make 38 bytes,
    // and two alignment bytes bring checksum to offset 40.
    c.step(p->header, 6);
    c.step(p->handle, 32);
    // The writer fills these two bytes with zeros.
    c.skip(2);   // alignment
    c.step(p->checksum);
    c.step(p->games_played);
    c.step(p->custom_games_played);
    c.step(p->games_quit);
    c.step(p->seconds_spent_playing);
    c.step(p->total_floors);
    c.step(p->total_score);
    c.step(p->total_combos);
    c.step(p->total_combo_floors);
    c.step(p->best_floor);
    c.step(p->best_combo);
    c.step(p->best_score);
    c.step(p->no_combo_top_floor);
    c.step(p->biggest_lost_combo);
    c.step(p->cccNum, 5);
    c.step(p->cccTotal, 5);
    c.step(p->ccc, 5);
    c.step(p->jc, 5);
    c.step(p->rewards, 10);
    c.step(p->total_jumps);
    // All name slots go as one raw block, terminators and whatever follows them included.
    c.step(&p->best_replay_names[0][0], sizeof p->best_replay_names);
    c.step(p->flash);
    c.step(p->jump_hold);
    c.step(p->last_avatar, 64);
    c.step(p->start_floor);
    c.step(p->msc_volume);
    c.step(p->snd_volume);
    c.step(p->creationDate, 16);
    c.step(p->saveDate, 16);
}

// Writer and Reader offer walk the same step names, so one template serves both; the const
// overloads fit a const Tprofile and the reference and pointer ones fill a mutable one.
struct Writer : LeWriter {
    using LeWriter::LeWriter;
    void step(const char *s, size_t n) { chars(s, n); }
    void step(const int &v) { i32(v); }
    void step(const int *v, size_t n) { i32s(v, n); }
    void skip(size_t n) { zeros(n); }
};
struct Reader : LeReader {
    using LeReader::LeReader;
    void step(char *s, size_t n) { chars(s, n); }
    void step(int &v) { v = i32(); }
    void step(int *v, size_t n) { i32s(v, n); }
};
}  // namespace

void profile_to_bytes(const Tprofile *p, unsigned char out[PROFILE_RECORD_SIZE])
{
    Writer w(out, PROFILE_RECORD_SIZE);
    walk(w, p);
}

void profile_from_bytes(Tprofile *p, const unsigned char in[PROFILE_RECORD_SIZE])
{
    Reader r(in, PROFILE_RECORD_SIZE);
    walk(r, p);
}

// ---- checksum ----------------------------------------------------------------------------

int profile_checksum_of_bytes(const unsigned char in[PROFILE_RECORD_SIZE])
{
    // Offset 40 is word 10; skipping it keeps the checksum out of its own sum, so the field may
    // hold anything while the sum is taken.
    const uint32_t checksum_word = offsetof(Tprofile, checksum) / 4;
    uint32_t sum = 0;
    for (uint32_t i = 0; i < PROFILE_RECORD_SIZE / 4; i++) {
        if (i == checksum_word)
            continue;
        // Each little-endian word is weighted 2i+1: word 0 counts once, word 11 (games_played) 23
        // times. The sum wraps modulo 2^32 before wang_hash.
        sum += le_get_u32(in + 4 * i) * (2 * i + 1);
    }
    return (int)wang_hash(sum);
}

int generate_profile_checksum(Tprofile *p)
{
    unsigned char buf[PROFILE_RECORD_SIZE];
    // Encoding first means the checksum sees the same bytes a save writes.
    profile_to_bytes(p, buf);
    return profile_checksum_of_bytes(buf);
}

// ---- helpers -----------------------------------------------------------------------------

void profile_date_text(char out[16], time_t t)
{
    struct tm tmv;
    // Zeroed so that a failing localtime_r still leaves defined fields.
    memset(&tmv, 0, sizeof tmv);
    localtime_r(&t, &tmv);
    int mon = tmv.tm_mon + 1, day = tmv.tm_mday;
    char text[64];
    // Month and day are padded to two digits: tm_mon 2 and tm_mday 7 end the text in -03-07. The
    // copy is cut to 15 characters so out keeps room for its terminator.
    snprintf(text, sizeof text, "%d-%s%d-%s%d", tmv.tm_year + 1900, mon < 10 ? "0" : "", mon,
             day < 10 ? "0" : "", day);
    size_t n = strnlen(text, 15);
    memcpy(out, text, n);
    out[n] = 0;
}

int is_plain_replay_name(const char *name)
{
    // Held to 31 characters, the width of a best_replay_names slot; n > 4 refuses ".vkr" with
    // nothing before it.
    if (!is_safe_file_name(name, 31))
        return 0;
    size_t n = strlen(name);
    return n > 4 && strcmp(name + n - 4, ".vkr") == 0;
}

static int checked_handle(const char *handle)
{
    if (is_safe_file_name(handle, PROFILE_HANDLE_LEN))
        return 1;
    // strnlen stops one past the limit, so an overlong handle is never read further, and only a
    // handle that fits is echoed to the log.
    if (strnlen(handle, PROFILE_HANDLE_LEN + 1) <= PROFILE_HANDLE_LEN)
        log2file(" refusing profile name '%s'", handle);
    else
        log2file(" refusing profile name (too long)");
    return 0;
}

// The folder and file paths of a profile; 0 when they do not fit.
static int profile_paths(const char *handle, std::string *dir, std::string *file,
                         std::string *stats)
{
    // The answer is 0 when the folder alone reaches 1000 characters; the file names appended to it
    // are not measured.
    char d[1024];
    get_profile_dir_for_profile(d, sizeof d, handle);
    *dir = d;
    if (file)
        *file = *dir + handle + ".vkp";
    if (stats)
        *stats = *dir + handle + "_stats.txt";
    return dir->size() < 1000;
}

// Only a profile file that is not there at all is missing: any other failure to open it
// (no permission, not a plain file, a folder in the way) leaves it for the player.
static bool profile_file_missing(const std::string &file)
{
    struct stat st;
    // lstat does not follow links, so a dangling link counts as present; ENOTDIR covers a path
    // running through a plain file.
    return lstat(file.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// Missing, or a plain file that opens.
static bool profile_file_readable(const std::string &file)
{
    if (profile_file_missing(file))
        return true;
    // A file that exists but does not open answers false.
    FILE *f = fopen_regular(file.c_str(), "rb");
    if (f)
        fclose(f);
    return f != nullptr;
}

void profile_count(int *counter, long long amount)
{
    // Zero and negative amounts are ignored. The sum is taken in long long and held at INT32_MAX:
    // a counter at INT32_MAX-1 plus 5 stays at INT32_MAX.
    if (amount <= 0)
        return;
    const long long sum = (long long)*counter + amount;
    *counter = sum > INT32_MAX ? INT32_MAX : (int)sum;
}

std::string profile_read_problem(const char *handle)
{
    std::string dir, file;
    // An empty answer means nothing to report: a refused handle, an overlong path or a missing
    // file all give it.
    if (!checked_handle(handle) || !profile_paths(handle, &dir, &file, nullptr) || profile_file_missing(file))
        return std::string();
    // Cleared so an open that fails without setting errno is reported as EIO.
    errno = 0;
    FILE *f = fopen_regular(file.c_str(), "rb");
    if (f) {
        fclose(f);
        return std::string();
    }
    const int err = errno ? errno : EIO;
    struct stat st;
    // stat follows links, so a link to a folder is named as a directory; anything else that is not
    // a regular file gets its own text, and only a regular file falls back to the open's errno.
    const bool stated = stat(file.c_str(), &st) == 0;
    if (stated && S_ISDIR(st.st_mode))
        return file + ": " + strerror(EISDIR);
    if (stated && !S_ISREG(st.st_mode))
        return file + ": not a regular file";
    return file + ": " + strerror(err);
}

std::string profile_file_problem(const char *handle)
{
    // A reading problem takes precedence over a saving one.
    const std::string unreadable = profile_read_problem(handle);
    if (!unreadable.empty())
        return unreadable;
    std::string dir, file;
    const int err = first_save_error();
    // Otherwise the first failed save since clear_save_error is reported against this profile's
    // file path.
    if (!err || !is_safe_file_name(handle, PROFILE_HANDLE_LEN) || !profile_paths(handle, &dir, &file, nullptr))
        return std::string();
    return file + ": " + strerror(err);
}

// Overwrites the last byte of the field, whatever the text before it.
static void terminate(char *s, size_t width) { s[width - 1] = 0; }

// Every statistic of the record: counts, totals and bests, none below 0.
static void no_negative_counters(Tprofile *p)
{
    int *singles[] = {&p->games_played, &p->custom_games_played, &p->games_quit,
                      &p->seconds_spent_playing, &p->total_floors, &p->total_score,
                      &p->total_combos, &p->total_combo_floors, &p->best_floor, &p->best_combo,
                      &p->best_score, &p->no_combo_top_floor, &p->biggest_lost_combo,
                      &p->total_jumps};
    for (int *v : singles)
        *v = *v < 0 ? 0 : *v;
    // Each of these rows holds five counters.
    for (int *row : {p->cccNum, p->cccTotal, p->ccc, p->jc})
        for (int k = 0; k < 5; k++)
            row[k] = row[k] < 0 ? 0 : row[k];
    for (int &r : p->rewards)
        r = r < 0 ? 0 : r;
}

static int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

int profile_sanitize(Tprofile *p)
{
    // memchr comes first so an unterminated handle is refused before checked_handle reads it as a
    // string; 0 rejects the whole record.
    if (!memchr(p->handle, 0, sizeof p->handle) || !checked_handle(p->handle))
        return 0;
    terminate(p->last_avatar, sizeof p->last_avatar);
    terminate(p->creationDate, sizeof p->creationDate);
    terminate(p->saveDate, sizeof p->saveDate);
    for (int i = 0; i < PROFILE_BEST_SLOTS; i++)
        terminate(p->best_replay_names[i], sizeof p->best_replay_names[i]);
    p->flash = clamp(p->flash, 0, 2);
    p->jump_hold = p->jump_hold ? 1 : 0;
    // Start floors run 0 to 9, the same cap start_floor_unlocked uses.
    p->start_floor = clamp(p->start_floor, 0, 9);
    p->msc_volume = clamp(p->msc_volume, 0, 250);
    p->snd_volume = clamp(p->snd_volume, 0, 250);
    no_negative_counters(p);
    return 1;
}

// ---- statistics text ---------------------------------------------------------------------

static int write_stats_text(FILE *f, const Tprofile *p)
{
    // Each page is released with free below; one null page fails the whole text, and free of a
    // null pointer does nothing for the others.
    char *pages[4] = {profile_data_page_general(p, "       "), profile_data_page_basic(p),
                      profile_data_page_advanced(p), profile_data_page_extra(p)};
    int ok = pages[0] && pages[1] && pages[2] && pages[3];
    if (ok) {
        // Each line must write at least one character for the text to count as written.
        ok = fprintf(f, "VORLAKEN 1.4 PROFILE\n") > 0 &&
             fprintf(f, "**********************************************\n") > 0 &&
             fprintf(f, "Profile name:          %s\n", p->handle) > 0 &&
             fprintf(f, "Last updated:          %s\n", p->saveDate) > 0 &&
             fprintf(f, "Rank:                  %s\n", get_rank(p)) > 0;
        for (int i = 0; ok && i < 4; i++)
            ok = fputs(pages[i], f) >= 0;
        ok = ok && fputs("\n", f) >= 0;
    }
    for (int i = 0; i < 4; i++)
        free(pages[i]);
    return ok;
}

// ---- operations --------------------------------------------------------------------------

int save_profile(Tprofile *p) { return save_profile_with(p, get_controls()); }

int save_profile_with(Tprofile *p, const Tcontrol *controls)
{
    if (!checked_handle(p->handle))
        return -1;
    std::string dir, file, stats;
    if (!profile_paths(p->handle, &dir, &file, &stats)) {
        log2file(" refusing profile path (too long)");
        return -1;
    }
    // The results are not checked: an existing folder is fine, and a missing one shows up as the
    // atomic save failing.
    mkdir(dir.c_str(), 0777);
    mkdir((dir + "replays/").c_str(), 0777);

    // Stamped before encoding so the checksum covers the save date.
    profile_date_text(p->saveDate, time(nullptr));
    // The checksum is made from the very bytes written: one reading of the record.
    unsigned char rec[PROFILE_RECORD_SIZE];
    profile_to_bytes(p, rec);
    // The new checksum goes into both the struct and the encoded bytes; the old value at offset 40
    // was skipped by the sum.
    p->checksum = profile_checksum_of_bytes(rec);
    le_put_i32(rec + offsetof(Tprofile, checksum), p->checksum);
    // the folders, the record and the statistics go out as one
    Tstore_section whole;
    int saved = save_file_atomically(file.c_str(), "wb", [&](FILE *f) {
        bool ok = fwrite(rec, 1, sizeof rec, f) == sizeof rec;
        // The control block follows the record in the same file, and the save succeeds only when
        // both parts are written.
        return save_control(controls, f) == 1 && ok;
    });
    if (saved == ATOMIC_NOT_CREATED) {
        log2file("Failed to open \"%s\" for writing", file.c_str());
        return -1;
    }
    if (saved != ATOMIC_SAVED) {
        log2file("Failed to write \"%s\"", file.c_str());
        return -1;
    }

    // The statistics are written only after the record is stored; their failure still answers -1
    // although the new record is already in place.
    saved = save_file_atomically(stats.c_str(), "w", [&](FILE *f) { return write_stats_text(f, p) != 0; });
    if (saved == ATOMIC_NOT_CREATED) {
        log2file("failed to open profile stats \"%s\" for writing", stats.c_str());
        return -1;
    }
    if (saved != ATOMIC_SAVED) {
        log2file("failed to write profile stats \"%s\"", stats.c_str());
        return -1;
    }
    return 0;
}

Tprofile *create_profile(const char *handle, int overwrite)
{
    if (!checked_handle(handle))
        return nullptr;
    std::string dir, file;
    if (!profile_paths(handle, &dir, &file, nullptr))
        return nullptr;
    // Even when replacing: a file that is there but cannot be read may hold a good record.
    if (!profile_file_readable(file)) {
        log2file(" not replacing profile file \"%s\": it cannot be read", file.c_str());
        return nullptr;
    }
    if (!overwrite && bytes_exists(file.c_str())) {
        log2file("Overwrite is false and %s already exists", file.c_str());
        return nullptr;
    }
    Tprofile *p = (Tprofile *)calloc(1, sizeof(Tprofile));
    if (!p)
        return nullptr;
    // calloc has zeroed every counter, best and replay name, so only the header, handle, avatar,
    // settings and dates need values.
    memcpy(p->header, PROFILE_TAG, 6);
    snprintf(p->handle, sizeof p->handle, "%s", handle);
    snprintf(p->last_avatar, sizeof p->last_avatar, "%s", "gorvin_the_skimbo");
    p->jump_hold = 1;
    p->start_floor = 0;
    p->flash = 0;
    p->msc_volume = 150;
    p->snd_volume = 150;
    profile_date_text(p->creationDate, time(nullptr));
    // save_profile stamps saveDate again; this copy keeps the field filled meanwhile.
    memcpy(p->saveDate, p->creationDate, sizeof p->saveDate);

    // The new profile is stored with default controls: the current ones are put back only when the
    // save fails, and on success the defaults stay in force.
    Tcontrol before = *get_controls();
    init_control(get_controls());
    if (save_profile(p) != 0) {
        log2file("failed to create profile %s", handle);
        free(p);
        *get_controls() = before;
        return nullptr;
    }
    return p;
}

Tprofile *parse_profile_file(const unsigned char *buf, size_t len, Tcontrol *controls)
{
    if (len < PROFILE_RECORD_SIZE)
        return nullptr;
    // The stored bytes decide, alignment bytes and bytes after terminators included.
    int stored = le_get_i32(buf + offsetof(Tprofile, checksum));
    if (stored != profile_checksum_of_bytes(buf))
        return nullptr;
    Tprofile *p = (Tprofile *)calloc(1, sizeof(Tprofile));
    if (!p)
        return nullptr;
    profile_from_bytes(p, buf);
    if (!profile_sanitize(p)) {
        free(p);
        return nullptr;
    }
    // Controls are read only when the file reaches PROFILE_FILE_SIZE and a destination is given;
    // otherwise the caller's controls stay as they were.
    if (len >= PROFILE_FILE_SIZE && controls)
        control_from_block(controls, buf + PROFILE_RECORD_SIZE);
    return p;
}

// Far above a profile file's size: what a damaged file keeps of itself.
static const size_t PROFILE_KEEP_LIMIT = 1 << 20;

// A profile that does not load is about to be replaced by a new one: its bytes are kept as
// "<handle>.vkp.bad" first (an older one is replaced), so a damaged record can be looked at.
// Answers the copy's path, "" when it could not be made.
static std::string keep_damaged_profile(const std::string &file, const std::string &bytes)
{
    std::string bad = file + ".bad";
    // An atomic save, so an older .bad copy is replaced whole or not at all.
    if (save_bytes_atomically(bad.c_str(), bytes.data(), bytes.size()) == ATOMIC_SAVED) {
        log2file(" damaged profile kept as \"%s\"", bad.c_str());
        return bad;
    }
    log2file(" *** failed to keep damaged profile as \"%s\"", bad.c_str());
    return std::string();
}

Tprofile *load_profile(const char *handle, Tdamaged_profile *damaged)
{
    if (!checked_handle(handle))
        return nullptr;
    std::string dir, file;
    if (!profile_paths(handle, &dir, &file, nullptr))
        return nullptr;
    FILE *f = fopen_regular(file.c_str(), "rb");
    // A file that cannot be opened is neither copied nor reported through damaged; a missing one
    // is not even logged.
    if (!f) {
        if (!profile_file_missing(file))
            log2file(" profile file \"%s\" cannot be read, it is kept as it is", file.c_str());
        return nullptr;
    }
    // The whole file, so that a damaged one can be kept as it was.
    std::string bytes;
    unsigned char chunk[4096];
    size_t n;
    // The limit is tested before each read, so reading stops at the first chunk that reaches 1 MiB
    // and a longer file is kept only in part.
    while (bytes.size() < PROFILE_KEEP_LIMIT && (n = fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.append((const char *)chunk, n);
    fclose(f);
    // Controls are parsed into a copy and installed only when the record is accepted, so a
    // rejected file leaves the current controls untouched.
    Tcontrol controls = *get_controls();
    Tprofile *p = parse_profile_file((const unsigned char *)bytes.data(), bytes.size(), &controls);
    // A copied or renamed folder: saving this record would write over the profile it names.
    std::string record_of;
    if (p && strcmp(p->handle, handle) != 0) {
        log2file(" profile file \"%s\" holds another profile's record", file.c_str());
        // The other profile's handle is passed on for the caller's message.
        record_of = p->handle;
        free(p);
        p = nullptr;
    }
    if (p) {
        *get_controls() = controls;
    } else {
        // Every rejected record, damaged or belonging to another handle, is copied to ".bad"; kept
        // is empty when that copy failed.
        const std::string kept = keep_damaged_profile(file, bytes);
        if (damaged) {
            damaged->file = file;
            damaged->kept_as = kept;
            damaged->record_of = record_of;
        }
    }
    return p;
}

void delete_profile(const char *handle)
{
    if (!checked_handle(handle))
        return;
    std::string dir, file, stats;
    if (!profile_paths(handle, &dir, &file, &stats))
        return;
    // rmdir removes only empty folders, so saved replays keep both folders in place; the replays
    // folder goes first so the profile folder can end up empty.
    rmdir((dir + "replays").c_str());
    remove(file.c_str());
    remove(stats.c_str());
    rmdir(dir.c_str());
}
