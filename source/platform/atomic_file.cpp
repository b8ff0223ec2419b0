// The one way every record reaches the disk.
#include "platform/atomic_file.h"

#include <allegro.h>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

std::string atomic_temp_path(const char *path) { return std::string(path) + ".tmp"; }

// The temporary file is written and closed: make it durable and put it in place.
static int commit(const std::string &temp, const char *path, bool written)
{
    if (written) {
        int fd = open(temp.c_str(), O_RDONLY);
        written = fd >= 0;
        if (written) {
            written = fsync(fd) == 0;
            written = close(fd) == 0 && written;
        }
    }
    if (written && rename(temp.c_str(), path) == 0)
        return ATOMIC_SAVED;
    remove(temp.c_str());
    return ATOMIC_NOT_WRITTEN;
}

int save_file_atomically(const char *path, const char *mode, const std::function<bool(FILE *)> &write)
{
    std::string temp = atomic_temp_path(path);
    FILE *f = fopen(temp.c_str(), mode);
    if (!f)
        return ATOMIC_NOT_CREATED;
    bool ok = write(f);
    ok = fflush(f) == 0 && ok;
    ok = fclose(f) == 0 && ok;
    return commit(temp, path, ok);
}

int save_bytes_atomically(const char *path, const void *bytes, size_t len)
{
    return save_file_atomically(path, "wb", [&](FILE *f) { return fwrite(bytes, 1, len, f) == len; });
}

int save_packfile_atomically(const char *path, const char *mode,
                             const std::function<bool(PACKFILE *)> &write)
{
    std::string temp = atomic_temp_path(path);
    PACKFILE *pf = pack_fopen(temp.c_str(), mode);
    if (!pf)
        return ATOMIC_NOT_CREATED;
    bool ok = write(pf);
    // Closing writes the last packed block: its failure is a failed save too.
    ok = pack_fclose(pf) == 0 && ok;
    return commit(temp, path, ok);
}
