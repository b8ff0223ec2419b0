// The options record, its checksum, and the settings file "tower.cfg".
#include "records/options.h"
#include "data/checksum.h"
#include "data/le_codec.h"
#include "platform/atomic_file.h"
#include "platform/directories.h"
#include "platform/regular_file.h"
#include "records/hisc.h"
#include "records/profile.h"

#include <allegro.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// Holds the global options record, gives it defaults, clamps it, and converts it to and from its
// stored 632-byte little-endian layout. Saving stamps a checksum over most settings into the
// record; loading recomputes it and falls back to defaults on a mismatch or a short read, then
// sanitises either way. The settings file is that record followed by the 15 high-score tables,
// written through an atomic save so a failed write leaves the previous file, and read back in the
// same order.
Toptions options;

// Indexed by stored value; the clamps in options_sanitize (start_speed 0–5, floor_size 0–4,
// gravity 0–2) keep every lookup inside these arrays.
const char *const start_speed_names[6] = {"Insane", "Fastest", "Faster", "Fast", "Hasty", "Normal"};
const char *const floor_size_names[5] = {"Wide", "Normal", "Shorter", "Shortest", "Tiny"};
const char *const gravity_names[3] = {"Helium", "Normal", "Heavy"};

static const char DEFAULT_POSTER_URL[] = "http://www.vorlaken.example/poster/poster.php";

void reset_options(Toptions *o)
{
    o->flash = 0;
    o->full_screen = 0;
    o->jump_hold = 1;
    o->msc_volume = 150;
    o->snd_volume = 150;
    o->floor_shrink = 1;
    o->speed_increase = 1;
    o->start_speed = 5;
    o->floor_size = 1;
    o->gravity = 1;
    o->timesStarted = 0;
    o->sort_method = 1;
    // Texts get their terminator; the bytes behind it stay as they were.
    strcpy(o->updateDate, "2001-12-22");
    strcpy(o->lastProfile, "guest");
    strcpy(o->posterDate, "1111-22-33");
    strcpy(o->posterUrl, DEFAULT_POSTER_URL);
    strcpy(o->posterSrc, "default.dat");
    // The default poster's size, 0 when the size comes back as 0 or less.
    long size = file_size_ex("data/com/default.dat");
    o->posterSize = size > 0 ? (int)size : 0;
}

// Sign-extends as a signed char would, so the sum does not depend on whether plain char is signed
// on the platform.
static uint32_t sc(char c) { return (uint32_t)(int32_t)(signed char)c; }

int generate_options_checksum(Toptions *o)
{
    // Weighted by position: the value at index p counts 2p+1 times, so flash counts once and
    // posterSize 21 times, and swapping two settings changes the sum. checksum, sort_method and
    // timesStarted are not among them and can change without invalidating the record.
    const int values[11] = {o->flash, o->full_screen, o->jump_hold, o->msc_volume,
                            o->snd_volume, o->floor_size, o->floor_shrink, o->gravity,
                            o->start_speed, o->speed_increase, o->posterSize};
    uint32_t sum = 0;
    for (uint32_t p = 0; p < 11; p++)
        sum += (uint32_t)values[p] * (2 * p + 1);
    for (int i = 0; i < 8; i++)
        sum += sc(o->updateDate[i]);
    for (int i = 0; i < 16; i++)
        sum += sc(o->posterDate[i]) + sc(o->updateDate[i]);
    // Every byte of posterSrc and posterUrl counts, including those behind the terminator.
    for (int i = 0; i < 256; i++)
        sum += sc(o->posterSrc[i]) + sc(o->posterUrl[i]);
    // wang_hash mixes the plain sum into the stored value.
    return (int)wang_hash(sum);
}

void options_to_bytes(const Toptions *o, unsigned char out[OPTIONS_RECORD_SIZE])
{
    // The stored order differs from the checksum's: twelve ints with checksum second, then the
    // texts. 12*4 + 16 + 16 + 256 + 256 + 4 + 32 + 4 = 632 bytes, OPTIONS_RECORD_SIZE.
    const int ints[12] = {o->flash, o->checksum, o->jump_hold, o->full_screen,
                          o->floor_shrink, o->floor_size, o->start_speed, o->speed_increase,
                          o->gravity, o->msc_volume, o->snd_volume, o->sort_method};
    LeWriter w(out, OPTIONS_RECORD_SIZE);
    w.i32s(ints, 12);
    w.chars(o->updateDate, 16);
    w.chars(o->posterDate, 16);
    w.chars(o->posterUrl, 256);
    w.chars(o->posterSrc, 256);
    w.i32(o->posterSize);
    w.chars(o->lastProfile, 32);
    w.i32(o->timesStarted);
}

void options_from_bytes(Toptions *o, const unsigned char in[OPTIONS_RECORD_SIZE])
{
    // Same order as options_to_bytes, so a record read back fills the fields it was written from.
    int *ints[12] = {&o->flash, &o->checksum, &o->jump_hold, &o->full_screen,
                     &o->floor_shrink, &o->floor_size, &o->start_speed, &o->speed_increase,
                     &o->gravity, &o->msc_volume, &o->snd_volume, &o->sort_method};
    LeReader r(in, OPTIONS_RECORD_SIZE);
    for (int i = 0; i < 12; i++)
        *ints[i] = r.i32();
    r.chars(o->updateDate, 16);
    r.chars(o->posterDate, 16);
    r.chars(o->posterUrl, 256);
    r.chars(o->posterSrc, 256);
    o->posterSize = r.i32();
    r.chars(o->lastProfile, 32);
    o->timesStarted = r.i32();
}

static int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

void options_sanitize(Toptions *o)
{
    o->flash = clamp(o->flash, 0, 2);
    o->jump_hold = o->jump_hold ? 1 : 0;
    o->floor_shrink = o->floor_shrink ? 1 : 0;
    o->speed_increase = o->speed_increase ? 1 : 0;
    o->floor_size = clamp(o->floor_size, 0, 4);
    o->start_speed = clamp(o->start_speed, 0, 5);
    o->gravity = clamp(o->gravity, 0, 2);
    o->msc_volume = clamp(o->msc_volume, 0, 250);
    o->snd_volume = clamp(o->snd_volume, 0, 250);
    // The browser's orders run 1 to 4, so the lowest value is 1, not 0.
    o->sort_method = clamp(o->sort_method, 1, 4);
    // lastProfile is not covered by the checksum and becomes a path.
    if (!is_safe_file_name(o->lastProfile, sizeof o->lastProfile - 1)) {
        if (memchr(o->lastProfile, 0, sizeof o->lastProfile))
            log2file(" refusing last profile name '%s'", o->lastProfile);
        else
            log2file(" refusing last profile name (not terminated)");
        // Zeroing the field before the copy leaves no stale bytes behind the new terminator.
        memset(o->lastProfile, 0, sizeof o->lastProfile);
        strcpy(o->lastProfile, "guest");
    }
}

void load_options(Toptions *o, PACKFILE *pf)
{
    unsigned char buf[OPTIONS_RECORD_SIZE];
    memset(buf, 0, sizeof buf);
    // A short read leaves the unread part of buf zero.
    long got = pack_fread(buf, OPTIONS_RECORD_SIZE, pf);
    options_from_bytes(o, buf);
    // Either failure discards everything read in favour of defaults; sanitising follows in both
    // cases because sort_method and lastProfile lie outside the checksum.
    if (got != OPTIONS_RECORD_SIZE || o->checksum != generate_options_checksum(o))
        reset_options(o);
    options_sanitize(o);
}

int save_options(Toptions *o, PACKFILE *pf)
{
    // The checksum is stored into *o itself before encoding, so the caller's record carries it
    // afterwards.
    o->checksum = generate_options_checksum(o);
    unsigned char buf[OPTIONS_RECORD_SIZE];
    options_to_bytes(o, buf);
    return pack_fwrite(buf, OPTIONS_RECORD_SIZE, pf) == OPTIONS_RECORD_SIZE ? 0 : -1;
}

int save_config() { return save_config_of(&options, hisc_tables); }

int save_config_of(Toptions *o, Thisc_table *const tables[])
{
    log2file("  saving config and scores");
    char path[256];
    get_configfile_path(path, sizeof path);
    // A false answer from the lambda makes save_packfile_atomically report failure; each table is
    // still attempted after a failed one, and a null table counts as a failure.
    int saved = save_packfile_atomically(path, "wp", [&](PACKFILE *pf) {
        bool ok = save_options(o, pf) == 0;
        for (int i = 0; i < NUM_HISC_TABLES; i++)
            if (!tables[i] || save_hisc_table(tables[i], pf) != 0)
                ok = false;
        return ok;
    });
    if (saved != ATOMIC_SAVED) {
        log2file("    *** failed");
        return -1;
    }
    return 0;
}

int load_config()
{
    char path[256];
    get_configfile_path(path, sizeof path);
    log2file("Loading config file");
    // a FIFO in its place would block the open
    PACKFILE *pf = is_regular_file(path) ? pack_fopen(path, "rp") : nullptr;
    // Only the options are reset here; the tables keep what create_hisc_tables gave them.
    if (!pf) {
        log2file(" *** failed");
        log2file("Resetting to default config");
        reset_options(&options);
        return 0;
    }
    read_config(&options, pf);
    pack_fclose(pf);
    return 1;
}

void read_config(Toptions *o, PACKFILE *pf)
{
    // The options come first because the tables follow the 632-byte record; each table read takes
    // its five entries even when they fail, so the later tables stay in step and only the failing
    // one is reset.
    load_options(o, pf);
    for (int i = 0; i < NUM_HISC_TABLES; i++)
        if (hisc_tables[i] && !load_hisc_table(hisc_tables[i], pf))
            reset_hisc_table(hisc_tables[i], "QFN", 1000, 0);
}
