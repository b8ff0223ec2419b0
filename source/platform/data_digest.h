// The data files' digests: the build records each packed file's size and digest in
// "data/digests.txt" beside them, and start-up compares before the library reads a file,
// because the library's data-file loader crashes on damaged files instead of failing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The list's name inside the data folder.
#define DATA_DIGEST_LIST "digests.txt"

// 64-bit FNV-1a over the bytes: catches flips and truncations, not forgery.
uint64_t data_digest(const unsigned char *bytes, size_t len);

// The list's line for one file: "<16 hex digits> <size> <name>\n".
std::string data_digest_line(const char *name, const unsigned char *bytes, size_t len);

// True when list (the list file's text) has a line for name whose size and digest are
// those of bytes.
bool data_digest_matches(const std::string &list, const char *name, const unsigned char *bytes, size_t len);

// Reads folder + DATA_DIGEST_LIST and folder + name (folder ends with a separator): true
// when the file is a regular file matching its line. A missing list or line fails.
bool data_file_verified(const std::string &folder, const char *name);
