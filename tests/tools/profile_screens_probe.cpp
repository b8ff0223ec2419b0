// Window probe for the end-to-end scripts: opens the game's window with the main data
// file and runs one profile or high-score screen over a plain backdrop, then prints
// what it left. Usage: profile_screens_probe DATA_FILE first-run|chooser|viewer|scores|
// details|save-form|replay-file SOURCE FOLDER|browse FOLDER, with "short" or "widest" last
#include <allegro.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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
#include "ui/profile_screens.h"
#include "ui/post_game.h"
#include "ui/replay_browser.h"
#include "replay/replay.h"
#include "replay/recorder.h"
#include "data/datafile_ids.h"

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
    // Panel sizes the scripts compare captures by.
    BITMAP *box = (BITMAP *)data[DATA_PANEL_MESSAGE].dat, *sheet = (BITMAP *)data[DATA_HISC_SHEET_TOP].dat;
    printf("panels message_w=%d sheet_w=%d\n", box ? box->w : 0, sheet ? sheet->w : 0);
    say("ready");

    const char *mode = argv[2];
    // "widest" as the last word: every name the longest a player can enter, in W's, and
    // every value eight digits.
    const bool widest = !strcmp(argv[argc - 1], "widest");
    static const char WIDEST[] = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
    if (!strcmp(mode, "first-run")) {
        force_create_profile();
        syncOptionsFromProfile();
        save_config();
        if (profile) save_profile(profile);
    } else if (!strcmp(mode, "chooser")) {
        const int runs = argc > 3 ? atoi(argv[3]) : 1;
        // "short" or "widest": one more profile beside the guest, of a short or the widest name.
        if (widest || !strcmp(argv[argc - 1], "short")) {
            free(create_profile(widest ? WIDEST : "anna", 0));
            rebuild_profile_list(nullptr);
        }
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
            for (int j = 0; j < HISC_POSTS; j++) {
                t->posts[j].value = widest ? 99999999 - j : 1000 - j;
                if (widest) snprintf(t->posts[j].name, sizeof t->posts[j].name, "%s", WIDEST);
            }
        view_scores(hisc_tables, hisc_names);
    } else if (!strcmp(mode, "replay-file") && argc > 4) {
        // A played replay (argv[3]) saved into the folder argv[4] as the save form saves it,
        // under a short name and file name or the longest the form takes: a name of
        // SAVE_NAME_CHARS, the longest comment, and a file name the file system's longest
        // (255 bytes with ".vkr"). The values the widest a game reaches.
        Treplay *rep = load_replay(argv[3]);
        if (!rep) return 5;
        const std::string name = widest ? std::string(SAVE_NAME_CHARS, 'W') : "anna";
        const std::string comment = widest ? std::string(sizeof rep->comment - 1, 'W') : "good run";
        const std::string file = (widest ? std::string(255 - 4, 'W') : std::string("anna_1_1_1")) + ".vkr";
        memset(rep->name, 0, sizeof rep->name);
        memcpy(rep->name, name.c_str(), name.size());
        memset(rep->comment, 0, sizeof rep->comment);
        memcpy(rep->comment, comment.c_str(), comment.size());
        rep->score = widest ? 99999999 : 1;
        rep->floor = widest ? 9999 : 1;
        rep->combo = widest ? 999 : 1;
        std::string folder = std::string(argv[4]) + "/";
        const int r = save_replay(folder.c_str(), file.c_str(), rep, rep->size, 1);
        destroy_replay(rep);
        printf("saved %d %s%s\n", r, folder.c_str(), file.c_str());
    } else if (!strcmp(mode, "browse") && argc > 3) {
        // The replay browser on the folder argv[3], until a replay is chosen or it is left.
        static char path[REPLAY_PATH_SIZE];
        snprintf(path, sizeof path, "%s/", argv[3]);
        say("browsing");
        Treplay *rep = replay_selector(&ctrl, path);
        printf("chosen %s\n", rep ? "a replay" : "none");
        destroy_replay(rep);
    } else if (!strcmp(mode, "save-form")) {
        // The post-game save form of a profile of a short or the widest handle, after a game
        // of small or 10-digit values: it opens on the file name it suggests, until Escape.
        Treplay *rep = create_replay(0);
        if (!rep || !profile) return 5;
        rep->score = widest ? 2147483647 : 1;
        rep->floor = widest ? 9999 : 1;
        rep->combo = widest ? 999 : 1;
        demo = rep;
        snprintf(profile->handle, sizeof profile->handle, "%s", widest ? WIDEST : "anna");
        say("form");
        replay_save_form(0);
        destroy_replay(demo);
        demo = nullptr;
    } else if (!strcmp(mode, "details")) {
        // The replay browser's panel with a replay of the longest name and score.
        Treplay *rep = create_replay(0);
        num_vkr_files = 0;
        if (rep) {
            snprintf(rep->name, sizeof rep->name, "%s", widest ? WIDEST : "anna");
            rep->score = widest ? 99999999 : 1;
            rep->floor = widest ? 9999 : 1;
            rep->combo = widest ? 999 : 1;
            FONT *old_font = font;
            font = (FONT *)data[DATA_FONT_SMALL].dat;
            draw_replay_selector(screen, rep, vkr_file_list, 0, 0, 16, 120, 25);
            font = old_font;
            destroy_replay(rep);
        }
        say("drawn");
        clear_keybuf();
        while (!keypressed() && !closeButtonClicked) rest(10);
    }
    say("done");
    destroy_hisc_tables();
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    return 0;
}
END_OF_MAIN()
