// Message box, banner, text entry, name filter. Every wait rests between polls and
// gives way to the window's close button, so a closed window never hangs in a dialog.
#include "ui/dialogs.h"

#include <cstring>
#include <vector>

#include "data/datafile_ids.h"
#include "data/shown_name.h"
#include "draw/screen.h"
#include "draw/text_fit.h"
#include "platform/clock.h"
#include "platform/control.h"
#include "platform/directories.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "ui/game_sound.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "ui/menu_tables.h"
#include "ui/services.h"
#include "ui/screen_pass.h"

static const char accepted_chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz 0123456789.!_";


static void *object(int n) { return data ? data[n].dat : nullptr; }

static void poll_keys()
{
    input_driver.poll_keys();
}

static void poll_both()
{
    poll_keys();
    poll_control(&ctrl, 0);
    poll_control(&menu_params.ctrl, 0);
}

static void draw_object(BITMAP *bmp, int n, int x, int y)
{
    BITMAP *b = (BITMAP *)object(n);
    if (b) draw_sprite(bmp, b, x, y);
}

static void text_centre(BITMAP *bmp, int font_id, const char *s, int x, int y, int colour)
{
    FONT *f = (FONT *)object(font_id);
    if (f && s) textout_centre_ex(bmp, f, s, x, y, colour, -1);
}

// ---- message box ------------------------------------------------------------

// Room for a line inside the message box, its rounded frame left out.
static const int MESSAGE_MARGIN = 24;
// From one line of the box's text to the next, and how many lines it holds over its hint.
static const int MESSAGE_LINE = 15;
static const size_t MESSAGE_LINES = 2;

static std::string name_in_box(int font_id, const char *name, const char *line)
{
    FONT *f = (FONT *)object(font_id);
    BITMAP *box = (BITMAP *)object(DATA_PANEL_MESSAGE);
    if (!f || !box || !name)
        return name ? name : "";
    const int room = box->w - 2 * MESSAGE_MARGIN - text_length(f, line);
    return fit_text(f, name, room);
}

std::string dialog_title_name(const char *name, const char *line)
{
    return name_in_box(DATA_FONT_TITLE, name, line);
}

std::string dialog_text_name(const char *name, const char *line)
{
    return name_in_box(DATA_FONT_SMALL, name, line);
}

// The title cut to the box.
static std::string box_title(const char *title)
{
    FONT *f = (FONT *)object(DATA_FONT_TITLE);
    BITMAP *box = (BITMAP *)object(DATA_PANEL_MESSAGE);
    return f && box ? fit_text(f, title, box->w - 2 * MESSAGE_MARGIN) : title;
}

std::vector<std::string> alert_box_lines(const char *txt)
{
    std::vector<std::string> lines;
    for (const char *line = txt; line;) {
        const char *end = strchr(line, '\n');
        lines.push_back(end ? std::string(line, end) : std::string(line));
        line = end ? end + 1 : nullptr;
    }
    FONT *f = (FONT *)object(DATA_FONT_SMALL);
    BITMAP *box = (BITMAP *)object(DATA_PANEL_MESSAGE);
    if (!f || !box) return lines;
    const int room = box->w - 2 * MESSAGE_MARGIN;
    std::vector<std::string> fitted;
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string &l = lines[i];
        const bool path = l.find('/') != std::string::npos;
        // the last separator with a name after it: a folder's own ends the path
        const size_t slash = l.size() > 1 ? l.find_last_of('/', l.size() - 2) : std::string::npos;
        const bool spare_line = fitted.size() + (lines.size() - i) < MESSAGE_LINES;
        if (spare_line && slash != std::string::npos && text_length(f, shown_name(l).c_str()) > room) {
            fitted.push_back(fit_text_end(f, l.substr(0, slash + 1), room));
            fitted.push_back(fit_text_end(f, l.substr(slash + 1), room));
        } else {
            fitted.push_back(path ? fit_text_end(f, l, room) : fit_text(f, l, room));
        }
    }
    return fitted;
}

static int any_action() { return is_any(&ctrl) || is_any(&menu_params.ctrl); }

// Polls both sets every 2 ms while held() answers true, or until the window closes.
template <typename Held>
static void wait_while(Held held)
{
    poll_both();
    while (!screen_closed() && held()) {
        clock_driver.rest(2);
        poll_both();
    }
}

static void draw_buttons(BITMAP *shown, int result)
{
    window_driver.vsync();
    if (!shown) return;
    draw_object(shown, result == -1 ? DATA_BUTTON_LEFT_SEL : DATA_BUTTON_LEFT, 240, 220);
    draw_object(shown, result == 0 ? DATA_BUTTON_RIGHT_SEL : DATA_BUTTON_RIGHT, 365, 220);
    window_driver.present_frame(shown, 0);
}

// A dialog draws over a copy of what the screen shows and shows the copy whole; none
// when no picture can be made (the dialog then still takes its keys).
static BITMAP *shown_picture()
{
    BITMAP *shown = create_bitmap(640, 480);
    if (shown) window_driver.read_screen(shown);
    return shown;
}

int my_alert(const char *func, const char *txt, int choice, int enter_hint)
{
    if (ui_services().alert) return ui_services().alert(func, txt, choice, enter_hint);
    BITMAP *shown = shown_picture();
    if (shown) {
        darken_bitmap(shown, 158);
        // The back buffer is the save area: the caller's picture there is lost.
        if (swap_screen) blit(shown, swap_screen, 0, 0, 0, 0, shown->w, shown->h);

        draw_object(shown, DATA_PANEL_MESSAGE, 103, 130);
        if (func) text_centre(shown, DATA_FONT_TITLE, box_title(func).c_str(), 320, 135, -1);
        // a second line goes under the first, the hint under both
        int below = 0;
        for (const std::string &one : alert_box_lines(txt)) {
            text_centre(shown, DATA_FONT_SMALL, one.c_str(), 320, 180 + below, makecol(0, 0, 0));
            below += MESSAGE_LINE;
        }
        if (below) below -= MESSAGE_LINE;
        FONT *small = (FONT *)object(DATA_FONT_SMALL);
        if (enter_hint && small)
            textout_right_ex(shown, small, "(enter to continue)", 520, 200 + below, makecol(80, 80, 80), -1);
        // a question shows its buttons from its first frame, before it takes keys
        if (choice) draw_buttons(shown, 0);
        else window_driver.present_frame(shown, 0);
    }

    // The key that opened the box must not close it.
    wait_while([] { return any_action() || input_driver.key_down(KEY_ESC); });
    input_driver.clear_keybuf();
    log2file("  box %s", func); // taking keys from here

    int result = 0;
    int done = 0;
    while (!screen_closed() && !done) {
        clock_driver.restart_tick();
        poll_both();
        const int was = result;
        if (is_left(&ctrl) || is_left(&menu_params.ctrl)) result = -1;
        if (is_right(&ctrl) || is_right(&menu_params.ctrl)) result = 0;
        if (input_driver.key_down(KEY_ESC)) {
            result = 0;
            done = 1;
        }
        if (is_fire(&ctrl) || is_fire(&menu_params.ctrl) || is_enter(&menu_params.ctrl)) done = 1;
        if (choice) draw_buttons(shown, result);
        if (choice && result != was) log2file("  box on %s", result == -1 ? "left" : "right");
        clock_driver.wait_for_tick();
    }

    wait_while([] {
        return any_action() || input_driver.key_down(KEY_ESC) || input_driver.key_down(KEY_ENTER);
    });
    input_driver.clear_keybuf();
    if (swap_screen && shown) window_driver.present_frame(swap_screen, 0);
    // closed once the picture under it is back on the screen
    if (done) log2file("  box %s closed", func);
    if (shown) destroy_bitmap(shown);
    return result;
}

void line_alert(const char *txt)
{
    if (ui_services().line_alert) {
        ui_services().line_alert(txt);
        return;
    }
    BITMAP *shown = shown_picture();
    if (!shown) return;
    darken_bitmap(shown, 158);
    draw_object(shown, DATA_PANEL_MESSAGE, 103, 200);
    text_centre(shown, DATA_FONT_TITLE, txt, 320, 220, -1);
    window_driver.present_frame(shown, 0);
    destroy_bitmap(shown);
}

// ---- text entry -------------------------------------------------------------

static int accepted(int c) { return c > 0 && std::strchr(accepted_chars, c) != nullptr; }

std::string entry_shown(FONT *f, const char *text, int w)
{
    const int glyph_w = f ? MAX(text_length(f, "|"), text_length(f, " ")) : 0;
    return fit_text_end(f, text, w - FIELD_SPARE - glyph_w);
}

int get_string(BITMAP *bmp, char *string, int w, int max_chars, FONT *f, int pos_x, int pos_y,
               int colour, int bg_color)
{
    if (ui_services().get_string)
        return ui_services().get_string(bmp, string, w, max_chars, f, pos_x, pos_y, colour, bg_color);
    // The cursor glyph and the terminator need two bytes at the cursor.
    if (max_chars < 2) return -1;
    const int fh = text_height(f);
    BITMAP *under = create_bitmap(w, fh + 2);
    if (!under) return -1;

    if ((int)std::strlen(string) > max_chars - 2) string[max_chars - 2] = 0;
    int cursor = (int)std::strlen(string);
    int count = 0;
    int ret = 0;
    blit(bmp, under, pos_x - 1, pos_y - 1, 0, 0, w, fh + 2);

    poll_keys();
    while (!screen_closed() && (input_driver.key_down(KEY_ENTER) || input_driver.key_down(KEY_SPACE))) {
        clock_driver.rest(2);
        poll_keys();
    }
    input_driver.clear_keybuf();

    // the entry takes keys from here; it says so once its field shows
    bool open_logged = false;
    for (;;) {
        if (screen_closed()) {
            ret = 0;
            break;
        }
        count++;
        clock_driver.restart_tick();
        checkMenuFocus();

        const char glyph = (count & 8) ? '|' : ' ';
        string[cursor] = 0;
        const std::string shown = entry_shown(f, string, w) + glyph;
        string[cursor] = glyph;
        string[cursor + 1] = 0;

        window_driver.vsync();
        blit(under, bmp, 0, 0, pos_x - 1, pos_y - 1, w, fh + 2);
        if (bg_color >= 0) rectfill(bmp, pos_x, pos_y, pos_x + w - 1, pos_y + fh - 1, bg_color);
        textout_ex(bmp, f, shown.c_str(), pos_x + 2, pos_y, colour, -1);
        blit_to_screen(bmp);
        if (!open_logged) log2file("  text entry open");
        open_logged = true;

        if (input_driver.keypressed()) {
            const int k = input_driver.readkey();
            const int scan = k >> 8;
            const int c = k & 0xff;
            if (scan == KEY_ESC) {
                ret = -1;
                break;
            }
            if (scan == KEY_ENTER) {
                ret = 0;
                break;
            }
            if (scan == KEY_TAB || scan == KEY_UP || scan == KEY_DOWN) {
                ret = -2;
                break;
            }
            if (scan == KEY_BACKSPACE) {
                if (cursor > 0) cursor--;
            } else if (cursor < max_chars - 2 && accepted(c) && !(c == ' ' && cursor == 0) &&
                       text_length(f, string) < w - 9) {
                string[cursor++] = (char)c;
            }
        }
        clock_driver.wait_for_tick();
    }
    string[cursor] = 0;
    destroy_bitmap(under);
    return ret;
}

// ---- name filter ------------------------------------------------------------

static int letter_or_digit(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void replaceBadCharacters(char *string, char newChar)
{
    // The length is taken again after each change: a zero newChar ends the text there.
    for (size_t i = 0; i < std::strlen(string); i++)
        if (!letter_or_digit((unsigned char)string[i])) string[i] = newChar;
}
