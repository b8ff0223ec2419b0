// Floor collision: the two feet's paths against the platform line under the player.
#pragma once

void handle_player_collision_vector(int lastX, int lastY);
// Segment A-B against segment C-D; 1 and the rounded meeting point, or 0 and nothing stored.
int line_intersect(int ax, int ay, int bx, int by, int cx, int cy, int dx, int dy,
                   int *ix, int *iy);
