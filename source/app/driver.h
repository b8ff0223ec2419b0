// A normal start's drivers: the platform tables on the library, the character alert on its box.
#pragma once

// A normal start (never check mode).
void install_real_drivers();
