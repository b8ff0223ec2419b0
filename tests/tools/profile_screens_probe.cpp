// Window probe for the end-to-end scripts: opens the game's window with the main data
// file and runs one profile or high-score screen over a plain backdrop, then prints
// what it left. Usage: profile_screens_probe DATA_FILE first-run|chooser|viewer|scores
#include <allegro.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "app/globals.h"
#include "build_config.h"
#include "data/password.h"
#include "draw/screen.h"
#include "platform/control.h"
#include "platform/drivers.h"
#include "platform/timer.h"
#include "platform/window_mode.h"
#include "records/hisc.h"
#include "records/options.h"
#include "records/profile.h"
#include "records/profile_list.h"
#include "ui/hisc_view.h"
#include "ui/menu.h"
#include "ui/profile_screens.h"
#include "ui/profile_switch.h"

static void say(const char *what)
{
    printf("%s profile=%s lastProfile=%s closed=%d\n", what, profile ? profile->handle : "-",
           options.lastProfile, closeButtonClicked.load());
    fflush(stdout);
}

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    set_uformat(U_ASCII);
    if (allegro_init() != 0)
        return 2;
    int depth = desktop_color_depth();
    set_color_depth(depth ? depth : 32);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0)
        return 3;
    window = 1;
    set_close_button_callback(clickedCloseButton);
    install_timers();
    install_keyboard();
    install_real_clock();
    install_real_input();
    install_real_window();

    char key_text[] = VORLAKEN_DATA_KEY;
    pwd_garble_string(key_text, DATA_PASSWORD_KEY);
    set_color_conversion(COLORCONV_TOTAL);
    packfile_password(key_text);
    data = load_datafile(argv[1]);
    packfile_password(nullptr);
    if (!data)
        return 4;
    swap_screen = create_bitmap(640, 480);
    init_control(&ctrl);
    init_control(&menu_params.ctrl);
    reset_options(&options);
    create_hisc_tables();
    mkdir("profiles", 0755);   // start-up makes it
    rebuild_profile_list(nullptr);
    profile = load_profile("guest");
    if (!profile)
        profile = create_profile("guest", 1);

    clear_to_color(screen, makecol(40, 90, 160));
    textout_centre_ex(screen, font, "backdrop", 320, 20, makecol(255, 255, 255), -1);
    say("ready");

    const char *mode = argv[2];
    if (!strcmp(mode, "first-run")) {
        force_create_profile();
        syncOptionsFromProfile();
        save_config();
        if (profile) save_profile(profile);
    } else if (!strcmp(mode, "chooser")) {
        const int runs = argc > 3 ? atoi(argv[3]) : 1;
        for (int i = 0; i < runs && !closeButtonClicked; i++) {
            printf("rows=");
            for (int r = 0; r < numProfiles; r++) printf("%s%s", r ? "," : "", profiles[r].handle);
            printf("\n");
            say("chooser");
            change_profile();
        }
    } else if (!strcmp(mode, "viewer")) {
        if (profile) profile->best_floor = 120;
        view_profile(profile);
    } else if (!strcmp(mode, "scores")) {
        for (Thisc_table *t : hisc_tables)
            for (int j = 0; j < HISC_POSTS; j++) t->posts[j].value = 1000 - j;
        view_scores(hisc_tables, hisc_names);
    }
    say("done");
    destroy_hisc_tables();
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    return 0;
}
END_OF_MAIN()
