// Log file and the program's fixed paths.
#include "platform/directories.h"
#include "platform/file_search.h"
#include "platform/regular_file.h"

#include <allegro.h>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

char last_log[256];

static std::mutex sLogMutex;
static char logfilename[1024];
// the ad thread logs too
static std::atomic<int> log_silent{0};

void set_log_silent(int silent) { log_silent = silent; }

// The log opened for appending, with sLogMutex held. A FIFO or device at the log's name
// would block or swallow it, a link would carry it out of the folder: only a plain file of
// our own.
static FILE *open_log()
{
    if (!logfilename[0])
        get_logfile_path(logfilename, sizeof logfilename);
    return fopen_regular_append(logfilename);
}

void log2file(const char *format, ...)
{
    if (log_silent.load())
        return;
    std::lock_guard<std::mutex> lock(sLogMutex);
    FILE *f = open_log();
    if (!f)
        return;
    va_list ap, ap2;
    va_start(ap, format);
    va_copy(ap2, ap);
    vfprintf(f, format, ap);
    vsnprintf(last_log, sizeof last_log, format, ap2);
    va_end(ap2);
    va_end(ap);
    fputc('\n', f);
    fclose(f);
}

void start_log(const char *text)
{
    std::lock_guard<std::mutex> lock(sLogMutex);
    // Emptied only once known to be a plain file: an open with truncation would act first.
    FILE *f = open_log();
    if (!f)
        return;
    if (ftruncate(fileno(f), 0) == 0)
        fprintf(f, "%s\n", text);
    fclose(f);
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
