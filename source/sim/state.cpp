// The game's settings: the classic ones and what makes a game custom.
#include "sim/state.h"

Tgame_settings classic_settings()
{
    Tgame_settings s;
    s.floor_shrink = 1;
    s.floor_size = 1;
    s.start_speed = 5;
    s.speed_increase = 1;
    s.gravity = 1;
    s.rejump = 0;
    return s;
}

int is_custom_settings(const Tgame_settings &s)
{
    return !(s.floor_shrink == 1 && s.floor_size == 1 && s.start_speed == 5 && s.speed_increase == 1 &&
             s.gravity == 1);
}
