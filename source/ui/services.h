// What the screens ask of the rest of the program, and what tests stand in for: one table,
// set once (by start-up, or by a test's fixture). A null entry keeps the screen's own.
#pragma once
#include <allegro.h>

struct Tprofile;
struct Tavailable_profile;
struct Tcontrol;

struct Tui_services {
    // The profile menu's chooser (select_profile).
    Tprofile *(*choose_profile)(Tprofile *current, Tavailable_profile *list, int count, Tcontrol *c);
    // Puts a changed full-screen option in effect (none: the mode is kept).
    void (*apply_full_screen_option)();
    // The post-game replay menu, answering its code.
    int (*replay_menu)();
    // The game's last frame, redrawn under the results panel on every pass (draw_frame).
    void (*results_backdrop)(BITMAP *bmp);
    // The three dialogs of ui/dialogs.h, so the screens that use them run from a script.
    int (*alert)(const char *func, const char *txt, int choice, int enter_hint);
    void (*line_alert)(const char *txt);
    int (*get_string)(BITMAP *bmp, char *string, int w, int max_chars, FONT *f, int pos_x, int pos_y,
                      int colour, int bg_color);
};

void set_ui_services(const Tui_services &s);
const Tui_services &ui_services();
