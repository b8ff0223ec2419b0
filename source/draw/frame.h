// One picture of the running game in the back buffer, and showing it on the screen.
#pragma once
#include <allegro.h>

struct Tplayer;

// A new game's backdrop and replay caption start over.
void reset_frame_backdrop();
// Paints the whole picture of the current pass into bmp (the back buffer).
void draw_frame(BITMAP *bmp);

// While F1 is down: saves bmp as the next screenshot and waits for F1's release.
// Answers 1 when a screenshot was taken.
int screenshot_on_f1(BITMAP *bmp);

// rotate_sprite for any x and y, negative ones included (the library's inline one shifts
// them left).
void rotate_sprite_at(BITMAP *bmp, BITMAP *sprite, int x, int y, fixed angle);

// The pieces of draw_frame that choose rather than draw, for the tests.

// Background stripe kinds in use at the player's floor.
int stripe_kinds_for_level(int level);

// Which character frame is shown and where.
struct Tsprite_choice {
    int frame;    // 0..14
    int x, y;     // top-left corner (of the unrotated picture for the somersault)
    int mirrored; // drawn flipped horizontally
    int rotated;  // the somersault, turned by the player's angle
};
// Chooses the player's picture as draw_frame does, normalising p->frame on the way.
// widths and heights are those of the character's 15 frames.
Tsprite_choice choose_player_sprite(Tplayer *p, int map_offset, int logic, const int widths[15],
                                    const int heights[15]);

// Length of the replay progress bar for record rec_pos of size records (0..116).
int replay_progress_length(int rec_pos, int size);
// Clock hand angle (16.16, 256 a full turn) for clock_angle.
fixed clock_hand_angle(int clock_angle);
