// The plain letters of the Latin ranges, for the fonts that have only ASCII.
#include "data/shown_name.h"

namespace {

// U+00C0..U+00FF, one entry each; the few that read as two letters have them.
const char *const LATIN1[64] = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O", "O", "O", "O", "O", "x", "O", "U", "U", "U", "U", "Y", "Th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "?", "o", "u", "u", "u", "u", "y", "th", "y",
};

// U+0100..U+017F, one letter each.
const char LATIN_EXTENDED_A[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(sizeof LATIN_EXTENDED_A == 129, "one letter for each of U+0100..U+017F");

// The length of the UTF-8 sequence at s[i] and its code point; 0 when none starts there.
size_t utf8_at(const std::string &s, size_t i, unsigned *code)
{
    const unsigned char c = (unsigned char)s[i];
    size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
    if (c >= 0xF5 || len == 0 || i + len > s.size())
        return 0;
    unsigned cp = c & (0x7F >> len);
    for (size_t k = 1; k < len; k++) {
        const unsigned char t = (unsigned char)s[i + k];
        if ((t & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (t & 0x3F);
    }
    // overlong forms, surrogates and code points past U+10FFFF are no UTF-8
    static const unsigned least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0;
    *code = cp;
    return len;
}

std::string letter(unsigned cp)
{
    if (cp >= 0xC0 && cp <= 0xFF)
        return LATIN1[cp - 0xC0];
    if (cp >= 0x100 && cp <= 0x17F)
        return std::string(1, LATIN_EXTENDED_A[cp - 0x100]);
    return "?";
}

} // namespace

std::string shown_name(const std::string &bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char c = (unsigned char)bytes[i];
        if (c >= 0x20 && c < 0x7F) {
            out += (char)c;
            i++;
            continue;
        }
        unsigned cp = 0;
        const size_t len = c >= 0x80 ? utf8_at(bytes, i, &cp) : 0;
        if (len) {
            out += letter(cp);
            i += len;
        } else {
            out += c >= 0xC0 ? letter(c) : "?";
            i++;
        }
    }
    return out;
}
