// The browser start and the hand cursor: the desktop's side of the poster's link.
#include "platform/browser.h"
#include "platform/directories.h"

#include <allegro.h>
#include <xalleg.h>

#include <cerrno>
#include <cstring>
#include <strings.h>
#include <system_error>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Hands checked web links to xdg-open as a child process and keeps the X11 window's cursor matched
// to the hand or arrow state. is_openable_link gates open_web_browser. The spawned child is reaped
// on a detached thread so the caller never waits for it. The cursor function caches what it last
// showed and on which window, and calls X only when either differs.
extern char **environ;
extern "C" void _xwin_lock(void);
extern "C" void _xwin_unlock(void);

int is_openable_link(const char *url)
{
    if (!url || (strncasecmp(url, "http://", 7) != 0 && strncasecmp(url, "https://", 8) != 0))
        return 0;
    // Any byte at or below a space, or DEL, refuses the whole link, so no blank or control
    // character reaches the child's argument.
    for (const unsigned char *p = (const unsigned char *)url; *p; p++)
        if (*p <= ' ' || *p == 127)
            return 0;
    return 1;
}

void open_web_browser(const char *pURL)
{
    if (!is_openable_link(pURL)) {
        log2file(" refusing to open a link that is not a plain http or https address");
        return;
    }
    log2file(" calling '%s'", pURL);
    char program[] = "xdg-open";
    char *argv[] = {program, const_cast<char *>(pURL), nullptr};
    pid_t pid = 0;
    // Searches PATH with no shell in between; the answer is an error number rather than -1 with
    // errno.
    int err = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    if (err != 0) {
        log2file(" could not start xdg-open (%d)", err);
        return;
    }
    // The browser may take its time: wait for it on a thread of its own.
    try {
        // waitpid reaps the child; the loop repeats only when a signal interrupts the wait.
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error &) {
        log2file(" could not wait for xdg-open in the background");
    }
}

void platform_set_hand_cursor(int hand)
{
    // Kept across calls: the cursors are created once, and shown or shown_on trigger a new
    // XDefineCursor when the state or window changes.
    static Cursor hand_cursor = None, arrow_cursor = None;
    static Window shown_on = None;
    static int shown = -1;
    if (!system_driver || system_driver->id != SYSTEM_XWINDOWS)
        return;
    // The library's X lock is held while _xwin's display and window are read and used.
    _xwin_lock();
    if (_xwin.display && _xwin.window != None && (shown != hand || shown_on != _xwin.window)) {
        if (hand_cursor == None)
            hand_cursor = XCreateFontCursor(_xwin.display, XC_hand2);
        if (arrow_cursor == None)
            arrow_cursor = XCreateFontCursor(_xwin.display, XC_left_ptr);
        XDefineCursor(_xwin.display, _xwin.window, hand ? hand_cursor : arrow_cursor);
        // The cursor change is pushed to the server at once rather than with the next batch of
        // requests.
        XFlush(_xwin.display);
        shown = hand;
        shown_on = _xwin.window;
    }
    _xwin_unlock();
}
