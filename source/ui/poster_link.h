// Following the poster's link from the main menu.
#pragma once

// Leaves full screen, opens url in the web browser and tells the player so.
void open_poster_link(const char *url);
// Puts a changed full-screen option in effect; start-up sets the window-mode switch.
extern void (*apply_full_screen_option)();
