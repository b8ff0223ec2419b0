// The real driver of the platform calls: the library, the drawing and the screens.
#pragma once

// Fills platform_calls for a normal start (never in check mode).
void install_platform_calls();
