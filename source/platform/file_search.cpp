// Finding files by their bytes, with the library's attributes.
#include "platform/file_search.h"

#include <allegro.h>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The attributes the library gives an entry on this system, for a process of euid.
int attributes_of(const char *name, const struct stat &st, uid_t euid)
{
    // Root (euid 0) is never marked read-only. Otherwise the write bit is the owner's when the
    // process owns the entry, else the group's when its effective group owns it, else the others'
    // bit.
    int attrib = 0;
    if (euid != 0) {
        mode_t write_bit = st.st_uid == euid ? S_IWUSR : st.st_gid == getegid() ? S_IWGRP : S_IWOTH;
        if (!(st.st_mode & write_bit))
            attrib |= FA_RDONLY;
    }
    if (S_ISDIR(st.st_mode))
        attrib |= FA_DIREC;
    // Only ".." itself escapes this: ".x", "..." and "." are all marked hidden.
    if (name[0] == '.' && (name[1] != '.' || name[2] != 0))
        attrib |= FA_HIDDEN;
    return attrib;
}

const char *last_part(const char *path)
{
    // With no separator the whole path is the name; "a/b/" gives an empty name.
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

} // namespace

int bytes_file_exists(const char *path, int attrib, int *aret)
{
    struct stat st;
    if (!path || !path[0] || stat(path, &st) != 0)
        return 0;
    // a folder named with its separator: its attributes are the folder's own
    std::string name(path);
    // "/tmp/" becomes "/tmp", so the folder's own name "tmp" decides hidden; the size check keeps
    // "/" itself whole.
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    const int a = attributes_of(last_part(name.c_str()), st, geteuid());
    // Any attribute outside attrib refuses the entry, so bytes_exists refuses folders and hidden
    // names.
    if (a & ~attrib)
        return 0;
    if (aret)
        *aret = a;
    return 1;
}

int bytes_exists(const char *path)
{
    return bytes_file_exists(path, FA_ARCH | FA_RDONLY, nullptr);
}

int bytes_for_each_entry(const char *pattern, int in_attrib, int out_attrib,
                         int (*callback)(const char *filename, int attrib, const struct stat &st, void *param),
                         void *param)
{
    const char *match = last_part(pattern);
    // A plain "*" takes every entry without calling fnmatch.
    const bool everything = strcmp(match, "*") == 0;
    std::string path(pattern, match - pattern);
    const size_t folder_length = path.size();
    DIR *d = opendir(path.empty() ? "." : path.c_str());
    if (!d)
        return 0;
    const uid_t euid = geteuid();
    int count = 0;
    while (struct dirent *e = readdir(d)) {
        if (!everything && fnmatch(match, e->d_name, 0) != 0)
            continue;
        // The buffer is cut back to the folder part, so each pass reuses it for one entry's full
        // path.
        path.resize(folder_length);
        path += e->d_name;
        struct stat st;
        // stat follows links, so an entry that has vanished or a broken link is skipped.
        if (stat(path.c_str(), &st) != 0)
            continue;
        const int a = attributes_of(e->d_name, st, euid);
        if ((a & in_attrib) != in_attrib || (a & out_attrib))
            continue;
        // The entry whose callback stops the walk is not counted.
        if (callback(path.c_str(), a, st, param) != 0)
            break;
        count++;
    }
    closedir(d);
    return count;
}

namespace {
// Carries the three-argument callback and its param through the void pointer. This lets a
// capture-less lambda forward to it and drop the stat; cb lives on the stack for the whole walk.
struct Library_callback {
    int (*callback)(const char *filename, int attrib, void *param);
    void *param;
};
} // namespace

int bytes_for_each_file_ex(const char *pattern, int in_attrib, int out_attrib,
                           int (*callback)(const char *filename, int attrib, void *param), void *param)
{
    Library_callback cb{callback, param};
    return bytes_for_each_entry(pattern, in_attrib, out_attrib,
                                [](const char *filename, int attrib, const struct stat &, void *p) {
                                    const Library_callback *c = (const Library_callback *)p;
                                    return c->callback(filename, attrib, c->param);
                                }, &cb);
}
