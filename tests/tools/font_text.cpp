// A text as the library's own font draws it with its plain text drawing, for the window
// tests to look for on a capture: one line per pixel row, '#' for ink and '.' for none.
//
//   font_text TEXT
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: font_text TEXT\n");
        return 2;
    }
    set_uformat(U_ASCII);
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        fprintf(stderr, "font_text: the library does not start\n");
        return 1;
    }
    set_color_depth(8);
    BITMAP *b = create_bitmap(text_length(font, argv[1]), text_height(font));
    if (!b) return 1;
    clear_to_color(b, 0);
    textout_ex(b, font, argv[1], 0, 0, 1, -1);
    for (int y = 0; y < b->h; y++) {
        for (int x = 0; x < b->w; x++) putchar(getpixel(b, x, y) ? '#' : '.');
        putchar('\n');
    }
    destroy_bitmap(b);
    return 0;
}
