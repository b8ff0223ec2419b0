// Platform substitutes for Linux.
#include "platform/platform.h"

#include "platform/clock.h"
#include "platform/timer.h"

#include <allegro.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

int platform_load_crash_reporter(const char *)
{
    return 0;
}

std::string message_box_text(const std::string &text)
{
    if (text.size() <= MESSAGE_BOX_MAX_TEXT)
        return text;
    return text.substr(0, MESSAGE_BOX_MAX_TEXT - 3) + "...";
}

std::string message_box_lines(const std::string &text)
{
    std::string out;
    size_t start = 0;   // of the line being broken
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        while (end - start > MESSAGE_BOX_MAX_LINE) {
            size_t cut = text.rfind(' ', start + MESSAGE_BOX_MAX_LINE);
            if (cut == std::string::npos || cut <= start) {
                // one word longer than a line (a path): broken where the line is full
                out.append(text, start, MESSAGE_BOX_MAX_LINE);
                start += MESSAGE_BOX_MAX_LINE;
            } else {
                out.append(text, start, cut - start);
                start = cut + 1;
            }
            out += '\n';
        }
        out.append(text, start, end - start);
        if (end == text.size()) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

// The library's X11 box runs xmessage and waits for it for good, deaf to a signal or the
// close button: this one runs it the same way and gives way to them. A box not shown, or
// not answered with its button, leaves its text on standard output, as the library's does.
static void show_in_xmessage(const std::string &text)
{
    std::string arg = text;
    if (!arg.empty() && arg[0] == '-') arg.insert(0, "\n");   // else read as an option
    const char *argv[] = {"xmessage", "-buttons", "OK:101", "-default", "OK", "-center", arg.c_str(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "xmessage", nullptr, nullptr, const_cast<char **>(argv), environ) != 0) {
        puts(text.c_str());
        return;
    }
    int status = 0;
    between_passes(true);
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) {
            status = 0;
            break;
        }
        if (closeButtonClicked.load()) {
            kill(pid, SIGTERM);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
            break;
        }
        usleep(20 * 1000);
        between_passes(false);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 101) puts(text.c_str());
}

void platform_message_box(const std::string &text)
{
    const std::string shown = message_box_lines(message_box_text(text));
    // after a close or a signal nobody is left to answer a box
    if (closeButtonClicked.load())
        puts(shown.c_str());
    else if (system_driver && system_driver->id == SYSTEM_XWINDOWS)
        show_in_xmessage(shown);
    else
        allegro_message("%s", shown.c_str());
}

static int start_library(int without_window)
{
    // No window system, or none wanted: the display-less driver still gives bitmaps,
    // packfiles and samples, and never waits on an X server or loads sound modules.
    int result = (!without_window && allegro_init() == 0) ? 0 : install_allegro(SYSTEM_NONE, &errno, atexit);
    // The texts are 8-bit: a UTF-8 file-name encoding would convert every path's bytes above
    // 127 a second time. Names go to and come from the system as they are.
    set_filename_encoding(U_ASCII);
    return result;
}

int platform_start_library(int without_window)
{
    // The library's handler of these shuts it down inside the signal and lets the program
    // run on without it (an inherited ignore makes the signal it raises again vanish): they
    // get back what the program was started with.
    const int taken[] = {SIGINT, SIGTERM, SIGQUIT};
    struct sigaction inherited[3];
    for (int i = 0; i < 3; i++)
        sigaction(taken[i], nullptr, &inherited[i]);
    const int started = start_library(without_window);
    for (int i = 0; i < 3; i++)
        sigaction(taken[i], &inherited[i], nullptr);
    return started;
}

int platform_program_path(char *buffer, size_t buflen)
{
    if (!buflen)
        return 0;
    ssize_t n = readlink("/proc/self/exe", buffer, buflen);
    // readlink cuts a longer path without saying so: a full buffer may be a cut one
    if (n < 0 || (size_t)n >= buflen) {
        buffer[0] = 0;
        return 0;
    }
    buffer[n] = 0;
    return 1;
}

int platform_socket_startup(int, int, Tsocket_version *got)
{
    got->major = 2;
    got->minor = 2;
    return 0;
}

int platform_set_display_switch_mode(int mode)
{
    if (set_display_switch_mode(mode) == 0)
        return 0;
    if (mode == SWITCH_BACKAMNESIA)
        return set_display_switch_mode(SWITCH_BACKGROUND);
    return -1;
}

int platform_install_joystick()
{
    if (install_joystick(JOY_TYPE_AUTODETECT) != 0)
        return 0;
    return num_joysticks > 0;
}
