// The replay browser's listing: one folder's sub-folders and replay files, sorted by name
// or by a stored result.
#pragma once
#include <cstdint>
#include <string>

struct stat;

// One entry of the listing.
struct Treplay_post {
    std::string full_path;   // the scanned folder, a separator and the entry's name
    uint8_t directory;       // 1 for a folder
    uint8_t parent;          // 1 for ".."
    int32_t version;         // 0 current (and folders), 1 or 130 for older files
    int32_t score, floor, combo;  // sort values, read at the rescan
};

#define MAX_VKR_FILES 1024

extern Treplay_post vkr_file_list[MAX_VKR_FILES];
extern int num_vkr_files;

// Empties the listing, scans path (ending with a separator) and sorts it by
// options.sort_method (1 name, 2 score, 3 combo, 4 floor).
void update_file_list(const char *path);
// Empties the listing.
void clear_file_list();
// The scan's callback: lists folders and replay files (st: the entry as the scan found it,
// links followed); always 0 (the scan goes on).
int add_vkr_file(const char *filename, int attrib, const struct stat &st, void *param);
// The listing's order: negative when c comes first, positive when d does.
int my_strcmp(const Treplay_post *c, const Treplay_post *d);
