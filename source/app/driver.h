// A normal start's drivers: the platform tables on the library, the old table filled from them.
#pragma once

// A normal start (never check mode): the platform tables on the library, the character
// alert on its box, and the old table filled from both for the code that still uses it.
void install_platform_calls();
