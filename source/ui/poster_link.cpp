// Following the poster's link from the main menu.
#include "ui/poster_link.h"

#include "platform/browser.h"
#include "records/options.h"
#include "ui/dialogs.h"
#include "ui/services.h"

void open_poster_link(const char *url)
{
    // The game goes on in a window beside the browser.
    options.full_screen = 0;
    if (ui_services().apply_full_screen_option) ui_services().apply_full_screen_option();
    open_web_browser(url);
    my_alert("Go online!", "Your browser has been opened.", 0, 1);
}
