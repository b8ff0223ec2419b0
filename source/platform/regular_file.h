// Files that come from outside (replays, the settings file, profiles, character files) are
// opened only when they are regular files: a FIFO or a device in their place would block the
// game at open, so it counts as missing.
#pragma once
#include <cstddef>
#include <cstdio>

struct stat;

// True when path names a regular file (symbolic links followed); never blocks.
bool is_regular_file(const char *path);

// fopen for reading, answering null unless path is a regular file. The open itself does not
// block, whatever is in the file's place.
FILE *fopen_regular(const char *path, const char *mode);

// A descriptor for appending to a file of the game's own (made when missing), its stat into
// *st: -1 unless what is or becomes there is a regular file with no second name, never
// through a link, so that neither the writes nor an emptying reach a file outside. Never
// blocks, whatever is in the file's place.
int open_own_append(const char *path, struct stat *st);

// Reads the first size bytes of path (fewer when it is shorter) into buf, when it is a
// regular file: answers the bytes read and the file's length into *length, or -1 when it
// does not open or is no regular file. Never blocks, whatever is in the file's place.
long read_regular_start(const char *path, void *buf, size_t size, long long *length);

// fopen for writing a new file ("wb"): made exclusively, never through a link and never
// over a file already there. Null when the name is taken (errno EEXIST) or the file
// cannot be made.
FILE *fopen_new(const char *path);
