// Names and values cut to their column on screen; what is stored is never cut.
#pragma once

#include <functional>
#include <string>

struct FONT;   // Allegro's font, kept out of this header

// The text as it is when it fits `width`, else its longest start that fits with "..."
// after it; "" when not even "..." fits. `measure` answers a text's width in pixels.
std::string fit_text(const std::string &text, int width,
                     const std::function<int(const std::string &)> &measure);

// The same in an Allegro font, of the text as the font shows it (shown_name).
std::string fit_text(FONT *font, const std::string &text, int width);

// The text as it is when it fits `width`, else "..." and its longest end that fits: a field
// being typed into shows where the typing goes. "" when not even "..." fits.
std::string fit_text_end(const std::string &text, int width,
                         const std::function<int(const std::string &)> &measure);
std::string fit_text_end(FONT *font, const std::string &text, int width);
