// Names and values cut to their column on screen.
#include "draw/text_fit.h"

#include "data/most_that_fit.h"
#include "data/shown_name.h"

#include <allegro.h>

static const char ELLIPSIS[] = "...";

std::string fit_text(const std::string &text, int width,
                     const std::function<int(const std::string &)> &measure)
{
    if (measure(text) <= width)
        return text;
    const size_t lo = most_that_fit(text.size(), [&](size_t n) { return measure(text.substr(0, n) + ELLIPSIS) <= width; });
    std::string start = text.substr(0, lo);
    if (lo == 0 && measure(ELLIPSIS) > width)
        return std::string();
    // "Anna ..." reads as a gap: the dots go right after the last letter.
    while (!start.empty() && start.back() == ' ')
        start.pop_back();
    return start + ELLIPSIS;
}

std::string fit_text(FONT *font, const std::string &text, int width)
{
    if (!font)
        return text;
    // measured as it is drawn: a name's bytes beyond ASCII as the font can show them
    return fit_text(shown_name(text), width, [font](const std::string &s) { return text_length(font, s.c_str()); });
}

std::string fit_text_end(const std::string &text, int width,
                         const std::function<int(const std::string &)> &measure)
{
    if (measure(text) <= width)
        return text;
    const size_t lo = most_that_fit(
        text.size(), [&](size_t n) { return measure(ELLIPSIS + text.substr(text.size() - n)) <= width; });
    if (lo == 0 && measure(ELLIPSIS) > width)
        return std::string();
    return ELLIPSIS + text.substr(text.size() - lo);
}

std::string fit_text_end(FONT *font, const std::string &text, int width)
{
    if (!font)
        return text;
    return fit_text_end(shown_name(text), width,
                        [font](const std::string &s) { return text_length(font, s.c_str()); });
}
