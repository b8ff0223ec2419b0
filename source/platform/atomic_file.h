// Saving a file so that a failed save leaves the old one as it was: the new content goes to
// "<path>.tmp" beside it, every write is checked, the data is flushed to disk, and only then
// is the temporary file renamed over the target. On any failure the temporary file is removed.
#pragma once
#include <cstdio>
#include <functional>
#include <string>

struct PACKFILE;

enum {
    ATOMIC_SAVED = 0,
    ATOMIC_NOT_CREATED = -1,   // the temporary file could not be made
    ATOMIC_NOT_WRITTEN = -2,   // a write, the flush to disk or the rename failed
};

// The temporary file a save of path writes first.
std::string atomic_temp_path(const char *path);

// Writes through stdio: write answers false when any of its writes failed.
int save_file_atomically(const char *path, const char *mode, const std::function<bool(FILE *)> &write);

// The same for bytes already in memory.
int save_bytes_atomically(const char *path, const void *bytes, size_t len);

// Writes through the library's packfile layer (mode as for pack_fopen, e.g. "wp"): the packed
// settings file.
int save_packfile_atomically(const char *path, const char *mode,
                             const std::function<bool(PACKFILE *)> &write);
