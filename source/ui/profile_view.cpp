// The profile viewer.
#include "ui/profile_view.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/calls.h"
#include "app/globals.h"
#include "data/datafile_ids.h"
#include "draw/screen.h"
#include "platform/control.h"
#include "platform/sound.h"
#include "platform/timer.h"
#include "records/chooser.h"
#include "records/profile.h"
#include "ui/screen_pass.h"

// A rule line followed by an empty line; both end in a line end, so draw_buffer draws two rows and
// moves y down 20.
static const char DASHES[] = "-------------------------------------------------------------\n\n";

// Only text followed by a line end is drawn: "a\nb" draws "a" alone and answers y + 10. Each line
// is copied into a terminated stack buffer because textout_ex needs a whole C string.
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
        // The step is a fixed 10 pixels, whatever the font's height.
        y += 10;
    }
    return y;
}

// A page text of the statistics module as a string; its buffer is released here.
static std::string take_page(char *page)
{
    // A null page becomes an empty string, so nothing is drawn for it; free of null does nothing.
    std::string s = page ? page : "";
    free(page);
    return s;
}

BITMAP *make_profile_page(const Tprofile *p)
{
    BITMAP *panel = data_bitmap(DATA_PANEL_LARGE);
    if (!panel)
        return nullptr;
    // The page is 50 pixels wider and taller than the panel, which sits 50 in from the left, so
    // the rank icon at x 35 and the hint fit around it.
    BITMAP *bmp = create_bitmap(panel->w + 50, panel->h + 50);
    if (!bmp)
        return nullptr;
    // Magenta is Allegro's mask colour, so draw_sprite leaves the area outside the panel
    // transparent over the darkened background.
    clear_to_color(bmp, makecol(255, 0, 255));

    const std::string general = take_page(profile_data_page_general(p, "")) + DASHES;
    const std::string basic = take_page(profile_data_page_basic(p));
    const std::string advanced = take_page(profile_data_page_advanced(p));

    draw_sprite(bmp, panel, 50, 0);
    textprintf_ex(bmp, data_font(DATA_FONT_TITLE), 75, 10, -1, -1, "profile: %s", p->handle);
    // The basic and advanced columns both start below the general text; the closing rule goes
    // under the longer one (y1 200 and y2 230 put it at 230).
    int y = draw_buffer(bmp, general.c_str(), 85, 45);
    const int y1 = draw_buffer(bmp, basic.c_str(), 85, y);
    const int y2 = draw_buffer(bmp, advanced.c_str(), 290, y);
    draw_buffer(bmp, DASHES, 85, y1 > y2 ? y1 : y2);

    BITMAP *icon = data_bitmap(DATA_RANK_FIRST + get_rank_id(p));
    if (icon)
        draw_sprite(bmp, icon, 35, bmp->h - 140);

    char next_rank[1024];
    set_next_rank_message(next_rank, p);
    // An empty or one-character hint is not shown.
    if (strlen(next_rank) > 1) {
        // The closing line end is needed, since draw_buffer skips a last line without one.
        const std::string hint = std::string("To reach next rank:") + next_rank + "\n";
        draw_buffer(bmp, hint.c_str(), 150, bmp->h - 120);
    }
    return bmp;
}

static void draw_viewer(BITMAP *bg, BITMAP *page, int pageY)
{
    blit(bg, swap_screen, 0, 0, 0, 0, 640, 480);
    // The darkening grows as the page rises: at 500 it is 0, and at 20 it is 160.
    darken_bitmap(swap_screen, (500 - pageY) / 3);
    draw_sprite(swap_screen, page, 70, pageY);
}

int view_profile(Tprofile *p)
{
    // The buffer is emptied both before and after the wait, so neither the press that opened the
    // viewer nor its repeats close it at once.
    platform_clear_keybuf();
    wait_for_released_controls();
    platform_clear_keybuf();
    if (!p || !swap_screen)
        return 0;

    // The current screen is copied once; each frame starts again from this copy, so the darkening
    // does not build up.
    BITMAP *bg = create_bitmap(640, 480);
    BITMAP *page = make_profile_page(p);
    if (!bg || !page) {
        if (bg) destroy_bitmap(bg);
        if (page) destroy_bitmap(page);
        return 0;
    }
    blit(screen, bg, 0, 0, 0, 0, 640, 480);

    // The page starts at 500, below the 480-line screen, and each frame moves it with ease_step
    // toward 15.
    int pageY = 500;
    for (int done = 0; !done && !screen_closed();) {
        cycle_count = 0;
        checkMenuFocus();
        draw_viewer(bg, page, pageY);
        blit_to_screen(swap_screen);
        poll_player_controls();
        done = platform_keypressed() || is_fire(&ctrl);
        platform_wait_for_tick();
        pageY = ease_step(pageY, 15);
    }

    // The page leaves the same way, drawn before each step, until its top is past the screen's
    // bottom line.
    while (!screen_closed() && pageY <= 480) {
        cycle_count = 0;
        draw_viewer(bg, page, pageY);
        pageY = ease_step(pageY, 500);
        blit_to_screen(swap_screen);
        platform_wait_for_tick();
    }

    destroy_bitmap(page);
    destroy_bitmap(bg);
    platform_clear_keybuf();
    return 0;
}
