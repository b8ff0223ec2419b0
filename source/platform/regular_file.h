// Files that come from outside (replays, the settings file, profiles, character files) are
// opened only when they are regular files: a FIFO or a device in their place would block the
// game at open, so it counts as missing.
#pragma once
#include <cstdio>

// True when path names a regular file (symbolic links followed); never blocks.
bool is_regular_file(const char *path);

// fopen for reading, answering null unless path is a regular file. The open itself does not
// block, whatever is in the file's place.
FILE *fopen_regular(const char *path, const char *mode);

// fopen for appending to a file of the game's own (made when missing): null unless what is
// or becomes there is a regular file with no second name, never through a link, so that
// neither the writes nor an emptying reach a file outside. Never blocks, whatever is in
// the file's place.
FILE *fopen_regular_append(const char *path);

// fopen for writing a new file ("wb"): made exclusively, never through a link and never
// over a file already there. Null when the name is taken (errno EEXIST) or the file
// cannot be made.
FILE *fopen_new(const char *path);
