// The sounds of the character in play, by kind.
#include "characters/character_sounds.h"

#include "characters/custom.h"

SAMPLE *character_sound(int which)
{
    switch (which) {
    case CHARACTER_GREETING: return custom.yo;
    case CHARACTER_FALLING: return custom.falling;
    case CHARACTER_EDGE: return custom.edge;
    }
    return nullptr;
}
