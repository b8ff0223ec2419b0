// The dialogs and the menu engine as the replay screens reach them: one pointer each, so
// tests answer the boxes, the text entry and the menu from a script.
#pragma once
#include <allegro.h>

struct Treplay_dialogs {
    int (*alert)(const char *func, const char *txt, int choice, int enter_hint);
    int (*get_string)(BITMAP *bmp, char *string, int w, int max_chars, FONT *f, int pos_x,
                      int pos_y, int colour, int bg_color);
    int (*run_menu)();   // the post-game menu on the engine: the code it returns
};
extern Treplay_dialogs replay_dialogs;
// Back to my_alert, get_string and handle_menu.
void use_library_replay_dialogs();
