// The high-score viewer.
#include "ui/hisc_view.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "data/datafile_ids.h"
#include "draw/screen.h"
#include "draw/text_fit.h"
#include "platform/clock.h"
#include "platform/control.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "ui/game_sound.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "records/hisc.h"
#include "records/hisc_sheet.h"
#include "ui/list_cursor.h"
#include "ui/screen_pass.h"

int draw_table(BITMAP *dst, int x, int y, const char *header, const Thisc_table *table, int value_right)
{
    if (dst)
        textprintf_ex(dst, data_font(DATA_FONT_TITLE), x, y - 20, -1, -1, "%s", header);
    // With no bitmap only y moves, by the same 15 under the title and 12 per shown post as when
    // drawing: three results give y + 51, so the measuring pass sizes the sheet exactly.
    y += 15;
    FONT *f = dst ? data_font(DATA_FONT_DISPLAY) : nullptr;
    const int colour = dst ? makecol(30, 20, 10) : 0;
    for (int i = 0; i < HISC_POSTS; i++) {
        const Thisc &e = table->posts[i];
        // A post with no value takes no row, and the rank numbers of later posts still come from
        // their index.
        if (e.value == 0)
            continue;
        if (dst) {
            char value[16];
            snprintf(value, sizeof value, "%d", (int)e.value);
            // The name ends a space before its value, however long either is.
            const int room = value_right - 25 - text_length(f, value) - text_length(f, " ");
            // strnlen stops at the field's width, because a name that fills the field has no
            // terminator.
            const std::string name = fit_text(f, std::string(e.name, strnlen(e.name, sizeof e.name)), room);
            textprintf_right_ex(dst, f, x + 20, y, colour, -1, "%d.", i + 1);
            textprintf_ex(dst, f, x + 25, y, colour, -1, "%s", name.c_str());
            textprintf_right_ex(dst, f, x + value_right, y, colour, -1, "%s", value);
        }
        y += 12;
    }
    return y;
}

static bool has_result(const Thisc_table *t) { return t && t->posts && t->posts[0].value != 0; }

BITMAP *make_hisc_sheet(Thisc_table **tables, const char **names)
{
    BITMAP *top = data_bitmap(DATA_HISC_SHEET_TOP);
    BITMAP *middle = data_bitmap(DATA_HISC_SHEET_MIDDLE);
    BITMAP *bottom = data_bitmap(DATA_HISC_SHEET_BOTTOM);
    if (!top || !middle || !bottom)
        return nullptr;

    // The first pass measures from 0, adding HISC_SHEET_GAP after each table, to learn how many
    // middle tiles are needed; value_right does not change the height, so the default here agrees
    // with the drawing pass.
    int list_height = 0;
    for (int i = 0; i < NUM_HISC_TABLES; i++)
        if (has_result(tables[i]))
            list_height = draw_table(nullptr, 0, list_height, names[i], tables[i]) + HISC_SHEET_GAP;

    const int lh = hisc_sheet_middles(list_height, top->h, middle->h, bottom->h);
    BITMAP *bmp = create_bitmap(top->w, top->h + bottom->h + lh * middle->h);
    if (!bmp)
        return nullptr;
    // Magenta is the mask colour that draw_sprite skips, so any area the tiles leave uncovered
    // shows the screen beneath.
    clear_to_color(bmp, makecol(255, 0, 255));
    blit(top, bmp, 0, 0, 0, 0, top->w, top->h);
    for (int i = 0; i < lh; i++)
        blit(middle, bmp, 0, 0, 0, top->h + i * middle->h, middle->w, middle->h);
    blit(bottom, bmp, 0, 0, 0, bmp->h - bottom->h, bottom->w, bottom->h);

    int y = HISC_SHEET_TEXT_Y;
    for (int i = 0; i < NUM_HISC_TABLES; i++)
        if (has_result(tables[i]))
            y = draw_table(bmp, 40, y, names[i], tables[i], hisc_value_right(bmp->w)) + HISC_SHEET_GAP;
    return bmp;
}

static void draw_sides(int dark)
{
    if (BITMAP *b = data_bitmap(DATA_HISC_SIDE_BOTTOM))
        draw_sprite(swap_screen, b, 658 - dark, 380);
    if (BITMAP *t = data_bitmap(DATA_HISC_SIDE_TOP))
        draw_sprite(swap_screen, t, 658 - dark, 40);
}

static void draw_sheet(BITMAP *bg, BITMAP *sheet, int dark, int pageY)
{
    blit(bg, swap_screen, 0, 0, 0, 0, 640, 480);
    darken_bitmap(swap_screen, dark);
    draw_sprite(swap_screen, sheet, hisc_sheet_x(sheet->w), pageY);
}

void view_scores(Thisc_table **tables, const char **names)
{
    if (!swap_screen)
        return;
    BITMAP *bg = create_bitmap(640, 480);
    if (!bg)
        return;
    window_driver.read_screen(bg);
    input_driver.clear_keybuf();
    wait_for_released_controls();
    input_driver.clear_keybuf();

    BITMAP *sheet = make_hisc_sheet(tables, names);
    if (!sheet) {
        destroy_bitmap(bg);
        return;
    }

    // The sheet starts below the 480-pixel screen and slides up toward targetY 0.
    int pageY = 500, targetY = 0, dark = 0;
    bool done = false, canDone = false;
    while (!screen_closed() && !done) {
        clock_driver.restart_tick();
        checkMenuFocus();
        draw_sheet(bg, sheet, dark, pageY);
        // ease_step truncates, so dark climbs 0, 31, 56, 76 and stalls a few short of 158, once a
        // fifth of the gap is below one.
        dark = ease_step(dark, 158);
        draw_sides(dark);
        blit_to_screen(swap_screen);

        poll_player_controls();
        // The next target is taken now but applied only after pageY has eased toward the current
        // one, so a press moves the sheet one frame later.
        const int next = hisc_next_target(targetY, is_up(&ctrl), is_down(&ctrl), sheet->h);
        const bool closing_key = input_driver.key_down(KEY_ESC) || input_driver.key_down(KEY_ENTER) ||
                                 input_driver.key_down(KEY_SPACE);
        // Fire closes at once; Escape, Enter or Space close only after a frame in which none of
        // them was held.
        done = is_fire(&ctrl) || (closing_key && canDone);
        // A key still held from the menu must not close the viewer.
        if (!closing_key)
            canDone = true;

        clock_driver.wait_for_tick();
        pageY = ease_step(pageY, targetY);
        targetY = next;
    }

    // Easing toward 500 stalls about 4 short, near 496, which is still past 480, so the slide-out
    // ends once the sheet has left the screen.
    while (!screen_closed() && pageY <= 480) {
        clock_driver.restart_tick();
        draw_sheet(bg, sheet, dark, pageY);
        pageY = ease_step(pageY, 500);
        dark = ease_step(dark, 0);
        draw_sides(dark);
        blit_to_screen(swap_screen);
        input_driver.keypressed();
        clock_driver.wait_for_tick();
    }

    // Keys pressed during the slide-out are dropped so that they do not reach the screen beneath.
    input_driver.clear_keybuf();
    destroy_bitmap(sheet);
    destroy_bitmap(bg);
}
