// Instructions and credits pages, both drawn into the back buffer and faded.
#include "ui/pages.h"

#include <allegro.h>
#include <string>

#include "data/datafile_ids.h"
#include "draw/screen.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/control.h"
#include "platform/directories.h"
#include "ui/game_sound.h"
#include "ui/screen_pass.h"
#include "platform/timer.h"
#include "platform/input.h"
#include "platform/window.h"
#include "records/options.h"

// The project's own credit on both lines.
static const char credit_design_coding[] = "The Vorlaken Team";
static const char credit_graphics[] = "The Vorlaken Team";


static void *object(int n) { return data ? data[n].dat : nullptr; }

static void poll_player()
{
    input_driver.poll_keys();
    poll_control(&ctrl, 0);
}

static void draw_backdrop()
{
    BITMAP *b = (BITMAP *)object(DATA_MENU_BACKGROUND);
    if (b) blit(b, swap_screen, 0, 0, 0, 0, 640, 480);
}

static void text_centre(int font_id, const char *s, int y)
{
    FONT *f = (FONT *)object(font_id);
    if (f) textout_centre_ex(swap_screen, f, s, 320, y, -1, -1);
}

void show_instructions()
{
    draw_backdrop();
    BITMAP *page = (BITMAP *)object(DATA_INSTRUCTIONS);
    if (page) masked_blit(page, swap_screen, 0, 0, 0, 0, 640, 480);

    // The key that chose the item must not close the page.
    poll_player();
    while (!screen_closed() && is_any(&ctrl)) {
        clock_driver.rest(2);
        poll_player();
    }

    fadeIn(swap_screen, 16);

    int dismissed = 0;
    while (!screen_closed() && !dismissed) {
        clock_driver.restart_tick();
        checkMenuFocus();
        poll_player();
        if (input_driver.key_down(KEY_ESC) || input_driver.key_down(KEY_ENTER) || is_fire(&ctrl))
            dismissed = 1;
        clock_driver.wait_for_tick();
    }
    if (dismissed) log2file("  instructions dismissed");

    fadeOut(16);
}

void show_credits()
{
    const int ticks = 150;
    double volume = options.msc_volume;
    const double fall = options.msc_volume / (double)ticks;

    clear_bitmap(swap_screen);
    draw_backdrop();
    BITMAP *logo = (BITMAP *)object(DATA_LOGO_OVERLAY);
    if (logo) draw_sprite(swap_screen, logo, 320 - logo->w / 2, 10);
    text_centre(DATA_FONT_BIG, "Thanks for playing!", 280);
    std::string design = std::string("DESIGN & CODING: ") + credit_design_coding;
    std::string graphics = std::string("GRAPHICS: ") + credit_graphics;
    text_centre(DATA_FONT_TEXT, design.c_str(), 360);
    text_centre(DATA_FONT_TEXT, graphics.c_str(), 390);

    // The close that led here is answered: a new one, a second signal included, ends the
    // page at once, fade-in or not.
    window_driver.clear_close_request();
    fadeIn(swap_screen, 16);
    log2file("\nShowing credits");

    // From here the page counts ticks instead of clearing the counter each pass.
    clock_driver.restart_tick();
    while (!screen_closed() && !input_driver.key_down(KEY_ESC) && clock_driver.ticks() < ticks) {
        const int noted = clock_driver.ticks();
        checkMenuFocus();
        if (bg_menu) audio_driver.adjust_sample(bg_menu, (int)volume, 128, 1000, 1);
        while (!screen_closed() && clock_driver.ticks() == noted) clock_driver.rest(2);
        if (screen_closed()) break;
        volume -= fall;
    }

    fadeOut(16);
}
