// One game at a time in a run folder: a lock the kernel holds for the process, so a crash
// or a kill never leaves the folder locked.
#pragma once

#define RUN_LOCK_FILE "vorlaken.lock"

enum Trun_lock {
    RUN_LOCK_TAKEN,        // this process holds the folder until it ends
    RUN_LOCK_HELD,         // another game runs in the folder
    RUN_LOCK_UNAVAILABLE,  // no lock to be had (a read-only folder, something else at the name)
};

// Locks the lock file at name (relative to the working directory), creating it empty when
// missing; only a plain file is opened, never through a link.
Trun_lock lock_run_folder(const char *name);
// 1 when another process holds the folder's lock; creates nothing and keeps no lock.
int run_folder_in_use(const char *name);
