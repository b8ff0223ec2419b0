// Stand-ins that do nothing until the profile screens are linked in; the real
// definitions replace these.
#include "ui/profile_screens.h"

__attribute__((weak)) int view_profile(Tprofile *) { return 0; }
__attribute__((weak)) void change_profile() {}
