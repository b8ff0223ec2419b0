// Platform substitutes for Linux.
#include "platform/platform.h"

#include <allegro.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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

void platform_message_box(const std::string &text)
{
    allegro_message("%s", message_box_lines(message_box_text(text)).c_str());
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
