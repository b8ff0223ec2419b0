// The results panel the results screen slides in after a game.
#include "draw/results_panel.h"

#include <cstdio>
#include <strings.h>

#include "draw/outlined_text.h"
#include "draw/screen.h"
#include "data/datafile_ids.h"
#include "records/hisc.h"
#include "records/profile.h"
#include "records/game_end.h"
#include "sim/state.h"

void draw_results(BITMAP *bmp, BITMAP *logo, int y, const int qualified[15], const int q_values[15],
                  int show_q)
{
    FONT *text = (FONT *)data[DATA_FONT_TEXT].dat;
    FONT *display = (FONT *)data[DATA_FONT_DISPLAY].dat;
    BITMAP *place_badge = (BITMAP *)data[DATA_HISC_PLACE_BADGE].dat;
    BITMAP *best_badge = (BITMAP *)data[DATA_PERSONAL_BEST_BADGE].dat;
    // the guest keeps no records of its own worth a badge
    const bool guest = !profile || strcasecmp(profile->handle, "guest") == 0;

    draw_sprite(bmp, logo, 320 - logo->w / 2, y);
    // Category indices in the order of the lines from top to bottom.
    static const int lines[3] = {0, 2, 1};   // score, floor, best combo
    char buf[64];
    for (int i = 0; i < 3; i++) {
        const int c = lines[i];
        // The lines lie 30 pixels apart, the first 3 below the logo.
        const int top = y + logo->h + 3 + 30 * i;
        snprintf(buf, sizeof buf, "%s:", category_names[c]);
        textout_outlined(bmp, text, buf, 200, top, OUTLINE_LEFT);
        snprintf(buf, sizeof buf, "%d", q_values[c]);
        textout_outlined(bmp, text, buf, 440, top, OUTLINE_RIGHT);
        if (!show_q) continue;
        // Without a personal best the place badge sits at x 476. With one it moves to 498, beside
        // the best badge.
        int d = -4;
        if (new_personal_best[c] > 0 && !guest) {
            draw_sprite(bmp, best_badge, 476, top + 10);
            d = 18;
        }
        if (qualified[c] > 0) {
            draw_sprite(bmp, place_badge, 480 + d, top + 10);
            snprintf(buf, sizeof buf, "%d", qualified[c]);
            // The place number goes in black, 7 right and 5 down from the badge's corner.
            textout_ex(bmp, display, buf, 487 + d, top + 15, makecol(0, 0, 0), -1);
        }
    }
}
