// The null and the real driver of the window table.
#include "platform/window.h"

#include <allegro.h>
#include <xalleg.h>
#include <atomic>
#include <mutex>
#include <unistd.h>

#include "platform/file_select.h"
#include "platform/timer.h"

extern "C" void _xwin_lock(void);
extern "C" void _xwin_unlock(void);

static Twindow_driver null_window()
{
    Twindow_driver w;
    w.present_frame = [](BITMAP *, int) {};
    w.clear_screen = [] {};
    w.read_screen = [](BITMAP *into) { clear_bitmap(into); };
    w.vsync = [] {};
    w.take_focus_change = [] { return -1; };
    w.close_requested = [] { return 0; };
    w.close_signalled = [] { return 0; };
    w.clear_close_request = [] {};
    w.file_select = [](const char *, char *, const char *, int, int, int) { return 0; };
    return w;
}

Twindow_driver window_driver = null_window();

void use_null_window() { window_driver = null_window(); }

static void show_whole(BITMAP *bmp)
{
    acquire_screen();
    blit(bmp, screen, 0, 0, 0, 0, bmp->w, bmp->h);
    release_screen();
}

// Waits until the X server has drawn what went to the screen: the library's blit may leave
// it in Xlib's buffer until its background thread flushes, and what the program logs after
// a frame is to come after the frame is on the screen. A round trip to the server.
static void wait_until_shown()
{
    _xwin_lock();
    if (_xwin.display) XSync(_xwin.display, False);
    _xwin_unlock();
}

static void present_frame(BITMAP *bmp, int shake_offset)
{
    if (shake_offset > 0 && shake_offset < bmp->h) {
        // row r shows row r + offset; the bottom rows keep theirs
        blit(bmp, bmp, 0, shake_offset, 0, 0, bmp->w, bmp->h - shake_offset);
        acquire_screen();
        show_whole(bmp);
        release_screen();
    } else {
        show_whole(bmp);
    }
    wait_until_shown();
}

static int take_focus_change()
{
    const int focus = hasFocus.load();
    if (focus == lastFocus) return -1;
    lastFocus = focus;
    return focus;
}

static std::atomic<void (*)()> display_lost_action{nullptr};

void on_display_lost(void (*action)()) { display_lost_action = action; }

// Xlib ends the process when this returns, and the library's threads meet the loss each on
// its own: the first one runs the action and ends the process; any other waits for that.
static int display_lost(Display *)
{
    static std::mutex first;
    first.lock();
    if (void (*action)() = display_lost_action.load()) action();
    _exit(1);
}

void install_real_window()
{
    Twindow_driver &w = window_driver;
    w.present_frame = present_frame;
    w.clear_screen = [] {
        if (!screen) return;
        clear_bitmap(screen);
        wait_until_shown();
    };
    w.read_screen = [](BITMAP *into) {
        if (screen) blit(screen, into, 0, 0, 0, 0, into->w, into->h);
        else clear_bitmap(into);
    };
    w.vsync = [] { vsync(); };
    w.take_focus_change = take_focus_change;
    w.close_requested = [] { return closeButtonClicked.load(); };
    w.close_signalled = signal_unanswered;
    w.clear_close_request = answer_close;
    w.file_select = library_file_select;
    XSetIOErrorHandler(display_lost);
}
