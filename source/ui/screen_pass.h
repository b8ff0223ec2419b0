// Small pieces every modal screen loop shares: the close button, the key state
// and the wait for released controls.
#pragma once
#include <allegro.h>

// The window's close button was clicked: every loop unwinds at once.
int screen_closed();
// Fresh key states and the player's controls, keyboard included.
void poll_player_controls();
// Rests 2 ms at a time until no action of the player's controls is active and Space is up.
void wait_for_released_controls();

// A key held as a screen starts to take keys (a jump held through the fall, the press that
// ended the screen before) acts only once it has been let go. Asked once a pass from the
// first pass that takes keys: false while any action of the player's or the menus' controls,
// or Escape, is still down since then, true for good from the pass they are all up. What the
// held key typed meanwhile is dropped from the key buffer.
class Tkeys_let_go {
public:
    bool keys_free();

private:
    bool waiting_ = true;
    bool held_ = false;
};
// One object of the main data file.
BITMAP *data_bitmap(int id);
FONT *data_font(int id);
