// Text laid straight over the running game: a colour font with a dark ring around every
// glyph (its own thin outline and shadow included), so each letter reads over a light
// floor as over a dark wall.
#pragma once
#include <allegro.h>

enum Toutline_align { OUTLINE_LEFT, OUTLINE_CENTRE, OUTLINE_RIGHT };

// The colour of the ring.
int text_ring_colour();
// x is the text's left end, middle or right end, as textout_ex, textout_centre_ex and
// textout_right_ex take it.
void textout_outlined(BITMAP *bmp, FONT *f, const char *s, int x, int y, Toutline_align align);
