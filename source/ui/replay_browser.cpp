// The replay browser: a panel that slides in over the darkened menu, lists a folder and
// answers the replay chosen in it.
#include "ui/replay_browser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "data/datafile_ids.h"
#include "data/sort_panel.h"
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
#include "replay/replay.h"
#include "replay/recorder.h"
#include "ui/dialogs.h"
#include "ui/list_cursor.h"
#include "ui/screen_pass.h"

namespace {

// The panel's left edge, the y it slides to, and the y it slides out toward.
const int PANEL_X = 120;
const int PANEL_REST_Y = 25;
// Steps of a fifth are truncated, so a slide toward 500 would stop at 496 and never leave the loop
// that runs while pageY <= 499; aiming at 510 lets it pass 499.
const int PANEL_OUT_Y = 510;
// The scroll bar's track length in pixels; the thumb is placed in it from y + 32.
const int THUMB_TRACK = 266;

// An empty string has no separator; both '/' and the platform's other separator count.
bool ends_with_separator(const char *s)
{
    size_t n = strlen(s);
    return n > 0 && (s[n - 1] == '/' || s[n - 1] == OTHER_PATH_SEPARATOR);
}

// Copies folder (with a separator added when missing) into path; a folder that would
// not fit leaves path as it was.
void set_browse_folder(char *path, const std::string &folder)
{
    // The check is >= because the copy below also writes the terminator.
    std::string f = folder;
    if (f.empty() || !ends_with_separator(f.c_str()))
        f += '/';
    if (f.size() >= REPLAY_PATH_SIZE) {
        log2file("   folder too long, staying in %s", path);
        return;
    }
    // The folder becomes the replay folder: the next game's replay is saved there.
    if (access(f.c_str(), R_OK | W_OK | X_OK) != 0) {
        log2file("   cannot read and write %s, staying in %s", f.c_str(), path);
        return;
    }
    // The copy includes the terminator, which the size check left room for.
    memcpy(path, f.c_str(), f.size() + 1);
}

// The cursor and the scroll go back to the top, because the listing is replaced.
void enter_folder(Treplay_browser *b, const Treplay_post *p)
{
    // The separator goes on before canonicalising, so a trailing ".." is resolved too.
    std::string in = p->full_path + "/";
    // A path too long for the buffer leaves the browser where it is.
    if (in.size() >= REPLAY_PATH_SIZE)
        return;
    char out[REPLAY_PATH_SIZE];
    canonicalize_filename(out, in.c_str(), sizeof out);
    set_browse_folder(b->path, out);
    b->curr_file_id = 0;
    b->offset = 0;
}

void pick_folder(Treplay_browser *b)
{
    // The dialog edits a terminated copy, so path changes only through set_browse_folder's checks.
    char sel[REPLAY_PATH_SIZE];
    memcpy(sel, b->path, REPLAY_PATH_SIZE);
    sel[REPLAY_PATH_SIZE - 1] = 0;
    log2file("  folder selector open");
    window_driver.file_select("Select a new folder and press OK.", sel, "vkr", REPLAY_PATH_SIZE, 400, 400);
    log2file("  folder selector closed");
    sel[REPLAY_PATH_SIZE - 1] = 0;
    // get_filename points at the name part, and ending the string there keeps only the folder with
    // its separator: "dir/x.vkr" becomes "dir/". A result that is empty leaves path as it was.
    char *name = get_filename(sel);
    *name = 0;
    if (sel[0])
        set_browse_folder(b->path, sel);
    b->curr_file_id = 0;
    b->offset = 0;
}

// rep_path is cleared as well, so the next pass loads the cursor's entry again even when its path
// has not changed.
void release_rep(Treplay_browser *b)
{
    destroy_replay(b->rep);
    b->rep = nullptr;
    b->rep_path.clear();
}

// Sort keys store 1 to 4 in options.sort_method, which the drawing also uses to pick its marker,
// and set need_to_update so that the next pass lists the folder again.
void act_on_key(Treplay_browser *b, int k)
{
    const int n = num_vkr_files;
    switch (k) {
    case KEY_N: options.sort_method = 1; b->need_to_update = 1; break;
    case KEY_S: options.sort_method = 2; b->need_to_update = 1; break;
    case KEY_C: options.sort_method = 3; b->need_to_update = 1; break;
    case KEY_F: options.sort_method = 4; b->need_to_update = 1; break;
    case KEY_UP:
        if (list_cursor_up(&b->curr_file_id, &b->offset)) play_menu_move();
        // The log line is queued; it is written only once a shown frame holds this row's entry.
        b->shown_next.push_back("  browser on row " + std::to_string(b->curr_file_id));
        break;
    case KEY_DOWN:
        // Moving down in an empty list is skipped.
        if (n == 0) break;
        if (list_cursor_down(&b->curr_file_id, &b->offset, n, b->page_size)) play_menu_move();
        b->shown_next.push_back("  browser on row " + std::to_string(b->curr_file_id));
        break;
    case KEY_ENTER:
    case KEY_SPACE:
        // Enter opens a folder, or ends the browser only when the entry under the cursor was
        // loaded; on a broken entry it just plays the sound and lists the folder again.
        if (n > 0 && vkr_file_list[b->curr_file_id].directory)
            enter_folder(b, &vkr_file_list[b->curr_file_id]);
        else if (n > 0 && b->rep)
            b->done = 1;
        play_menu_select();
        b->need_to_update = 1;
        break;
    case KEY_DEL:
        // Deleting needs a loaded replay, so folders and entries that could not be read are never
        // deleted here. The file goes only when my_alert answers -1.
        if (!b->rep) break;
        play_menu_select();
        if (my_alert("Really delete replay?", "WARNING: It will be gone forever.", 1, 0) == -1) {
            std::string f = vkr_file_list[b->curr_file_id].full_path;
            char empty[1] = "";
            myDeleteFile(&f[0], empty);
        }
        b->need_to_update = 1;
        break;
    case KEY_F1:
        play_menu_select();
        // The loaded replay is freed before the folder changes, since it belongs to the old
        // listing.
        release_rep(b);
        pick_folder(b);
        b->need_to_update = 1;
        break;
    case KEY_ESC:
        // With rep freed and done set to -1, replay_selector returns null.
        release_rep(b);
        play_menu_select();
        b->done = -1;
        break;
    default:
        break;
    }
}

// One frame: the saved screen, darkened by the slide position, the panel, the copy to the screen,
// then the wait for the next tick.
void draw_pass(BITMAP *bg, Treplay *rep, int pageY, int page_size, int cursor, int offset)
{
    blit(bg, swap_screen, 0, 0, 0, 0, 640, 480);
    darken_bitmap(swap_screen, replay_browser_shade(pageY));
    draw_replay_selector(swap_screen, rep, vkr_file_list, cursor, offset, page_size, PANEL_X, pageY);
    blit_to_screen(swap_screen);
    clock_driver.wait_for_tick();
}

FONT *small_font() { return (FONT *)data[DATA_FONT_SMALL].dat; }

// The pass's frame showed the entry under the cursor with what was read of it: a move's
// replay is read in the pass after the move.
bool shows_cursor_entry(const Treplay_browser &b)
{
    // When a relisting is pending, what was drawn may no longer match the list.
    if (b.need_to_update) return false;
    if (num_vkr_files == 0) return true;
    return b.curr_file_id >= 0 && b.curr_file_id < num_vkr_files &&
           vkr_file_list[b.curr_file_id].full_path == b.rep_path;
}

} // namespace

// At the resting y of 25 the shade is 158; once the slide out passes 500 it would go negative, so
// it is held at 0.
int replay_browser_shade(int pageY)
{
    int a = (500 - pageY) / 3;
    return a < 0 ? 0 : a;   // the slide out passes 500 before it stops
}

// Each step covers a fifth of the distance, truncated toward zero: from 500 toward 25 the steps
// give 405, then 329. The slide stops once fewer than 5 pixels remain, which is how a resting
// panel is detected.
int replay_browser_slide(int pageY, int target)
{
    return (int)((long double)0.2 * (target - pageY)) + pageY;
}

// path is the caller's buffer and is written when the folder changes. A page size of 0 or less
// becomes 1, the panel starts below the screen, and the first pass lists the folder.
void init_replay_browser(Treplay_browser *b, char *path, int page_size)
{
    b->path = path;
    b->page_size = page_size > 0 ? page_size : 1;
    b->curr_file_id = 0;
    b->offset = 0;
    b->rep = nullptr;
    b->rep_path.clear();
    b->pageY = 500;
    b->ctrl_wait = 1000;
    b->need_to_update = 1;
    b->done = 0;
    b->shown_next.clear();
}

// Each pass lists the folder when needed, clamps the cursor, loads the entry under it, reads one
// key and then moves the panel. The load comes before the key, so an entry reached by a move is
// read in the next pass.
void replay_browser_pass(Treplay_browser *b, int joy_flags)
{
    if (b->need_to_update) {
        // the files may have changed with the listing: the cursor's is read again
        release_rep(b);
        update_file_list(b->path);
        b->need_to_update = 0;
    }
    // A relisting can leave the cursor past the end, for instance after the last entry is deleted;
    // it then goes back to the top.
    if (b->curr_file_id < 0 || b->curr_file_id >= num_vkr_files) {
        b->curr_file_id = 0;
        b->offset = 0;
    }
    if (num_vkr_files > 0 && vkr_file_list[b->curr_file_id].full_path != b->rep_path) {
        release_rep(b);
        const Treplay_post &p = vkr_file_list[b->curr_file_id];
        // Only files whose version is 0 are loaded. rep_path is still recorded for folders and
        // other versions, so they are not tried again each pass, and the drawing gives the reason
        // instead.
        if (!p.directory && p.version == 0)
            b->rep = load_replay(p.full_path.c_str());
        b->rep_path = p.full_path;
    } else if (num_vkr_files == 0) {
        release_rep(b);
    }

    // Joystick moves become key presses, with the scancode in the high byte and the character in
    // the low byte, so act_on_key handles both inputs alike; joystick_repeat sets their pace
    // through ctrl_wait.
    const int actions = joy_flags & (CTRL_DOWN | CTRL_UP | CTRL_JUMP);
    if (joystick_repeat(actions != 0, &b->ctrl_wait)) {
        if (actions & CTRL_DOWN) input_driver.simulate_keypress(KEY_DOWN << 8);
        if (actions & CTRL_UP) input_driver.simulate_keypress(KEY_UP << 8);
        if (actions & CTRL_JUMP) input_driver.simulate_keypress((KEY_ENTER << 8) | '\r');
    }

    // At most one key is handled per pass.
    if (input_driver.keypressed())
        act_on_key(b, input_driver.readkey() >> 8);

    b->pageY = replay_browser_slide(b->pageY, PANEL_REST_Y);
}

Treplay *replay_selector(Tcontrol *ctrl, char *path)
{
    BITMAP *bg = create_bitmap(640, 480);
    if (!bg) return nullptr;
    window_driver.read_screen(bg);
    FONT *old_font = font;
    // The drawing code uses the global font, so it is swapped for the small font here and put back
    // before returning. The page holds 270 divided by the font's height rows: an 8-pixel font
    // gives 33.
    font = small_font();
    Treplay_browser b;
    init_replay_browser(&b, path, 270 / text_height(font));
    // The menu's press that opened the browser must not act in it, nor its repeats.
    wait_for_released_controls();
    while (!window_driver.close_requested() && input_driver.key_down(KEY_ENTER)) clock_driver.rest(2);
    input_driver.clear_keybuf();

    // it takes keys from here, and says it is open once its first frame shows
    bool open_logged = false;
    bool in_place = false;
    while (!window_driver.close_requested() && !b.done) {
        clock_driver.restart_tick();
        checkMenuFocus();
        poll_control(ctrl, 1);
        replay_browser_pass(&b, ctrl->flags);
        draw_pass(bg, b.rep, b.pageY, b.page_size, b.curr_file_id, b.offset);
        if (!open_logged) log2file("  browser open");
        open_logged = true;
        // The queued row lines are written only when this frame showed the cursor's entry, so each
        // line matches what was on screen.
        if (shows_cursor_entry(b)) {
            for (const std::string &line : b.shown_next) log2file("%s", line.c_str());
            b.shown_next.clear();
        }
        // once the panel's resting frame is shown: a picture of the panel taken after it holds still
        if (!in_place && replay_browser_slide(b.pageY, PANEL_REST_Y) == b.pageY) {
            in_place = true;
            log2file("  browser in place");
        }
    }

    // The slide out runs only when no replay was chosen; a chosen replay is returned at once. The
    // caller then owns the returned replay.
    if (!b.rep) {
        while (b.pageY <= 499) {
            clock_driver.restart_tick();
            b.pageY = replay_browser_slide(b.pageY, PANEL_OUT_Y);
            draw_pass(bg, nullptr, b.pageY, b.page_size, b.curr_file_id, b.offset);
        }
    }
    destroy_bitmap(bg);
    clear_file_list();
    font = old_font;
    log2file("  browser closed");
    return b.rep;
}

void replay_thumb(int entries, int max_posts, int offset, int *top, int *bottom)
{
    // When every entry fits, the thumb fills the whole track.
    if (entries <= max_posts) {
        *top = 0;
        *bottom = THUMB_TRACK;
        return;
    }
    // With 40 entries, 20 rows and an offset of 10: r is 0.5 and t is 66.5, so top is 66 and
    // bottom 199; at the last offset of 20 the bottom reaches 266.
    long double r = (long double)max_posts / entries;
    long double t = (1 - r) * THUMB_TRACK / (entries - max_posts) * offset;
    *top = (int)t;
    *bottom = (int)(t + THUMB_TRACK * r);
}

// The details' text ends inside their frame (x + 394).
static const int DETAILS_RIGHT = 391;

// A list row's name cut before the scroll bar (x + 295); the row starts at x + 10.
static std::string row_text(char mark, const char *name)
{
    // The room is measured with the "> " lead for every row, whether the row is selected or not.
    char lead[8];
    snprintf(lead, sizeof lead, "> %c ", mark);
    return fit_text(font, name, 292 - 10 - text_length(font, lead));
}

void draw_replay_selector(BITMAP *bmp, Treplay *rep, Treplay_post *file_list, int selection,
                          int offset, int max_posts, int x, int y)
{
    // fg is used for text and frames; mg, which is lighter, for folders, the selected row, the
    // name line and the messages.
    const int fg = makecol(25, 25, 25);
    const int mg = makecol(85, 85, 85);
    const int fh = text_height(font);

    // 1-2: panel and frames
    draw_sprite(bmp, (BITMAP *)data[DATA_PANEL_LARGE].dat, x - 15, y - 15);
    // The frames and the thumb are drawn at 150 through the translucent blender, and solid_mode
    // ends that before the text is drawn.
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    set_trans_blender(0, 0, 0, 150);
    rect(bmp, x + 5, y + 30, x + 305, y + 300, fg);
    rect(bmp, x + 295, y + 30, x + 305, y + 300, fg);
    int top, bottom;
    replay_thumb(num_vkr_files, max_posts, offset, &top, &bottom);
    rectfill(bmp, x + 297, y + 32 + top, x + 303, y + 32 + bottom, fg);
    rect(bmp, x + 5, y + 310, x + 394, y + 394, fg);
    solid_mode();

    // 3: title, picture, sort panel and marker
    textout_ex(bmp, (FONT *)data[DATA_FONT_TITLE].dat, "SELECT REPLAY", x + 10, y - 12, -1, -1);
    draw_sprite(bmp, (BITMAP *)data[DATA_PANEL_BROWSER].dat, x + 310, y + 34);
    // the sort panel centred under the picture (x + 310 .. x + 393)
    const int sx = x + 352 - SORT_PANEL_W / 2, sy = y + 260;
    draw_sprite(bmp, (BITMAP *)data[DATA_SORT_PANEL].dat, sx, sy);
    static const int marker[4] = {DATA_SORT_NAME, DATA_SORT_SCORE, DATA_SORT_COMBO, DATA_SORT_FLOOR};
    // Sort methods 1 to 4 pick markers 0 to 3; any other value draws no marker.
    const int m = options.sort_method - 1;
    if (m >= 0 && m < 4)
        draw_sprite(bmp, (BITMAP *)data[marker[m]].dat, sx + SORT_RING_X[m], sy + SORT_RING_Y[m]);

    // 4: the list
    int cl, ct, cr, cb;
    // The caller's clip is saved. The rows are clipped to end before the scroll bar, and the clip
    // is put back after the name line.
    get_clip_rect(bmp, &cl, &ct, &cr, &cb);
    const int old_clip = get_clip_state(bmp);
    set_clip_rect(bmp, x + 6, 0, x + 290, bmp->h - 1);
    // These defaults stand when the selection is not among the visible rows or the list is empty,
    // and the message area then reports a broken replay.
    const char *curr_filename = "n/a";
    int show_directory = 0;
    int selected_version = 0;
    for (int i = 0; i < max_posts && offset + i < num_vkr_files; i++) {
        const int id = offset + i;
        const Treplay_post &p = file_list[id];
        const char *name = p.parent ? ".. (parent directory)" : get_filename(p.full_path.c_str());
        const char mark = p.directory ? '}' : '{';
        const int ly = y + 32 + i * fh;
        if (id == selection) {
            curr_filename = get_filename(p.full_path.c_str());
            show_directory = p.directory;
            selected_version = p.version;
            drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
            set_trans_blender(0, 0, 0, 50);
            rectfill(bmp, x + 7, ly, x + 293, ly + fh - 1, fg);
            solid_mode();
            textprintf_ex(bmp, font, x + 10, ly, mg, -1, "> %c %s", mark, row_text(mark, name).c_str());
        } else {
            textprintf_ex(bmp, font, x + 10, ly, p.directory ? mg : fg, -1, "  %c %s", mark, row_text(mark, name).c_str());
        }
    }

    // 5: the name line and the headings
    const int custom_game = rep && is_custom_replay(rep);
    // For a custom game, the name line stops early to leave room for the "CUSTOM GAME" label,
    // which ends at x + 390.
    const int name_right = x + 390 - (custom_game ? text_length(font, "CUSTOM GAME  ") : 0);
    set_clip_rect(bmp, 0, 0, name_right, bmp->h - 1);
    textprintf_ex(bmp, font, x + 10, y + 315, mg, -1, "%s",
                  fit_text(font, curr_filename, name_right - 2 - (x + 10)).c_str());
    set_clip_rect(bmp, cl, ct, cr, cb);
    set_clip_state(bmp, old_clip);
    // The columns stand where they always did; numbers too wide for them push the columns
    // to their left further left, so that no two meet (a name gives way down to "...").
    char score[16], floor_text[16], combo[16];
    snprintf(score, sizeof score, "%6d", rep ? (int)rep->score : 0);
    snprintf(floor_text, sizeof floor_text, "%4d", rep ? (int)rep->floor : 0);
    snprintf(combo, sizeof combo, "%3d", rep ? (int)rep->combo : 0);
    const int gap = text_length(font, "  ");
    auto column = [&](const char *value, const char *heading) {
        // Without a replay only the headings set a column's width. For example, a combo number 60
        // pixels wide with an 8-pixel gap moves the FLOOR column's right edge from x + 230 to x +
        // 212.
        const int v = rep ? text_length(font, value) : 0, h = text_length(font, heading);
        return (v > h ? v : h) + gap;
    };
    const int combo_right = x + 280;
    const int floor_right = std::min(x + 230, combo_right - column(combo, "COMBO"));
    const int score_right = std::min(x + 180, floor_right - column(floor_text, "FLOOR"));
    textout_ex(bmp, font, "NAME", x + 10, y + 335, fg, -1);
    textout_right_ex(bmp, font, "SCORE", score_right, y + 335, fg, -1);
    textout_right_ex(bmp, font, "FLOOR", floor_right, y + 335, fg, -1);
    textout_right_ex(bmp, font, "COMBO", combo_right, y + 335, fg, -1);
    textout_ex(bmp, font, "DATE ", x + 300, y + 335, fg, -1);

    if (rep) {
        // 6: the loaded replay
        const std::string name = replay_field_text(rep->name, sizeof rep->name);
        const std::string date = replay_field_text(rep->date, sizeof rep->date);
        const std::string comment = replay_field_text(rep->comment, sizeof rep->comment);
        // The name ends a space before the score, at the latest where it always stopped.
        int name_end = score_right - text_length(font, score) - text_length(font, " ");
        if (name_end > x + 133)
            name_end = x + 133;
        set_clip_rect(bmp, x + 9, 0, x + 133, bmp->h - 1);
        textprintf_ex(bmp, font, x + 10, y + 350, fg, -1, "%s", fit_text(font, name, name_end - (x + 10)).c_str());
        set_clip_rect(bmp, cl, ct, cr, cb);
        set_clip_state(bmp, old_clip);
        textprintf_right_ex(bmp, font, score_right, y + 350, fg, -1, "%s", score);
        textprintf_right_ex(bmp, font, floor_right, y + 350, fg, -1, "%s", floor_text);
        textprintf_right_ex(bmp, font, combo_right, y + 350, fg, -1, "%s", combo);
        // The date is fitted to the room from x + 300 to DETAILS_RIGHT.
        textprintf_ex(bmp, font, x + 300, y + 350, fg, -1, "%s ", fit_text(font, date, DETAILS_RIGHT - 300).c_str());
        if (custom_game)
            textout_right_ex(bmp, font, "CUSTOM GAME", x + 390, y + 315, mg, -1);
        if (!comment.empty())
            textprintf_ex(bmp, font, x + 10, y + 370, mg, -1, "%s", fit_text(font, comment, DETAILS_RIGHT - 10).c_str());
    } else {
        // 7: why nothing is shown
        const int red = makecol(80, 20, 20);
        // A folder shows a hint instead; the version values 1 and 130 get their own messages, and
        // any other entry that was not loaded is reported as broken.
        const char *msg = "Replay is broken.";
        if (show_directory) {
            textout_ex(bmp, font, "This is a folder. Press ENTER to open it.", x + 10, y + 350, fg, -1);
            msg = nullptr;
        } else if (selected_version == 1) {
            msg = "You need Vorlaken 1.2 to view this replay.";
        } else if (selected_version == 130) {
            msg = "You need Vorlaken 1.3 to view this replay.";
        }
        if (msg)
            textout_ex(bmp, font, msg, x + 10, y + 350, red, -1);
    }
}
