// The control flags of a step the simulation reads (a replay's records hold the same bits).
// They live in data/ because the platform's polling sets them too.
#pragma once
#include "data/control_bits.h"
