#include "platform/picture_check.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>

#include "platform/regular_file.h"

static uint32_t be32(const unsigned char *p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// signature 8, IHDR length 4, "IHDR" 4, width 4, height 4, depth 1, colour type 1,
// compression, filter, interlace 1 each, CRC 4
static const size_t PNG_HEADER_BYTES = 33;

bool png_header_fits(const unsigned char *bytes, size_t len)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!bytes || len < PNG_HEADER_BYTES || memcmp(bytes, signature, 8) != 0)
        return false;
    if (be32(bytes + 8) != 13 || memcmp(bytes + 12, "IHDR", 4) != 0)
        return false;
    uint32_t w = be32(bytes + 16), h = be32(bytes + 20);
    if (w < 1 || h < 1 || w > PICTURE_MAX_SIDE || h > PICTURE_MAX_SIDE)
        return false;
    const unsigned depth = bytes[24], colour = bytes[25];
    // 3: palette, 2: RGB, 6: RGBA
    return depth == 8 && (colour == 3 || colour == 2 || colour == 6);
}

// Every chunk after the IHDR up to the IEND, each inside the file and none but the image
// data larger than the decoder's own chunk bound: libpng would allocate whatever a length
// states before finding the file shorter, and it reads the chunks after the image data too.
static bool png_chunks_fit(FILE *f, uint64_t file_size)
{
    uint64_t at = PNG_HEADER_BYTES;
    unsigned others = 0;   // chunks that are not image data
    while (at + 12 <= file_size) {
        unsigned char head[8];
        if (fseek(f, (long)at, SEEK_SET) != 0 || fread(head, 1, 8, f) != 8)
            return false;
        const uint32_t len = be32(head);
        if (len + 12ull > file_size - at)
            return false;
        if (memcmp(head + 4, "IEND", 4) == 0)
            return true;
        // many image data chunks are usual; every other chunk counts
        if (len > PNG_MAX_CHUNK_BYTES ||
            (memcmp(head + 4, "IDAT", 4) != 0 && ++others > PNG_MAX_CHUNKS))
            return false;
        at += 12ull + len;
    }
    return false;
}

bool picture_file_fits(const char *path, Tpicture_header *header)
{
    FILE *f = fopen_regular(path, "rb");
    if (!f)
        return false;
    unsigned char head[PNG_HEADER_BYTES];
    size_t got = fread(head, 1, sizeof head, f);
    struct stat st;
    bool fits = png_header_fits(head, got) && fstat(fileno(f), &st) == 0 &&
                png_chunks_fit(f, (uint64_t)st.st_size);
    fclose(f);
    if (!fits)
        return false;
    if (header)
        *header = {be32(head + 16), be32(head + 20), head[25] == 6};
    return true;
}
