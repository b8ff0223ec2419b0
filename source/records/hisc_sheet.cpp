// The high-score viewer's sheet layout and scrolling.
#include "records/hisc_sheet.h"

int hisc_sheet_middles(int list_height, int top_h, int middle_h, int bottom_h)
{
    int lh = bottom_h > 0 ? list_height / bottom_h : 0;
    lh = lh > 2 ? lh - 1 : 2;
    // The count above falls short for long lists: the last tables would hang below the
    // sheet. The text (without the gap under the last table) ends above the bottom piece.
    if (middle_h > 0 && list_height > 0) {
        int below_top = HISC_SHEET_TEXT_Y + list_height - HISC_SHEET_GAP - top_h;
        int needed = below_top > 0 ? (below_top + middle_h - 1) / middle_h : 0;
        if (needed > lh)
            lh = needed;
    }
    return lh;
}

int hisc_next_target(int target, int up, int down, int sheet_h)
{
    int next = target;
    if (up)
        next = next < -15 ? next + 16 : 0;
    if (down) {
        const int limit = 470 - sheet_h;
        next = next - 15 > limit ? next - 16 : limit;
    }
    return next;
}

int hisc_sheet_x(int sheet_w)
{
    const int centred = 160 - (sheet_w - 300) / 2;
    return centred + sheet_w > 500 ? 500 - sheet_w : centred;
}

int hisc_value_right(int sheet_w) { return sheet_w - 80; }
