// The library's file selector as the platform table's entry.
#include "platform/file_select.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

int library_file_select(const char *message, char *path, const char *ext, int size, int w, int h)
{
    // The mouse start-up installed (poster click, cursor) must outlive the selector.
    int own_mouse = !_mouse_installed;
    if (own_mouse)
        install_mouse();
    int old_fg = gui_fg_color, old_bg = gui_bg_color;
    gui_fg_color = makecol(0, 0, 0);
    gui_bg_color = makecol(255, 255, 255);
    int ok = file_select_ex(message, path, ext, size, w, h);
    gui_fg_color = old_fg;
    gui_bg_color = old_bg;
    if (own_mouse)
        remove_mouse();
    return ok;
}
