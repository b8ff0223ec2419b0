// Floor collision: the two feet's paths against the platform line under the player.
#pragma once

struct Tgame_state;

void handle_player_collision_vector(Tgame_state &g, int lastX, int lastY, unsigned *events);
// Segment A-B against segment C-D; 1 and the rounded meeting point, or 0 and nothing stored.
int line_intersect(int ax, int ay, int bx, int by, int cx, int cy, int dx, int dy,
                   int *ix, int *iy);
