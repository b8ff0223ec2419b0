// The screens' one table of services.
#include "ui/services.h"

static Tui_services services;

void set_ui_services(const Tui_services &s) { services = s; }
const Tui_services &ui_services() { return services; }
