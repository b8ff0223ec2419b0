// Makes the hostile files of the end-to-end tests through the game's own code:
//   hostile_files huge_passes <in.vkr> <out.vkr>     one record of 2^31-1 passes standing still
//   hostile_files control_chars <in.vkr> <out.vkr>   terminal escapes and high bytes in the texts
//   hostile_files times_started <n>                  tower.cfg (in the current folder) counting n starts
//   hostile_files verify_stored                      every stored file in the current folder passes
//                                                    its loader; profiles name only replays that load
#include <allegro.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <algorithm>

#include "app/globals.h"
#include "records/hisc.h"
#include "records/options.h"
#include "records/profile.h"
#include "platform/regular_file.h"
#include "replay/replay.h"

static int save_copy(Treplay *r, const char *out)
{
    std::string path(out);
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    return save_replay(dir.c_str(), file.c_str(), r, r->size, 0) == 0 ? 0 : 1;
}

static int problems = 0;
static void problem(const std::string &what)
{
    printf("%s\n", what.c_str());
    problems++;
}

static void verify_replay(const std::string &path)
{
    Treplay *r = load_replay(path.c_str());
    if (!r) problem("replay does not load: " + path);
    else destroy_replay(r);
}

static void verify_stored()
{
    if (!create_hisc_tables()) return problem("no memory");
    if (access("tower.cfg", F_OK) == 0) {
        PACKFILE *pf = pack_fopen("tower.cfg", "rp");
        if (!pf) return problem("tower.cfg does not open");
        Toptions o;
        load_options(&o, pf);
        // a reset record counts no start: the stored one counts at least one
        if (o.timesStarted <= 0) problem("tower.cfg: options record damaged");
        for (int i = 0; i < NUM_HISC_TABLES; i++)
            if (!load_hisc_table(hisc_tables[i], pf)) problem("tower.cfg: high-score table damaged");
        pack_fclose(pf);
    }
    DIR *d = opendir("profiles");
    if (!d) return;
    while (dirent *e = readdir(d)) {
        std::string h = e->d_name;
        if (h == "." || h == "..") continue;
        std::string dir = "profiles/" + h + "/";
        if (access((dir + h + ".vkp").c_str(), F_OK) != 0) continue;
        Tprofile *p = load_profile(h.c_str());
        if (!p) {
            problem("profile does not load: " + h);
            continue;
        }
        for (int s = 0; s < PROFILE_BEST_SLOTS; s++) {
            const char *name = p->best_replay_names[s];
            if (!name[0]) continue;
            if (!is_regular_file((dir + "replays/" + name).c_str())) problem("profile " + h + " names a missing replay: " + name);
            else verify_replay(dir + "replays/" + name);
        }
        free(p);
        if (access((dir + "replays/last_game.vkr").c_str(), F_OK) == 0) verify_replay(dir + "replays/last_game.vkr");
    }
    closedir(d);
}

int main(int argc, char **argv)
{
    set_uformat(U_ASCII);
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_check_mode(1); // no log file
    std::string kind = argc > 1 ? argv[1] : "";
    if (kind == "times_started" && argc == 3) {
        if (!create_hisc_tables()) return 1;
        load_config();
        options.timesStarted = (int)strtol(argv[2], nullptr, 10);
        return save_config() == 0 ? 0 : 1;
    }
    if (kind == "verify_stored" && argc == 2) {
        verify_stored();
        return problems ? 1 : 0;
    }
    if ((kind == "huge_passes" || kind == "control_chars") && argc == 4) {
        Treplay *r = load_replay(argv[2]);
        if (!r || r->size < 2) return 1;
        if (kind == "huge_passes") {
            r->data[0].key_flags = 0;
            r->data[0].cycle_count = INT32_MAX;
        } else {
            const char text[] = "\x1b[2J\x1b]0;owned\x07 caf\xe9 \x01<&>\x7f\xff";
            memset(r->name, 0, sizeof r->name);
            memset(r->comment, 0, sizeof r->comment);
            memcpy(r->name, text, std::min(sizeof text, sizeof r->name - 1));
            memcpy(r->comment, text, std::min(sizeof text, sizeof r->comment - 1));
            memcpy(r->date, "\x1b[31mred\x1b[0m\x08\x08", 14);
        }
        return save_copy(r, argv[3]);
    }
    fprintf(stderr, "usage: hostile_files huge_passes|control_chars <in> <out> | times_started <n> | verify_stored\n");
    return 2;
}
