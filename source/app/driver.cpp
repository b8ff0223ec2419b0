// The real drivers of a normal start: the platform tables on the library, the lost display's
// and the between-passes hooks, the character files' alert box, the screens' services (the
// poster link's switch out of full screen).
#include "app/driver.h"

#include "app/startup.h"
#include "characters/custom.h"
#include "platform/clock.h"
#include "platform/drivers.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "ui/services.h"

void install_real_drivers()
{
    install_real_platform();
    on_display_lost(end_without_display);
    set_between_passes(session_between_passes);
    set_character_alert(custom_alert_box);
    Tui_services services = Tui_services();
    services.apply_full_screen_option = testWindowResolution;
    set_ui_services(services);
}
