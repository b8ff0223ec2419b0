// Packs a list of objects ("number TYPE path" per line) into a passworded
// Allegro data file with the `dat` tool, in object-number order. The password
// is built here from the build settings, so it never shows on a command line
// of the build files nor in the build output.
//   pack_data <dat tool> <loader|data> <list> <output.dat> <log>
#include "build_config.h"
#include "data/password.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

static int run(const std::vector<std::string> &args, const std::string &log)
{
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    // dat leaves the filler byte of palette entries uninitialised: a fixed
    // malloc fill keeps the packed file the same from build to build.
    std::vector<char *> envp;
    static char perturb[] = "MALLOC_PERTURB_=85";
    for (char **e = environ; *e; e++)
        if (strncmp(*e, "MALLOC_PERTURB_=", 16) != 0) envp.push_back(*e);
    envp.push_back(perturb);
    envp.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int st;
    if (waitpid(pid, &st, 0) < 0) return -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

int main(int argc, char **argv)
{
    if (argc != 6) {
        fprintf(stderr, "usage: pack_data <dat> <loader|data> <list> <out.dat> <log>\n");
        return 2;
    }
    std::string dat = argv[1], kind = argv[2], list = argv[3], out = argv[4], log = argv[5];
    std::string password;
    if (kind == "loader") {
        password = VORLAKEN_LOADER_PASSWORD;
    } else {
        char key[] = VORLAKEN_DATA_KEY;
        pwd_garble_string(key, DATA_PASSWORD_KEY);
        password = key;
    }

    // Group the objects by type, keeping number order; numbers must run 0..N-1.
    std::ifstream in(list);
    std::map<int, std::pair<std::string, std::string>> objs;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::istringstream ls(line);
        int n;
        std::string type, path;
        if (!(ls >> n >> type >> path)) {
            fprintf(stderr, "pack_data: bad line in %s\n", list.c_str());
            return 1;
        }
        objs[n] = {type, path};
    }
    int expect = 0;
    for (auto &kv : objs)
        if (kv.first != expect++) {
            fprintf(stderr, "pack_data: object %d missing in %s\n", expect - 1, list.c_str());
            return 1;
        }
    std::map<std::string, std::vector<std::string>> by_type;
    for (auto &kv : objs) by_type[kv.second.first].push_back(kv.second.second);

    std::string tmp = out + ".tmp";
    unlink(tmp.c_str());
    unlink(log.c_str());
    for (auto &kv : by_type) {
        std::vector<std::string> args = {dat, "-007", password, "-s1", "-c1", "-t", kv.first, "-a", tmp};
        for (auto &p : kv.second) args.push_back(p);
        int rc = run(args, log);
        if (rc != 0) {
            fprintf(stderr, "pack_data: dat failed adding %s objects to %s (see %s)\n", kv.first.c_str(), out.c_str(),
                    log.c_str());
            unlink(tmp.c_str());
            return 1;
        }
    }
    if (rename(tmp.c_str(), out.c_str()) != 0) {
        perror("pack_data: rename");
        return 1;
    }
    return 0;
}
