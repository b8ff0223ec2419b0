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

// The attributes the library gives an entry on this system.
int attributes_of(const char *name, const struct stat &st)
{
    int attrib = 0;
    const uid_t euid = geteuid();
    if (euid != 0) {
        mode_t write_bit = st.st_uid == euid ? S_IWUSR : st.st_gid == getegid() ? S_IWGRP : S_IWOTH;
        if (!(st.st_mode & write_bit))
            attrib |= FA_RDONLY;
    }
    if (S_ISDIR(st.st_mode))
        attrib |= FA_DIREC;
    if (name[0] == '.' && (name[1] != '.' || name[2] != 0))
        attrib |= FA_HIDDEN;
    return attrib;
}

const char *last_part(const char *path)
{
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
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    const int a = attributes_of(last_part(name.c_str()), st);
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

int bytes_for_each_file_ex(const char *pattern, int in_attrib, int out_attrib,
                           int (*callback)(const char *filename, int attrib, void *param), void *param)
{
    const char *match = last_part(pattern);
    const std::string folder(pattern, match - pattern);
    DIR *d = opendir(folder.empty() ? "." : folder.c_str());
    if (!d)
        return 0;
    int count = 0;
    while (struct dirent *e = readdir(d)) {
        if (fnmatch(match, e->d_name, 0) != 0)
            continue;
        const std::string path = folder + e->d_name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0)
            continue;
        const int a = attributes_of(e->d_name, st);
        if ((a & in_attrib) != in_attrib || (a & out_attrib))
            continue;
        if (callback(path.c_str(), a, param) != 0)
            break;
        count++;
    }
    closedir(d);
    return count;
}
