// The poster's link in the main menu: F5, or a left press that starts on the poster.
#include "ads/poster_link.h"

#include "ads/poster.h"
#include "ads/qfn_adspot.h"
#include "platform/browser.h"
#include "platform/clock.h"
#include "platform/timer.h"
#include "platform/input.h"
#include "platform/window.h"

int lastMouseB = 0;

void poster_link_step(void (*rest_ms)(int), void (*open_link)(const char *url))
{
    if (!pQFNAd)
        return;
    int x, y, buttons;
    input_driver.read_mouse(&x, &y, &buttons);
    int inside = poster_mouse_inside(x, y);
    if (input_driver.key_down(KEY_F5) || (inside && (buttons & 1) && !(lastMouseB & 1))) {
        while (input_driver.key_down(KEY_F5) && !window_driver.close_requested())
            rest_ms(2);
        open_link(pQFNAd->pVisitURL);
    }
    lastMouseB = buttons;
    platform_set_hand_cursor(inside);
}
