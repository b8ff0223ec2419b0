// Following the poster's link from the main menu.
#pragma once

// Leaves full screen, opens url in the web browser and tells the player so.
void open_poster_link(const char *url);
