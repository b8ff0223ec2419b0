// The poster's link in the main menu: F5, or a left press that starts on the poster.
#include "ads/poster_link.h"

#include "ads/poster.h"
#include "ads/qfn_adspot.h"
#include "platform/browser.h"
#include "platform/clock.h"
#include "platform/timer.h"

int lastMouseB = 0;

void poster_link_step(void (*rest_ms)(int), void (*open_link)(const char *url))
{
    if (!pQFNAd)
        return;
    int inside = poster_mouse_inside(mouse_x, mouse_y);
    if (key[KEY_F5] || (inside && (mouse_b & 1) && !(lastMouseB & 1))) {
        while (key[KEY_F5] && !closeButtonClicked)
            rest_ms(2);
        open_link(pQFNAd->pVisitURL);
    }
    lastMouseB = mouse_b;
    platform_set_hand_cursor(inside);
}
