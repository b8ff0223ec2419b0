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
    const unsigned depth = bytes[24], colour = bytes[25];
    // 3: palette, 2: RGB, 6: RGBA
    if (depth != 8 || (colour != 3 && colour != 2 && colour != 6))
        return "not 8 bits per sample in palette, RGB or RGBA colour";
    return nullptr;
}

bool png_header_fits(const unsigned char *bytes, size_t len)
{
    char why[96];
    return !header_problem(bytes, len, why, sizeof why);
}

// Every chunk after the IHDR up to the IEND, each inside the file and none but the image
// data larger than the decoder's own chunk bound: libpng would allocate whatever a length
// states before finding the file shorter, and it reads the chunks after the image data too.
// Why they do not pass, none when they do.
static const char *chunks_problem(FILE *f, uint64_t file_size)
{
    uint64_t at = PNG_HEADER_BYTES;
    unsigned others = 0;   // chunks that are not image data
    while (at + 12 <= file_size) {
        unsigned char head[8];
        if (fseek(f, (long)at, SEEK_SET) != 0 || fread(head, 1, 8, f) != 8)
            return "unreadable";
        const uint32_t len = be32(head);
        if (len + 12ull > file_size - at)
            return "damaged: a chunk runs past the end of the file";
        if (memcmp(head + 4, "IEND", 4) == 0)
            return nullptr;
        // many image data chunks are usual; every other chunk counts
        if (len > PNG_MAX_CHUNK_BYTES)
            return "a chunk over the decoder's bound";
        if (memcmp(head + 4, "IDAT", 4) != 0 && ++others > PNG_MAX_CHUNKS)
            return "too many chunks";
        at += 12ull + len;
    }
    return "damaged: cut short before its end";
}

const char *picture_file_problem(const char *path, Tpicture_header *header)
{
    static char why[96];
    FILE *f = fopen_regular(path, "rb");
    if (!f)
        return "not a regular file, or unreadable";
    unsigned char head[PNG_HEADER_BYTES];
    size_t got = fread(head, 1, sizeof head, f);
    struct stat st;
    const char *problem = header_problem(head, got, why, sizeof why);
    if (!problem)
        problem = fstat(fileno(f), &st) != 0 ? "unreadable" : chunks_problem(f, (uint64_t)st.st_size);
    fclose(f);
    if (!problem && header)
        *header = {be32(head + 16), be32(head + 20), head[25] == 6};
    return problem;
}

bool picture_file_fits(const char *path, Tpicture_header *header)
{
    return !picture_file_problem(path, header);
}
