// The profile screens: the viewer, the chooser and the first-run dialog. One file, so
// that whatever links the chooser (the profile change) links the viewer too.
#include "ui/profile_screens.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <strings.h>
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
#include "records/options.h"
#include "records/profile.h"
#include "records/profile_list.h"
#include "records/session_copy.h"
#include "ui/dialogs.h"
#include "ui/list_cursor.h"
#include "ui/profile_switch.h"
#include "ui/screen_pass.h"

static const char DASHES[] = "-------------------------------------------------------------\n\n";

// Text after the last '\n' is not drawn. Each line is cut to 255 bytes and advances y by 10. The
// result is the y below the last line: "a\nb\n" drawn at 45 returns 65.
int draw_buffer(BITMAP *bmp, const char *text, int x, int y)
{
    FONT *f = data_font(DATA_FONT_DISPLAY);
    const int colour = makecol(30, 20, 10);
    const char *line = text;
    for (const char *end; (end = strchr(line, '\n')) != nullptr; line = end + 1) {
        char buf[256];
        size_t n = (size_t)(end - line);
        if (n > sizeof buf - 1)
            n = sizeof buf - 1;
        memcpy(buf, line, n);
        buf[n] = 0;
        textout_ex(bmp, f, buf, x, y, colour, -1);
        y += 10;
    }
    return y;
}

// A line "label   number": the label and the number apart, or false.
static bool split_counter(const std::string &line, std::string *label, std::string *number)
{
    size_t end = line.size();
    size_t start = end;
    while (start > 0 && isdigit((unsigned char)line[start - 1])) start--;
    // A '-' directly before the digits belongs to the number, so negative counters are
    // right-aligned too.
    if (start > 0 && line[start - 1] == '-') start--;
    if (start == end || start == 0) return false;
    size_t label_end = start;
    while (label_end > 0 && line[label_end - 1] == ' ') label_end--;
    if (label_end == 0 || (label_end == start && line[label_end - 1] != ':')) return false;
    *label = line.substr(0, label_end);
    *number = line.substr(start);
    return true;
}

int draw_counters(BITMAP *bmp, const char *text, int x, int y, int right)
{
    FONT *f = data_font(DATA_FONT_DISPLAY);
    const int colour = makecol(30, 20, 10);
    // A two-space gap is kept between the label and its number, so a long label is cut before it
    // reaches the number.
    const int gap = text_length(f, "  ");
    const char *line = text;
    for (const char *end; (end = strchr(line, '\n')) != nullptr; line = end + 1) {
        const std::string one(line, end);
        std::string label, number;
        if (split_counter(one, &label, &number)) {
            const int w = text_length(f, number.c_str());
            textout_right_ex(bmp, f, number.c_str(), right, y, colour, -1);
            textout_ex(bmp, f, fit_text(f, label, right - x - w - gap).c_str(), x, y, colour, -1);
        } else {
            // A line that is not a counter takes the whole column width.
            textout_ex(bmp, f, fit_text(f, one, right - x).c_str(), x, y, colour, -1);
        }
        y += 10;
    }
    return y;
}

// A page text of the statistics module as a string; its buffer is released here.
static std::string take_page(char *page)
{
    // A null page gives an empty string.
    std::string s = page ? page : "";
    free(page);
    return s;
}

BITMAP *make_profile_page(const Tprofile *p)
{
    BITMAP *panel = data_bitmap(DATA_PANEL_LARGE);
    if (!panel)
        return nullptr;
    // The bitmap is 50 px wider and taller than the panel. The panel is drawn at x 50, which
    // leaves room on the left for the rank icon at x 35. The caller owns the bitmap, and the
    // answer is null when the panel or the bitmap is missing.
    BITMAP *bmp = create_bitmap(panel->w + 50, panel->h + 50);
    if (!bmp)
        return nullptr;
    // Magenta is Allegro's mask colour for true-colour sprites, so the uncovered corners stay
    // transparent when the page is drawn with draw_sprite.
    clear_to_color(bmp, makecol(255, 0, 255));

    const std::string general = take_page(profile_data_page_general(p, "")) + DASHES;
    const std::string basic = take_page(profile_data_page_basic(p));
    const std::string advanced = take_page(profile_data_page_advanced(p));

    draw_sprite(bmp, panel, 50, 0);
    // the handle is cut to the panel's frame; the counters' numbers stand right-aligned in
    // their columns, apart from their labels at any value
    FONT *title = data_font(DATA_FONT_TITLE);
    // This is the right edge inside the panel's frame. For example, a 500 px panel gives 550 minus
    // PROFILE_PAGE_FRAME.
    const int inner_right = 50 + panel->w - PROFILE_PAGE_FRAME;
    const std::string handle = fit_text(title, p->handle, inner_right - 75 - text_length(title, "profile: "));
    textprintf_ex(bmp, title, 75, 10, -1, -1, "profile: %s", handle.c_str());
    int y = draw_buffer(bmp, general.c_str(), 85, 45);
    // There are two columns side by side from the same y. The basic counters end 10 px short of
    // the advanced column, which starts at 290.
    const int y1 = draw_counters(bmp, basic.c_str(), 85, y, 290 - 10);
    const int y2 = draw_counters(bmp, advanced.c_str(), 290, y, inner_right);
    // The closing rule goes below whichever column is longer.
    draw_buffer(bmp, DASHES, 85, y1 > y2 ? y1 : y2);

    BITMAP *icon = data_bitmap(DATA_RANK_FIRST + get_rank_id(p));
    if (icon)
        draw_sprite(bmp, icon, 35, bmp->h - 140);

    char next_rank[1024];
    set_next_rank_message(next_rank, p);
    // The hint shows only when the message is longer than one character.
    if (strlen(next_rank) > 1) {
        const std::string hint = std::string("To reach next rank:") + next_rank + "\n";
        draw_buffer(bmp, hint.c_str(), 150, bmp->h - 120);
    }
    return bmp;
}

static void draw_viewer(BITMAP *bg, BITMAP *page, int pageY)
{
    blit(bg, swap_screen, 0, 0, 0, 0, 640, 480);
    // The background darkens as the page rises. At pageY 500 it is not darkened at all, and at
    // pageY 20 it is darkened by 160.
    darken_bitmap(swap_screen, (500 - pageY) / 3);
    draw_sprite(swap_screen, page, 70, pageY);
}

int view_profile(Tprofile *p)
{
    // The key buffer is cleared on both sides of the wait, so neither the press that opened the
    // viewer nor one made while waiting for the release closes it. It always answers 0.
    input_driver.clear_keybuf();
    wait_for_released_controls();
    input_driver.clear_keybuf();
    if (!p || !swap_screen)
        return 0;

    BITMAP *bg = create_bitmap(640, 480);
    BITMAP *page = make_profile_page(p);
    if (!bg || !page) {
        if (bg) destroy_bitmap(bg);
        if (page) destroy_bitmap(page);
        return 0;
    }
    window_driver.read_screen(bg);

    int pageY = 500;
    // The page eases up from 500 toward 15. A key or the fire control ends this loop, and the
    // result is read after the frame is shown.
    for (int done = 0; !done && !screen_closed();) {
        clock_driver.restart_tick();
        checkMenuFocus();
        draw_viewer(bg, page, pageY);
        blit_to_screen(swap_screen);
        poll_player_controls();
        done = input_driver.keypressed() || is_fire(&ctrl);
        clock_driver.wait_for_tick();
        pageY = ease_step(pageY, 15);
    }

    // The page eases back down toward 500 and leaves once it is below the 480-pixel screen.
    while (!screen_closed() && pageY <= 480) {
        clock_driver.restart_tick();
        draw_viewer(bg, page, pageY);
        pageY = ease_step(pageY, 500);
        blit_to_screen(swap_screen);
        clock_driver.wait_for_tick();
    }

    destroy_bitmap(page);
    destroy_bitmap(bg);
    input_driver.clear_keybuf();
    return 0;
}

// ---- the chooser -------------------------------------------------------------

// The rows' text ends here, left of the scroll bar (x + 255).
static const int CHOOSER_ROW_RIGHT = 252;

static void translucent(int level)
{
    set_trans_blender(0, 0, 0, level);
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
}

void draw_profile_selector(BITMAP *bmp, const Tprofile *current_profile, const Tavailable_profile *list,
                           int count, int selection, int offset, int max_posts, int x, int y)
{
    // The rows use the global font, which select_profile sets to the small font while the chooser
    // is open.
    const int fh = text_height(font);
    const int fg = makecol(25, 25, 25);

    if (BITMAP *panel = data_bitmap(DATA_PANEL_LARGE))
        draw_sprite(bmp, panel, x - 15, y - 15);

    translucent(150);
    // The list frame spans x+5 to x+265. Its last 10 px form the scroll bar, and its thumb comes
    // from chooser_thumb for the current offset.
    rect(bmp, x + 5, y + 30, x + 265, y + 329, fg);
    rect(bmp, x + 255, y + 30, x + 265, y + 329, fg);
    const Tthumb thumb = chooser_thumb(y, count, max_posts, offset);
    rectfill(bmp, x + 257, thumb.top, x + 263, thumb.bottom, fg);
    solid_mode();

    textout_ex(bmp, data_font(DATA_FONT_TITLE), "SELECT PROFILE", x + 10, y - 12, -1, -1);
    if (BITMAP *corner = data_bitmap(DATA_CHOOSER_CORNER))
        draw_sprite(bmp, corner, x + 270, y + 24);

    // The clip only bounds the left and right, so a row can never draw over the frame's left edge
    // or past the corner picture's column.
    set_clip_rect(bmp, x + 6, 0, x + 290, bmp->h - 1);
    // Rows are drawn from offset onward, at most max_posts of them, each fh pixels below the one
    // before.
    for (int row = offset, place = 0; place < max_posts && row < count; row++, place++) {
        const int top = y + 32 + fh * place;
        if (row == selection) {
            translucent(50);
            rectfill(bmp, x + 7, top, x + 253, top + fh - 1, fg);
            solid_mode();
        }
        const char *name = list[row].handle;
        // The current profile is matched ignoring letter case, the same way the guest is
        // recognised.
        const int current = current_profile && strcasecmp(name, current_profile->handle) == 0;
        // The font has no "~": the create row takes a plus.
        char lead[8];
        // Row 0 is the create row and leads with '+'. Every other row leads with '{'. The selected
        // row also gets '>'.
        snprintf(lead, sizeof lead, "%c %c ", row == selection ? '>' : ' ', row == 0 ? '+' : '{');
        const char *tail = current ? " (current)" : "";
        // The row's text ends before the scroll bar, "(current)" whole after the name.
        const int room = CHOOSER_ROW_RIGHT - 8 - text_length(font, lead) - text_length(font, tail);
        const std::string shown = fit_text(font, name, room);
        textprintf_ex(bmp, font, x + 8, top, fg, -1, "%s%s%s", lead, shown.c_str(), tail);
    }
    set_clip_rect(bmp, 0, 0, bmp->w - 1, bmp->h - 1);
}

namespace {

// One open chooser.
struct Tchooser {
    Tprofile *current;
    Tavailable_profile *list;
    int count;
    BITMAP *bg;
    // The chooser starts below the screen and eases up from there.
    int pageY = 500;
    int selection = 0;
    int offset = 0;
    // joystick_repeat keeps this between passes to space out repeats of a held stick.
    int ctrl_wait = 1000;
    // A non-null value ends the chooser with a "Profile Changed!" box, and it is also the
    // chooser's answer.
    Tprofile *selected = nullptr;
    int done = 0;
    std::deque<int> stick_keys;   // presses made by the joystick, read before the key buffer
    std::vector<std::string> shown_next;   // logged once the pass's frame is on the screen
};

// The lines of what a pass did, once its frame shows it.
void log_shown(Tchooser &c)
{
    // This is called only after draw_chooser, so every line follows the frame that shows it.
    for (const std::string &line : c.shown_next) log2file("%s", line.c_str());
    c.shown_next.clear();
}

void draw_chooser(Tchooser &c)
{
    blit(c.bg, swap_screen, 0, 0, 0, 0, 640, 480);
    darken_bitmap(swap_screen, (500 - c.pageY) / 3);
    draw_profile_selector(swap_screen, c.current, c.list, c.count, c.selection, c.offset,
                          CHOOSER_PAGE_SIZE, 140, c.pageY);
    blit_to_screen(swap_screen);
}

void create_from_chooser(Tchooser &c)
{
    FONT *small = data_font(DATA_FONT_SMALL);
    // The box is drawn over the chooser's frame still held in swap_screen, darkened beneath it.
    darken_bitmap(swap_screen, 158);
    if (BITMAP *box = data_bitmap(DATA_PANEL_MESSAGE))
        draw_sprite(swap_screen, box, 100, 140);
    textout_ex(swap_screen, data_font(DATA_FONT_TITLE), "Enter profile name:", 140, 149, -1, -1);
    textout_right_ex(swap_screen, small, "...and press enter.", 480, 210, makecol(0, 0, 0), -1);
    rectfill(swap_screen, 139, 191, 480, 210, makecol(255, 255, 255));
    rect(swap_screen, 139, 191, 480, 210, makecol(80, 80, 80));

    char name[32] = {0};
    // An answer of 0 is Enter. The name holds at most 32 bytes with its terminator.
    const int r = get_string(swap_screen, name, 340, 32, small, 140, 191, makecol(0, 0, 0), -1);
    // The entry answers Enter on the close button: its text is not the player's.
    if (screen_closed() || r != 0 || !name[0])
        return;
    replaceBadCharacters(name, '_');
    // A taken name makes no profile and gives the failure box. The chooser stays open either way,
    // unless a profile was made.
    Tprofile *made = profile_name_taken(name) ? nullptr : create_profile(name, 0);
    if (made) {
        my_alert("CREATE PROFILE", "Profile created!", 0, 1);
        c.selected = made;
        c.done = 1;
    } else {
        my_alert("CREATE PROFILE", "Failed to create profile.", 0, 1);
    }
}

void load_from_chooser(Tchooser &c, const char *name)
{
    // A profile that fails to load gives a box, and the chooser stays on the same row.
    Tprofile *p = load_profile(name);
    if (p) {
        c.selected = p;
        c.done = 1;
    } else {
        my_alert("SELECT PROFILE", "The profile you selected is broken.", 0, 1);
    }
}

void delete_from_chooser(Tchooser &c)
{
    char name[sizeof(Tavailable_profile::handle)];
    // The name is copied because the delete rebuilds the list, and the row it came from goes with
    // the old list.
    snprintf(name, sizeof name, "%s", c.list[c.selection].handle);
    // Row 0 is the create row and is never deleted. chooser_may_delete also gets the current
    // handle.
    if (c.selection == 0 || !chooser_may_delete(name, c.current ? c.current->handle : nullptr)) {
        c.shown_next.push_back("  chooser keeps row " + std::to_string(c.selection));
        return;
    }
    char question[64];
    snprintf(question, sizeof question, "Really delete '%s'?", dialog_title_name(name, "Really delete ''?").c_str());
    // Only the first button, answered as -1, deletes.
    if (my_alert(question, "WARNING: It will be gone forever.", 1, 0) != -1)
        return;
    delete_profile(name);
    Tavailable_profile *fresh = nullptr;
    c.count = rebuild_profile_list(&fresh);
    c.list = fresh;   // the old list is gone
    // The selection is fitted to the new count, so it never points past the shorter list.
    chooser_after_delete(&c.selection, c.count);
}

void act_on_key(Tchooser &c, int scancode)
{
    switch (scancode) {
    // The key buffer and the joystick queue are both emptied, so nothing queued acts once the
    // chooser is gone. Closing this way leaves selected null.
    case KEY_ESC:
        play_menu_select();
        input_driver.clear_keybuf();
        c.stick_keys.clear();
        c.done = 1;
        break;
    case KEY_ENTER:
    case KEY_SPACE:
        play_menu_select();
        // The create row is decided by its handle, not by its position.
        if (chooser_is_create_row(c.list[c.selection].handle))
            create_from_chooser(c);
        else
            load_from_chooser(c, c.list[c.selection].handle);
        break;
    case KEY_DEL:
        delete_from_chooser(c);
        break;
    case KEY_UP:
        if (list_cursor_up(&c.selection, &c.offset))
            play_menu_move();
        // The row is logged even when the cursor could not move. It is written after the next
        // frame shows.
        c.shown_next.push_back("  chooser on row " + std::to_string(c.selection));
        break;
    case KEY_DOWN:
        if (list_cursor_down(&c.selection, &c.offset, c.count, CHOOSER_PAGE_SIZE))
            play_menu_move();
        c.shown_next.push_back("  chooser on row " + std::to_string(c.selection));
        break;
    default:
        break;
    }
}

void joystick_pass(Tchooser &c, Tcontrol *ctrl)
{
    poll_control(ctrl, 1);
    // Presses are queued only when joystick_repeat allows one for the held stick. Down, up and
    // fire are queued in that order and taken one per pass.
    if (!joystick_repeat(ctrl->flags != 0, &c.ctrl_wait))
        return;
    if (is_down(ctrl)) c.stick_keys.push_back(KEY_DOWN);
    if (is_up(ctrl)) c.stick_keys.push_back(KEY_UP);
    if (is_fire(ctrl)) c.stick_keys.push_back(KEY_ENTER);
}

}  // namespace

Tprofile *select_profile(Tprofile *current_profile, Tavailable_profile *list, int count, Tcontrol *ctrl)
{
    BITMAP *bg = create_bitmap(640, 480);
    // Without a background copy, a swap screen or a list, the chooser answers null and shows
    // nothing.
    if (!bg || !swap_screen || !list) {
        if (bg) destroy_bitmap(bg);
        return nullptr;
    }
    FONT *old_font = font;
    // The global font is swapped for the small one so that draw_profile_selector's rows use it. It
    // is put back before returning.
    font = data_font(DATA_FONT_SMALL);
    window_driver.read_screen(bg);
    // The menu's press that opened the chooser must not act in it, nor its repeats.
    wait_for_released_controls();
    while (!screen_closed() && input_driver.key_down(KEY_ENTER)) clock_driver.rest(2);
    input_driver.clear_keybuf();

    // it takes keys from here, and says it is open once its first frame shows
    bool open_logged = false;
    Tchooser c;
    c.current = current_profile;
    c.list = list;
    c.count = count;
    c.bg = bg;

    // One key acts per pass: a joystick press first, otherwise one key from the buffer. The frame
    // drawn after it shows the result.
    while (!screen_closed() && !c.done) {
        clock_driver.restart_tick();
        checkMenuFocus();
        joystick_pass(c, ctrl);
        if (!c.stick_keys.empty()) {
            const int k = c.stick_keys.front();
            c.stick_keys.pop_front();
            act_on_key(c, k);
        } else if (input_driver.keypressed()) {
            act_on_key(c, input_driver.readkey() >> 8);
        }
        // The panel eases up to 50.
        c.pageY = ease_step(c.pageY, 50);
        draw_chooser(c);
        if (!open_logged) log2file("  chooser open");
        open_logged = true;
        log_shown(c);
        clock_driver.wait_for_tick();
    }

    if (c.selected) {
        char line[64];
        snprintf(line, sizeof line, "Now using profile '%s'", dialog_text_name(c.selected->handle, "Now using profile ''").c_str());
        my_alert("Profile Changed!", line, 0, 1);
    }

    // On the way out the target is 510, so pageY passes 499 and the loop ends with the panel off
    // screen.
    while (!screen_closed() && c.pageY <= 499) {
        clock_driver.restart_tick();
        c.pageY = ease_step(c.pageY, 510);
        draw_chooser(c);
        clock_driver.wait_for_tick();
    }

    destroy_bitmap(bg);
    font = old_font;
    log2file("  chooser closed");
    return c.selected;
}

// ---- first run ---------------------------------------------------------------

// The guest becomes current: loaded, else made anew. When neither works the record
// that was current stays, so the game always has a profile.
static void take_guest()
{
    // The guest is loaded first. If that fails, a new guest record is made. If both fail, profile
    // keeps its old value.
    Tprofile *guest = load_profile("guest");
    if (!guest)
        guest = create_profile("guest", 1);
    if (guest)
        profile = guest;
}

static void draw_welcome(BITMAP *bg)
{
    FONT *small = data_font(DATA_FONT_SMALL);
    const int black = makecol(0, 0, 0);
    blit(bg, swap_screen, 0, 0, 0, 0, 640, 480);
    darken_bitmap(swap_screen, 158);
    if (BITMAP *panel = data_bitmap(DATA_PANEL_DIALOG))
        draw_sprite(swap_screen, panel, 100, 120);
    textout_ex(swap_screen, data_font(DATA_FONT_TITLE), "Welcome to Vorlaken", 130, 127, -1, -1);
    textout_ex(swap_screen, small, "Yo, wazup? In Vorlaken, all your highscores", 130, 160, black, -1);
    textout_ex(swap_screen, small, "and progress will be stored in a personal profile.", 130, 175, black, -1);
    textout_ex(swap_screen, small, "AWESOME!", 130, 190, black, -1);
    textout_ex(swap_screen, small, "Please enter a name for your profile:", 130, 220, black, -1);
    textout_right_ex(swap_screen, small, "...and press enter.", 430, 260, black, -1);
    rectfill(swap_screen, 129, 240, 430, 258, makecol(255, 255, 255));
    rect(swap_screen, 129, 240, 430, 258, makecol(80, 80, 80));
    blit_to_screen(swap_screen);
}

// The first-run dialog's passes until a profile is current: the name typed, made into a
// profile; else the guest. Its title for the welcome box when one was made.
static void first_run_passes(BITMAP *bg, std::string *welcome)
{
    char name[32] = {0};
    for (;;) {
        clock_driver.restart_tick();
        checkMenuFocus();
        // Without a background copy no entry runs, and r stays -1, which is handled like Escape.
        int r = -1;
        if (bg) {
            draw_welcome(bg);
            r = get_string(swap_screen, name, 300, 32, data_font(DATA_FONT_SMALL), 130, 240,
                                           makecol(0, 0, 0), -1);
        }
        // the entry answers a close as Enter: a name typed still becomes the profile
        const bool closed = screen_closed();
        // -2, or Enter on an empty name, asks again. A close skips this, so the loop can finish.
        if (!closed && (r == -2 || (r == 0 && !name[0])))
            continue;
        // Escape, or having no background, tells the player they can create a profile later and
        // then falls back to the guest.
        if (!closed && r == -1)
            my_alert("Oh Well...", "You can create a profile later in the Profile menu.", 0, 1);
        if (r != 0 || !name[0])
            break;
        replaceBadCharacters(name, '_');
        // A taken name makes no profile and asks again. After a close it falls back to the guest
        // instead.
        Tprofile *made = profile_name_taken(name) ? nullptr : create_profile(name, 0);
        if (made) {
            profile = made;
            *welcome = "Welcome " + dialog_title_name(made->handle, "Welcome !") + "!";
            return;
        }
        if (closed)
            break;
        my_alert("Ooops!", "That profile name is taken.", 0, 1);
    }
    // This is reached only when no profile was made. The options then come from the guest's
    // record.
    take_guest();
    syncOptionsFromProfile();
}

void force_create_profile()
{
    // The current picture is kept as the dialog's background. Without a swap screen there is none,
    // and the passes go straight to the guest.
    BITMAP *bg = swap_screen ? create_bitmap(640, 480) : nullptr;
    if (bg)
        window_driver.read_screen(bg);
    std::string welcome;
    {
        // the session's copy stays as it was until the new profile is current and named
        Tsession_copy_kept until_switched;
        Tprofile *before = profile;
        first_run_passes(bg, &welcome);
        // The record that was current is released only when another one has replaced it.
        if (before && before != profile)
            free(before);
        if (profile)
            snprintf(options.lastProfile, sizeof options.lastProfile, "%s", profile->handle);
        // The list is rebuilt without taking a copy, so later choosers see the new profile.
        rebuild_profile_list(nullptr);
    }
    // The welcome box shows only when a profile was made, after the session copy has been handled
    // at the end of the scope above.
    if (!welcome.empty())
        my_alert(welcome.c_str(), "Your profile has been created!", 0, 1);
    if (bg)
        destroy_bitmap(bg);
}
