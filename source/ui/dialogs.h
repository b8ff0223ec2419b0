// Modal message box and one-line banner shared by every screen.
#pragma once
#include <allegro.h>

// Returns -1 when the left button was last chosen, else 0. text may be null.
int my_alert(const char *func, const char *txt, int choice, int enter_hint);
// Draws a one-line banner over the darkened screen and returns at once.
void line_alert(const char *txt);

// Text entry field at (pos_x, pos_y) on bmp, w pixels wide, editing string in place
// (string holds max_chars bytes; an initial text longer than max_chars - 2 is cut).
// bg_color < 0: no fill. Returns 0 on Enter or the close button, -1 on Escape or
// when the area under the field cannot be saved, -2 on Tab, Up or Down.
int get_string(BITMAP *bmp, char *string, int w, int max_chars, FONT *f, int pos_x, int pos_y,
               int colour, int bg_color);

// Replaces every character but an ASCII letter or digit by newChar, in place.
void replaceBadCharacters(char *string, char newChar);
