// The one way every record reaches the disk.
#include "platform/atomic_file.h"
#include "platform/directories.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>   // _pack_fdopen: a packed file on a descriptor we made
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const int UNIQUE_LEN = 6;
const int MAX_ATTEMPTS = 64;

std::string random_unique(int)
{
    static std::atomic<unsigned> counter{0};
    unsigned char r[UNIQUE_LEN];
    if (getrandom(r, sizeof r, GRND_NONBLOCK) != (ssize_t)sizeof r) {
        // no entropy yet: the process, the time and a count still differ from try to try
        unsigned long long x = ((unsigned long long)getpid() << 32) ^ (unsigned long long)time(nullptr) ^
                               ((unsigned long long)counter++ * 0x9E3779B97F4A7C15ull);
        for (unsigned char &c : r) {
            x ^= x >> 29;
            x *= 0xBF58476D1CE4E5B9ull;
            c = (unsigned char)(x >> 56);
        }
    }
    std::string s;
    for (unsigned char c : r)
        s += ALPHABET[c % (sizeof ALPHABET - 1)];
    return s;
}

std::atomic<std::string (*)(int)> namer{random_unique};

const Tatomic_file_calls system_calls = {::fsync, ::rename};
std::atomic<const Tatomic_file_calls *> calls{&system_calls};

// Each thread's first failed save since its clear, for the player's message: the later
// ones mostly fail for its reason. The ad thread saves too.
thread_local int first_error = 0;

void note_error(int err)
{
    if (!first_error) first_error = err ? err : EIO;
}

// Keeps the cause of a failed step (errno as the step left it) and answers ok.
bool noted(bool ok)
{
    if (!ok) note_error(errno);
    return ok;
}

bool is_unique_part(const std::string &s, size_t at)
{
    for (size_t i = at; i < at + UNIQUE_LEN; i++)
        if (i >= s.size() || !isalnum((unsigned char)s[i]))
            return false;
    return true;
}

// A new file of our own at a fresh name: O_EXCL and O_NOFOLLOW refuse whatever is already
// there, a planted link included. Answers the descriptor (read and write) or -1.
int create_temp(std::string stem, std::string *temp)
{
    // A name near the longest a folder takes keeps only its start: the unique part decides.
    const size_t longest = 255 - UNIQUE_LEN - 5;
    size_t slash = stem.rfind('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (stem.size() - start > longest)
        stem.resize(start + longest);
    for (int attempt = 0; attempt < MAX_ATTEMPTS; attempt++) {
        std::string unique = namer.load()(attempt);
        if (unique.size() != (size_t)UNIQUE_LEN || !is_unique_part(unique, 0))
            return note_error(EINVAL), -1;
        *temp = stem + "." + unique + ".tmp";
        int fd = open(temp->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            return noted(false), -1;
    }
    note_error(EEXIST);
    return -1;
}

// The temporary file is written and closed (and flushed to disk when written is true): put
// it in place.
int commit(const std::string &temp, const char *path, bool written)
{
    if (written && noted(calls.load()->rename(temp.c_str(), path) == 0))
        return ATOMIC_SAVED;
    unlink(temp.c_str());
    return ATOMIC_NOT_WRITTEN;
}
} // namespace

void set_atomic_temp_namer(std::string (*unique)(int attempt)) { namer = unique ? unique : random_unique; }
void set_atomic_file_calls(const Tatomic_file_calls *c) { calls = c ? c : &system_calls; }

int first_save_error() { return first_error; }
void clear_save_error() { first_error = 0; }

std::string atomic_temp_path(const char *path) { return std::string(path) + ".XXXXXX.tmp"; }

namespace {
// A recursive lock taken in the order asked: a save that waits (the lost display's) goes next
// once the section it waits for ends, never overtaken by the holder's next save.
class Tturn_lock {
public:
    void lock()
    {
        std::unique_lock<std::mutex> hold(m_);
        if (depth_ > 0 && owner_ == std::this_thread::get_id()) {
            depth_++;
            return;
        }
        const unsigned long mine = next_++;
        turn_.wait(hold, [&] { return serving_ == mine; });
        owner_ = std::this_thread::get_id();
        depth_ = 1;
    }
    void unlock()
    {
        std::lock_guard<std::mutex> hold(m_);
        if (--depth_ > 0) return;
        owner_ = std::thread::id();
        serving_++;
        turn_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable turn_;
    unsigned long next_ = 0, serving_ = 0;
    std::thread::id owner_;
    int depth_ = 0;
};
} // namespace

static Tturn_lock &store_lock()
{
    static Tturn_lock lock;
    return lock;
}

// Sections this thread holds: a wait or a box meeting one is refused.
static thread_local int sections_held = 0;

Tstore_section::Tstore_section()
{
    store_lock().lock();
    sections_held++;
}
Tstore_section::~Tstore_section()
{
    sections_held--;
    store_lock().unlock();
}


void refuse_wait_in_store_section(const char *where)
{
    if (sections_held == 0) return;
    // the lost display's save would wait for this section for ever: a fault of the caller
    log2file(" *** %s inside a store section", where);
    fprintf(stderr, "vorlaken: %s inside a store section\n", where);
    abort();
}

static int save_stdio(const std::string &stem, const char *path, const char *mode,
                      const std::function<bool(FILE *)> &write,
                      const std::function<bool(const char *temp)> &accept = nullptr)
{
    Tstore_section whole;
    std::string temp;
    int fd = create_temp(stem, &temp);
    if (fd < 0)
        return ATOMIC_NOT_CREATED;
    FILE *f = fdopen(fd, mode);
    if (!noted(f != nullptr)) {
        close(fd);
        unlink(temp.c_str());
        return ATOMIC_NOT_CREATED;
    }
    errno = 0;
    bool ok = noted(write(f));
    ok = noted(fflush(f) == 0) && ok;
    ok = ok && noted(calls.load()->sync(fileno(f)) == 0);
    ok = noted(fclose(f) == 0) && ok;
    if (ok && accept && !accept(temp.c_str())) {
        unlink(temp.c_str());
        return ATOMIC_REFUSED;
    }
    return commit(temp, path, ok);
}

int save_file_atomically(const char *path, const char *mode, const std::function<bool(FILE *)> &write)
{
    return save_stdio(path, path, mode, write);
}

int save_bytes_atomically(const char *path, const void *bytes, size_t len, const char *temp_stem,
                          const std::function<bool(const char *temp)> &accept)
{
    return save_stdio(temp_stem ? temp_stem : path, path, "wb",
                      [&](FILE *f) { return fwrite(bytes, 1, len, f) == len; }, accept);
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

// The library gives up on a short write without a reason (errno untouched, or its own
// EFAULT): one more byte at the file's end tells the system's.
int why_short_write(int fd)
{
    const int seen = errno;
    if (seen && seen != EFAULT) return seen;
    const char byte = 0;
    if (lseek(fd, 0, SEEK_END) >= 0 && write(fd, &byte, 1) < 0) return errno;
    return EIO;
}

// The packed file on fd (read from its start) holds exactly bytes; fd is closed.
bool reads_back_as(int fd, const char *mode, const std::string &bytes)
{
    std::string read_mode(mode);
    for (char &c : read_mode)
        if (c == 'w') c = 'r';
    PACKFILE *pf = lseek(fd, 0, SEEK_SET) == 0 ? _pack_fdopen(fd, read_mode.c_str()) : nullptr;
    if (!pf) {
        close(fd);
        return false;
    }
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
    Tstore_section whole;
    Memory_sink sink;
    PACKFILE *mem = pack_fopen_vtable(&sink_vtable, &sink);
    if (!mem)
        return ATOMIC_NOT_CREATED;
    bool ok = write(mem);
    pack_fclose(mem);

    std::string temp;
    int fd = create_temp(path, &temp);
    if (fd < 0)
        return ATOMIC_NOT_CREATED;
    // A second descriptor outlives the packed file's close: the flush and the read back
    // go through it, never through the name again.
    int back = dup(fd);
    PACKFILE *pf = back >= 0 ? _pack_fdopen(fd, mode) : nullptr;
    if (!noted(pf != nullptr)) {
        close(fd);
        if (back >= 0) close(back);
        unlink(temp.c_str());
        return ATOMIC_NOT_CREATED;
    }
    errno = 0;
    bool wrote = ok && pack_fwrite(sink.bytes.data(), (long)sink.bytes.size(), pf) == (long)sink.bytes.size();
    wrote = !pack_ferror(pf) && wrote;
    wrote = pack_fclose(pf) == 0 && wrote;
    if (ok && !wrote) note_error(why_short_write(back));
    ok = ok && wrote && noted(calls.load()->sync(back) == 0);
    if (ok)
        ok = noted(reads_back_as(back, mode, sink.bytes));
    else
        close(back);
    return commit(temp, path, ok);
}

bool is_temp_name_of(const std::string &name, const std::function<bool(const std::string &stored)> &ours)
{
    const std::string tail = ".tmp";
    if (name.size() <= tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    std::string base = name.substr(0, name.size() - tail.size());
    if (ours(base))
        return true;   // an earlier version's "<path>.tmp"
    size_t at = base.size() > (size_t)UNIQUE_LEN + 1 ? base.size() - UNIQUE_LEN - 1 : 0;
    return at > 0 && base[at] == '.' && is_unique_part(base, at + 1) && ours(base.substr(0, at));
}

int remove_stale_temporaries(const std::string &dir,
                             const std::function<bool(const std::string &stored)> &ours)
{
    DIR *d = opendir(dir.c_str());
    if (!d)
        return 0;
    int removed = 0;
    while (struct dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (!is_temp_name_of(name, ours))
            continue;
        std::string path = dir + name;
        struct stat st;
        // only files the saves made: a folder or a link at such a name stays
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path.c_str()) == 0) {
            log2file(" removed stale temporary file \"%s\"", path.c_str());
            removed++;
        }
    }
    closedir(d);
    return removed;
}
