// Finding files by their bytes. The library's own search (exists, file_exists,
// for_each_file_ex) converts every name it is handed to UTF-8, and every name it answers
// back from it, whatever the file-name encoding: with 8-bit texts a name beyond ASCII
// comes out changed. These answer as the library's do, on the names as they are.
#pragma once

struct stat;

// A file or folder at path whose attributes (FA_DIREC, FA_RDONLY, FA_HIDDEN) all lie in
// attrib; its attributes into *aret when given. As the library's file_exists.
int bytes_file_exists(const char *path, int attrib, int *aret);

// A file (no folder, no hidden name) at path. As the library's exists.
int bytes_exists(const char *path);

// Calls callback with "folder/name" for each entry of the pattern's folder whose name
// matches its last part (wildcards "*" and "?"), that has every attribute of in_attrib and
// none of out_attrib; "." and ".." included. A callback's non-zero answer stops the walk.
// Answers how many calls answered 0. As the library's for_each_file_ex.
int bytes_for_each_file_ex(const char *pattern, int in_attrib, int out_attrib,
                           int (*callback)(const char *filename, int attrib, void *param), void *param);

// As bytes_for_each_file_ex, handing the callback the entry's stat too (links followed),
// for a caller that needs to know more of it than the attributes without asking again.
int bytes_for_each_entry(const char *pattern, int in_attrib, int out_attrib,
                         int (*callback)(const char *filename, int attrib, const struct stat &st, void *param),
                         void *param);
