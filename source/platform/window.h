// The game's window and screen as a table: presenting the back buffer, the retrace, the
// focus and the close button, the library's file selector. The null driver draws nothing,
// keeps the focus and never closes, so check mode and the tests run without a window.
#pragma once

struct BITMAP;

struct Twindow_driver {
    // Presents the drawn back buffer, shifted up by shake_offset rows while it shakes
    // (the bottom rows keep theirs).
    void (*present_frame)(BITMAP *bmp, int shake_offset);
    void (*clear_screen)();
    void (*read_screen)(BITMAP *into); // what the screen shows, from its top left corner
    void (*vsync)();          // waits for the vertical retrace
    // The focus, once per change: -1 when unchanged since the last answer, else the new
    // state (1 focused).
    int (*take_focus_change)();
    int (*close_requested)(); // the close button was pressed
    // the close came from a signal, whose sender may kill soon: every save comes at once and
    // every fade gives way, until a screen that outlives the close answers it
    int (*close_signalled)();
    // a screen that outlives a close (the credits) starts without one: the button and the
    // signals so far are answered, and a new one ends that screen too
    void (*clear_close_request)();
    // the library's file selector, modal; nonzero when closed with OK
    int (*file_select)(const char *message, char *path, const char *ext, int size, int w, int h);
};

extern Twindow_driver window_driver;

// Nothing shown (a screen read is black), no wait, the focus kept (-1), no close request
// or signal (0) and none to clear, every selector cancelled (0, the path untouched).
void use_null_window();
// The library's screen, the window callbacks' flags and its file selector; a lost display
// ends the process through the action given to on_display_lost.
void install_real_window();

// Runs once, on whichever thread meets the loss of the X server's connection, before the
// process ends with status 1; it must not touch the display. Xlib's own handler would end the
// process at once, saving nothing.
void on_display_lost(void (*action)());
