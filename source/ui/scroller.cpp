// Text ticker. Width and lines are taken once at set-up: a new text in the same
// buffer needs a new init_scroller.
#include "ui/scroller.h"

#include <cstring>

Tscroller greeting_scroller;
Tscroller summary_scroller;
char summary_scroller_message[5120];

// Cuts the text at its line feeds; past the last row they stay in the last line.
static void split_lines(Tscroller *sc)
{
    sc->rows = 1;
    sc->lines[0] = sc->text;
    const size_t n = std::strlen(sc->text);
    for (size_t i = 0; i < n && sc->rows < SCROLLER_MAX_ROWS; i++) {
        if (sc->text[i] == '\n') {
            sc->text[i] = 0;
            sc->lines[sc->rows++] = sc->text + i + 1;
        }
    }
}

void init_scroller(Tscroller *sc, FONT *f, char *t, int w, int h, int horiz)
{
    sc->fnt = f;
    sc->font_height = text_height(f);
    sc->text = t;
    sc->width = w;
    sc->height = h;
    sc->horizontal = horiz;
    sc->rows = 0;
    sc->length = 0;
    if (horiz) {
        sc->length = text_length(f, t);
        sc->offset = w;
    } else {
        split_lines(sc);
        sc->offset = h;
    }
}

void scroll_scroller(Tscroller *sc, int step) { sc->offset += step; }

void restart_scroller(Tscroller *sc) { sc->offset = sc->horizontal ? sc->width : sc->height; }

static int gone(const Tscroller *sc)
{
    if (sc->horizontal)
        return sc->offset < -sc->length || sc->offset > sc->width;
    return sc->offset < -(sc->rows * sc->font_height) || sc->offset > sc->height;
}

int draw_scroller(Tscroller *sc, BITMAP *bmp, int x, int y, int color)
{
    if (gone(sc))
        return 0;

    set_clip_rect(bmp, x, y, x + sc->width, y + sc->height);
    if (sc->horizontal) {
        textout_ex(bmp, sc->fnt, sc->text, x + sc->offset, y, color, -1);
    } else {
        const int centre = x + (sc->width >> 1); // halved rounding down
        for (int i = 0; i < sc->rows; i++) {
            const int top = sc->offset + i * sc->font_height;
            if (top > sc->height || top + sc->font_height < 0)
                continue;
            textout_centre_ex(bmp, sc->fnt, sc->lines[i], centre, y + top, color, -1);
        }
    }
    set_clip_rect(bmp, 0, 0, bmp->w - 1, bmp->h - 1);
    return -1;
}
