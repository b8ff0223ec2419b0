// The results screen after a game (the panel sliding in, the banner, the rank-up, a guest's
// initials) and the screen that announces a new start floor.
#pragma once
#include <cstddef>

struct BITMAP;
#include "records/results_view.h"

// The selector's letters: A to Z, the blank, the full stop and the rub-out mark 0xA4.
extern const char results_letters[30];
const int RESULTS_LETTERS = 29;
const int RUB_OUT = 28;

// The three initials being typed.
struct Tinitials {
    char initial[3];
    int pos;        // the initial being typed; 3 when all are set
    int alpha_pos;  // the selector's letter
    int skip_keys;  // passes before a held key acts again
    int done;       // 20 while waiting; then counts down to the screen's end
};
// What one pass sees: the key read from the buffer, and what is held.
struct Tinitials_keys {
    int typed;      // character code (low 8 bits) of a key read this pass, or -1
    int right, left, jump;
    int erase;      // Delete or Backspace
    int any;        // any control action at all
};
void init_initials(Tinitials *s);
// One pass of the initials input.
void initials_pass(Tinitials *s, const Tinitials_keys *k);

// The banner's text for the kind of game; a registered classic game draws its tip here.
void make_summary_text(char *out, size_t size, int recorded, int custom, int got_high, int is_guest);
extern const char *const summary_tips[28];

// The panel's height after one slide-in pass, the rank icon's and the banner's y after one
// pass of the results loop.
float results_slide_step(float hy);
int rank_y_step(int y);
int banner_y_step(int y);

// The results screen; fills v->initials. 1 when it ended, 0 on the close button.
int results_screen(Tresults_view *v);
// The game's last frame is redrawn under the panel on every pass: draw_frame, or the
// screens' services' results_backdrop (a test's plain picture).
// "A new start floor has been unlocked!"; ends on Escape, Enter or Space (or a close).
void unlock_screen();
