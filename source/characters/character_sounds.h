// The sounds of the character in play, for code that must not see the library's headers
// (the simulation).
#pragma once

struct SAMPLE;

enum { CHARACTER_GREETING, CHARACTER_FALLING, CHARACTER_EDGE };

// The character's sound of that kind, or none.
SAMPLE *character_sound(int which);
