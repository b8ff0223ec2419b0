// Pause screens and playback keys.
#include "pause.h"
