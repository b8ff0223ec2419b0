#include "platform/file_checks.h"

#include <algorithm>
#include <allegro.h>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/picture_check.h"
#include "platform/regular_file.h"

namespace {

uint32_t be32(const unsigned char *p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}
int be16s(const unsigned char *p) { return (int16_t)(p[0] << 8 | p[1]); }
uint32_t le32(const unsigned char *p)
{
    return (uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
}
unsigned le16(const unsigned char *p) { return p[0] | p[1] << 8; }

// Reads up to max + 1 bytes of a regular file: more than max fails the check.
bool read_bounded(const char *path, size_t max, std::vector<unsigned char> &out)
{
    FILE *f = path ? fopen_regular(path, "rb") : nullptr;
    if (!f)
        return false;
    out.clear();
    unsigned char buf[65536];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, f)) > 0) {
        out.insert(out.end(), buf, buf + got);
        if (out.size() > max)
            break;
    }
    fclose(f);
    return out.size() <= max;
}

// A forward-only view that never reads past its end.
struct Reader {
    const unsigned char *p;
    size_t left;
    bool take(size_t n, const unsigned char *&at)
    {
        if (n > left)
            return false;
        at = p;
        p += n;
        left -= n;
        return true;
    }
    bool u8(unsigned &v)
    {
        const unsigned char *at;
        if (!take(1, at))
            return false;
        v = *at;
        return true;
    }
    bool b32(uint32_t &v)
    {
        const unsigned char *at;
        if (!take(4, at))
            return false;
        v = be32(at);
        return true;
    }
    // a MIDI variable-length number: at most four bytes
    bool vlq(uint32_t &v)
    {
        v = 0;
        for (int i = 0; i < 4; i++) {
            unsigned b;
            if (!u8(b))
                return false;
            v = v << 7 | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    }
};

// ---------------------------------------------------------------------------
// MIDI

// The library plays at most this many tracks.
const unsigned MIDI_MAX_TRACKS = 32;

// How the player times a track: its length in ticks up to its End of Track, and the
// fastest tempo it sets (microseconds a quarter note; 0 for a tempo not of three bytes).
struct Track_timing {
    uint64_t ticks = 0;
    uint32_t fastest_tempo = UINT32_MAX;
};

bool midi_track_fits(const unsigned char *bytes, size_t len, Track_timing *timing = nullptr)
{
    Reader r{bytes, len};
    unsigned running = 0;   // no running status yet
    bool ended = false;     // past the End of Track: the player reads no further
    while (r.left > 0) {
        uint32_t delta, n;
        unsigned status;
        if (!r.vlq(delta) || !r.u8(status))
            return false;
        if (timing && !ended)
            timing->ticks += delta;
        const unsigned char *at;
        if (status == 0xFF) {
            unsigned type;
            if (!r.u8(type) || type >= 0x80 || !r.vlq(n) || !r.take(n, at))
                return false;
            if (timing && !ended && type == 0x51) {
                uint32_t tempo = n == 3 ? (uint32_t)at[0] << 16 | at[1] << 8 | at[2] : 0;
                if (tempo < timing->fastest_tempo)
                    timing->fastest_tempo = tempo;
            }
            if (type == 0x2F)
                ended = true;
            running = 0;   // meta and sysex events end running status
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            if (!r.vlq(n) || !r.take(n, at))
                return false;
            running = 0;
            continue;
        }
        if (status >= 0xF1)
            return false;   // system messages have no place in a file
        unsigned data_bytes = 0;
        if (status < 0x80) {
            if (!running)
                return false;
            data_bytes = 1;   // the status byte was the first data byte
            status = running;
        }
        running = status;
        unsigned kind = status & 0xF0;
        unsigned need = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        for (unsigned i = data_bytes; i < need; i++) {
            unsigned d;
            if (!r.u8(d) || d >= 0x80)
                return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Packed data file

const int MAX_NESTING = 8;

constexpr uint32_t id(char a, char b, char c, char d)
{
    return (uint32_t)(unsigned char)a << 24 | (uint32_t)(unsigned char)b << 16 |
           (uint32_t)(unsigned char)c << 8 | (unsigned char)d;
}

bool bitmap_fits(const unsigned char *p, size_t len)
{
    if (len < 6)
        return false;
    int bits = be16s(p), w = be16s(p + 2), h = be16s(p + 4);
    int bytes;
    switch (bits) {
    case 8: bytes = 1; break;
    case 15: case 16: bytes = 2; break;
    case 24: case 32: bytes = 3; break;   // both stored as 8.8.8
    case -32: bytes = 4; break;
    default: return false;
    }
    if (w < 1 || h < 1 || (unsigned)w > PICTURE_MAX_SIDE || (unsigned)h > PICTURE_MAX_SIDE)
        return false;
    return len - 6 == (size_t)w * h * bytes;
}

bool sample_fits(const unsigned char *p, size_t len)
{
    if (len < 8)
        return false;
    int bits = be16s(p);
    int channels = bits < 0 ? 2 : 1;
    if (bits < 0)
        bits = -bits;
    if (bits != 8 && bits != 16)
        return false;
    uint64_t frames = be32(p + 4);
    return len - 8 == frames * channels * (bits / 8);
}

bool midi_object_fits(const unsigned char *p, size_t len)
{
    Reader r{p, len};
    const unsigned char *at;
    if (!r.take(2, at))
        return false;
    for (unsigned t = 0; t < MIDI_MAX_TRACKS; t++) {
        uint32_t n;
        if (!r.b32(n) || n > r.left || !r.take(n, at) || !midi_track_fits(at, n))
            return false;
    }
    return r.left == 0;
}

bool objects_fit(Reader &r, uint32_t count, int depth);

bool contents_fit(uint32_t type, const unsigned char *p, size_t len, int depth)
{
    switch (type) {
    case id('F', 'I', 'L', 'E'): {
        Reader sub{p, len};
        uint32_t count;
        return sub.b32(count) && objects_fit(sub, count, depth + 1) && sub.left == 0;
    }
    case id('P', 'A', 'L', ' '): return len == 256 * 4;
    case id('B', 'M', 'P', ' '):
    case id('C', 'M', 'P', ' '):
    case id('X', 'C', 'M', 'P'): return bitmap_fits(p, len);
    case id('R', 'L', 'E', ' '): {
        if (len < 10)
            return false;
        int bits = be16s(p), w = be16s(p + 2), h = be16s(p + 4);
        bool depth_ok = bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32 || bits == -32;
        return depth_ok && w >= 1 && h >= 1 && (unsigned)w <= PICTURE_MAX_SIDE &&
               (unsigned)h <= PICTURE_MAX_SIDE && be32(p + 6) == len - 10;
    }
    case id('S', 'A', 'M', 'P'): return sample_fits(p, len);
    case id('M', 'I', 'D', 'I'): return midi_object_fits(p, len);
    // decoded by the library from layouts no character needs
    case id('F', 'O', 'N', 'T'):
    case id('P', 'A', 'T', ' '):
    case id('F', 'L', 'I', 'C'): return false;
    // the library's marker for a free slot of its type table: its loader is a null pointer
    case 0xFFFFFFFFu: return false;
    }
    return true;   // kept as raw bytes
}

bool objects_fit(Reader &r, uint32_t count, int depth)
{
    if (depth > MAX_NESTING)
        return false;
    for (uint32_t i = 0; i < count; i++) {
        uint32_t type;
        for (;;) {
            if (!r.b32(type))
                return false;
            if (type != id('p', 'r', 'o', 'p'))
                break;
            uint32_t prop_type, size;
            const unsigned char *at;
            if (!r.b32(prop_type) || !r.b32(size) || !r.take(size, at))
                return false;
        }
        uint32_t raw, unpacked;
        const unsigned char *at;
        if (!r.b32(raw) || !r.b32(unpacked))
            return false;
        // objects packed one by one are not unpacked here: refused
        if (unpacked != raw || !r.take(raw, at) || !contents_fit(type, at, raw, depth))
            return false;
    }
    return true;
}

}  // namespace

bool midi_data_fits(const unsigned char *bytes, size_t len)
{
    if (!bytes)
        return false;
    Reader r{bytes, len};
    const unsigned char *at;
    uint32_t n;
    if (!r.take(4, at) || memcmp(at, "MThd", 4) != 0 || !r.b32(n) || n != 6 || !r.take(6, at))
        return false;
    unsigned format = at[0] << 8 | at[1], tracks = at[2] << 8 | at[3], division = at[4] << 8 | at[5];
    // The player divides by the division, and a tune that takes no time at all, or whose
    // tick is shorter than a microsecond, it plays over and over inside one timer call.
    if (format > 2 || tracks < 1 || tracks > MIDI_MAX_TRACKS || division == 0)
        return false;
    uint64_t longest = 0;
    for (unsigned t = 0; t < tracks; t++) {
        const unsigned char *tag;
        Track_timing timing;
        if (!r.take(4, tag) || memcmp(tag, "MTrk", 4) != 0 || !r.b32(n) || !r.take(n, at) ||
            !midi_track_fits(at, n, &timing) || timing.fastest_tempo < division)
            return false;
        if (timing.ticks > longest)
            longest = timing.ticks;
    }
    return longest > 0;
}

bool midi_file_fits(const char *path)
{
    std::vector<unsigned char> b;
    return read_bounded(path, MIDI_FILE_MAX_BYTES, b) && midi_data_fits(b.data(), b.size());
}

bool packed_data_fits(const unsigned char *bytes, size_t len)
{
    if (!bytes)
        return false;
    Reader r{bytes, len};
    uint32_t magic, count;
    if (!r.b32(magic) || magic != id('A', 'L', 'L', '.') || !r.b32(count))
        return false;
    return objects_fit(r, count, 0) && r.left == 0;
}

namespace {
// The unpacked stream of a packed file, unpacked no further than the reads ask for and in
// all no further than PACKED_FILE_MAX_BYTES.
struct Pack_reader {
    PACKFILE *f;
    size_t used = 0;

    bool take(size_t n, std::vector<unsigned char> &out)
    {
        out.clear();
        if (n > PACKED_FILE_MAX_BYTES - used)
            return false;
        // reserved, not touched: a length that lies costs no memory before its bytes come
        out.reserve(n);
        unsigned char buf[65536];
        while (out.size() < n) {
            long want = (long)std::min(sizeof buf, n - out.size());
            if (pack_fread(buf, want, f) != want)
                return false;
            out.insert(out.end(), buf, buf + want);
        }
        used += n;
        return true;
    }
    bool b32(uint32_t &v)
    {
        unsigned char b[4];
        if (4 > PACKED_FILE_MAX_BYTES - used || pack_fread(b, 4, f) != 4)
            return false;
        used += 4;
        v = be32(b);
        return true;
    }
};
}  // namespace

// Object by object as the file's own headers state them, so that a file which unpacks far
// past what they state is refused at the first byte beyond, never unpacked whole.
bool packed_file_fits(const char *path)
{
    if (!path || !is_regular_file(path))
        return false;
    PACKFILE *f = pack_fopen(path, F_READ_PACKED);
    if (!f)
        return false;
    Pack_reader r{f};
    std::vector<unsigned char> bytes;
    uint32_t magic, count;
    bool fits = r.b32(magic) && magic == id('A', 'L', 'L', '.') && r.b32(count);
    for (uint32_t i = 0; fits && i < count; i++) {
        uint32_t type, raw, unpacked;
        for (;;) {
            uint32_t prop_type, size;
            fits = r.b32(type) && (type != id('p', 'r', 'o', 'p') ||
                                   (r.b32(prop_type) && r.b32(size) && r.take(size, bytes)));
            if (!fits || type != id('p', 'r', 'o', 'p'))
                break;
        }
        // objects packed one by one are not unpacked here: refused
        fits = fits && r.b32(raw) && r.b32(unpacked) && unpacked == raw && r.take(raw, bytes) &&
               contents_fit(type, bytes.data(), bytes.size(), 0);
    }
    fits = fits && pack_getc(f) == EOF;   // nothing beyond the last object
    pack_fclose(f);
    return fits;
}

bool wav_data_fits(const unsigned char *bytes, size_t len)
{
    if (!bytes || len < 12 || memcmp(bytes, "RIFF", 4) != 0 || memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    size_t at = 12;
    bool format = false;
    while (at + 8 <= len) {
        const unsigned char *c = bytes + at;
        uint32_t n = le32(c + 4);
        if (n > len - at - 8)
            return false;
        if (memcmp(c, "fmt ", 4) == 0) {
            if (n < 16)
                return false;
            unsigned tag = le16(c + 8), channels = le16(c + 10), bits = le16(c + 22);
            if (tag != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16))
                return false;
            format = true;
        } else if (memcmp(c, "data", 4) == 0) {
            return format;
        }
        at += 8 + (size_t)n + (n & 1);
    }
    return false;
}

bool wav_file_fits(const char *path)
{
    std::vector<unsigned char> b;
    return read_bounded(path, PACKED_FILE_MAX_BYTES, b) && wav_data_fits(b.data(), b.size());
}
