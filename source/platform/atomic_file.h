// Saving a file so that a failed save leaves the old one as it was: the new content goes to a
// temporary file beside it, created exclusively under a fresh name (never through a link that
// is already there), every write is checked, the data is flushed to disk, and only then is the
// temporary file renamed over the target. On any failure the temporary file is removed.
#pragma once
#include <cstdio>
#include <functional>
#include <string>

struct PACKFILE;

enum {
    ATOMIC_SAVED = 0,
    ATOMIC_NOT_CREATED = -1,   // the temporary file could not be made
    ATOMIC_NOT_WRITTEN = -2,   // a write, the flush to disk or the rename failed
    ATOMIC_REFUSED = -3,       // written whole, but the caller's look at it refused it
};

// The temporaries of a save of path are "<stem>.<six letters or digits>.tmp", the stem being
// path itself unless the save names another one in the same folder. Earlier versions used
// "<path>.tmp". For messages: the form of the names, the unique part shown as "XXXXXX".
std::string atomic_temp_path(const char *path);

// Saves made together (a game's end: its replays, the profile naming them, the tables) run
// whole on one thread before a save on another may start: every atomic save below is such a
// section of its own, and a caller holds one across saves that belong together. Sections
// nest on one thread. A section holds no wait and no box: the lost display's save, which
// waits for it, ends the process from whichever thread met the loss. Every wait and box
// passes refuse_wait_in_store_section, which ends the program when its own thread holds one.
class Tstore_section {
public:
    Tstore_section();
    ~Tstore_section();
    Tstore_section(const Tstore_section &) = delete;
    Tstore_section &operator=(const Tstore_section &) = delete;
};
// where: what waits, for the log line and the message before the abort.
void refuse_wait_in_store_section(const char *where);

// Writes through stdio: write answers false when any of its writes failed.
int save_file_atomically(const char *path, const char *mode, const std::function<bool(FILE *)> &write);

// The same for bytes already in memory; temp_stem (path when null) names the temporaries.
// accept, when given, looks at the temporary file once it is written whole and closed: only
// a file it answers true for is renamed over the old one.
int save_bytes_atomically(const char *path, const void *bytes, size_t len,
                          const char *temp_stem = nullptr,
                          const std::function<bool(const char *temp)> &accept = nullptr);

// Writes through the library's packfile layer (mode as for pack_fopen, e.g. "wp"): the packed
// settings file.
int save_packfile_atomically(const char *path, const char *mode,
                             const std::function<bool(PACKFILE *)> &write);

// The stored name a temporary file name belongs to (either form above), for each reading of
// it; ours answers whether the game saves that name in the folder at hand.
bool is_temp_name_of(const std::string &name, const std::function<bool(const std::string &stored)> &ours);

// Removes the regular files in dir (ending in a separator) whose names are temporaries of
// stored names ours accepts; logs each. Answers how many went.
int remove_stale_temporaries(const std::string &dir,
                             const std::function<bool(const std::string &stored)> &ours);

// Why this thread's first failed save since clear_save_error failed (an errno value:
// ENOSPC, EROFS, EACCES, ...); 0 when none has failed.
int first_save_error();
void clear_save_error();

// Seam: the unique part of the temporary's name at a given try (six letters or digits);
// null puts the random one back.
void set_atomic_temp_namer(std::string (*unique)(int attempt));

// Seam: the two system calls that put a save on the disk (fsync) and in place (rename), for
// a test to see their order; null puts the system's back.
struct Tatomic_file_calls {
    int (*sync)(int fd);
    int (*rename)(const char *from, const char *to);
};
void set_atomic_file_calls(const Tatomic_file_calls *calls);
