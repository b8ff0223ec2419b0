// The high-score viewer's sheet: how many middle pieces it takes and where Up and Down
// move it. Drawing lives in ui/hisc_view.
#pragma once

#define HISC_SHEET_TEXT_Y 80   // the first table's rows start below this line
#define HISC_SHEET_GAP 18      // space under each table

// Where a sheet sheet_w wide stands on screen: a 300-wide one at x 160, a wider one
// reaching left, never under the trophies that stop at x 500.
int hisc_sheet_x(int sheet_w);

// The right edge of the values' column on a sheet sheet_w wide, from its tables' x.
int hisc_value_right(int sheet_w);

// Middle pieces for tables measuring list_height from y 0: at least two, never fewer than
// the text needs to end above the bottom piece.
int hisc_sheet_middles(int list_height, int top_h, int middle_h, int bottom_h);

// The target after one pass of Up and Down on a sheet sheet_h pixels high.
int hisc_next_target(int target, int up, int down, int sheet_h);
