// The poster's link in the main menu: F5, or a left press that starts on the poster.
#pragma once

extern int lastMouseB;   // mouse buttons seen by the previous link step

// The main menu's link step, once per pass: on F5 or a fresh left press on the poster,
// hands the link to open_link (after F5's release, waited for with rest_ms); then sets
// the hand or arrow cursor.
void poster_link_step(void (*rest_ms)(int), void (*open_link)(const char *url));
