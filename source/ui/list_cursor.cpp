// The list cursors' rules.
#include "ui/list_cursor.h"

#include <strings.h>

typedef long double ext;

int list_cursor_up(int *selection, int *offset)
{
    // At the top nothing moves except the offset, which snaps back to the first row.
    if (*selection == 0) {
        *offset = 0;
        return 0;
    }
    (*selection)--;
    if (*selection < *offset)
        (*offset)--;
    return 1;
}

int list_cursor_down(int *selection, int *offset, int count, int page_size)
{
    if (*selection >= count - 1) {
        *offset = count - page_size > 0 ? count - page_size : 0;
        return 0;
    }
    (*selection)++;
    if (*selection >= *offset + page_size)
        (*offset)++;
    return 1;
}

void chooser_after_delete(int *selection, int count)
{
    // An empty list leaves -1.
    if (*selection > count - 1)
        *selection = count - 1;
}

int chooser_is_create_row(const char *row_name) { return strcasecmp(row_name, CHOOSER_CREATE_ROW) == 0; }

int chooser_may_delete(const char *row_name, const char *current_handle)
{
    if (chooser_is_create_row(row_name) || strcasecmp(row_name, "guest") == 0)
        return 0;
    return !(current_handle && strcasecmp(row_name, current_handle) == 0);
}

Tthumb chooser_thumb(int y, int count, int max_posts, int offset)
{
    // v is the share of rows shown: 20 rows with 10 posts give 0.5, so the bottom sits 164 pixels
    // below y and each offset step moves both ends 16.4 pixels.
    double v = count > 0 ? (double)max_posts / count : 1;
    if (v > 1)
        v = 1;
    ext t = 0;
    if (count > max_posts)
        t = ((ext)1 - v) * 328 / (count - max_posts) * offset;
    Tthumb th;
    th.top = (int)((ext)y + 32 + t);
    th.bottom = (int)((ext)y + (ext)v * 328 + t);
    return th;
}

int joystick_repeat(int any_active, int *ctrl_wait)
{
    if (!any_active) {
        *ctrl_wait = 0;
        return 0;
    }
    // Held input acts at once and then on every 20th call, with 20 counted down to 0 between acts;
    // releasing resets the count.
    int act = *ctrl_wait == 0;
    if (act)
        *ctrl_wait = 20;
    (*ctrl_wait)--;
    return act;
}

int ease_step(int pos, int target) { return (int)((ext)pos + (ext)0.2 * ((ext)target - pos)); }
