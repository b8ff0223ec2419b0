// The real drivers of a normal start: the platform tables on the library, and the
// character files' alert box.
#include "app/driver.h"

#include "characters/custom.h"
#include "platform/drivers.h"

void install_real_drivers()
{
    install_real_platform();
    character_alert = custom_alert_box;
}
