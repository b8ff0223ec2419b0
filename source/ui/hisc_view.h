// The high-score viewer: every table with a result on one tall sheet over the dimmed screen.
#pragma once
#include <allegro.h>

struct Thisc_table;

// Draws table with its title at (x, y) and answers the y below it; with no bitmap it only measures.
// The values end at x + value_right, the names a space before them.
int draw_table(BITMAP *dst, int x, int y, const char *header, const Thisc_table *table,
               int value_right = 220);
// The sheet with every table whose first entry holds a result, in table order.
BITMAP *make_hisc_sheet(Thisc_table **tables, const char **names);
// The modal viewer over the fifteen tables and their titles.
void view_scores(Thisc_table **tables, const char **names);
