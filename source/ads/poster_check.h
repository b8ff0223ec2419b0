// The bounds of a poster, and the one check every picture from the network passes: before
// the cache stores a download and before the poster is loaded.
#pragma once
#include "platform/picture_check.h"

// A poster fills at most the screen.
constexpr unsigned POSTER_MAX_W = 640, POSTER_MAX_H = 480;

// No PNG within those pixels is larger: a file over it is neither stored nor shown.
constexpr unsigned long long POSTER_MAX_BYTES = png_largest_file_bytes(POSTER_MAX_W, POSTER_MAX_H);

// Why the picture file at path is no poster, in a few words for the log (the picture check's
// reason, or its size over the screen's); none when it is one, its size then in header when
// given. The answer lasts until the thread's next call.
const char *poster_file_problem(const char *path, Tpicture_header *header = nullptr);
