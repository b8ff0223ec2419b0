// The modal dialogs every screen uses: the message box, the one-line banner, the
// one-line text entry, and the filter that makes a typed name safe as a file name.
#pragma once
#include <allegro.h>

#include <string>
#include <vector>

// Message box over the darkened screen. txt may be none; a non-zero choice shows
// the two buttons (the right one chosen first); enter_hint shows "(enter to continue)".
// Returns -1 when the left button was chosen last, else 0. Leaves the darkened
// screen, without the box, in swap_screen.
int my_alert(const char *func, const char *txt, int choice, int enter_hint);

// A name cut with "..." so that its line still fits the message box: `line` is the
// title's (or the text's) line without the name.
std::string dialog_title_name(const char *name, const char *line);
std::string dialog_text_name(const char *name, const char *line);

// my_alert's text as its lines (split at its line ends) that fit inside its box. A path
// too wide goes onto two lines while the box has one to spare, its folders over the file's
// own name; what is still too wide is cut with "...", a path keeping its end, where the
// name is, any other text its start. None for no text.
std::vector<std::string> alert_box_lines(const char *txt);

// Darkens the screen, draws a one-line banner and returns at once.
void line_alert(const char *txt);

// Text entry field at (pos_x, pos_y) on bmp, w pixels wide, editing string in place
// (string holds max_chars bytes; an initial text longer than max_chars - 2 is cut).
// bg_color < 0: no fill. Returns 0 on Enter or the close button, -1 on Escape or
// when the area under the field cannot be saved, -2 on Tab, Up or Down.
int get_string(BITMAP *bmp, char *string, int w, int max_chars, FONT *f, int pos_x, int pos_y,
               int colour, int bg_color);

// What a field w pixels wide in font f shows of text, the cursor's glyph left out: the
// text drawn 2 px in leaves FIELD_SPARE px of w beside it, and a text wider than the rest
// (a long suggested file name) shows its end, where the typing goes, behind "...".
constexpr int FIELD_SPARE = 4;
std::string entry_shown(FONT *f, const char *text, int w);

// Replaces every character but an ASCII letter or digit by newChar, in place.
void replaceBadCharacters(char *string, char newChar);

// A test's stand-ins for the three dialogs are entries of the screens' services
// (ui/services.h).
