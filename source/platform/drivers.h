// The four platform tables at once: sound, the window, the keys and the clocks.
#pragma once
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/window.h"

// Every table on its null driver: what check mode and the tests run on.
void use_null_platform();
// Every table on the library (a normal start, never check mode).
void install_real_platform();
