// The real drivers of a normal start: the platform tables on the library, the character
// files' alert box, the screens' services (the poster link's switch out of full screen).
#include "app/driver.h"

#include "app/startup.h"
#include "characters/custom.h"
#include "platform/drivers.h"
#include "ui/services.h"

void install_real_drivers()
{
    install_real_platform();
    set_character_alert(custom_alert_box);
    Tui_services services = Tui_services();
    services.apply_full_screen_option = testWindowResolution;
    set_ui_services(services);
}
