// How long one pass of the main menu's picture takes: main_menu_callback (backdrop,
// head with its shadow, ticker, texts, the value copies) and draw_menu, into a
// 640x480 memory bitmap at 32 bits with the real data file, display-less.
// The work is the same every frame, so the figure to compare is the median (goal: under
// 5 ms), or the instructions per frame that tests/bench/figures.sh counts under callgrind;
// the tail (99th percentile, worst) only measures the machine's load and is shown as such.
//
//   bench_menu [run_folder] [frames]
//
// The run folder defaults to <build>/run beside the binary; 3000 frames (a minute).
#include <allegro.h>
#include <loadpng.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/main_loop.h"
#include "app/main_menu.h"
#include "bench_run_folder.h"
#include "build_config.h"
#include "characters/characters.h"
#include "data/password.h"
#include "platform/drivers.h"
#include "draw/screen.h"
#include "platform/timer.h"
#include "platform/window_mode.h"
#include "records/options.h"
#include "records/profile.h"
#include "ui/menu.h"
#include "ui/menu_tables.h"

int main(int argc, char **argv)
{
    std::string run = default_run_folder();
    int frames = 3000;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos) frames = atoi(a.c_str());
        else run = a;
    }
    if (frames < 100) frames = 100;

    if (!bench_load_run_folder(run, "the character item has no picture"))
        return 1;

    // a ranked player, so the welcome line is the long one
    static Tprofile player{};
    strcpy(player.handle, "climber");
    player.best_floor = 640;
    player.best_combo = 250;
    player.ccc[0] = 120;
    player.no_combo_top_floor = 520;
    profile = &player;
    reset_options(&options);
    options.full_screen = 0;
    window = 1; // a window already: the mode test has nothing to switch
    set_menu_captions();
    swap_screen = create_bitmap_ex(32, 640, 480);
    screen = create_bitmap_ex(32, 640, 480);
    use_null_platform();
    prepare_menus();

    std::vector<double> t;
    t.reserve(frames);
    for (int i = 0; i < frames; i++) {
        const double t0 = now_us();
        main_menu_callback();
        draw_menu(swap_screen, main_menu, &menu_params, 355, 285, 0);
        t.push_back(now_us() - t0);
    }

    bench_leave_work_folder();

    std::sort(t.begin(), t.end());
    double sum = 0;
    for (double v : t) sum += v;
    printf("main_menu_callback + draw_menu, 640x480 at 32 bits, %zu frames (compare the median;\n"
           "the tail moves with the machine's load): median %s the 5 ms goal\n",
           t.size(), t[t.size() / 2] < 5000 ? "under" : "OVER");
    printf("  mean %.1f us, median %.1f us, 99th percentile %.1f us, worst %.1f us per frame\n",
           sum / t.size(), t[t.size() / 2], t[t.size() * 99 / 100], t.back());
    return 0;
}
END_OF_MAIN()
