// The profile chooser's rules, kept apart from its drawing: row moves, the scroll
// thumb, the joystick repeat, which rows may be deleted, and the slide easing.
#pragma once

struct Tavailable_profile;

#define CHOOSER_PAGE_SIZE 16   // rows shown at once
#define CHOOSER_CREATE_ROW "CREATE NEW PROFILE"

// One Up press on the list; answers 1 when the move sound plays.
int chooser_up(int *selection, int *offset);
// One Down press on a list of count rows (the create row included); 1 when the sound plays.
int chooser_down(int *selection, int *offset, int count);
// After a deletion the selection keeps its row number while that row exists.
void chooser_after_delete(int *selection, int count);

// Delete acts only on a profile row that is neither "guest" nor the current profile.
int chooser_may_delete(const char *row_name, const char *current_handle);
int chooser_is_create_row(const char *row_name);
// A name that some listed profile already has, compared without case.
int profile_name_taken(const Tavailable_profile *list, int count, const char *name);

struct Tthumb {
    int top, bottom;
};
// The scroll thumb of a list drawn at y.
Tthumb chooser_thumb(int y, int count, int max_posts, int offset);

// One pass of the joystick: answers 1 when the held stick acts now. A stick held when
// the chooser opens (ctrl_wait 1000) acts only after release; held later, every 20 passes.
int joystick_repeat(int any_active, int *ctrl_wait);

// One step of a slide: the integer part of pos + 0.2 (target - pos), in extended precision.
int ease_step(int pos, int target);
