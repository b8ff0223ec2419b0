// One picture of the running game.
#include "frame.h"
