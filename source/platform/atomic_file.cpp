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

// The writer's bytes go to memory first: a packed file's close does not tell whether its
// last blocks reached the disk, so the packed file is read back and compared instead.
namespace {
struct Memory_sink {
    std::string bytes;
};
int sink_close(void *) { return 0; }
int sink_getc(void *) { return EOF; }
int sink_ungetc(int, void *) { return EOF; }
long sink_fread(void *, long, void *) { return 0; }
int sink_putc(int c, void *u)
{
    static_cast<Memory_sink *>(u)->bytes += (char)c;
    return c & 255;
}
long sink_fwrite(const void *p, long n, void *u)
{
    if (n > 0) static_cast<Memory_sink *>(u)->bytes.append((const char *)p, (size_t)n);
    return n;
}
int sink_fseek(void *, int) { return -1; }
int sink_feof(void *) { return 0; }
int sink_ferror(void *) { return 0; }
const PACKFILE_VTABLE sink_vtable = {sink_close, sink_getc,  sink_ungetc, sink_fread, sink_putc,
                                     sink_fwrite, sink_fseek, sink_feof,   sink_ferror};

// The packed file at path holds exactly bytes.
bool reads_back_as(const std::string &path, const char *mode, const std::string &bytes)
{
    std::string read_mode(mode);
    for (char &c : read_mode)
        if (c == 'w') c = 'r';
    PACKFILE *pf = pack_fopen(path.c_str(), read_mode.c_str());
    if (!pf)
        return false;
    std::string back(bytes.size() + 1, '\0');
    long got = pack_fread(&back[0], (long)back.size(), pf);
    bool same = !pack_ferror(pf) && got == (long)bytes.size() && back.compare(0, bytes.size(), bytes) == 0;
    pack_fclose(pf);
    return same;
}
} // namespace

int save_packfile_atomically(const char *path, const char *mode,
                             const std::function<bool(PACKFILE *)> &write)
{
    Memory_sink sink;
    PACKFILE *mem = pack_fopen_vtable(&sink_vtable, &sink);
    if (!mem)
        return ATOMIC_NOT_CREATED;
    bool ok = write(mem);
    pack_fclose(mem);

    std::string temp = atomic_temp_path(path);
    PACKFILE *pf = pack_fopen(temp.c_str(), mode);
    if (!pf)
        return ATOMIC_NOT_CREATED;
    ok = ok && pack_fwrite(sink.bytes.data(), (long)sink.bytes.size(), pf) == (long)sink.bytes.size();
    ok = !pack_ferror(pf) && ok;
    ok = pack_fclose(pf) == 0 && ok;
    ok = ok && reads_back_as(temp, mode, sink.bytes);
    return commit(temp, path, ok);
}
