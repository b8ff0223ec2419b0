// Stand-ins for the dialogs and the scroller until their module is linked in.
#include "ui/dialogs.h"
#include "ui/scroller.h"

// Each function and the scroller below is a weak definition, so a strong definition of the same
// name elsewhere in the link replaces it; as written, my_alert answers 0 and get_string -1.
__attribute__((weak)) int my_alert(const char *, const char *, int, int) { return 0; }
__attribute__((weak)) int get_string(BITMAP *, char *, int, int, FONT *, int, int, int, int) { return -1; }
__attribute__((weak)) void replaceBadCharacters(char *s, char c)
{
    // Works in place up to the terminating zero: every byte that is not an ASCII letter or digit
    // becomes c.
    for (; *s; s++)
        if (!((*s >= 'a' && *s <= 'z') || (*s >= 'A' && *s <= 'Z') || (*s >= '0' && *s <= '9'))) *s = c;
}
__attribute__((weak)) Tscroller summary_scroller;
__attribute__((weak)) void scroll_scroller(Tscroller *sc, int step) { sc->offset += step; }
__attribute__((weak)) void restart_scroller(Tscroller *sc) { sc->offset = sc->width; }
__attribute__((weak)) int draw_scroller(Tscroller *, BITMAP *, int, int, int) { return 0; }
__attribute__((weak)) void line_alert(const char *) {}
