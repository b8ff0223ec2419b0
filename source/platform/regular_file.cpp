#include "platform/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool is_regular_file(const char *path)
{
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// A descriptor of path when it is a regular file (its stat into *st), else -1. With own,
// never through a link and only while the file has no second name. Left non-blocking with
// keep_nonblocking, for a caller that takes the flag off itself should a read need it.
static int open_regular_fd(const char *path, int how, bool own, struct stat *st, bool keep_nonblocking = false)
{
    if (!path)
        return -1;
    // Non-blocking, so that a FIFO's open returns at once; the flag goes once it is known
    // to be a plain file.
    int fd = open(path, how | O_NONBLOCK | O_CLOEXEC | (own ? O_NOFOLLOW : 0), 0666);
    if (fd < 0)
        return -1;
    if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode) || (own && st->st_nlink != 1)) {
        close(fd);
        return -1;
    }
    if (keep_nonblocking)
        return fd;
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

FILE *fopen_regular(const char *path, const char *mode)
{
    struct stat st;
    int fd = open_regular_fd(path, O_RDONLY, false, &st);
    if (fd < 0)
        return nullptr;
    FILE *f = fdopen(fd, mode);
    if (!f)
        close(fd);
    return f;
}

int open_own_append(const char *path, struct stat *st)
{
    return open_regular_fd(path, O_WRONLY | O_APPEND | O_CREAT, true, st);
}

long read_regular_start(const char *path, void *buf, size_t size, long long *length)
{
    // A plain file's read ignores the non-blocking flag, so it is taken off only when a
    // file system does answer "try again".
    struct stat st;
    int fd = open_regular_fd(path, O_RDONLY, false, &st, true);
    if (fd < 0)
        return -1;
    size_t got = 0;
    bool blocking = false;
    while (got < size) {
        ssize_t n = read(fd, (char *)buf + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && !blocking) {
            int flags = fcntl(fd, F_GETFL);
            blocking = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
            if (blocking)
                continue;
        }
        if (n <= 0)
            break;
        got += (size_t)n;
    }
    close(fd);
    if (length)
        *length = st.st_size;
    return (long)got;
}

FILE *fopen_new(const char *path)
{
    int fd = path ? open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666) : -1;
    if (fd < 0)
        return nullptr;
    FILE *f = fdopen(fd, "wb");
    if (!f)
        close(fd);
    return f;
}
