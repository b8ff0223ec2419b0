// The tick counters and the window callbacks run on the library's threads;
// they only touch atomics, everything that follows runs on the main thread.
#include "platform/timer.h"

#include <allegro.h>

#include "platform/directories.h"
#include "app/globals.h"
#include "app/startup.h"
#include "platform/platform.h"
#include "records/options.h"

std::atomic<int> cycle_count{0};
std::atomic<int> frame_count{0};
std::atomic<int> logic_count{0};
std::atomic<int> fps{0};
std::atomic<int> lps{0};
std::atomic<int> hasFocus{1};
std::atomic<int> closeButtonClicked{0};

int lastFocus = 1;
int window = -1;

void cycle_counter() { cycle_count++; }
END_OF_FUNCTION(cycle_counter)

void fps_counter()
{
    fps = frame_count.load();
    frame_count = 0;
    lps = logic_count.load();
    logic_count = 0;
}
END_OF_FUNCTION(fps_counter)

int install_timers()
{
    install_timer();
    LOCK_FUNCTION(fps_counter);
    LOCK_FUNCTION(cycle_counter);
    install_int(fps_counter, 1000);
    fps = 0;
    frame_count = 0;
    cycle_count = 0;
    install_int(cycle_counter, 20);
    return -1;
}

void switchedFromProgram() { hasFocus = 0; }
void switchedToProgram() { hasFocus = 1; }
void clickedCloseButton() { closeButtonClicked = 1; }

void wait_for_tick()
{
    while (cycle_count.load() == 0)
        rest(2);
}

// Setting a display-switch mode drops its callbacks, so they follow the mode. They are taken
// off first: a refused mode keeps the old ones, which must not be registered twice.
void follow_focus(int windowed, int log_steps)
{
    if (log_steps)
        log2file("Setting focus modes");
    platform_set_display_switch_mode(windowed ? SWITCH_BACKGROUND : SWITCH_BACKAMNESIA);
    if (log_steps)
        log2file("Setting focus callbacks");
    remove_display_switch_callback(switchedToProgram);
    remove_display_switch_callback(switchedFromProgram);
    set_display_switch_callback(SWITCH_IN, switchedToProgram);
    set_display_switch_callback(SWITCH_OUT, switchedFromProgram);
}

static int set_mode(int windowed)
{
    return set_gfx_mode(windowed ? GFX_AUTODETECT_WINDOWED : GFX_AUTODETECT_FULLSCREEN, 640, 480, 0, 0);
}

int enter_graphics_mode()
{
    // 0 when the system driver cannot tell.
    set_color_depth(desktop_color_depth());
    if (options.full_screen == 0) {
        log2file("Setting windowed mode 640x480");
        if (set_mode(1) == 0) {
            window = 1;
        } else {
            log2file(" *** failed");
            options.full_screen = -1;
        }
    }
    if (options.full_screen != 0) {
        log2file("Setting fullscreen mode 640x480");
        if (set_mode(0) != 0) {
            log2file(" *** failed");
            return 0;
        }
        window = 0;
    }
    return 1;
}

// The new mode failed: go back to the one that worked, and make the option say so.
// With neither mode left the program cannot go on: it ends as after a failed start-up, but
// through the shutdown that saves.
static void restore_mode(int old_windowed, const PALETTE pal)
{
    log2file(" *** failed");
    if (set_mode(old_windowed) != 0) {
        log2file(" *** failed");
        window = -1;
        set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
        platform_message_box("Failed to set graphics mode.");
        exit_through_shutdown(1);
    }
    set_palette(pal);
    window = old_windowed;
    options.full_screen = old_windowed ? 0 : -1;
    follow_focus(old_windowed, 0);
    if (old_windowed)
        show_mouse(screen);
}

void testWindowResolution()
{
    PALETTE pal;
    if (window == 1 && options.full_screen != 0) {
        log2file("Switching to fullscreen (640x480)");
        get_palette(pal);
        show_mouse(nullptr);
        if (set_mode(0) != 0) {
            restore_mode(1, pal);
            return;
        }
        set_palette(pal);
        window = 0;
        follow_focus(0, 0);
    } else if (window == 0 && options.full_screen == 0) {
        log2file("Switching to window (640x480)");
        get_palette(pal);
        if (set_mode(1) != 0) {
            restore_mode(0, pal);
            return;
        }
        set_palette(pal);
        window = 1;
        follow_focus(1, 0);
        show_mouse(screen);
    }
}
