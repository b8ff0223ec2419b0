// The library's file selector as the platform table's entry.
#pragma once

// file_select_ex in black on white with the current font; installs the mouse for it
// only when none is installed, and removes only a mouse it installed itself.
int library_file_select(const char *message, char *path, const char *ext, int size, int w, int h);
