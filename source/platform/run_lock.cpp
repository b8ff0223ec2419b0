// The run folder's lock: flock on a file kept open for the whole run. Close-on-exec, so that
// a program the game starts (a browser, a message box) never holds it after the game ends.
#include "platform/run_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

static int open_lock_file(const char *name)
{
    const int how = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = open(name, O_RDWR | O_CREAT | how, 0644);
    // a read-only folder or file still takes a lock through a descriptor opened for reading
    if (fd < 0 && (errno == EROFS || errno == EACCES))
        fd = open(name, O_RDONLY | how);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

Trun_lock lock_run_folder(const char *name)
{
    int fd = open_lock_file(name);
    if (fd < 0)
        return RUN_LOCK_UNAVAILABLE;
    int r;
    do
        r = flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r == 0)
        return RUN_LOCK_TAKEN;  // fd stays open: the lock lasts as long as the process
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return held ? RUN_LOCK_HELD : RUN_LOCK_UNAVAILABLE;
}

int run_folder_in_use(const char *name)
{
    const int fd = open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return 0;
    struct stat st;
    int r = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? 0 : -1;
    if (r == 0) {
        // a shared lock for an instant: refused only while a game holds its exclusive one
        do
            r = flock(fd, LOCK_SH | LOCK_NB);
        while (r != 0 && errno == EINTR);
    }
    const bool held = r != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}
