// The poster's link in the main menu: F5, or a left press that starts on the poster.
#include "ads/poster.h"
#include "ads/qfn_adspot.h"
#include "app/calls.h"
#include "platform/browser.h"
#include "platform/timer.h"
#include "records/options.h"
#include "ui/dialogs.h"

int lastMouseB = 0;

void poster_link_step(void (*apply_full_screen_option)())
{
    if (!pQFNAd)
        return;
    int inside = poster_mouse_inside(mouse_x, mouse_y);
    if (key[KEY_F5] || (inside && (mouse_b & 1) && !(lastMouseB & 1))) {
        while (key[KEY_F5] && !closeButtonClicked)
            platform_rest(2);
        // The game goes on in a window beside the browser.
        options.full_screen = 0;
        apply_full_screen_option();
        open_web_browser(pQFNAd->pVisitURL);
        my_alert("Go online!", "Your browser has been opened.", 0, 1);
    }
    lastMouseB = mouse_b;
    platform_set_hand_cursor(inside);
}
