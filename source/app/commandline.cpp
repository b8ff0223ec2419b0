// Command-line handling of start-up.
#include "app/commandline.h"
#include "platform/platform.h"

#include "platform/directories.h"
#include "replay/game_data.h"
#include "replay/recorder.h"
#include "app/globals.h"
#include "records/profile.h"
#include "replay/replay.h"

#include <allegro.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// START_NOT_TAKEN until remember_start_folder runs; START_LOST when getcwd gave no folder, and
// then command_line_path answers an empty path for relative arguments.
enum Start_folder { START_NOT_TAKEN, START_KNOWN, START_LOST };
Start_folder start_state = START_NOT_TAKEN;
std::string start_folder;

struct Switch {
    const char *name;
    // The Tcommandline member that this switch sets to 1 on cmdline when its name matches an
    // argument, in any case.
    int32_t Tcommandline::*field;
};

const Switch report_switches[] = {
    {"-jumps", &Tcommandline::jumps},
    {"-combos", &Tcommandline::combos},
    {"-sd", &Tcommandline::sd},
    {"-keys", &Tcommandline::keys},
    {"-tiny", &Tcommandline::tiny},
};

void show_message(const std::string &text)
{
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    platform_message_box(text);
}

void print_check_error(const char *file)
{
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    // Only the escaped file name, without its folder, goes into the report; a null file (no replay
    // named) gives an empty element.
    std::string name = file ? xml_escape(file_name_part(file)) : std::string();
    fprintf(stdout, "<vkrcheck_results status=\"error\">%s</vkrcheck_results>\n", name.c_str());
    fflush(stdout);
}

// A single argument: a replay to play, else the name of a profile to start with.
int parse_dropped_file(const char *arg, char *tmpHandle)
{
    const std::string path = command_line_path(arg);
    log2file("Loading %s", path.c_str());
    // A loadable replay wins. Otherwise the argument is tried as a profile named by its file name
    // without the last extension, so "/x/bob.dat" tries "bob".
    demo = load_replay(path.c_str());
    if (demo)
        return 1;

    std::string handle = file_name_part(arg);
    size_t dot = handle.rfind('.');
    if (dot != std::string::npos)
        handle.erase(dot);
    // Only a plain handle may become a profile path.
    if (is_safe_file_name(handle.c_str(), PROFILE_HANDLE_LEN)) {
        // tmpHandle is a char[32], as the header says; snprintf cuts the handle to fit and
        // terminates it.
        snprintf(tmpHandle, 32, "%s", handle.c_str());
        Tprofile *p = load_profile(tmpHandle);
        if (p) {
            // Only whether the profile loads matters here; the handle stays in tmpHandle for
            // start-up to use.
            free(p);
            return 1;
        }
    }
    // Cleared so that a failed argument leaves no handle behind.
    tmpHandle[0] = 0;
    show_message("The file\n<" + file_name_part(arg) + ">\nis not a vaild Vorlaken profile.");
    log2file("*** Failed!");
    dropped_file_is_not_a_replay = 1;
    return 0;
}

} // namespace

void remember_start_folder()
{
    // getcwd with a null buffer and size 0 allocates the folder's name, which must be freed below.
    char *cwd = getcwd(nullptr, 0);
    start_state = cwd ? START_KNOWN : START_LOST;
    start_folder = cwd ? cwd : "";
    free(cwd);
}

std::string command_line_path(const char *arg)
{
    if (arg[0] == '/' || start_state == START_NOT_TAKEN)
        return arg;
    // joined to the program's folder instead, it would name another file or none
    if (start_state == START_LOST)
        return std::string();
    std::string path = start_folder;
    // Example: start folder "/home/u" and arg "r.vkr" give "/home/u/r.vkr".
    if (path.back() != '/')
        path += '/';
    return path + arg;
}

std::string file_name_part(const char *path)
{
    const char *slash = strrchr(path, '/');
    const char *back = strrchr(path, '\\');
    // Whichever separator comes last wins, so paths with "/" or "\\" both work.
    if (back && (!slash || back > slash))
        slash = back;
    return slash ? slash + 1 : path;
}

int has_check_switch(int argc, char **argv)
{
    for (int i = 0; i < argc; i++)
        if (strcasecmp(argv[i], "-check") == 0)
            return 1;
    return 0;
}

int parse_command_line(int argc, char **argv, char *tmpHandle)
{
    // The program's own path counts too: it already put the run into check mode, so a check
    // run without a replay must end here like a lone "-check".
    int check = has_check_switch(argc, argv);
    if (argc < 2 && !check)
        return 1;
    if (argc == 2 && !check)
        return parse_dropped_file(argv[1], tmpHandle);

    const char *checkFile = nullptr;
    // Starts at 1, so argv[0] counts only through has_check_switch. The last argument not starting
    // with '-' becomes the replay to check, and unknown switches are passed over.
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (a[0] != '-')
            checkFile = a;
        if (strcasecmp(a, "-check") == 0)
            check = 1;
        if (strcasecmp(a, "-all") == 0)
            cmdline.keys = cmdline.jumps = cmdline.combos = cmdline.sd = 1;
        for (const Switch &s : report_switches)
            if (strcasecmp(a, s.name) == 0)
                cmdline.*(s.field) = 1;
    }

    if (!check) {
        // Without -check, two or more arguments fail start-up, and the message names argv[1]
        // whatever it is.
        show_message(std::string("<") + argv[1] + ">\nis not a vaild option.");
        log2file("*** Erroneous option (%s)", argv[1]);
        dropped_file_is_not_a_replay = 1;
        return 0;
    }
    demo = checkFile ? load_replay(command_line_path(checkFile).c_str()) : nullptr;
    if (!demo) {
        print_check_error(checkFile);
        dropped_file_is_not_a_replay = 1;
        return 0;
    }
    // Check mode is set only once the replay has loaded.
    set_check_mode(1);
    return 1;
}
