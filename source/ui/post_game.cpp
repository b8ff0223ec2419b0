// The post-game replay menu and its save form.
#include "ui/post_game.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>

#include "data/datafile_ids.h"
#include "draw/screen.h"
#include "draw/text_fit.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/control.h"
#include "platform/directories.h"
#include "platform/input.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "records/profile.h"
#include "records/profile_list.h"
#include "replay/replay.h"
#include "records/game_end.h"
#include "replay/recorder.h"
#include "ui/dialogs.h"
#include "ui/game_sound.h"
#include "ui/menu.h"
#include "ui/menu_tables.h"
#include "ui/screen_pass.h"
#include "ui/scroller.h"
#include "ui/services.h"

// The callback goes first because it repaints the background: the darkened last picture, the panel
// and the summary band. The menu is then drawn on top at the same place that handle_menu uses, so
// the menu does not jump when the engine takes over.
static void show_menu_frame()
{
    replay_menu_callback();
    draw_menu(swap_screen, replay_menu, &menu_params, 180, 160, 0);
    blit_to_screen(swap_screen);
}

// A key held as the menu opens (a jump held through the fall, the press that ended the
// results) is let go before it acts here: until then the menu shows and takes no key. The
// menu shows at once; a new one says so once it is on the screen.
static void show_menu_until_released(bool launched)
{
    // The current menu_params.pos is passed back in, so a menu shown again after a watch or the
    // save form opens with the same position as before.
    reset_menu(replay_menu, &menu_params, menu_params.pos);
    show_menu_frame();
    if (launched) log2file(" replay_menu launched");
    Tkeys_let_go held;
    // The menu is redrawn on every tick while keys are held, so the summary band keeps moving, but
    // no key is read until every held key is let go or the window is closed.
    while (!window_driver.close_requested() && !held.keys_free()) {
        clock_driver.restart_tick();
        checkMenuFocus();
        show_menu_frame();
        clock_driver.wait_for_tick();
    }
}

static int run_replay_menu(bool launched)
{
    show_menu_until_released(launched);
    // The engine draws at the same (180, 160) as show_menu_frame and uses the same callback, so
    // its first frame matches the one already on the screen.
    return handle_menu(replay_menu, &menu_params, &ctrl, swap_screen, replay_menu_callback, 180, 160, 0);
}

namespace {

enum Tform_status { FORM_NAME, FORM_FILE, FORM_COMMENT, FORM_SAVE, FORM_LEAVE };

FONT *small_font() { return (FONT *)data[DATA_FONT_SMALL].dat; }


// Any path that stat can read counts as existing, including a directory.
bool file_exists(const std::string &p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

void draw_form(const char *pname, const char *fname, const char *comment)
{
    BITMAP *b = swap_screen;
    // The form covers the post-game menu's panel under it.
    const BITMAP *under = (BITMAP *)data[DATA_PANEL_DIALOG].dat;
    // The form is at least 380 by 200 and grows to the dialog panel's size so that it covers the
    // panel. For example, a 400 by 180 panel gives a 400 by 200 form.
    const int form_w = under && under->w > 380 ? under->w : 380;
    const int form_h = under && under->h > 200 ? under->h : 200;
    stretch_sprite(b, (BITMAP *)data[DATA_PANEL_LARGE].dat, 120, 140, form_w, form_h);
    textout_ex(b, (FONT *)data[DATA_FONT_TITLE].dat, "SAVE REPLAY", 140, 150, -1, -1);
    textout_ex(b, small_font(), "(enter to advance)", 320, 312, makecol(80, 80, 80), -1);
    const int c = makecol(50, 50, 50);
    drawSlot(b, 140, 210, "Your name:", pname, c);
    drawSlot(b, 140, 250, "Filename:", fname, c);
    drawSlot(b, 140, 290, "Comment: (optional)", comment, c);
    blit_to_screen(b);
}

// The form reads get_string's answer: -1 leaves the form, and -2 in the comment field goes back to
// the first field.
int entry(char *text, int max_chars, int y)
{
    return get_string(swap_screen, text, SLOT_W, max_chars, small_font(), 140, y,
                                     makecol(0, 0, 0), makecol(255, 255, 255));
}

// Message box without buttons, with the enter hint.
void message(const char *title, const char *text) { my_alert(title, text, 0, 1); }

// "last_game.vkr" is the game just played: its save may have failed, leaving none or an
// older game there.
bool last_game_kept()
{
    // A missing or unreadable file gives a null replay, and that counts as not kept. Only a
    // checksum equal to uberChecksum counts as the game just played.
    Treplay *r = load_replay(last_game_path().c_str());
    const bool same = r && calc_replay_checksum(r) == uberChecksum;
    destroy_replay(r);
    return same;
}

// The save steps; the next state of the form.
Tform_status save(const char *pname, const char *fname, const char *comment, Tform_status first)
{
    // An empty field sends the player back to that field before the replay file is touched.
    if (!pname[0]) return FORM_NAME;
    if (!fname[0]) return FORM_FILE;

    // The global demo is replaced by a fresh load of last_game.vkr, so the save writes the file's
    // bytes and not whatever demo held before. If the load fails, demo stays null.
    destroy_replay(demo);
    demo = load_replay(last_game_path().c_str());
    if (!demo) {
        message("Failed to save replay.", "Temporary file not found.");
        return first;
    }
    // A different checksum means the file holds an older game, for example when the game's own
    // end-of-game save failed.
    if (calc_replay_checksum(demo) != uberChecksum) {
        message("Failed to save replay.", "Temporary file mismatch.");
        return first;
    }
    // Both fields are zero-filled and then copied with a length cap. A 40-character name keeps its
    // first 30 characters, and the comment always keeps a terminating zero.
    memset(demo->name, 0, sizeof demo->name);
    memcpy(demo->name, pname, strnlen(pname, SAVE_NAME_CHARS));
    memset(demo->comment, 0, sizeof demo->comment);
    memcpy(demo->comment, comment, strnlen(comment, sizeof demo->comment - 1));

    // The name holds no dot after the filter, so the extension is appended.
    const std::string file = std::string(fname) + ".vkr";
    const std::string fpath = std::string(replay_directory) + file;
    // For example, a replay_directory of 20 characters leaves a file name of at most 491
    // characters with its extension before the path reaches the 512 limit.
    if (fpath.size() >= SAVE_FIELD_SIZE) {
        message("Failed to save replay.", (fpath + "\n" + strerror(ENAMETOOLONG)).c_str());
        return FORM_FILE;
    }
    if (file_exists(fpath)) {
        // my_alert answers -1 for the first button, which is read here as yes. If the window is
        // closed during the question, the form is left without saving.
        int yes = my_alert("The file exists.", "Do you want to overwrite it?", 1, 0) == -1;
        if (screen_closed()) return FORM_LEAVE;
        if (!yes) return FORM_FILE;
    }
    // the reason told is this save's, not one from the game's end
    clear_save_error();
    // A nonzero answer is a failure. When no reason was recorded, the message shows only the path.
    if (save_replay(replay_directory, file.c_str(), demo, demo->size, 1) != 0) {
        const std::string reason = save_failure_reason();
        message("Failed to save replay.", (reason.empty() ? fpath : fpath + "\n" + reason).c_str());
        // Returning to the file field lets the player choose another name, unless the window was
        // closed.
        return screen_closed() ? FORM_LEAVE : FORM_FILE;
    }
    message("Replay saved.", nullptr);
    return FORM_LEAVE;
}

} // namespace

void drawSlot(BITMAP *bmp, int x, int y, const char *title, const char *text, int color)
{
    // The label stands 16 px above the box. The box runs from x-1 to x+SLOT_W and from y-1 to
    // y+18, and the text sits 2 px inside it.
    textout_ex(bmp, small_font(), title, x, y - 16, makecol(0, 0, 0), -1);
    rectfill(bmp, x - 1, y - 1, x + SLOT_W, y + 18, makecol(255, 255, 255));
    rect(bmp, x - 1, y - 1, x + SLOT_W, y + 18, makecol(80, 80, 80));
    // a field wider than its box (a long name and a large score) is cut at the box
    textout_ex(bmp, small_font(), fit_text(small_font(), text, SLOT_W - FIELD_SPARE).c_str(), x + 2, y, color, -1);
}

void replay_save_form(int isGuest)
{
    log2file("  save replay selected");
    char pname[SAVE_FIELD_SIZE] = "";
    char fname[SAVE_FIELD_SIZE] = "";
    char comment[SAVE_COMMENT_SIZE] = "";
    // A player with a profile gets their handle as the name and starts at the file field. A guest
    // must type a name first.
    if (!isGuest && profile)
        snprintf(pname, sizeof pname, "%s", profile->handle);
    const Tform_status first = isGuest ? FORM_NAME : FORM_FILE;
    Tform_status status = first;

    // Each pass redraws the whole form and then runs one field's entry, so the other fields show
    // their current text.
    while (status != FORM_LEAVE && !screen_closed()) {
        draw_form(pname, fname, comment);
        int r = 0;
        switch (status) {
        case FORM_NAME:
            r = entry(pname, SAVE_FIELD_SIZE, 210);
            if (screen_closed()) return;
            // The filter runs after the entry, so the name stored and the default file name built
            // from it never hold the characters that the filter replaces.
            replaceBadCharacters(pname, '_');
            status = r == -1 ? FORM_LEAVE : FORM_FILE;
            break;
        case FORM_FILE:
            // The default is built only when the file field is empty. For example, name "ann",
            // score 1200, floor 35 and combo 12 give "ann_1200_35_12".
            if (!fname[0] && pname[0] && demo) {
                // cut to what the entry can continue
                if (snprintf(fname, SAVE_FIELD_SIZE - 1, "%s_%d_%d_%d", pname, (int)demo->score,
                             (int)demo->floor, (int)demo->combo) < 0)
                    fname[0] = 0;
                replaceBadCharacters(fname, '_');
            }
            r = entry(fname, SAVE_FIELD_SIZE, 250);
            if (screen_closed()) return;
            replaceBadCharacters(fname, '_');
            status = r == -1 ? FORM_LEAVE : FORM_COMMENT;
            break;
        case FORM_COMMENT:
            r = entry(comment, SAVE_COMMENT_SIZE, 290);
            if (screen_closed()) return;
            // -1 leaves the form, -2 goes back to the first field, and anything else tries the
            // save.
            status = r == -1 ? FORM_LEAVE : (r == -2 ? first : FORM_SAVE);
            break;
        case FORM_SAVE:
            status = save(pname, fname, comment, first);
            break;
        case FORM_LEAVE:
            break;
        }
    }
}

int do_replay_menu(int resumed)
{
    // There is no profile, or its handle is "guest" in any letter case.
    const int isGuest = !profile || strcasecmp(profile->handle, "guest") == 0;
    // resumed is set when the menu comes back after watching, so "launched" is logged only for a
    // fresh menu.
    bool launched = !resumed;
    while (!screen_closed()) {
        // The services path logs here. The engine path logs inside show_menu_until_released, once
        // its first frame is shown.
        if (launched && ui_services().replay_menu) log2file(" replay_menu launched");
        const int code = ui_services().replay_menu ? ui_services().replay_menu() : run_replay_menu(launched);
        launched = false;
        if (screen_closed()) break;
        switch (code) {
        case MENU_PLAY_GAME:
            log2file("  play again selected");
            return REPLAY_MENU_PLAY_AGAIN;
        case MENU_WATCH_REPLAY:
            log2file("  view replay selected");
            // The watch is refused when last_game.vkr does not hold this game, and the menu is
            // shown again.
            if (!last_game_kept()) {
                log2file("  the game was not saved: no replay to watch");
                message("No replay to watch.", "This game could not be saved.");
                break;
            }
            fadeOut(16);
            return REPLAY_MENU_WATCH;
        case MENU_SAVE_REPLAY:
            replay_save_form(isGuest);
            break;
        case MENU_BACK:
            return REPLAY_MENU_LEAVE;
        // Any other answer shows the menu again.
        default:
            break;
        }
    }
    return REPLAY_MENU_LEAVE;
}

void replay_menu_callback()
{
    BITMAP *b = swap_screen;
    const int black = makecol(0, 0, 0);
    darken_grid(b);
    // The panel sits at (120, 140), the same place where draw_form stretches its larger panel.
    draw_sprite(b, (BITMAP *)data[DATA_PANEL_DIALOG].dat, 120, 140);
    if (summary_scroller_message[0]) {
        // The band only shows while summary_scroller_message is non-empty. It moves 2 px per
        // frame.
        scroll_scroller(&summary_scroller, -2);
        drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
        set_trans_blender(0, 0, 0, 110);
        // Three translucent fills are stacked, so rows 0 to 16 are darkened three times, rows 17
        // and 18 twice, and rows 19 and 20 once. This gives the band a soft lower edge.
        rectfill(b, 0, 0, 639, 20, black);
        rectfill(b, 0, 0, 639, 18, black);
        rectfill(b, 0, 0, 639, 16, black);
        solid_mode();
        // The first draw, one pixel to the right in a darker grey, shadows the second. Only the
        // second draw's answer decides the restart, so the text loops.
        draw_scroller(&summary_scroller, b, 1, 0, makecol(150, 150, 150));
        if (draw_scroller(&summary_scroller, b, 0, 0, makecol(200, 200, 200)) == 0)
            restart_scroller(&summary_scroller);
    }
}
