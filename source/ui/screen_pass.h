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
// One object of the main data file.
BITMAP *data_bitmap(int id);
FONT *data_font(int id);
