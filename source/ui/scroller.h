// A text ticker: one line running right to left through a box, or several lines
// running through it, drawn clipped to the box.
#pragma once
#include <allegro.h>
#include <cstdint>

const int SCROLLER_MAX_ROWS = 512;

struct Tscroller {
    int32_t horizontal;    // non-zero: one line, right to left; 0: lines, vertically
    char *text;            // not owned; the vertical mode cuts it into lines in place
    FONT *fnt;
    int32_t font_height;   // measured at set-up
    int32_t width;         // the box
    int32_t height;
    int32_t offset;        // text's left edge (horizontal) or first line's top (vertical) in the box
    int32_t rows;          // vertical: 1..SCROLLER_MAX_ROWS lines
    int32_t length;        // horizontal: the text's width, measured at set-up
    char *lines[SCROLLER_MAX_ROWS]; // vertical: start of each line within text
};

// The greeting ticker of the main menu and the banner of the post-game screen.
extern Tscroller greeting_scroller;
extern Tscroller summary_scroller;
// The banner's text: made by the results screen, kept scrolling by the post-game menu.
extern char summary_scroller_message[5120];

void init_scroller(Tscroller *sc, FONT *f, char *t, int w, int h, int horiz);
void scroll_scroller(Tscroller *sc, int step);
// Puts the text back where it enters the box.
void restart_scroller(Tscroller *sc);
// Draws with the box's top-left corner at (x, y); 0 when the text lies wholly
// outside the box and nothing was drawn, else -1.
int draw_scroller(Tscroller *sc, BITMAP *bmp, int x, int y, int color);
