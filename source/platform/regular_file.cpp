#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool is_regular_file(const char *path)
{
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

static FILE *open_regular(const char *path, int how, const char *mode, bool own = false)
{
    if (!path)
        return nullptr;
    // Non-blocking, so that a FIFO's open returns at once; the flag goes once it is known
    // to be a plain file.
    int fd = open(path, how | O_NONBLOCK | O_CLOEXEC | (own ? O_NOFOLLOW : 0), 0666);
    if (fd < 0)
        return nullptr;
    struct stat st;
    int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        (own && st.st_nlink != 1) ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    FILE *f = fdopen(fd, mode);
    if (!f)
        close(fd);
    return f;
}

FILE *fopen_regular(const char *path, const char *mode) { return open_regular(path, O_RDONLY, mode); }

FILE *fopen_regular_append(const char *path)
{
    return open_regular(path, O_WRONLY | O_APPEND | O_CREAT, "a", true);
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
