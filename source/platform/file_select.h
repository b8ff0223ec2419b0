// The library's own dialogs: its file selector (the window table's entry) and its alert box.
// Their loops read only their own keys and clicks: a close or a signal cancels them.
#pragma once

#include <string>

// file_select_ex in black on white with the current font; installs the mouse for it
// only when none is installed, and removes only a mouse it installed itself.
int library_file_select(const char *message, char *path, const char *ext, int size, int w, int h);

// The library's alert box with one "OK" button, white on black; nothing without a screen.
// Each line is handed to it as alert_text gives it for the screen's width.
void library_alert(const char *title, const char *line1, const char *line2);

// A line as the alert shows it in the current font on a screen `width` px wide: its bytes as
// the ASCII fonts draw them (shown_name, "José" as "Jose"). The box grows with its widest
// line and has no line to spare for a break, so a line too wide is cut with "..." keeping
// its start (what went wrong) and its path's last part (the file's own name); a name too
// wide even for that keeps its path's start and end.
std::string alert_line(const std::string &line, int width);

// The same line as the alert is to be given it: each "&" doubled, since the library's alert
// reads a single one as a shortcut's mark and draws no "&".
std::string alert_text(const std::string &line, int width);
