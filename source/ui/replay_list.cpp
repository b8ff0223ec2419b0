// The replay browser's listing: one folder's sub-folders and replay files, sorted by name
// or by a stored result.
#include "ui/replay_list.h"

#include <allegro.h>
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include "platform/directories.h"
#include "platform/file_search.h"
#include "records/options.h"
#include "replay/replay.h"

Treplay_post vkr_file_list[MAX_VKR_FILES];
int num_vkr_files = 0;

static void clear_post(Treplay_post *p)
{
    p->full_path.clear();
    p->full_path.shrink_to_fit();
    p->directory = p->parent = 0;
    p->version = 0;
    p->score = p->floor = p->combo = 0;
}

void clear_file_list()
{
    for (int i = 0; i < num_vkr_files; i++)
        clear_post(&vkr_file_list[i]);
    num_vkr_files = 0;
}

// The name part of a path the scan gives ("folder/name").
static const char *name_of(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// A name ending in ".vkr", in any case. Only the name is looked at, byte by byte.
static bool has_replay_extension(const char *name)
{
    const char *dot = strrchr(name, '.');
    return dot && strcasecmp(dot + 1, "vkr") == 0;
}

int add_vkr_file(const char *filename, int attrib, const struct stat &st, void *)
{
    if (num_vkr_files >= MAX_VKR_FILES)
        return 0;
    const char *name = name_of(filename);
    if (strcmp(name, ".") == 0)
        return 0;
    Treplay_post *p = &vkr_file_list[num_vkr_files];
    if (attrib & FA_DIREC) {
        clear_post(p);
        p->full_path = filename;
        p->directory = 1;
        p->parent = strcmp(name, "..") == 0;
        num_vkr_files++;
        return 0;
    }
    // A FIFO or a device of that name is no replay, and reading it could hold the browser:
    // the scan's own look at the entry tells, before anything opens it.
    if (!has_replay_extension(name) || !S_ISREG(st.st_mode))
        return 0;
    // One read of the header gives both whether it is listed and what it sorts by.
    const int sort = options.sort_method >= 2 && options.sort_method <= 4 ? options.sort_method : 0;
    Treplay_values v;
    int code = probe_replay_header(filename, sort, &v);
    if (code == -1 || code == -1000)
        return 0;
    clear_post(p);
    p->full_path = filename;
    p->version = (code == -1001 || code == -1130) ? -1000 - code : 0;
    // An older file sorts by its code, below every current replay.
    p->score = code ? code : v.score;
    p->combo = code ? code : v.combo;
    p->floor = code ? code : v.floor;
    num_vkr_files++;
    return 0;
}

// The stored value a sort by value compares (read at the rescan).
static int32_t sort_value(const Treplay_post *p)
{
    switch (options.sort_method) {
    case 2: return p->score;
    case 3: return p->combo;
    default: return p->floor;
    }
}

static int compare_paths(const Treplay_post *c, const Treplay_post *d)
{
    int r = strcasecmp(c->full_path.c_str(), d->full_path.c_str());
    if (r == 0) r = strcmp(c->full_path.c_str(), d->full_path.c_str());
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int my_strcmp(const Treplay_post *c, const Treplay_post *d)
{
    if (c->directory != d->directory)
        return c->directory ? -1 : 1;
    if (c->directory) {
        // ".." heads the folders even before names that sort below '.'.
        if (c->parent != d->parent)
            return c->parent ? -1 : 1;
        return compare_paths(c, d);
    }
    if (options.sort_method >= 2 && options.sort_method <= 4) {
        int32_t a = sort_value(c), b = sort_value(d);
        if (a != b)
            return a > b ? -1 : 1;   // highest first
    }
    return compare_paths(c, d);
}

void update_file_list(const char *path)
{
    clear_file_list();
    std::string pattern = path;
    // path carries its own separator; add one only when it does not
    if (!pattern.empty() && pattern.back() != '/' && pattern.back() != OTHER_PATH_SEPARATOR)
        pattern += '/';
    const std::string folder = pattern;
    pattern += '*';
    // The listing holds the first entries the folder gives: once it is full, no later
    // entry could change it, and each would cost a look at the file.
    bytes_for_each_entry(pattern.c_str(), 0, 0,
                         [](const char *filename, int attrib, const struct stat &st, void *param) {
                             add_vkr_file(filename, attrib, st, param);
                             return num_vkr_files >= MAX_VKR_FILES ? 1 : 0;
                         }, nullptr);
    // A folder that cannot be listed still offers the way back.
    bool has_parent = false;
    for (int i = 0; i < num_vkr_files; i++)
        has_parent = has_parent || vkr_file_list[i].parent;
    struct stat st;
    if (!has_parent && num_vkr_files < MAX_VKR_FILES && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        Treplay_post *p = &vkr_file_list[num_vkr_files++];
        clear_post(p);
        p->full_path = folder + "..";
        p->directory = p->parent = 1;
    }
    std::sort(vkr_file_list, vkr_file_list + num_vkr_files,
              [](const Treplay_post &a, const Treplay_post &b) { return my_strcmp(&a, &b) < 0; });
}
