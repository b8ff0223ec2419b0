// Log file and the program's fixed paths.
#include "platform/directories.h"
#include "platform/file_search.h"
#include "platform/regular_file.h"

#include <allegro.h>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

char last_log[256];

static std::mutex sLogMutex;
static char logfilename[1024];
// the ad thread logs too
static std::atomic<int> log_silent{0};
// The log stays open between entries (guarded by sLogMutex): each entry is one write of its
// own, so a killed game leaves every entry written, and appends, so other writers' lines
// and an emptying from outside are kept.
static int log_fd = -1;
static dev_t log_dev;
static ino_t log_ino;

void set_log_silent(int silent) { log_silent = silent; }

// The log for appending, with sLogMutex held, or -1. A FIFO or device at the log's name
// would block or swallow it, a link would carry it out of the folder: only a plain file of
// our own. The open one serves while the name still leads, by no link, to that very file
// with no second name; otherwise the name is opened anew.
static int open_log()
{
    if (!logfilename[0])
        get_logfile_path(logfilename, sizeof logfilename);
    struct stat st;
    if (log_fd >= 0) {
        if (lstat(logfilename, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
            st.st_dev == log_dev && st.st_ino == log_ino)
            return log_fd;
        close(log_fd);
    }
    log_fd = open_own_append(logfilename, &st);
    if (log_fd >= 0) {
        log_dev = st.st_dev;
        log_ino = st.st_ino;
    }
    return log_fd;
}

static void write_whole(int fd, const char *text, size_t n)
{
    while (n > 0) {
        ssize_t w = write(fd, text, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        text += w;
        n -= (size_t)w;
    }
}

void log2file(const char *format, ...)
{
    if (log_silent.load())
        return;
    std::lock_guard<std::mutex> lock(sLogMutex);
    int fd = open_log();
    if (fd < 0)
        return;
    // The entry and its line end go out in one write.
    char small[512];
    std::string large;
    char *text = small;
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(small, sizeof small - 1, format, ap);
    va_end(ap);
    if (n < 0)
        n = 0;
    if ((size_t)n >= sizeof small - 1) {
        large.resize((size_t)n + 1);
        va_start(ap, format);
        vsnprintf(&large[0], (size_t)n + 1, format, ap);
        va_end(ap);
        text = &large[0];
    }
    const size_t kept = (size_t)n < sizeof last_log ? (size_t)n : sizeof last_log - 1;
    memcpy(last_log, text, kept);
    last_log[kept] = 0;
    text[n] = '\n';
    write_whole(fd, text, (size_t)n + 1);
}

void start_log(const char *text)
{
    std::lock_guard<std::mutex> lock(sLogMutex);
    // Emptied only once known to be a plain file: an open with truncation would act first.
    int fd = open_log();
    if (fd < 0)
        return;
    if (ftruncate(fd, 0) == 0) {
        std::string line = std::string(text) + "\n";
        write_whole(fd, line.c_str(), line.size());
    }
}

void copy_last_log(char *dest, size_t size)
{
    std::lock_guard<std::mutex> lock(sLogMutex);
    if (size)
        snprintf(dest, size, "%s", last_log);
}

static int fill(char *buffer, size_t buflen, const char *text)
{
    if (buflen)
        snprintf(buffer, buflen, "%s", text);
    return 1;
}

int get_logfile_path(char *buffer, size_t buflen) { return fill(buffer, buflen, "log.txt"); }
int get_configfile_path(char *buffer, size_t buflen) { return fill(buffer, buflen, "tower.cfg"); }
int get_profiles_dir(char *buffer, size_t buflen) { return fill(buffer, buflen, "profiles"); }
int get_adcache_dir(char *buffer, size_t buflen) { return fill(buffer, buflen, "cache/"); }

int get_profile_dir_for_profile(char *buffer, size_t buflen, const char *profile)
{
    char dir[1024];
    get_profiles_dir(dir, sizeof dir);
    if (buflen)
        snprintf(buffer, buflen, "%s/%s/", dir, profile);
    return 1;
}

int get_character_dir(char *buffer, size_t buflen, const char *charactername)
{
    if (!buflen)
        return 0;
    snprintf(buffer, buflen, "characters/%s/", charactername);
    return bytes_file_exists(buffer, FA_DIREC | FA_ARCH | FA_RDONLY | FA_HIDDEN | FA_SYSTEM, nullptr);
}

int get_custom_characters_dir(char *buffer, size_t buflen)
{
    // There is no second characters folder on this platform.
    if (buflen)
        buffer[0] = 0;
    return 0;
}

void myDeleteFile(char *path, char *file)
{
    char full[2048];
    snprintf(full, sizeof full, "%s%s", path, file);
    delete_file(full);
}

int is_safe_file_name(const char *name, size_t maxlen)
{
    size_t n = strnlen(name, maxlen + 1);
    if (n == 0 || n > maxlen || name[0] == '.')
        return 0;
    for (size_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)name[i];
        if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':')
            return 0;
    }
    return 1;
}
