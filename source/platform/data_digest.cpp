/*
 * Computes a 64-bit FNV-1a digest, formats it with the size and name as one list line, and checks
 * a file by building that line and looking for an identical one in the list. data_file_verified
 * reads both the list and the data file whole before comparing.
 */
#include "platform/data_digest.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/regular_file.h"

uint64_t data_digest(const unsigned char *bytes, size_t len)
{
    // Each byte is XORed in before the multiply; an empty input returns the start value unchanged.
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < len; i++) {
        h ^= bytes[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string data_digest_line(const char *name, const unsigned char *bytes, size_t len)
{
    char head[64];
    snprintf(head, sizeof head, "%016" PRIx64 " %zu ", data_digest(bytes, len), len);
    return head + std::string(name) + "\n";
}

bool data_digest_matches(const std::string &list, const char *name, const unsigned char *bytes, size_t len)
{
    const std::string wanted = data_digest_line(name, bytes, len);
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find('\n', at);
        size_t stop = end == std::string::npos ? list.size() : end + 1;
        // Only a whole line, newline included, matches, so a last line without its newline never
        // does.
        if (list.compare(at, stop - at, wanted) == 0)
            return true;
        at = stop;
    }
    return false;
}

// The whole of a regular file, or false.
static bool read_file(const std::string &path, std::string &out)
{
    FILE *f = fopen_regular(path.c_str(), "rb");
    if (!f)
        return false;
    char chunk[65536];
    size_t n;
    out.clear();
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        out.append(chunk, n);
    // The loop also stops on a read error, so ferror tells a full read from a cut one.
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

bool data_file_verified(const std::string &folder, const char *name)
{
    std::string list, bytes;
    if (!read_file(folder + DATA_DIGEST_LIST, list) || !read_file(folder + name, bytes))
        return false;
    return data_digest_matches(list, name, (const unsigned char *)bytes.data(), bytes.size());
}
