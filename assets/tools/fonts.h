// Renders a TrueType face into an Allegro font grid picture plus the script
// the dat tool imports it from (characters 32..126, then 0xA4).
#pragma once
#include "canvas.h"
#include <string>

struct FontSpec {
    std::string face_path;
    int px_size = 12;
    bool mono = false;          // one ink colour, recoloured by the game
    int height = 0;             // cell height (0: from the face)
    int top_pad = 0;            // rows above the ascent
    TextStyle style;            // colour fonts only
    float tracking = 0;
    int spacer_width = 0;       // width of the '\' spacer (0: a quarter em)
    bool check_mark_percent = false;  // '%' drawn as the "done" mark
    bool icon_braces = false;   // '{' '}' as list marks instead of bar steps
};

// Writes <stem>.bmp/.pcx and <stem>.txt; returns the script's path.
std::string write_font(const FontSpec &font_spec, const std::string &stem, Canvas *preview = nullptr);
