// The results panel: the logo and the score, floor and best-combo lines with their
// personal-best and high-score badges.
#pragma once
#include <allegro.h>

// Draws the panel with the logo's top edge at y. qualified: each category's table place
// (0 none); q_values: the game's values; show_q 0 draws no badges.
void draw_results(BITMAP *bmp, BITMAP *logo, int y, const int qualified[15], const int q_values[15],
                  int show_q);
