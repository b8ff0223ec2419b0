// Following the poster's link from the main menu.
#pragma once

// Leaves full screen, opens url in the web browser and tells the player so.
void open_poster_link(const char *url);

// The changed full-screen option takes effect through the screens' services
// (apply_full_screen_option; start-up sets the window-mode switch).
