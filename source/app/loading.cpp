// The loading screen is a picture of its own, shown whole at each step of its bar: for most
// of start-up the back buffer does not exist yet.
#include "app/loading.h"

#include <cstring>

#include "platform/directories.h"
#include "platform/window.h"
#include "app/globals.h"

static BITMAP *picture = nullptr;
static int value = 0; // bar steps drawn so far
static int p = 0;     // objects of the main data file loaded so far

BITMAP *loading_screen()
{
    if (!picture) {
        picture = create_bitmap(640, 480);
        if (picture) clear_bitmap(picture);
    }
    return picture;
}

void show_loading_screen()
{
    if (picture) window_driver.present_frame(picture, 0);
}

void release_loading_screen()
{
    if (picture) destroy_bitmap(picture);
    picture = nullptr;
    value = 0;
    p = 0;
}

void draw_progress_bar()
{
    BITMAP *shown = vkrcheck ? nullptr : loading_screen();
    if (!shown)
        return;

    int w = 4 * value;
    if (w > 212)
        w = 212;

    // The ad thread may replace the line at any time: take it under the log's lock.
    char line[256];
    copy_last_log(line, sizeof line);

    rect(shown, 108, 400, 532, 410, makecol(150, 150, 150));
    rectfill(shown, 320 - w, 400, 320 + w, 410, makecol(100, 100, 100));
    rectfill(shown, 0, 420, 639, 430, makecol(255, 255, 255));
    textout_centre_ex(shown, font, line, 320, 420, makecol(150, 150, 150), makecol(255, 255, 255));
    show_loading_screen();
    value++;
}

void datafile_callback_slow(DATAFILE *)
{
    if (p % 16 == 0)
        draw_progress_bar();
    p++;
}

void datafile_callback(DATAFILE *) { draw_progress_bar(); }
