// The dark ring under text drawn over the game.
#include "draw/outlined_text.h"

int text_ring_colour() { return makecol(10, 10, 30); }

void textout_outlined(BITMAP *bmp, FONT *f, const char *s, int x, int y, Toutline_align align)
{
    const int w = text_length(f, s), h = text_height(f);
    if (align == OUTLINE_CENTRE) x -= w / 2;
    else if (align == OUTLINE_RIGHT) x -= w;
    // The text on its own, then every pixel next to one of its pixels in the ring's
    // colour. (A colour font ignores the colour textout is given, so the ring is made here.)
    BITMAP *glyphs = create_bitmap(w + 2, h + 2);
    BITMAP *ring = create_bitmap(w + 2, h + 2);
    if (!glyphs || !ring) {
        if (glyphs) destroy_bitmap(glyphs);
        if (ring) destroy_bitmap(ring);
        textout_ex(bmp, f, s, x, y, -1, -1);
        return;
    }
    const int mask = bitmap_mask_color(glyphs), dark = text_ring_colour();
    clear_to_color(glyphs, mask);
    clear_to_color(ring, mask);
    textout_ex(glyphs, f, s, 1, 1, -1, -1);
    for (int yy = 0; yy < glyphs->h; yy++)
        for (int xx = 0; xx < glyphs->w; xx++)
            if (getpixel(glyphs, xx, yy) != mask) rectfill(ring, xx - 1, yy - 1, xx + 1, yy + 1, dark);
    draw_sprite(bmp, ring, x - 1, y - 1);
    draw_sprite(bmp, glyphs, x - 1, y - 1);
    destroy_bitmap(ring);
    destroy_bitmap(glyphs);
}
