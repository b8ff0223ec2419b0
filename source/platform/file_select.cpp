// The library's own dialogs, each cancelled by a close or a signal.
#include "platform/file_select.h"

#include "data/most_that_fit.h"
#include "data/shown_name.h"
#include "platform/clock.h"
#include "platform/timer.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <string>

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

// The alert's frame and shadow around its widest line, and a gap to the screen's edges.
static const int ALERT_SPARE = 48;
static const char ELLIPSIS[] = "...";

static int width_of(const std::string &s) { return text_length(font, s.c_str()); }

std::string alert_line(const std::string &bytes, int width)
{
    // Measured and cut as the font draws it: a letter's bytes are never parted.
    const std::string line = shown_name(bytes);
    const int room = width - ALERT_SPARE;
    if (width_of(line) <= room)
        return line;
    // Text's longest start that fits with "..." and end after it.
    auto cut = [room](const std::string &text, const std::string &end) {
        const size_t n = most_that_fit(text.size(), [&](size_t k) {
            return width_of(text.substr(0, k) + ELLIPSIS + end) <= room;
        });
        return text.substr(0, n) + ELLIPSIS + end;
    };
    // The path is the word holding the first separator; what goes before it says what failed.
    const size_t first = line.find('/'), slash = line.rfind('/');
    const size_t space = first == std::string::npos ? first : line.rfind(' ', first);
    const size_t path_at = space == std::string::npos ? 0 : space + 1;
    const std::string said = line.substr(0, path_at);
    if (first == std::string::npos || width_of(said + ELLIPSIS) > room)
        return cut(line, "");
    const std::string name = line.substr(slash);
    if (width_of(said + ELLIPSIS + name) <= room)
        return cut(line.substr(0, slash), name);
    // The name alone is too wide: the path's start (its folders) and its end, half each.
    const std::string path = line.substr(path_at);
    const int half = (room - width_of(said + ELLIPSIS)) / 2;
    const size_t head = most_that_fit(path.size(), [&](size_t k) { return width_of(path.substr(0, k)) <= half; });
    const std::string front = said + path.substr(0, head) + ELLIPSIS;
    const size_t tail = most_that_fit(path.size() - head, [&](size_t k) {
        return width_of(front + path.substr(path.size() - k)) <= room;
    });
    return front + path.substr(path.size() - tail);
}

std::string alert_text(const std::string &line, int width)
{
    // The alert takes "&" for the mark under a shortcut's letter; "&&" draws one "&".
    std::string text;
    for (char c : alert_line(line, width)) {
        text += c;
        if (c == '&') text += '&';
    }
    return text;
}

void library_alert(const char *title, const char *line1, const char *line2)
{
    if (!screen)
        return;
    // The box sizes itself to its widest line: one wider than the screen runs off both edges.
    auto shown = [](const char *line) { return line ? alert_text(line, screen->w) : std::string(); };
    const std::string t = shown(title), a = shown(line1), b = shown(line2);
    gui_fg_color = makecol(255, 255, 255);
    gui_bg_color = makecol(0, 0, 0);
    cancelled_on_close([&] {
        return alert(title ? t.c_str() : nullptr, line1 ? a.c_str() : nullptr, line2 ? b.c_str() : nullptr, "OK",
                     nullptr, 0, 0);
    });
}
