// What this platform lacks or does differently, in one place: the crash-report
// library, socket start-up, the program's own path, the display-less fallback.
#pragma once
#include <cstddef>
#include <string>

// The longest text a message box is given: the library's X11 box reads past its buffer for
// texts near 4096 bytes.
constexpr size_t MESSAGE_BOX_MAX_TEXT = 1000;

// text, cut to MESSAGE_BOX_MAX_TEXT characters ending in "..." when it is longer.
std::string message_box_text(const std::string &text);

// The longest line the library's X11 box shows whole: on a 640 px screen it grows no wider
// than 458 px, 60 characters of its font, and cuts what runs past that.
constexpr size_t MESSAGE_BOX_MAX_LINE = 60;

// text with every line longer than MESSAGE_BOX_MAX_LINE broken at its last space within it
// (in the middle of a word only when none is there).
std::string message_box_lines(const std::string &text);

// Shows text in the library's message box, cut to a safe length, its lines broken to fit.
void platform_message_box(const std::string &text);

// The crash-report library does not exist here: answers 0 (not loaded).
int platform_load_crash_reporter(const char *name);

// Starts the game library; without a display, or with without_window set (check mode), on
// the display-less system driver. File names pass to and from the library as bytes.
// SIGINT, SIGTERM and SIGQUIT keep what the program inherited, not the library's handler.
// Answers 0 on success, like allegro_init.
int platform_start_library(int without_window);

// Full path of the program's own file; 0 (and "") when it cannot be read or does not fit
// in buflen bytes with its terminator.
int platform_program_path(char *buffer, size_t buflen);

// Socket library start-up: nothing to start here; reports the version it speaks.
struct Tsocket_version {
    int major;
    int minor;
};
int platform_socket_startup(int want_major, int want_minor, Tsocket_version *got);

// Sets the display-switch mode; back-amnesia falls back to background where refused.
int platform_set_display_switch_mode(int mode);

// 1 when a joystick driver installed and at least one joystick is present.
int platform_install_joystick();
