// The real drivers of a normal start: the platform tables on the library, the close signals,
// the character files' alert box, the poster link's switch out of full screen.
#include "app/driver.h"

#include "app/startup.h"
#include "characters/custom.h"
#include "platform/drivers.h"
#include "platform/timer.h"
#include "ui/poster_link.h"

void install_real_drivers()
{
    install_real_platform();
    install_close_signals();
    character_alert = custom_alert_box;
    apply_full_screen_option = testWindowResolution;
}
