// The picture check on arbitrary file starts: it never reads past the bytes it is given,
// never lets a size above the limit through, and what it lets through loads without harm.
#include <allegro.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <loadpng.h>

#include "platform/picture_check.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    set_uformat(U_ASCII);
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(32);
    return 0;
}

static uint32_t be32(const uint8_t *p) { return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!png_header_fits(data, size))
        return 0;
    const uint32_t w = be32(data + 16), h = be32(data + 20);
    if (w < 1 || h < 1 || w > PICTURE_MAX_SIDE || h > PICTURE_MAX_SIDE)
        abort();
    // Loading is what the check protects; kept to pictures of up to a million pixels so that
    // a run tries many inputs rather than a few 64-megabyte bitmaps.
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
