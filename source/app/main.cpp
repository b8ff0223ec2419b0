// Program entry: the process prepared, start-up, a replay from the command line, the
// menu phase (app/main_loop.cpp) and shutdown (app/startup.cpp).
#include <allegro.h>
#include <loadpng.h>

#include "build_config.h"
#include "characters/characters.h"
#include "app/commandline.h"
#include "app/driver.h"
#include "platform/control.h"
#include "characters/custom.h"
#include "data/datafile_ids.h"
#include "platform/directories.h"
#include "draw/frame.h"
#include "app/game.h"
#include "replay/recorder.h"
#include "replay/game_data.h"
#include "app/globals.h"
#include "records/game_end.h"
#include "records/hisc.h"
#include "app/loading.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "ui/menu.h"
#include "records/options.h"
#include "data/password.h"
#include "ui/pause.h"
#include "platform/platform.h"
#include "sim/player.h"
#include "records/profile.h"
#include "records/profile_list.h"
#include "replay/replay.h"
#include "draw/screen.h"
#include "ui/game_sound.h"
#include "platform/timer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

static void write_log_header()
{
    char header[128];
    snprintf(header, sizeof header, "Vorlaken v%s - log file\n----------------------------", VORLAKEN_VERSION);
    start_log(header);
}

static void enter_program_folder()
{
    char full_path[1024];
    platform_program_path(full_path, sizeof full_path);
    char *slash = strrchr(full_path, '/');
    if (slash)
        slash[1] = 0;
    snprintf(working_directory, sizeof working_directory, "%s", full_path);
    if (chdir(working_directory) != 0)
        perror("chdir");
}

int main(int argc, char **argv)
{
    if (!platform_load_crash_reporter("exchndl.dll")) {
        fputs("No exception handler present, RPTs will not be generated", stdout);
        fflush(stdout);
    }
    set_uformat(U_ASCII);
    platform_start_library();
    register_png_file_type();
    enter_program_folder();
    write_log_header();
    set_check_mode(has_check_switch(argc, argv));
    // check mode keeps the null driver: silent, nothing drawn, no alert
    if (!vkrcheck) {
        install_real_drivers();
        game_windowed = 1;
    }
    log2file("Game started with the following commands:");
    for (int i = 0; i < argc; i++)
        log2file("   %s", argv[i]);
    log2file("Working directory is:\n   %s", working_directory);

    if (!init_game(argc, argv)) {
        if (!dropped_file_is_not_a_replay) {
            log2file("* Failed to initialize the game *");
            platform_message_box("Failed to initialize the game.");
        }
        log2file("Cleaning up Allegro");
        uninit_game();
        log2file("Done...");
        return 1;
    }

    if (vkrcheck) {
        log2file("Running replay.");
        run_check(nullptr);
        log2file("Exiting Allegro");
        allegro_exit();
        log2file("\nDone...");
        exit(0);
    }
    prepare_menus();
    if (demo) {
        log2file("Running replay.");
        run_demo(nullptr);
    }
    run_main_menu();
    uninit_game();
    log2file("\nDone...");
    return 0;
}
END_OF_MAIN()
