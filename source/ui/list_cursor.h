// List cursors kept apart from their drawing: the row moves and the joystick repeat the
// profile chooser and the replay browser share, and the chooser's own rules (its page,
// which rows may be deleted, the scroll thumb, the slide easing).
#pragma once

#define CHOOSER_PAGE_SIZE 16   // rows the chooser shows at once
#define CHOOSER_CREATE_ROW "CREATE NEW PROFILE"

// One Up press on a list; answers 1 when the move sound plays.
int list_cursor_up(int *selection, int *offset);
// One Down press on a list of count rows, page_size of them shown; 1 when the sound plays.
int list_cursor_down(int *selection, int *offset, int count, int page_size);

// One pass of the joystick: answers 1 when the held stick acts now. A stick held when
// the list opens (ctrl_wait 1000) acts only after release; held later, every 20 passes.
int joystick_repeat(int any_active, int *ctrl_wait);

// After a deletion the chooser's selection keeps its row number while that row exists.
void chooser_after_delete(int *selection, int count);

// Delete acts only on a profile row that is neither "guest" nor the current profile.
int chooser_may_delete(const char *row_name, const char *current_handle);
int chooser_is_create_row(const char *row_name);

struct Tthumb {
    int top, bottom;
};
// The chooser's scroll thumb of a list drawn at y.
Tthumb chooser_thumb(int y, int count, int max_posts, int offset);

// One step of a slide: the integer part of pos + 0.2 (target - pos), in extended precision.
int ease_step(int pos, int target);
