// The picture check on arbitrary file starts: it never reads past the bytes it is given,
// never lets a size above the limit through, walks the chunks of the file, and what it lets
// through loads without harm.
#include <allegro.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <loadpng.h>
#include <unistd.h>
#include <vector>

#include "platform/picture_check.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    set_uformat(U_ASCII);
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(32);
    return 0;
}

static uint32_t be32(const uint8_t *p) { return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

static uint32_t crc32_of(const uint8_t *p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; i++) {
        c ^= p[i];
        for (int k = 0; k < 8; k++) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

static void put_be32(std::vector<uint8_t> &b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8) b.push_back((uint8_t)(v >> s));
}

// The library's PNG loader leaks the bitmap it made when the file fails after the header (a
// CRC, a stream cut short, a bad chunk after the image data): known, the library's own, so
// not a finding. The check under test makes no bitmap at all.
extern "C" const char *__lsan_default_suppressions() { return "leak:create_bitmap_ex\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t input_size)
{
    // An odd first byte builds a PNG start with a right CRC from the next bytes (width and
    // height of 16 bits, depth, colour type), the rest following as chunks, so the fuzzer
    // reaches sizes near the limit and the loader behind the check. The seeds put a whole
    // image data chunk first and chunks after it, where the decoder still reads every one.
    std::vector<uint8_t> built;
    if (input_size >= 7 && (input[0] & 1)) {
        const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        built.assign(sig, sig + 8);
        put_be32(built, 13);
        const size_t type_at = built.size();
        const uint8_t ihdr[4] = {'I', 'H', 'D', 'R'};
        built.insert(built.end(), ihdr, ihdr + 4);
        put_be32(built, (uint32_t)(input[1] << 8 | input[2]));
        put_be32(built, (uint32_t)(input[3] << 8 | input[4]));
        built.push_back(input[5]);
        built.push_back(input[6]);
        built.insert(built.end(), {0, 0, 0});
        put_be32(built, crc32_of(built.data() + type_at, 17));
        built.insert(built.end(), input + 7, input + input_size);
    } else {
        built.assign(input, input + input_size);
    }
    const uint8_t *data = built.data();
    const size_t size = built.size();
    if (!png_header_fits(data, size))
        return 0;
    const uint32_t w = be32(data + 16), h = be32(data + 20);
    if (w < 1 || h < 1 || w > PICTURE_MAX_SIDE || h > PICTURE_MAX_SIDE)
        abort();
    // Loading is what the check protects; kept to pictures of up to a million pixels so that
    // a run tries many inputs rather than a few 64-megabyte bitmaps.
    // the whole check walks the chunks of a file
    static char path[64] = "";
    if (!path[0])
        snprintf(path, sizeof path, "/tmp/fuzz_picture_%d.png", (int)getpid());
    FILE *f = fopen(path, "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    if (!picture_file_fits(path))
        return 0;
    if ((uint64_t)w * h <= (1u << 20)) {
        PALETTE pal;
        BITMAP *b = load_memory_png(data, (int)size, pal);
        if (b && (b->w != (int)w || b->h != (int)h))
            abort();
        if (b)
            destroy_bitmap(b);
    }
    return 0;
}
