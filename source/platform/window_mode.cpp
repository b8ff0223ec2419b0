// Entering and switching the display mode, logged step by step.
#include "platform/window_mode.h"

#include <allegro.h>
#include <cstdint>

#include "platform/directories.h"
#include "platform/platform.h"
#include "platform/timer.h"

int window = -1;

int screen_depth() { return screen ? bitmap_color_depth(screen) : 0; }
int screen_handle() { return (int)(uint32_t)(uintptr_t)screen; }
void show_pointer() { show_mouse(screen); }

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

int enter_window_mode(int windowed)
{
    // 0 when the system driver cannot tell.
    set_color_depth(desktop_color_depth());
    log2file(windowed ? "Setting windowed mode 640x480" : "Setting fullscreen mode 640x480");
    if (set_mode(windowed) != 0) {
        log2file(" *** failed");
        return 0;
    }
    window = windowed;
    return 1;
}

// The new mode failed: go back to the one that worked. With neither mode left the display
// drops to text mode and the caller decides how the program ends.
static int restore_mode(int old_windowed, const PALETTE pal)
{
    log2file(" *** failed");
    if (set_mode(old_windowed) != 0) {
        log2file(" *** failed");
        window = -1;
        set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
        return -1;
    }
    set_palette(pal);
    window = old_windowed;
    follow_focus(old_windowed, 0);
    if (old_windowed)
        show_mouse(screen);
    return 0;
}

int switch_window_mode(int windowed)
{
    if (window != (windowed ? 0 : 1))
        return 1;
    PALETTE pal;
    log2file(windowed ? "Switching to window (640x480)" : "Switching to fullscreen (640x480)");
    get_palette(pal);
    if (!windowed)
        show_mouse(nullptr);
    if (set_mode(windowed) != 0)
        return restore_mode(!windowed, pal);
    set_palette(pal);
    window = windowed;
    follow_focus(windowed, 0);
    if (windowed)
        show_mouse(screen);
    return 1;
}
