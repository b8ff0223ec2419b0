// The loading screen's progress bar with the last log line under it, and the
// per-object callbacks of the data-file loader.
#pragma once
#include <allegro.h>

void draw_progress_bar();
void datafile_callback_slow(DATAFILE *d); // main data file: a step every 16 objects
void datafile_callback(DATAFILE *d);      // sound data file: a step per object
