// Window probe for the end-to-end scripts: runs the results screen of a registered
// profile that ranked up (badges, banner, rank icon) and then the unlock screen in the
// game's window, on the real data file. It saves the pictures the script looks for
// (24-bit PNGs) and prints a line as each screen starts and ends.
#include <allegro.h>
#include <loadpng.h>

#include <cstdio>
#include <cstring>

#include "app/globals.h"
#include "build_config.h"
#include "data/datafile_ids.h"
#include "data/password.h"
#include "platform/clock.h"
#include "draw/frame.h"
#include "draw/screen.h"
#include "platform/control.h"
#include "platform/input.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "records/results_view.h"
#include "platform/window_mode.h"
#include "records/options.h"
#include "records/profile.h"
#include "draw/particle.h"
#include "records/game_end.h"
#include "sim/state.h"
#include "sim/player.h"
#include "ui/results.h"
#include "ui/services.h"

static void say(const char *line)
{
    printf("%s\n", line);
    fflush(stdout);
}

static void save_object(int n, const char *name)
{
    BITMAP *b = (BITMAP *)data[n].dat;
    BITMAP *out = create_bitmap_ex(24, b->w, b->h);
    blit(b, out, 0, 0, 0, 0, b->w, b->h);
    save_bitmap(name, out, nullptr);
    destroy_bitmap(out);
}

int main(int argc, char **argv)
{
    // "dump": only the pictures, for scripts that look at the game's own screens
    const bool dump_only = argc > 1 && strcmp(argv[1], "dump") == 0;
    // "pale": a guest's screen, initials and all, over a plain pale floor colour
    static bool pale;
    pale = argc > 1 && strcmp(argv[1], "pale") == 0;
    set_uformat(U_ASCII);
    if (allegro_init() != 0) return 2;
    register_png_file_type();
    int depth = desktop_color_depth();
    set_color_depth(depth ? depth : 32);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0) return 3;
    window = 1;
    set_display_switch_mode(SWITCH_BACKGROUND);
    set_close_button_callback(clickedCloseButton);
    install_timers();
    install_keyboard();

    char pwd[] = VORLAKEN_DATA_KEY;
    pwd_garble_string(pwd, DATA_PASSWORD_KEY);
    set_color_conversion(COLORCONV_TOTAL);
    packfile_password(pwd);
    data = load_datafile("data/data.dat");
    packfile_password(nullptr);
    if (!data) return 4;
    swap_screen = create_bitmap(640, 480);

    // the last frame of a game, redrawn on every pass
    Tui_services services = Tui_services();
    services.results_backdrop = [](BITMAP *b) { clear_to_color(b, pale ? makecol(205, 215, 230) : makecol(20, 40, 60)); };
    set_ui_services(services);
    install_real_window();
    install_real_clock();
    install_real_input();

    reset_options(&options);
    init_control(&ctrl);
    static Tprofile prof;
    strcpy(prof.handle, "Tester");
    profile = &prof;
    game = Tgame_state();
    reset_player(&game.player);
    reset_particles(stars);
    game.hurry_y = 480;
    for (int &b : new_personal_best) b = 0;
    new_personal_best[0] = 1;   // the score: a personal best and place 2

    const int new_rank = 4;
    save_object(DATA_RANK_FIRST + new_rank, "icon.png");
    save_object(DATA_RESULTS_LOGO_HIGH, "logo.png");
    save_object(DATA_PERSONAL_BEST_BADGE, "best.png");
    save_object(DATA_HISC_PLACE_BADGE, "place.png");
    save_object(DATA_HEAD_FIRST, "head.png");
    save_object(DATA_MENU_BACKGROUND, "background.png");
    save_object(DATA_RESULTS_LOGO, "logo_plain.png");
    if (dump_only) {
        unload_datafile(data);
        set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
        return 0;
    }

    clear_to_color(swap_screen, makecol(20, 40, 60));   // stands for the last frame
    Tresults_view v = Tresults_view();
    v.logo = DATA_RESULTS_LOGO_HIGH;
    v.qualify[0] = 2;
    v.qualify[2] = 1;
    v.qualify_value[0] = 1545;
    v.qualify_value[1] = 17;
    v.qualify_value[2] = 120;
    v.got_high = 3;
    v.show_q = 1;
    v.recorded = 1;
    v.current_rank_id = 1;
    v.new_rank_id = new_rank;
    if (pale) {
        strcpy(prof.handle, "guest");
        v.initials_mode = 1;
        v.is_guest = 1;
    }
    say("results");
    const int ended = results_screen(&v);
    say(ended ? "results ended" : "results closed");
    if (ended && !closeButtonClicked) {
        say("unlock");
        unlock_screen();
        say("unlock ended");
    }
    destroy_bitmap(swap_screen);
    unload_datafile(data);
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    return 0;
}
END_OF_MAIN()
