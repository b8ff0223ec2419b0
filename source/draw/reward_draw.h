// Drawing of the reward picture: zooms in turning, stays, and shrinks out.
#pragma once
#include <allegro.h>

// The reward picture of the last finished combo, while it shows.
void draw_reward(BITMAP *bmp);
