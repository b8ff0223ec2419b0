// Showing the back buffer, fades to and from black, numbered screenshots.
#pragma once
#include <allegro.h>
#include <cstddef>
#include <vector>

extern BITMAP *swap_screen;   // 640x480 back buffer
extern DATAFILE *data;        // data/data.dat

void blit_to_screen(BITMAP *bmp);
// Blackens every even column and every even row of bmp: the backdrop of the pause
// screens and the post-game menu.
void darken_grid(BITMAP *bmp);
// Black at translucency level over the whole of bmp.
void darken_bitmap(BITMAP *bmp, int level);
// Fades of the screen to black and of bmp from black; a signal not yet answered cuts them
// short (fadeIn then shows bmp as it is), since its sender may kill soon.
void fadeOut(int speed);
void fadeIn(BITMAP *bmp, int speed);
// Saves bmp as the next free screenshot, then waits for F1 to be released. The file is made
// exclusively: a link or a file at a name passes it to the next.
void take_screenshot(BITMAP *bmp);

// Black opacity of each fade step, first to last.
std::vector<int> fade_out_alphas(int speed);
std::vector<int> fade_in_alphas(int speed);

// Advances *counter past existing files and writes the next free name into
// name; returns 0 (and logs) when the numbers are used up.
int next_screenshot_name(int *counter, char *name, size_t size);
