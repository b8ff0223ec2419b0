// The library's own dialogs: its file selector (the window table's entry) and its alert box.
// Their loops read only their own keys and clicks: a close or a signal cancels them.
#pragma once

// file_select_ex in black on white with the current font; installs the mouse for it
// only when none is installed, and removes only a mouse it installed itself.
int library_file_select(const char *message, char *path, const char *ext, int size, int w, int h);

// The library's alert box with one "OK" button, white on black; nothing without a screen.
void library_alert(const char *title, const char *line1, const char *line2);
