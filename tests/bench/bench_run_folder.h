// The set-up the drawing benchmarks share: the library without a window, and the run
// folder's data file loaded as the game loads it.
#pragma once
#include <allegro.h>
#include <loadpng.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/globals.h"
#include "build_config.h"
#include "characters/characters.h"
#include "data/password.h"
#include "ui/character_choice.h"
#include "draw/screen.h"

// Loads run's "data/data.dat" into `data` at 32 bits a pixel. The game writes its log
// beside itself, so the benchmark works in a folder of its own that only links to the run
// folder's data and characters. False (said on stderr) when that fails.
// A monotonic clock in microseconds.
inline double now_us()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// The run folder beside the benchmark's own folder in the build tree.
inline std::string default_run_folder()
{
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "run";
    exe[n] = 0;
    std::string dir(exe);
    dir = dir.substr(0, dir.rfind('/'));
    return dir + "/../run";
}

inline char bench_work_folder[] = "/tmp/vorlaken-bench.XXXXXX";

inline bool bench_load_run_folder(std::string run, const char *without_characters)
{
    set_uformat(U_ASCII);
    install_allegro(SYSTEM_NONE, &errno, atexit);
    register_png_file_type();
    if (run[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd)) run = std::string(cwd) + "/" + run;
    }
    if (!mkdtemp(bench_work_folder) || chdir(bench_work_folder) != 0 || symlink((run + "/data").c_str(), "data") != 0 ||
        symlink((run + "/characters").c_str(), "characters") != 0) {
        fprintf(stderr, "cannot set up a work folder for %s\n", run.c_str());
        return false;
    }
    set_color_depth(32);
    set_color_conversion(COLORCONV_TOTAL);
    char pwd[] = VORLAKEN_DATA_KEY;
    pwd_garble_string(pwd, DATA_PASSWORD_KEY);
    packfile_password(pwd);
    data = load_datafile("data/data.dat");
    packfile_password(nullptr);
    if (!data) {
        fprintf(stderr, "data/data.dat did not load from %s\n", run.c_str());
        return false;
    }
    if (!check_characters()) fprintf(stderr, "no character: %s\n", without_characters);
    return true;
}

// Removes the work folder and what the run left in it.
inline void bench_leave_work_folder()
{
    unlink("data");
    unlink("characters");
    unlink("log.txt");
    rmdir(bench_work_folder);
}
