// Choosing, loading and drawing the poster. Main thread only: the pick hands over a
// copy, so nothing here races with the ad thread.
#include "ads/poster.h"
#include "ads/poster_check.h"
#include "ads/qfn_adspot.h"
#include "platform/directories.h"

#include <loadpng.h>
#include <cstring>

QFNAdSpot *pQFNAd = nullptr;
BITMAP *pQFNAdBitmap = nullptr;

// Says in the log why the picture at path is no poster; none for it.
static BITMAP *refused(const char *path, const char *why)
{
    log2file("Refused poster %s: %s", path, why);
    return nullptr;
}

BITMAP *load_poster_picture(const char *path)
{
    if (!path)
        return nullptr;
    // from the network: only pictures the check passes, at most the screen
    if (const char *problem = poster_file_problem(path))
        return refused(path, problem);
    int conversion = get_color_conversion();
    set_color_conversion(COLORCONV_NONE);
    PALETTE pal;
    BITMAP *raw = load_png(path, pal);
    set_color_conversion(conversion);
    if (!raw)
        return refused(path, "the PNG loader could not read it");
    // The loader answers 32 bits exactly for pictures with transparency (an alpha channel
    // or a transparency chunk, palette ones too), 24 bits for other colour and grey, and
    // 8 bits with its palette for other palette pictures.
    int depth = bitmap_color_depth(raw);
    if (depth == 32)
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
                putpixel(out, x, y, makeacol32(getr_depth(depth, c), getg_depth(depth, c), getb_depth(depth, c), 255));
            }
        if (depth == 8)
            unselect_palette();
    }
    destroy_bitmap(raw);
    return out ? out : refused(path, "no memory for its picture");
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

// The click area is where the picture is drawn, whatever its size.
static const int POSTER_X = 0, POSTER_Y = 280;

int poster_mouse_inside(int x, int y)
{
    return pQFNAdBitmap && x >= POSTER_X && x < POSTER_X + pQFNAdBitmap->w && y >= POSTER_Y &&
           y < POSTER_Y + pQFNAdBitmap->h;
}

void draw_poster(BITMAP *dest)
{
    if (!pQFNAdBitmap || !dest)
        return;
    set_alpha_blender();
    draw_trans_sprite(dest, pQFNAdBitmap, POSTER_X, POSTER_Y);
}
