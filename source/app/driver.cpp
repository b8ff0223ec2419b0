// The real drivers of a normal start: the platform tables on the library, the character
// files' alert box, the poster link's switch out of full screen.
#include "app/driver.h"

#include "app/startup.h"
#include "characters/custom.h"
#include "platform/drivers.h"
#include "ui/poster_link.h"

void install_real_drivers()
{
    install_real_platform();
    character_alert = custom_alert_box;
    apply_full_screen_option = testWindowResolution;
}
