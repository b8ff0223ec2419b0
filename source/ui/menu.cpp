// Menu item texts, key names, and the menu engine: one pass per tick with a key
// repeat, sub-menus by recursion, value changes and key bindings done in place.
#include "ui/menu.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "draw/screen.h"
#include "platform/clock.h"
#include "platform/directories.h"
#include "platform/sound.h"
#include "ui/game_sound.h"
#include "platform/timer.h"
#include "platform/input.h"
#include "platform/window.h"
#include "records/profile.h"
#include "ui/dialogs.h"
#include "ui/menu_tables.h"
#include "ui/profile_switch.h"
#include "ui/profile_screens.h"

int get_slider_value(Tmenu_slider *s) { return s->value; }
int get_selection_value(Tmenu_selection *s) { return s->value; }

struct KeyName {
    int code;
    const char *name;
};

static const KeyName key_names[] = {
    {59, "ESC"}, {60, "TILDE"}, {61, "-"}, {62, "="}, {63, "Backspace"}, {64, "Tab"},
    {65, "{"}, {66, "}"}, {67, "Enter"}, {68, ":"}, {69, "'"}, {70, "\\"}, {71, "\\"},
    {72, ","}, {73, "."}, {74, "/"}, {75, "Space"}, {76, "Insert"}, {77, "Delete"},
    {78, "Home"}, {79, "End"}, {80, "Pg Up"}, {81, "Pg Down"}, {82, "Left"}, {83, "Right"},
    {84, "Up"}, {85, "Down"}, {86, "/ (Pad)"}, {87, "*"}, {88, "- (Pad)"}, {89, "+ (Pad)"},
    {90, "Del (Pad)"}, {91, "Enter (Pad)"}, {92, "Print Screen"}, {93, "Pause"}, {95, "Yen"},
    {96, "Kana"}, {105, ";"}, {115, "L Shift"}, {116, "R Shift"}, {117, "L Ctrl"},
    {118, "R Ctrl"}, {119, "Alt"}, {120, "Alt Gr"}, {121, "Left Win"}, {122, "Right Win"},
    {123, "Menu"}, {124, "Scroll Lock"}, {125, "Num Lock"}, {126, "Caps Lock"},
};

void key_to_str(int k, char *dest)
{
    if (k >= 1 && k <= 26) {
        sprintf(dest, "%c", 'A' + k - 1);
    } else if (k >= 27 && k <= 36) {
        sprintf(dest, "%c", '0' + k - 27);
    } else if (k >= 37 && k <= 46) {
        sprintf(dest, "%c (Pad)", '0' + k - 37);
    } else if (k >= 47 && k <= 58) {
        sprintf(dest, "F%d", k - 46);
    } else {
        strcpy(dest, "undefined");
        for (const KeyName &kn : key_names)
            if (kn.code == k)
                strcpy(dest, kn.name);
    }
}

// Longest bar worth building: the item's text is cut at 256 bytes anyway.
static const int MAX_BAR = 255;

static int clamp_bar(int n) { return n < 0 ? 0 : (n > MAX_BAR ? MAX_BAR : n); }

static std::string slider_bar(const Tmenu_slider *s)
{
    if (s->step <= 0)
        return std::string();
    // In 64 bits: a value far outside the range must not overflow the subtraction.
    long long v = ((long long)s->value - s->min) / s->step;
    long long t = ((long long)s->max - s->min) / s->step;
    v = v > MAX_BAR ? MAX_BAR : v;
    t = t > MAX_BAR ? MAX_BAR : t;
    if (v <= 0)
        return std::string(clamp_bar((int)t), '{');
    if (v >= t)
        return std::string(clamp_bar((int)v), '}');
    return std::string(v, '}') + std::string(t - v, '{');
}

// A selection value outside its list shows no caption rather than a wild pointer.
static const char *selection_caption(const Tmenu_selection *s)
{
    if (s->value < 0 || s->value >= s->size || s->value >= 32 || !s->caption[s->value])
        return "";
    return s->caption[s->value];
}

void build_menu_string(Tmenu *m, char *dest)
{
    const size_t n = 256;
    if (m->flags & MENU_SLIDER) {
        snprintf(dest, n, "%s: %s", m->caption, slider_bar((Tmenu_slider *)m->data).c_str());
    } else if (m->flags & MENU_SELECTION) {
        snprintf(dest, n, "%s: %s", m->caption, selection_caption((Tmenu_selection *)m->data));
    } else if (m->flags & MENU_YESNO) {
        snprintf(dest, n, "%s: %s", m->caption, *(int32_t *)m->data ? "YES" : "NO");
    } else if (m->flags & MENU_KEY) {
        char name[16];
        key_to_str(*(int32_t *)m->data, name);
        snprintf(dest, n, "%s: (%s)", m->caption, name);
    } else if (m->flags & (MENU_FLOOR | MENU_CHAR)) {
        snprintf(dest, n, "%s:", m->caption);
    } else {
        snprintf(dest, n, "%s", m->caption);
    }
}

// ---- engine -----------------------------------------------------------------

int stepIn = 0;

static int last_index(const Tmenu *m)
{
    int i = 0;
    while (!(m[i].flags & MENU_LAST))
        i++;
    return i;
}

void reset_menu(Tmenu *m, Tmenu_params *mp, int sel_pos)
{
    const int last = last_index(m);
    for (int i = 0; i <= last; i++)
        m[i].flags &= ~MENU_CURSOR;
    // Only an item of this menu may carry the cursor.
    if (sel_pos < 0) sel_pos = 0;
    if (sel_pos > last) sel_pos = last;
    m[sel_pos].flags |= MENU_CURSOR;
    mp->font_height = mp->font ? text_height(mp->font) : 0;
}

// Centred on the item's line, left of its text.
static void draw_bullet(BITMAP *bmp, Tmenu_params *mp, int x, int y)
{
    if (mp->bullet)
        draw_sprite(bmp, mp->bullet, x - mp->bullet->w - 3, y + (mp->font_height - mp->bullet->h) / 2);
}

// Where the key names start: their usual column, or a space after the widest label.
static int key_column(const Tmenu *m, FONT *f)
{
    int col = 101;
    for (int i = 0;; i++) {
        if (m[i].flags & MENU_KEY) {
            char label[256];
            snprintf(label, sizeof label, "%s:", m[i].caption);
            const int w = text_length(f, label) + text_length(f, " ");
            if (w > col)
                col = w;
        }
        if (m[i].flags & MENU_LAST)
            break;
    }
    return col;
}

static BITMAP *preview(Tmenu_params *mp, int index)
{
    if (!mp->data || index < 0)
        return nullptr;
    for (int i = 0; i <= index; i++)
        if (mp->data[i].type == DAT_END)
            return nullptr;
    return (BITMAP *)mp->data[index].dat;
}

// The start-floor preview's pieces stand side by side and end here, right of the item's
// x: inside the menu plate's frame, whose inner edge is 260 px right of the items. The
// character stands over the middle of the three pieces, no wider than they reach right of
// their middle on either side.
static const int FLOOR_PREVIEW_END = 258;
static const int FLOOR_PREVIEW_MIDDLE = FLOOR_PREVIEW_END - 29;
// The pieces' top below the item's y, the character's feet below the next line's: the
// items stand 5 px higher than they once did (the last one's shadow kept off the plate's
// bottom frame), the previews where they stood.
static const int PREVIEW_BELOW = 15;

// The part of a picture that holds ink (pixels other than its mask colour): its first row,
// its first and last column; top -1 for none.
struct Ink_box {
    int top = -1, left = 0, right = 0;
};
// Drawn every menu frame: each edge is scanned from the outside in and ends at its first
// ink, so only the empty margins are read.
static Ink_box inked_box(BITMAP *b)
{
    const int mask = bitmap_mask_color(b);
    auto inked_row = [&](int y) {
        for (int x = 0; x < b->w; x++)
            if (getpixel(b, x, y) != mask) return true;
        return false;
    };
    auto inked_column = [&](int x) {
        for (int y = 0; y < b->h; y++)
            if (getpixel(b, x, y) != mask) return true;
        return false;
    };
    Ink_box ink;
    for (int y = 0; y < b->h && ink.top < 0; y++)
        if (inked_row(y)) ink.top = y;
    if (ink.top < 0) return ink;
    while (!inked_column(ink.left)) ink.left++;
    ink.right = b->w - 1;
    while (!inked_column(ink.right)) ink.right--;
    return ink;
}

// Whether the picture's ink, drawn w x h centred on mid_x with its bottom edge on bottom_y,
// stays below top_y and within half_room of mid_x (one column spare for the stretch's
// rounding).
static bool preview_fits(const BITMAP *pic, const Ink_box &ink, int w, int h, int mid_x, int bottom_y,
                         int top_y, int half_room)
{
    const int x = mid_x - w / 2;
    const int left = x + ink.left * w / pic->w - 1, right = x + (ink.right + 1) * w / pic->w;
    return bottom_y - h + ink.top * h / pic->h >= top_y && left >= mid_x - half_room && right <= mid_x + half_room;
}

// The character's picture centred on mid_x, its bottom edge on bottom_y. One whose ink
// would rise above top_y (the panel's inner edge) or reach further than half_room to
// either side is drawn smaller, its bottom kept, so that players' own characters of any
// height and width stay on the panel.
static void draw_character_preview(BITMAP *bmp, BITMAP *pic, int mid_x, int bottom_y, int top_y, int half_room)
{
    const Ink_box ink = inked_box(pic);
    if (ink.top < 0) return;
    if (preview_fits(pic, ink, pic->w, pic->h, mid_x, bottom_y, top_y, half_room)) {
        draw_sprite(bmp, pic, mid_x - pic->w / 2, bottom_y - pic->h);
        return;
    }
    // the height whose inked part, from row top on, just fills bottom_y - top_y, and the
    // one whose inked columns just fill the room; then down to the first that fits
    int h = (bottom_y - top_y) * pic->h / (pic->h - ink.top);
    h = MIN(h, 2 * half_room * pic->h / (ink.right - ink.left + 1));
    h = MIN(h, pic->h);
    while (h > 1 && !preview_fits(pic, ink, MAX(1, pic->w * h / pic->h), h, mid_x, bottom_y, top_y, half_room))
        h--;
    // A sliver keeps a pixel each way: one far higher than wide stays a column wide, one
    // far wider than high, too wide even one row high, is narrowed to the room.
    h = MAX(1, h);
    int w = MAX(1, pic->w * h / pic->h);
    while (w > 1 && !preview_fits(pic, ink, w, h, mid_x, bottom_y, top_y, half_room))
        w--;
    stretch_sprite(bmp, pic, mid_x - w / 2, bottom_y - h, w, h);
}

void draw_menu(BITMAP *bmp, Tmenu *m, Tmenu_params *mp, int cx, int y, int dx)
{
    stepIn = dx;
    const int step = mp->font_height - 12;
    const int key_x = key_column(m, mp->font);
    for (int i = 0;; i++) {
        Tmenu *item = &m[i];
        const int ix = cx + dx * i;
        const int iy = y + step * i;
        const bool cursor = item->flags & MENU_CURSOR;
        char text[256];
        build_menu_string(item, text);

        if (item->flags & MENU_KEY) {
            char label[256], name[16];
            snprintf(label, sizeof label, "%s:", item->caption);
            key_to_str(*(int32_t *)item->data, name);
            textout_ex(bmp, mp->font, label, ix, iy, -1, -1);
            textout_ex(bmp, mp->font, name, ix + key_x, iy, -1, -1);
            if (cursor) draw_bullet(bmp, mp, ix, iy);
        } else {
            if (cursor) draw_bullet(bmp, mp, ix, iy);
            textout_ex(bmp, mp->font, text, ix, iy, -1, -1);
        }

        if (item->flags & MENU_FLOOR) {
            BITMAP *p[3];
            int w = 0;
            for (int k = 0; k < 3; k++) {
                p[k] = preview(mp, mp->fo + k);
                if (p[k]) w += p[k]->w;
            }
            int px = ix + FLOOR_PREVIEW_END - w;
            for (int k = 0; k < 3; k++)
                if (p[k]) {
                    draw_sprite(bmp, p[k], px, iy + PREVIEW_BELOW);
                    px += p[k]->w;
                }
        }
        if (item->flags & MENU_CHAR) {
            const Tmenu_char_selection *c = (const Tmenu_char_selection *)item->data;
            if (c && c->bmp)
                draw_character_preview(bmp, c->bmp, ix + FLOOR_PREVIEW_MIDDLE, iy + step + PREVIEW_BELOW,
                                       mp->preview_top, FLOOR_PREVIEW_END - FLOOR_PREVIEW_MIDDLE);
        }
        if (item->flags & MENU_LAST)
            break;
    }
}

int update_game_menu(BITMAP *bmp, Tmenu *m, Tmenu_params *mp, Tcontrol *c, int x, int y,
                     void **data, bool escape)
{
    int cur = 0;
    const int last = last_index(m);
    for (int i = 0; i <= last; i++)
        if (m[i].flags & MENU_CURSOR)
            cur = i;

    draw_menu(bmp, m, mp, x, y, stepIn);
    if (!c)
        return 0;

    Tcontrol *own = &mp->ctrl;
    int code = 0;
    int pos = cur;
    if (is_up(c) || is_up(own))
        pos = pos == 0 ? last : pos - 1;
    if (is_down(c) || is_down(own))
        pos = pos == last ? 0 : pos + 1;
    if (escape) {
        if (pos != last)
            pos = last;
        else
            code = m[last].return_select;
    }
    if (pos != cur) {
        m[cur].flags &= ~MENU_CURSOR;
        m[pos].flags |= MENU_CURSOR;
        play_menu_move();
    }
    if (is_fire(c) || is_enter(own) || is_fire(own))
        code = m[pos].return_select;
    if (is_left(c) || is_left(own))
        code = m[pos].return_left;
    if (is_right(c) || is_right(own))
        code = m[pos].return_right;

    if (data) *data = m[pos].data;
    mp->pos = pos;
    return code;
}

// The item that carries the cursor.
static int cursor_item(const Tmenu *m)
{
    const int last = last_index(m);
    for (int i = 0; i <= last; i++)
        if (m[i].flags & MENU_CURSOR) return i;
    return 0;
}

// Waits for a key for the item under the cursor. Escape and the close button keep
// the old key; of several keys down the highest scancode wins.
static void bind_key(Tmenu *item, int32_t *binding)
{
    char banner[256];
    snprintf(banner, sizeof banner, "press key for %s", item->caption);
    line_alert(banner);
    input_driver.forget_keys();
    int code = 0;
    while (code == 0) {
        clock_driver.rest(2);
        if (window_driver.close_requested()) {
            code = *binding;
            break;
        }
        int high = 0;
        for (int i = KEY_MAX - 1; i > 0 && !high; i--)
            if (input_driver.key_down(i))
                high = i;
        code = high == KEY_ESC ? *binding : high;
    }
    input_driver.forget_keys();
    *binding = code;
    play_menu_select();
}

// The codes that step an item's value, each value record's first field.
static bool changes_value(int code)
{
    return (code >= MENU_SLIDER_UP && code <= MENU_TOGGLE) ||
           (code >= MENU_FLOOR_DOWN && code <= MENU_CHARACTER_UP);
}

template <typename T> static void clamp_up(T *v, int by, int max)
{
    v->value = v->value + by > max ? max : v->value + by;
}

int handle_menu(Tmenu *menu, Tmenu_params *mp, Tcontrol *c, BITMAP *bmp, void (*callback)(),
                int x, int y, int dx)
{
    stepIn = dx;
    reset_menu(menu, mp, mp->pos);
    int code = 0;
    int repeat = 0;
    bool act = false;
    void *data = nullptr;
    // What a pass changed (the cursor, a value, a key) shows in the next pass's frame: its
    // lines are logged once that frame is on the screen.
    std::vector<std::string> shown_next;
    auto log_shown = [&shown_next] {
        for (const std::string &line : shown_next) log2file("%s", line.c_str());
        shown_next.clear();
    };

    for (;;) {
        if (window_driver.close_requested())
            return code;
        clock_driver.restart_tick();
        checkMenuFocus();
        // Escape is read once a pass: the move and the repeat below see the same
        // reading, so a press that starts later in the pass acts on the next one.
        const bool escape = input_driver.key_down(KEY_ESC);
        if (callback)
            callback();
        else
            clear_bitmap(bmp);
        const int was_on = cursor_item(menu);
        code = update_game_menu(bmp, menu, mp, act ? c : nullptr, x, y, &data, escape);
        blit_to_screen(bmp);
        log_shown();
        const int now_on = cursor_item(menu);
        if (now_on != was_on) shown_next.push_back(std::string("  menu on ") + menu[now_on].caption);

        // Key repeat, on the flags of the previous poll: a new press acts on the next
        // pass, a held one again every 40 passes.
        const bool held = (c && is_any(c)) || is_any(&mp->ctrl) || escape;
        if (!held) {
            repeat = 0;
            act = true;
        } else if (repeat == 0) {
            repeat = 39;
            act = false;
        } else {
            repeat--;
            act = repeat == 0;
        }
        if (c) poll_control(c, 1);
        poll_control(&mp->ctrl, 0);

        if (code) {
            play_menu_select();
            // a move in this same pass never shows: the choice acts now
            log_shown();
            log2file("  menu chose %s", menu[mp->pos].caption);
            switch (code) {
            case MENU_PLAY_GAME: case MENU_PLAY_CUSTOM_GAME: case MENU_SHOW_INSTRUCTIONS:
            case MENU_VIEW_HIGH_SCORES: case MENU_LOAD_REPLAY: case MENU_SAVE_REPLAY:
            case MENU_WATCH_REPLAY: case MENU_EXIT: case MENU_BACK:
                return code;
            case MENU_OPEN_SUBMENU: {
                if (!data) break;
                mp->pos = 0;
                const int r = handle_menu((Tmenu *)data, mp, c, bmp, callback, x, y, dx);
                if (r != 0 && r != MENU_BACK)
                    return r;
                break;
            }
            case MENU_SLIDER_UP: {
                Tmenu_slider *s = (Tmenu_slider *)data;
                clamp_up(s, s->step, s->max);
                break;
            }
            case MENU_SLIDER_DOWN: {
                Tmenu_slider *s = (Tmenu_slider *)data;
                s->value = s->value - s->step < s->min ? s->min : s->value - s->step;
                break;
            }
            case MENU_SELECTION_DOWN: case MENU_FLOOR_DOWN: case MENU_CHARACTER_DOWN: {
                int32_t *v = (int32_t *)data;
                *v = *v - 1 < 0 ? 0 : *v - 1;
                break;
            }
            case MENU_SELECTION_UP: {
                Tmenu_selection *s = (Tmenu_selection *)data;
                clamp_up(s, 1, s->size - 1);
                break;
            }
            case MENU_FLOOR_UP:
                clamp_up((Tmenu_floor_selection *)data, 1, ((Tmenu_floor_selection *)data)->max);
                break;
            case MENU_CHARACTER_UP:
                clamp_up((Tmenu_char_selection *)data, 1, ((Tmenu_char_selection *)data)->max);
                break;
            case MENU_TOGGLE: {
                int32_t *v = (int32_t *)data;
                *v = *v == 0 ? -1 : 0;
                break;
            }
            case MENU_BIND_KEY:
                bind_key(&menu[mp->pos], (int32_t *)data);
                shown_next.push_back(std::string("  menu bound ") + menu[mp->pos].caption);
                break;
            case MENU_VIEW_PROFILE:
                view_profile(profile);
                break;
            case MENU_CHANGE_PROFILE:
                change_profile();
                break;
            default: {
                char text[64];
                snprintf(text, sizeof text, "unknown return value: %d", code);
                my_alert("handle_menu", text, 0, 0);
                break;
            }
            }
            if (changes_value(code) && data)
                shown_next.push_back("  menu value " + std::to_string((int)*(int32_t *)data));
        }
        if (!(input_driver.key_down(KEY_TAB) && input_driver.key_down(KEY_LSHIFT)))
            clock_driver.wait_for_tick();
    }
}
