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
#include "platform/run_lock.h"
#include "sim/player.h"
#include "records/profile.h"
#include "records/profile_list.h"
#include "replay/replay.h"
#include "draw/screen.h"
#include "ui/game_sound.h"
#include "platform/timer.h"

#include <cerrno>
#include <csignal>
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

// Said on stderr and in a box: nothing else is written, the log least of all, since the
// folder the program runs in is not its own.
static int refuse_folder(const std::string &text)
{
    fprintf(stderr, "vorlaken: %s\n", text.c_str());
    platform_message_box(text);
    return 0;
}

static int enter_program_folder()
{
    char full_path[sizeof working_directory];
    if (!platform_program_path(full_path, sizeof full_path))
        return refuse_folder("The game's folder has a path longer than " + std::to_string(sizeof full_path - 1) +
                             " bytes.\nMove the game to a folder with a shorter path.");
    char *slash = strrchr(full_path, '/');
    if (slash)
        slash[1] = 0;
    snprintf(working_directory, sizeof working_directory, "%s", full_path);
    if (chdir(working_directory) != 0)
        return refuse_folder(std::string("The game cannot enter its folder ") + working_directory + ": " +
                             strerror(errno));
    return 1;
}

int main(int argc, char **argv)
{
    signal(SIGXFSZ, SIG_IGN);   // past a file-size limit a write fails (EFBIG) as on a full disk
    if (!platform_load_crash_reporter("exchndl.dll")) {
        fputs("No exception handler present, RPTs will not be generated", stdout);
        fflush(stdout);
    }
    set_uformat(U_ASCII);
    // check mode needs no window, sound or keys: the library starts without a system driver
    const int check = has_check_switch(argc, argv);
    platform_start_library(check);
    // Before the first box: a signal at any of them ends it and the program. Check mode
    // shows none and ends on a signal at once.
    if (!check) install_close_signals();
    register_png_file_type();
    remember_start_folder();   // the command line's paths name files from there
    if (!enter_program_folder())
        return 1;
    // Before the log: a second game in this folder ends touching none of the first one's
    // files. Check mode stores nothing and runs beside a game.
    const Trun_lock lock = check ? RUN_LOCK_UNAVAILABLE : lock_run_folder(RUN_LOCK_FILE);
    if (lock == RUN_LOCK_HELD) {
        platform_message_box("Vorlaken is already running in this folder.");
        return 1;
    }
    // a check beside a running game leaves that game's log whole
    if (!(check && run_folder_in_use(RUN_LOCK_FILE))) write_log_header();
    set_check_mode(check);
    if (!check && lock == RUN_LOCK_UNAVAILABLE)
        log2file("Could not lock " RUN_LOCK_FILE ": a second game could start in this folder");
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
