// How long the replay browser's work takes, display-less: one pass with the cursor on a
// 64000-record replay (read once, kept while the cursor rests), and a rescan of a folder
// of 1024 replays sorted by score (one header read and one log line a file). The pass has
// 20 ms; the rescan runs on a key press. The rescan's median is printed: the mean moves with
// the machine's load. Counting tools (callgrind, strace) take the difference between runs
// of different numbers of rescans, the rest of the run being the same.
//
//   bench_replay_browser [scratch_folder [rescans (11)]]
#include <allegro.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "app/globals.h"
#include "platform/drivers.h"
#include "records/options.h"
#include "replay/replay.h"
#include "ui/replay_browser.h"

static double now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int save_sample(const std::string &dir, const std::string &file, int records, int score)
{
    Treplay *r = create_replay(records);
    if (!r) return -1;
    r->score = score;
    for (int l = 0; l < records; l++) {
        r->data[l].key_flags = (uint8_t)(l % 3 ? CTRL_LEFT : CTRL_JUMP);
        r->data[l].cycle_count = l % 17;
    }
    r->data[records - 1].key_flags = CTRL_END_OF_RECORDING;
    int rc = save_replay(dir.c_str(), file.c_str(), r, records, 1);
    destroy_replay(r);
    return rc;
}

int main(int argc, char **argv)
{
    set_uformat(U_ASCII);
    install_allegro(SYSTEM_NONE, &errno, atexit);
    std::string base = argc > 1 ? argv[1] : "/tmp";
    char tmpl[4096];
    snprintf(tmpl, sizeof tmpl, "%s/vk_bench_browser_XXXXXX", base.c_str());
    if (!mkdtemp(tmpl)) { perror("mkdtemp"); return 1; }
    std::string dir = std::string(tmpl) + "/";
    if (chdir(tmpl) != 0) return 1;   // the log lands here
    use_null_platform();

    // One pass on a 64000-record replay.
    std::string big = dir + "big/";
    mkdir(big.c_str(), 0755);
    if (save_sample(big, "big.vkr", 64000, 1) != 0) { fprintf(stderr, "save failed\n"); return 1; }
    char path[REPLAY_PATH_SIZE];
    snprintf(path, sizeof path, "%s", big.c_str());
    Treplay_browser b;
    init_replay_browser(&b, path, 13);
    replay_browser_pass(&b, 0);   // the scan
    b.curr_file_id = 1;
    const int passes = 200;
    double t0 = now_ms();
    for (int i = 0; i < passes; i++) replay_browser_pass(&b, 0);
    double pass_ms = (now_ms() - t0) / passes;
    int loaded = b.rep != nullptr;
    destroy_replay(b.rep);
    clear_file_list();

    // A rescan of 1024 replays by score.
    std::string many = dir + "many/";
    mkdir(many.c_str(), 0755);
    for (int i = 0; i < 1024; i++)
        if (save_sample(many, "r" + std::to_string(i) + ".vkr", 200, (i * 7919) % 100000) != 0) return 1;
    options.sort_method = 2;
    const int rescans = argc > 2 ? std::max(1, atoi(argv[2])) : 11;
    std::vector<double> times;
    for (int i = 0; i < rescans; i++) {
        t0 = now_ms();
        update_file_list(many.c_str());
        times.push_back(now_ms() - t0);
    }
    std::sort(times.begin(), times.end());
    double rescan_ms = times[rescans / 2];
    int listed = 0;
    for (int i = 0; i < num_vkr_files; i++) listed += !vkr_file_list[i].directory;
    clear_file_list();

    printf("browser pass, cursor on a 64000-record replay: %.3f ms (loaded %d)\n", pass_ms, loaded);
    // the listing's 1024 entries hold ".." too
    printf("rescan of %d replays sorted by score: median %.1f ms (fastest %.1f), %d rescans\n", listed,
           rescan_ms, times[0], rescans);
    std::string cmd = "rm -rf '" + dir + "'";
    return system(cmd.c_str()) == 0 ? 0 : 1;
}
END_OF_MAIN()
