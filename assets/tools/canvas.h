// Small float RGBA canvas with antialiased shapes, used to draw the game's
// pictures before they are handed to Allegro as bitmaps.
#pragma once
#include <allegro.h>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct RGBAf {
    float r = 0, g = 0, b = 0, a = 0;  // straight (not premultiplied) colour
};

inline RGBAf rgb(int r, int g, int b, float a = 1.0f)
{
    return RGBAf{r / 255.0f, g / 255.0f, b / 255.0f, a};
}
inline RGBAf mix(const RGBAf &x, const RGBAf &y, float t)
{
    return RGBAf{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
                 x.a + (y.a - x.a) * t};
}
inline RGBAf scale_rgb(const RGBAf &c, float k)
{
    return RGBAf{c.r * k, c.g * k, c.b * k, c.a};
}
inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float smooth(float e0, float e1, float x)
{
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Deterministic hash noise in [0,1).
inline float hash2(int x, int y, int seed = 0)
{
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + (uint32_t)seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffffff) / 16777216.0f;
}
float value_noise(float x, float y, int seed);
float fbm(float x, float y, int seed, int octaves = 4);

typedef std::function<float(float, float)> Sdf;        // signed distance, <0 inside
typedef std::function<RGBAf(float, float)> Paint;      // colour at a point

inline Paint solid(RGBAf c)
{
    return [c](float, float) { return c; };
}
Paint vgrad(float y0, float y1, RGBAf top, RGBAf bottom);
Paint hgrad(float x0, float x1, RGBAf left, RGBAf right);

// Shapes
Sdf sd_circle(float cx, float cy, float r);
Sdf sd_box(float x0, float y0, float x1, float y1, float radius = 0);
Sdf sd_segment(float ax, float ay, float bx, float by, float r);
Sdf sd_polygon(std::vector<float> pts);  // x0,y0,x1,y1,...
Sdf sd_ellipse(float cx, float cy, float rx, float ry);
Sdf sd_star(float cx, float cy, float r_out, float r_in, int points, float rot = 0);
Sdf sd_union(Sdf a, Sdf b);
Sdf sd_subtract(Sdf a, Sdf b);
Sdf sd_intersect(Sdf a, Sdf b);
Sdf sd_offset(Sdf a, float d);  // grow by d

struct Canvas {
    int w = 0, h = 0;
    std::vector<RGBAf> px;
    Canvas() {}
    Canvas(int w_, int h_, RGBAf fill = RGBAf()) : w(w_), h(h_), px((size_t)w_ * h_, fill) {}
    RGBAf &at(int x, int y) { return px[(size_t)y * w + x]; }
    const RGBAf &at(int x, int y) const { return px[(size_t)y * w + x]; }
    void blend(int x, int y, RGBAf c, float cover);     // source-over with coverage
    void fill_rect(int x0, int y0, int x1, int y1, const Paint &p); // x1,y1 exclusive
    // Fills a shape; aa is the edge width in pixels.
    void fill(const Sdf &s, const Paint &p, float aa = 1.0f);
    void fill_bbox(const Sdf &s, const Paint &p, int bx0, int by0, int bx1, int by1, float aa = 1.0f);
    // Outline ring of the shape, width wd centred outside the edge by default.
    void stroke(const Sdf &s, const Paint &p, float wd, float aa = 1.0f);
    void draw(const Canvas &src, int dx, int dy, float opacity = 1.0f);  // source-over
    Canvas sub(int x, int y, int w, int h) const;
    Canvas scaled(int nw, int nh) const;  // box/bilinear resample
    Canvas hflip() const;
};

// Coverage mask (one float per pixel) with offset, e.g. a rendered text.
struct Mask {
    int w = 0, h = 0;
    std::vector<float> v;
    Mask() {}
    Mask(int w_, int h_) : w(w_), h(h_), v((size_t)w_ * h_, 0.0f) {}
    float get(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return v[(size_t)y * w + x];
    }
    Mask dilate(float r) const;
    Mask blur(int r) const;
};
void paint_mask(Canvas &c, const Mask &m, int dx, int dy, const Paint &p, float opacity = 1.0f);

// ---- Text through FreeType -------------------------------------------------
struct TextFace;
TextFace *open_face(const std::string &path);
void close_faces();
// Renders text with its baseline at y = ascent; returns the mask, fills adv widths.
Mask render_text(TextFace *f, int px_size, const std::string &text, int *baseline = nullptr,
                 bool mono = false, float tracking = 0);
int text_width(TextFace *f, int px_size, const std::string &text, float tracking = 0);

struct TextStyle {
    Paint fill = solid(rgb(255, 255, 255));
    RGBAf outline = rgb(20, 20, 40);
    float outline_w = 0;
    RGBAf shadow = rgb(0, 0, 0, 0.5f);
    int shadow_dx = 0, shadow_dy = 0;
    float glow = 0;
    RGBAf glow_col = rgb(255, 255, 255, 0.5f);
};
// Draws styled text with its top-left corner at (x, y) of the mask box; the fill
// paint is evaluated in the text's own coordinates (0..w, 0..h of the mask).
void draw_text(Canvas &c, TextFace *f, int px_size, const std::string &text, int x, int y,
               const TextStyle &st, float tracking = 0);
// Centred on cx.
void draw_text_c(Canvas &c, TextFace *f, int px_size, const std::string &text, int cx, int y,
                 const TextStyle &st, float tracking = 0);

// ---- Allegro exchange ------------------------------------------------------
// Makes a 24-bit bitmap; pixels under alpha 0.5 become the mask colour.
BITMAP *to_bitmap(const Canvas &c, bool masked);
Canvas from_bitmap(BITMAP *b);  // magenta -> transparent
void save_canvas(const Canvas &c, const std::string &path, bool masked);

// Draws one glyph's coverage into m with the pen at (pen_x, baseline); answers
// the advance in pixels. face_metrics gives the ascent and descent.
int render_glyph(TextFace *f, int px_size, int ch, bool mono, Mask &m, int pen_x, int baseline);
void face_metrics(TextFace *f, int px_size, int *ascent, int *descent);
