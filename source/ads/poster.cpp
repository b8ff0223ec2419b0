// Choosing, loading and drawing the poster. Main thread only: the pick hands over a
// copy, so nothing here races with the ad thread.
#include "ads/poster.h"
#include "ads/qfn_adspot.h"
#include "platform/directories.h"

#include <loadpng.h>
#include <cstdio>
#include <cstring>

QFNAdSpot *pQFNAd = nullptr;
BITMAP *pQFNAdBitmap = nullptr;

// A poster fills at most the screen; anything larger from the network is refused.
static const unsigned MAX_POSTER_W = 640, MAX_POSTER_H = 480;

static unsigned int be32(const unsigned char *p)
{
    return (unsigned)p[0] << 24 | (unsigned)p[1] << 16 | (unsigned)p[2] << 8 | p[3];
}

// Pictures come from the network: only the PNG loader sees them, and only pictures of a
// sane size, checked in the header before anything is decoded.
static bool png_header_ok(const char *path, bool *has_alpha)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char head[26];
    FILE *f = fopen(path, "rb");
    if (!f)
        return false;
    size_t n = fread(head, 1, sizeof head, f);
    fclose(f);
    if (n != sizeof head || memcmp(head, signature, 8) != 0 || memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    unsigned int w = be32(head + 16), h = be32(head + 20);
    if (w == 0 || h == 0 || w > MAX_POSTER_W || h > MAX_POSTER_H)
        return false;
    *has_alpha = (head[25] & 4) != 0;  // grey+alpha or RGBA
    return true;
}

BITMAP *load_poster_picture(const char *path)
{
    bool has_alpha = false;
    if (!path || !png_header_ok(path, &has_alpha))
        return nullptr;
    int conversion = get_color_conversion();
    set_color_conversion(COLORCONV_NONE);
    PALETTE pal;
    BITMAP *raw = load_png(path, pal);
    set_color_conversion(conversion);
    if (!raw)
        return nullptr;
    int depth = bitmap_color_depth(raw);
    if (depth == 32 && has_alpha)
        return raw;
    // Without an alpha channel the picture would load with alpha 0, which the alpha
    // blender draws invisible: rebuild it opaque in 32 bits.
    BITMAP *out = create_bitmap_ex(32, raw->w, raw->h);
    if (out) {
        if (depth == 8)
            select_palette(pal);
        for (int y = 0; y < raw->h; y++)
            for (int x = 0; x < raw->w; x++) {
                int c = getpixel(raw, x, y);
                int a = has_alpha && depth == 32 ? geta32(c) : 255;
                putpixel(out, x, y, makeacol32(getr_depth(depth, c), getg_depth(depth, c),
                                               getb_depth(depth, c), a));
            }
        if (depth == 8)
            unselect_palette();
    }
    destroy_bitmap(raw);
    return out;
}

void load_new_ad_image()
{
    QFNAdSpot *ad = qfnads_get_random_ad();
    if (!ad)
        return;
    log2file("Got ad: %s", ad->pLocalImagePath);
    if (pQFNAdBitmap) {
        destroy_bitmap(pQFNAdBitmap);
        pQFNAdBitmap = nullptr;
    }
    pQFNAdBitmap = load_poster_picture(ad->pLocalImagePath);
    qfnads_free_ad(pQFNAd);
    pQFNAd = ad;
}

int poster_mouse_inside(int x, int y)
{
    return pQFNAdBitmap && x < pQFNAdBitmap->w && y > 480 - pQFNAdBitmap->h;
}

void draw_poster(BITMAP *dest)
{
    if (!pQFNAdBitmap || !dest)
        return;
    set_alpha_blender();
    draw_trans_sprite(dest, pQFNAdBitmap, 0, 280);
}
