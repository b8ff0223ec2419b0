// The loading screen's bar is drawn straight onto the screen: for most of
// start-up the back buffer does not exist yet.
#include "app/loading.h"

#include <cstring>

#include "platform/directories.h"
#include "app/globals.h"

static int value = 0; // bar steps drawn so far
static int p = 0;     // objects of the main data file loaded so far

void draw_progress_bar()
{
    if (vkrcheck || !screen)
        return;

    int w = 4 * value;
    if (w > 212)
        w = 212;

    // The ad thread may replace the line at any time: take it under the log's lock.
    char line[256];
    copy_last_log(line, sizeof line);

    acquire_screen();
    rect(screen, 108, 400, 532, 410, makecol(150, 150, 150));
    rectfill(screen, 320 - w, 400, 320 + w, 410, makecol(100, 100, 100));
    rectfill(screen, 0, 420, 639, 430, makecol(255, 255, 255));
    textout_centre_ex(screen, font, line, 320, 420, makecol(150, 150, 150), makecol(255, 255, 255));
    release_screen();
    value++;
}

void datafile_callback_slow(DATAFILE *)
{
    if (p % 16 == 0)
        draw_progress_bar();
    p++;
}

void datafile_callback(DATAFILE *) { draw_progress_bar(); }
