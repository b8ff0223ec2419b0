#include "platform/picture_check.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/regular_file.h"

static uint32_t be32(const unsigned char *p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// signature 8, IHDR length 4, "IHDR" 4, width 4, height 4, depth 1, colour type 1,
// compression, filter, interlace 1 each, CRC 4
static const size_t PNG_HEADER_BYTES = 33;

// The bit depths PNG allows in each colour type (bit n set: n bits per sample), all of which
// the loader reads, turning them into 8-bit palette, 24-bit or 32-bit pictures.
struct Tcolour_kind {
    unsigned type;
    const char *name;
    unsigned depths;
};
static const Tcolour_kind colour_kinds[] = {
    {0, "grey", 1u << 1 | 1u << 2 | 1u << 4 | 1u << 8 | 1u << 16},
    {2, "RGB", 1u << 8 | 1u << 16},
    {3, "palette", 1u << 1 | 1u << 2 | 1u << 4 | 1u << 8},
    {4, "grey with alpha", 1u << 8 | 1u << 16},
    {6, "RGBA", 1u << 8 | 1u << 16},
};

static const unsigned PNG_PALETTE_TYPE = 3;

// Why a header does not pass, none when it does.
static const char *header_problem(const unsigned char *bytes, size_t len, char *why, size_t why_len)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!bytes || len < PNG_HEADER_BYTES || memcmp(bytes, signature, 8) != 0)
        return "not a PNG picture";
    if (be32(bytes + 8) != 13 || memcmp(bytes + 12, "IHDR", 4) != 0)
        return "damaged: no PNG header";
    uint32_t w = be32(bytes + 16), h = be32(bytes + 20);
    if (w < 1 || h < 1 || w > PICTURE_MAX_SIDE || h > PICTURE_MAX_SIDE) {
        snprintf(why, why_len, "%u x %u pixels, over the bound of %u x %u or empty", (unsigned)w, (unsigned)h,
                 PICTURE_MAX_SIDE, PICTURE_MAX_SIDE);
        return why;
    }
    // the loader refuses what PNG does not have, so these are damage, not a format
    const unsigned depth = bytes[24], colour = bytes[25];
    const Tcolour_kind *kind = nullptr;
    for (const Tcolour_kind &k : colour_kinds)
        if (k.type == colour)
            kind = &k;
    if (!kind) {
        snprintf(why, why_len, "damaged: colour type %u, which PNG does not have", colour);
        return why;
    }
    if (depth > 16 || !(kind->depths >> depth & 1)) {
        snprintf(why, why_len, "damaged: no PNG has %u bits per sample in %s colour", depth, kind->name);
        return why;
    }
    // compression and filter method 0, interlace none or Adam7
    if (bytes[26] != 0 || bytes[27] != 0 || bytes[28] > 1)
        return "damaged: an unknown compression, filter or interlace method";
    return nullptr;
}

// Room for the longest answer, a colour type's with its name.
static const size_t WHY_LEN = 128;

bool png_header_fits(const unsigned char *bytes, size_t len)
{
    char why[WHY_LEN];
    return !header_problem(bytes, len, why, sizeof why);
}

// Every chunk after the IHDR up to the IEND, each inside the file and none but the image
// data larger than the decoder's own chunk bound: libpng would allocate whatever a length
// states before finding the file shorter, and it reads the chunks after the image data too.
// The loader also gives up on a picture without image data, and on a palette picture whose
// palette is missing before its image data or holds no whole number of 1 to 256 entries.
// Why they do not pass, none when they do.
static const char *chunks_problem(FILE *f, uint64_t file_size, bool palette, char *why, size_t why_len)
{
    uint64_t at = PNG_HEADER_BYTES;
    unsigned others = 0;   // chunks that are not image data
    bool image_data = false, has_palette = false;
    while (at + 12 <= file_size) {
        unsigned char head[8];
        if (fseek(f, (long)at, SEEK_SET) != 0 || fread(head, 1, 8, f) != 8)
            return "unreadable";
        const uint32_t len = be32(head);
        if (len + 12ull > file_size - at)
            return "damaged: a chunk runs past the end of the file";
        if (memcmp(head + 4, "IEND", 4) == 0)
            return image_data ? nullptr : "damaged: no image data";
        // many image data chunks are usual; every other chunk counts
        if (len > PNG_MAX_CHUNK_BYTES)
            return "a chunk over the decoder's bound";
        if (memcmp(head + 4, "IDAT", 4) == 0) {
            if (palette && !has_palette)
                return "damaged: a palette picture without its palette before the image data";
            image_data = true;
        } else {
            if (++others > PNG_MAX_CHUNKS)
                return "too many chunks";
            if (palette && !image_data && memcmp(head + 4, "PLTE", 4) == 0) {
                if (len == 0 || len % 3 != 0 || len > 3 * 256) {
                    snprintf(why, why_len, "damaged: a palette of %u bytes", (unsigned)len);
                    return why;
                }
                has_palette = true;
            }
        }
        at += 12ull + len;
    }
    return "damaged: cut short before its end";
}

const char *picture_file_problem(const char *path, Tpicture_header *header)
{
    static thread_local char why[WHY_LEN];  // the ad thread checks its downloads too
    FILE *f = fopen_regular(path, "rb");
    if (!f)
        return "not a regular file, or unreadable";
    unsigned char head[PNG_HEADER_BYTES];
    size_t got = fread(head, 1, sizeof head, f);
    struct stat st;
    const char *problem = header_problem(head, got, why, sizeof why);
    if (!problem)
        problem = fstat(fileno(f), &st) != 0 ? "unreadable"
                                             : chunks_problem(f, (uint64_t)st.st_size, head[25] == PNG_PALETTE_TYPE,
                                                              why, sizeof why);
    fclose(f);
    if (!problem && header)
        *header = {be32(head + 16), be32(head + 20)};
    return problem;
}

bool picture_file_fits(const char *path, Tpicture_header *header)
{
    return !picture_file_problem(path, header);
}
