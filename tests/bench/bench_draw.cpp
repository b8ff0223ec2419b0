// How long draw_frame takes: every pass of a recorded game drawn into a 640x480 memory
// bitmap at 32 bits, display-less. The goal is well under 2 ms a frame.
//
//   bench_draw [run_folder] [replay.vkr] [--save out.vkr] [--seed N] [--no-draw]
//
// Without a replay it first records a game of its own with a simple climbing steerer
// (--save keeps that replay) on the tower of seed N (default 5), so that every run
// measures the same game. The run folder defaults to <build>/run beside the binary.
// --no-draw plays the same game without drawing it: a counting tool's count of a drawing
// run less that of this one is the drawing alone.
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

#include "platform/drivers.h"
#include "bench_run_folder.h"
#include "build_config.h"
#include "characters/characters.h"
#include "draw/screen.h"
#include "platform/control.h"
#include "characters/custom.h"
#include "draw/frame.h"
#include "app/game.h"
#include "app/globals.h"
#include "records/options.h"
#include "replay/recorder.h"
#include "sim/map.h"
#include "data/password.h"
#include "sim/player.h"
#include "sim/state.h"
#include "replay/replay.h"

// Steers toward the floor about one storey up and jumps when below it; bounces off
// the walls at speed now and then for the big jumps.
static void steer(Tcontrol *c)
{
    static int jumped = 0;
    Tplayer *p = get_player();
    c->flags = 0;
    int fy = NO_FLOOR_MARKER, fx1 = 0, fx2 = 0;
    for (int dy = 72; dy <= 96 && fy == NO_FLOOR_MARKER; dy += 4)
        getFloorData(&game.map, (int)p->y - dy, &fy, &fx1, &fx2);
    if (fy == NO_FLOOR_MARKER) {
        c->flags = p->sx >= 0 ? CTRL_RIGHT : CTRL_LEFT;
    } else {
        const int centre = (fx1 + fx2) / 2;
        if (p->x < centre - 10) c->flags |= CTRL_RIGHT;
        else if (p->x > centre + 10) c->flags |= CTRL_LEFT;
        if (p->status == 0 && p->x > fx1 + 8 && p->x < fx2 - 8 && !jumped) c->flags |= CTRL_JUMP;
    }
    jumped = (c->flags & CTRL_JUMP) != 0;
}

// The tower's seed in place of the wall clock: one game, the same frames each run.
static unsigned bench_seed = 5;   // the steerer climbs to floor 20 in 1,029 frames
static unsigned fixed_seed() { return bench_seed; }

static std::vector<double> draw_times;
static void timed_draw(BITMAP *bmp)
{
    const double t0 = now_us();
    draw_frame(bmp);
    draw_times.push_back(now_us() - t0);
}

// timed: the opening frame and every pass's frame are drawn, as a window shows the game.
static int run_game(bool timed)
{
    if (new_game() != 1) return 0;
    play_begin();
    if (timed) timed_draw(swap_screen);
    // a steerer that never falls would run for ever: an hour of game time at most
    for (int pass = 0; pass < 50 * 3600; pass++) {
        const int more = play_pass();
        if (timed) timed_draw(swap_screen);
        if (!more) break;
    }
    return 1;
}

int main(int argc, char **argv)
{
    std::string run = default_run_folder(), replay_file, save_file;
    bool draw = true;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--no-draw") draw = false;
        else if (a == "--save" && i + 1 < argc) save_file = argv[++i];
        else if (a == "--seed" && i + 1 < argc) bench_seed = (unsigned)strtoul(argv[++i], nullptr, 10);
        else if (a.size() > 4 && a.substr(a.size() - 4) == ".vkr") replay_file = a;
        else run = a;
    }
    if (!replay_file.empty() && replay_file[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd)) replay_file = std::string(cwd) + "/" + replay_file;
    }
    if (!save_file.empty() && save_file[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd)) save_file = std::string(cwd) + "/" + save_file;
    }

    if (!bench_load_run_folder(run, "the player is not drawn"))
        return 1;

    const Tplayer &player = game.player;
    swap_screen = create_bitmap_ex(32, 640, 480);

    if (replay_file.empty()) {
        demo = nullptr;
        input_driver.poll_controls = steer;
        clock_driver.seed_source = fixed_seed;
        if (!run_game(false)) return 1;
        write_results_into_replay(demo, &player, options.jump_hold);
        const int size = recorder.rec_pos + 2;
        end_game();
        printf("recorded a game of seed %u: floor %d, score %d, %d records\n", bench_seed, demo->floor, demo->score, size);
        const std::string path = save_file.empty() ? std::string("/tmp/") : save_file.substr(0, save_file.rfind('/') + 1);
        const std::string name = save_file.empty() ? "vorlaken_bench.vkr" : save_file.substr(save_file.rfind('/') + 1);
        if (save_replay(path.c_str(), name.c_str(), demo, size, 1) != 0) {
            fprintf(stderr, "could not save the replay\n");
            return 1;
        }
        replay_file = path + name;
        input_driver.poll_controls = nullptr;
    }

    destroy_replay(demo);
    demo = load_replay(replay_file.c_str());
    if (!demo) {
        fprintf(stderr, "%s did not load\n", replay_file.c_str());
        return 1;
    }
    if (!run_game(draw)) return 1;
    end_game();

    bench_leave_work_folder();

    if (!draw) {
        printf("played a game to floor %d, nothing drawn\n", player.level);
        return 0;
    }

    if (draw_times.empty()) return 1;
    std::vector<double> t = draw_times;
    std::sort(t.begin(), t.end());
    double sum = 0;
    for (double v : t) sum += v;
    printf("draw_frame, 640x480 at 32 bits, %zu frames of a game to floor %d:\n", t.size(), player.level);
    printf("  mean %.1f us, median %.1f us, 99th percentile %.1f us, worst %.1f us per frame\n",
           sum / t.size(), t[t.size() / 2], t[t.size() * 99 / 100], t.back());
    return 0;
}
END_OF_MAIN()
