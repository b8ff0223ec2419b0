// The library's own dialogs, each cancelled by a close or a signal.
#include "platform/file_select.h"

#include "platform/clock.h"
#include "platform/timer.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

// A dialog's loop answers only its own keys and clicks; it asks for the mouse buttons on
// every pass, so a close or a signal is turned there into the Escape that cancels it. Its
// passes are the program's between-passes too.
static int (*library_buttons)();

static int buttons_or_escape_on_close()
{
    between_passes(false);
    if (closeButtonClicked.load() && !keypressed()) simulate_keypress(KEY_ESC << 8 | 27);
    return library_buttons();
}

template <typename Dialog>
static int cancelled_on_close(Dialog run)
{
    between_passes(true);
    library_buttons = gui_mouse_b;
    gui_mouse_b = buttons_or_escape_on_close;
    const int answer = run();
    gui_mouse_b = library_buttons;
    return answer;
}

int library_file_select(const char *message, char *path, const char *ext, int size, int w, int h)
{
    // The mouse start-up installed (poster click, cursor) must outlive the selector.
    int own_mouse = !_mouse_installed;
    if (own_mouse)
        install_mouse();
    int old_fg = gui_fg_color, old_bg = gui_bg_color;
    gui_fg_color = makecol(0, 0, 0);
    gui_bg_color = makecol(255, 255, 255);
    int ok = cancelled_on_close([&] { return file_select_ex(message, path, ext, size, w, h); });
    gui_fg_color = old_fg;
    gui_bg_color = old_bg;
    if (own_mouse)
        remove_mouse();
    return ok;
}

void library_alert(const char *title, const char *line1, const char *line2)
{
    if (!screen)
        return;
    gui_fg_color = makecol(255, 255, 255);
    gui_bg_color = makecol(0, 0, 0);
    cancelled_on_close([&] { return alert(title, line1, line2, "OK", nullptr, 0, 0); });
}
