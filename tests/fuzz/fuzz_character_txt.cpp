// Fuzzes the character text-file reader: whole-line reading, tag values, and the
// rule that a value never leaves the character's folder.
#include <allegro.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "characters/custom.h"

static const char *const tags[] = {
    "[frames]", "[datafile]", "[greeting]", "[edge]", "[pause]",
    "[death]",  "[jumplo]",   "[jumpmed]",  "[jumphi]", "[bgmusic]",
};

// Returns true when the value starts with a slash or backslash, or has a component that is exactly
// "..". For example, "a/../b" has ".." between the separators at index 1 and 4, so it returns
// true, while "a..b" has no separator around its dots and returns false.
static bool leaves_folder(const std::string &v)
{
    if (!v.empty() && (v[0] == '/' || v[0] == '\\'))
        return true;
    size_t start = 0;
    // Running to i == size treats the end of the string as one more separator, so a trailing ".."
    // is caught too.
    for (size_t i = 0; i <= v.size(); i++) {
        if (i == v.size() || v[i] == '/' || v[i] == '\\') {
            if (i - start == 2 && v.compare(start, 2, "..") == 0)
                return true;
            start = i + 1;
        }
    }
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = false;
    if (!started) {
        set_uformat(U_ASCII);
        install_allegro(SYSTEM_NONE, &errno, atexit);
        started = true;
    }
    if (size == 0)
        return 0;

    for (const char *tag : tags) {
        // Each tag gets a fresh stream, so every search starts from the first byte of the input.
        FILE *f = fmemopen((void *)data, size, "r");
        if (!f)
            return 0;
        std::string value;
        if (find_tag_value(f, tag, value)) {
            // An abort marks a fuzzer finding: the value leaves the folder, is longer than 1023
            // bytes, or holds whitespace.
            if (leaves_folder(value) || value.size() > 1023)
                abort();
            if (value.find_first_of(" \t\r\n") != std::string::npos)
                abort();
        }
        fclose(f);
    }

    FILE *f = fmemopen((void *)data, size, "r");
    if (!f)
        return 0;
    std::string line;
    bool overlong;
    while (read_text_line(f, line, overlong)) {
        if (line.size() > 1023 || line.find('\n') != std::string::npos)
            abort();
        // Tags are looked up in a writable copy of the line.
        std::string copy = line;
        for (const char *tag : tags) {
            char *v = get_string_data(tag, &copy[0]);
            if (v)
                clear_trailing_whitespace(v);
        }
    }
    fclose(f);
    return 0;
}
