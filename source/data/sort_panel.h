// The replay browser's sort panel: the picture's size and, for each order the browser
// sorts by, where the marker's ring stands on it. Shared with the asset build, which
// centres each word in its ring and stops on a word too wide for it.
#pragma once

const int SORT_PANEL_W = 90, SORT_PANEL_H = 42;
const int SORT_RING_W = 42, SORT_RING_H = 13;
// Clear pixels a word keeps from each side of its ring, the ring's line included.
const int SORT_RING_MARGIN = 4;
// Indexed by the sort order less one: name, score, combo, floor.
const int SORT_RING_X[4] = {3, 45, 45, 3};
const int SORT_RING_Y[4] = {13, 13, 27, 27};
