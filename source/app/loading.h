// The loading screen: its picture, the progress bar with the last log line under it, and
// the per-object callbacks of the data-file loader.
#pragma once
#include <allegro.h>

// The loading screen's picture, made black at its first use at the screen's depth (after
// the graphics mode is set); nullptr when it cannot be made.
BITMAP *loading_screen();
void show_loading_screen();      // presents the picture as drawn so far
void release_loading_screen();   // once start-up has faded it out, or failed; the bar empty

void draw_progress_bar();
void datafile_callback_slow(DATAFILE *d); // main data file: a step every 16 objects
void datafile_callback(DATAFILE *d);      // sound data file: a step per object
