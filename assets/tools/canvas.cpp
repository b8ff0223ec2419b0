/*
 * Provides the raster toolkit the art code builds on: smooth noise, gradient paints,
 * signed-distance shapes and their combinators, a float RGBA Canvas with source-over blending,
 * coverage Masks, FreeType text and Allegro bitmap conversion. A shape is a closure returning
 * signed distance, negative inside; Canvas::fill samples it at each pixel centre, turns the
 * distance into coverage and blends the paint's colour by it. Text is rasterised into a Mask,
 * grown by dilate for outline and shadow, and painted with paint_mask. The FreeType library and
 * opened faces live in file-static globals, created on first use by open_face and released only by
 * close_faces.
 */
#include "canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <map>

// Blends hash values at the four lattice corners around (x, y), weighted by the smoothstep 3t² -
// 2t³ so the result is continuous with a flat slope at each integer; e.g. x = 2.5 gives u = 0.5,
// halfway between columns 2 and 3.
float value_noise(float x, float y, int seed)
{
    int xi = (int)std::floor(x), yi = (int)std::floor(y);
    float fx = x - xi, fy = y - yi;
    float u = fx * fx * (3 - 2 * fx), v = fy * fy * (3 - 2 * fy);
    float a = hash2(xi, yi, seed), b = hash2(xi + 1, yi, seed);
    float c = hash2(xi, yi + 1, seed), d = hash2(xi + 1, yi + 1, seed);
    return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v;
}

float fbm(float x, float y, int seed, int octaves)
{
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; i++) {
        sum += amp * value_noise(x, y, seed + i * 17);
        norm += amp;
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    return sum / norm;
}

Paint vgrad(float y0, float y1, RGBAf top, RGBAf bottom)
{
    // Outside the y0..y1 span, clamp01 holds the end colours.
    return [=](float, float y) { return mix(top, bottom, clamp01((y - y0) / (y1 - y0))); };
}
Paint hgrad(float x0, float x1, RGBAf left, RGBAf right)
{
    return [=](float x, float) { return mix(left, right, clamp01((x - x0) / (x1 - x0))); };
}

Sdf sd_circle(float cx, float cy, float r)
{
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}
// The box is shrunk by rad on every side and the distance reduced by rad, so the corners become
// quarter circles while the outer edges stay at x0..x1 and y0..y1. For points inside, min(max(qx,
// qy), 0) gives the negative distance to the nearest edge.
Sdf sd_box(float x0, float y0, float x1, float y1, float rad)
{
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2 - rad, hy = (y1 - y0) / 2 - rad;
    return [=](float x, float y) {
        float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - rad;
    };
}
Sdf sd_segment(float ax, float ay, float bx, float by, float r)
{
    return [=](float x, float y) {
        float pax = x - ax, pay = y - ay, bax = bx - ax, bay = by - ay;
        float l = bax * bax + bay * bay;
        // Projects the point onto the segment, clamped to its ends; a zero-length segment behaves
        // as a circle of radius r at a.
        float hh = l > 0 ? clamp01((pax * bax + pay * bay) / l) : 0;
        return std::hypot(pax - bax * hh, pay - bay * hh) - r;
    };
}
// Takes a flat list x0, y0, x1, y1, ... of at least three points and returns the distance to the
// nearest edge, negated when an even-odd crossing test puts the point inside, so concave outlines
// such as stars work.
Sdf sd_polygon(std::vector<float> p)
{
    return [p](float x, float y) {
        size_t n = p.size() / 2;
        float d = 1e30f;
        bool inside = false;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            float xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
            float ex = xj - xi, ey = yj - yi, wx = x - xi, wy = y - yi;
            float l = ex * ex + ey * ey;
            float t = l > 0 ? clamp01((wx * ex + wy * ey) / l) : 0;
            d = std::min(d, std::hypot(wx - ex * t, wy - ey * t));
            // Casts a ray toward +x: each edge straddling the point's y whose crossing lies to the
            // right flips inside.
            if (((yi > y) != (yj > y)) && (x < (xj - xi) * (y - yi) / (yj - yi) + xi)) inside = !inside;
        }
        return inside ? -d : d;
    };
}
Sdf sd_ellipse(float cx, float cy, float rx, float ry)
{
    return [=](float x, float y) {
        float nx = (x - cx) / rx, ny = (y - cy) / ry;
        float k = std::sqrt(nx * nx + ny * ny);
        // The normalised radius minus 1, scaled by the shorter semi-axis; exact on the outline and
        // for circles, an estimate elsewhere.
        return (k - 1.0f) * std::min(rx, ry);
    };
}
// Places 2n vertices π/n apart, alternating outer and inner radius and starting straight up plus
// rot; e.g. n = 5 gives ten vertices every 36°.
Sdf sd_star(float cx, float cy, float ro, float ri, int n, float rot)
{
    std::vector<float> pts;
    for (int i = 0; i < 2 * n; i++) {
        float a = rot + (float)M_PI * i / n - (float)M_PI / 2;
        float r = (i % 2) ? ri : ro;
        pts.push_back(cx + r * std::cos(a));
        pts.push_back(cy + r * std::sin(a));
    }
    return sd_polygon(pts);
}
Sdf sd_union(Sdf a, Sdf b)
{
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
Sdf sd_subtract(Sdf a, Sdf b)
{
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
Sdf sd_intersect(Sdf a, Sdf b)
{
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}
Sdf sd_offset(Sdf a, float d)
{
    // A positive d grows the shape by d; outlined relies on this for its rims.
    return [=](float x, float y) { return a(x, y) - d; };
}

// Source-over in straight alpha: the source alpha is colour alpha times coverage, the result alpha
// is sa + da(1 - sa), and each channel is the alpha-weighted sum divided by it. For example, white
// at 50% over opaque black gives alpha 1 and channels of 0.5. Pixels off the canvas are ignored,
// so callers may paint past the edges.
void Canvas::blend(int x, int y, RGBAf c, float cover)
{
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    float sa = clamp01(c.a * cover);
    if (sa <= 0) return;
    RGBAf &d = at(x, y);
    float oa = sa + d.a * (1 - sa);
    if (oa <= 0) {
        d = RGBAf();
        return;
    }
    d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
    d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
    d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
    d.a = oa;
}

void Canvas::fill_rect(int x0, int y0, int x1, int y1, const Paint &p)
{
    for (int y = std::max(0, y0); y < std::min(h, y1); y++)
        for (int x = std::max(0, x0); x < std::min(w, x1); x++) blend(x, y, p(x + 0.5f, y + 0.5f), 1);
}

void Canvas::fill_bbox(const Sdf &s, const Paint &p, int bx0, int by0, int bx1, int by1, float aa)
{
    for (int y = std::max(0, by0); y < std::min(h, by1); y++)
        for (int x = std::max(0, bx0); x < std::min(w, bx1); x++) {
            float fx = x + 0.5f, fy = y + 0.5f;
            float d = s(fx, fy);
            // aa sets the width of the antialias ramp: coverage goes from 1 to 0 as distance goes
            // from -aa/2 to +aa/2.
            float cov = clamp01(0.5f - d / aa);
            if (cov > 0) blend(x, y, p(fx, fy), cov);
        }
}

void Canvas::fill(const Sdf &s, const Paint &p, float aa)
{
    fill_bbox(s, p, 0, 0, w, h, aa);
}

void Canvas::stroke(const Sdf &s, const Paint &p, float wd, float aa)
{
    // A ring of width wd centred on the outline, half inside and half outside.
    Sdf ring = [=](float x, float y) { return std::fabs(s(x, y)) - wd / 2; };
    fill(ring, p, aa);
}

void Canvas::draw(const Canvas &src, int dx, int dy, float opacity)
{
    for (int y = 0; y < src.h; y++)
        for (int x = 0; x < src.w; x++) {
            const RGBAf &c = src.at(x, y);
            // opacity acts as coverage for every source pixel; fully transparent source pixels are
            // skipped.
            if (c.a > 0) blend(x + dx, y + dy, c, opacity);
        }
}

// Parts of the window outside this canvas keep whatever a new Canvas holds.
Canvas Canvas::sub(int x0, int y0, int sw, int sh) const
{
    Canvas r(sw, sh);
    for (int y = 0; y < sh; y++)
        for (int x = 0; x < sw; x++)
            if (x + x0 >= 0 && y + y0 >= 0 && x + x0 < w && y + y0 < h) r.at(x, y) = at(x + x0, y + y0);
    return r;
}

// Box filter: each output pixel covers an sx x sy source area, and each source pixel it touches is
// weighted by its overlap wx * wy. Colour is weighted by alpha so clear pixels don't darken edges,
// then divided by the summed alpha, while alpha is the area average; e.g. shrinking a 2 x 2 block
// of one opaque red and three clear pixels gives red at alpha 0.25.
Canvas Canvas::scaled(int nw, int nh) const
{
    Canvas r(nw, nh);
    float sx = (float)w / nw, sy = (float)h / nh;
    for (int y = 0; y < nh; y++)
        for (int x = 0; x < nw; x++) {
            // average the source area (premultiplied)
            float x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
            float R = 0, G = 0, B = 0, A = 0, n = 0;
            for (int yy = (int)y0; yy < (int)std::ceil(y1) && yy < h; yy++)
                for (int xx = (int)x0; xx < (int)std::ceil(x1) && xx < w; xx++) {
                    float wx = std::min<float>(xx + 1, x1) - std::max<float>(xx, x0);
                    float wy = std::min<float>(yy + 1, y1) - std::max<float>(yy, y0);
                    float k = wx * wy;
                    const RGBAf &c = at(xx, yy);
                    R += c.r * c.a * k;
                    G += c.g * c.a * k;
                    B += c.b * c.a * k;
                    A += c.a * k;
                    n += k;
                }
            if (A > 0) r.at(x, y) = RGBAf{R / A, G / A, B / A, A / n};
        }
    return r;
}

Canvas Canvas::hflip() const
{
    Canvas r(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) r.at(w - 1 - x, y) = at(x, y);
    return r;
}

// The result is padded by R = ceil(r) on every side, so its (0, 0) lies at (-R, -R) of the input.
// Each cell takes the maximum over the disc of input values times clamp01(r + 0.5 - d), giving a
// soft half-pixel edge.
Mask Mask::dilate(float r) const
{
    int R = (int)std::ceil(r);
    Mask m(w + 2 * R, h + 2 * R);
    for (int y = 0; y < m.h; y++)
        for (int x = 0; x < m.w; x++) {
            float best = 0;
            for (int dy = -R; dy <= R; dy++)
                for (int dx = -R; dx <= R; dx++) {
                    float d = std::hypot((float)dx, (float)dy);
                    if (d > r + 0.5f) continue;
                    float v = get(x - R + dx, y - R + dy);
                    if (v <= 0) continue;
                    float k = clamp01(r + 0.5f - d);
                    best = std::max(best, v * k);
                }
            m.v[(size_t)y * m.w + x] = best;
        }
    return m;
}

// A box blur padded by r on every side, each cell dividing by the full (2r + 1)² window count.
Mask Mask::blur(int r) const
{
    Mask m(w + 2 * r, h + 2 * r);
    for (int y = 0; y < m.h; y++)
        for (int x = 0; x < m.w; x++) {
            float s = 0;
            int n = 0;
            for (int dy = -r; dy <= r; dy++)
                for (int dx = -r; dx <= r; dx++, n++) s += get(x - r + dx, y - r + dy);
            m.v[(size_t)y * m.w + x] = s / n;
        }
    return m;
}

void paint_mask(Canvas &c, const Mask &m, int dx, int dy, const Paint &p, float opacity)
{
    for (int y = 0; y < m.h; y++)
        for (int x = 0; x < m.w; x++) {
            float v = m.v[(size_t)y * m.w + x];
            // The mask value times opacity is the coverage, and the paint is sampled in mask-local
            // coordinates, not canvas ones.
            if (v > 0) c.blend(x + dx, y + dy, p(x + 0.5f, y + 0.5f), v * opacity);
        }
}

// ---- FreeType ---------------------------------------------------------------
struct TextFace {
    FT_Face face;
};
static FT_Library ft_lib;
static bool ft_ready = false;
static std::map<std::string, TextFace *> faces;

// The library is initialised on first call and one face is cached per path, so repeated calls
// return the same pointer. A failed open prints a message and returns nullptr without caching, so
// a later call tries again.
TextFace *open_face(const std::string &path)
{
    if (!ft_ready) {
        if (FT_Init_FreeType(&ft_lib)) return nullptr;
        ft_ready = true;
    }
    auto it = faces.find(path);
    if (it != faces.end()) return it->second;
    TextFace *f = new TextFace;
    if (FT_New_Face(ft_lib, path.c_str(), 0, &f->face)) {
        delete f;
        fprintf(stderr, "cannot open font %s\n", path.c_str());
        return nullptr;
    }
    faces[path] = f;
    return f;
}

// Every pointer open_face returned becomes invalid; resetting ft_ready lets open_face start over
// afterwards.
void close_faces()
{
    for (auto &kv : faces) {
        FT_Done_Face(kv.second->face);
        delete kv.second;
    }
    faces.clear();
    if (ft_ready) FT_Done_FreeType(ft_lib);
    ft_ready = false;
}

// Sums glyph advances, stored in 26.6 fixed point and so divided by 64, plus kerning between pairs
// of known glyphs and tracking after each glyph, then drops the trailing tracking and rounds up.
// Each byte of text is looked up on its own as a character code.
int text_width(TextFace *f, int px, const std::string &text, float tracking)
{
    FT_Set_Pixel_Sizes(f->face, 0, px);
    float pen = 0;
    FT_UInt prev = 0;
    for (unsigned char ch : text) {
        FT_UInt gi = FT_Get_Char_Index(f->face, ch);
        if (prev && gi) {
            FT_Vector k;
            FT_Get_Kerning(f->face, prev, gi, FT_KERNING_DEFAULT, &k);
            pen += k.x / 64.0f;
        }
        FT_Load_Glyph(f->face, gi, FT_LOAD_DEFAULT);
        pen += f->face->glyph->advance.x / 64.0f + tracking;
        prev = gi;
    }
    // E.g. advances of 10 and 12 with tracking 2 give pen 26, and removing the last tracking
    // yields 24.
    return (int)std::ceil(pen - tracking);
}

// Rasterises text into a coverage mask as tall as ascent plus descent and 4 px wider than the
// measured width, with the baseline at row asc. Pen steps and kerning repeat text_width so the
// layout matches the measurement, and overlapping glyph pixels keep the larger coverage instead of
// summing.
Mask render_text(TextFace *f, int px, const std::string &text, int *baseline, bool mono, float tracking)
{
    FT_Set_Pixel_Sizes(f->face, 0, px);
    int asc = (int)std::ceil(f->face->size->metrics.ascender / 64.0);
    int desc = (int)std::ceil(-f->face->size->metrics.descender / 64.0);
    int wdt = text_width(f, px, text, tracking) + 4;
    Mask m(std::max(1, wdt), asc + desc);
    float pen = 0;
    FT_UInt prev = 0;
    for (unsigned char ch : text) {
        FT_UInt gi = FT_Get_Char_Index(f->face, ch);
        if (prev && gi) {
            FT_Vector k;
            FT_Get_Kerning(f->face, prev, gi, FT_KERNING_DEFAULT, &k);
            pen += k.x / 64.0f;
        }
        FT_Load_Glyph(f->face, gi, mono ? (FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) : FT_LOAD_RENDER);
        FT_GlyphSlot g = f->face->glyph;
        // The pen is rounded to a whole pixel for each glyph; bitmap_top is measured upward from
        // the baseline.
        int ox = (int)std::lround(pen) + g->bitmap_left, oy = asc - g->bitmap_top;
        for (unsigned yy = 0; yy < g->bitmap.rows; yy++)
            for (unsigned xx = 0; xx < g->bitmap.width; xx++) {
                float v;
                if (g->bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                    v = (g->bitmap.buffer[yy * g->bitmap.pitch + xx / 8] >> (7 - xx % 8)) & 1;
                else
                    v = g->bitmap.buffer[yy * g->bitmap.pitch + xx] / 255.0f;
                int X = ox + xx, Y = oy + yy;
                if (X >= 0 && Y >= 0 && X < m.w && Y < m.h)
                    m.v[(size_t)Y * m.w + X] = std::max(m.v[(size_t)Y * m.w + X], v);
            }
        pen += g->advance.x / 64.0f + tracking;
        prev = gi;
    }
    if (baseline) *baseline = asc;
    return m;
}

// Layers go glow first, then shadow and outline from the same dilated mask, then the fill. dilate
// pads by ceil(outline_w), so the outline is offset by -R to line up; the glow offset adds
// dilate's ceil(glow) padding to blur's (int)glow padding. x and y place the top of the ascent,
// not the baseline.
void draw_text(Canvas &c, TextFace *f, int px, const std::string &text, int x, int y, const TextStyle &st,
               float tracking)
{
    Mask m = render_text(f, px, text, nullptr, false, tracking);
    int R = (int)std::ceil(st.outline_w);
    if (st.glow > 0) {
        Mask g = m.dilate(st.glow).blur((int)st.glow);
        int G = (int)std::ceil(st.glow) + (int)st.glow;
        paint_mask(c, g, x - G, y - G, solid(st.glow_col));
    }
    Mask o = st.outline_w > 0 ? m.dilate(st.outline_w) : m;
    if (st.shadow_dx || st.shadow_dy) paint_mask(c, o, x - R + st.shadow_dx, y - R + st.shadow_dy, solid(st.shadow));
    if (st.outline_w > 0) paint_mask(c, o, x - R, y - R, solid(st.outline));
    Paint fp = st.fill;
    paint_mask(c, m, x, y, [fp](float px_, float py_) { return fp(px_, py_); });
}

void draw_text_c(Canvas &c, TextFace *f, int px, const std::string &text, int cx, int y, const TextStyle &st,
                 float tracking)
{
    int w = text_width(f, px, text, tracking);
    // Halving the width with integer division puts odd widths half a pixel to the left.
    draw_text(c, f, px, text, cx - w / 2, y, st, tracking);
}

// ---- Allegro ----------------------------------------------------------------
BITMAP *to_bitmap(const Canvas &c, bool masked)
{
    // With masked, pixels under half alpha become 255, 0, 255, the colour Allegro treats as
    // transparent, and all others are written at full alpha; without it, each channel is
    // multiplied by the pixel's alpha.
    BITMAP *b = create_bitmap_ex(24, c.w, c.h);
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            const RGBAf &p = c.at(x, y);
            int r, g, bl;
            if (masked && p.a < 0.5f) {
                r = 255, g = 0, bl = 255;
            } else {
                float a = masked ? 1.0f : p.a;
                // Unmasked pictures are composed over black where not opaque.
                r = (int)std::lround(clamp01(p.r * a) * 255);
                g = (int)std::lround(clamp01(p.g * a) * 255);
                bl = (int)std::lround(clamp01(p.b * a) * 255);
                if (r == 255 && g == 0 && bl == 255) r = 254, bl = 254;  // keep clear of the mask colour
            }
            putpixel(b, x, y, makecol24(r, g, bl));
        }
    return b;
}

Canvas from_bitmap(BITMAP *b)
{
    // Magenta pixels become a default, empty RGBAf and every other pixel a colour from rgb(), the
    // reverse of to_bitmap's masked mode at any colour depth.
    Canvas c(b->w, b->h);
    int d = bitmap_color_depth(b);
    for (int y = 0; y < b->h; y++)
        for (int x = 0; x < b->w; x++) {
            int p = getpixel(b, x, y);
            int r = getr_depth(d, p), g = getg_depth(d, p), bl = getb_depth(d, p);
            if (r == 255 && g == 0 && bl == 255)
                c.at(x, y) = RGBAf();
            else
                c.at(x, y) = rgb(r, g, bl);
        }
    return c;
}

void save_canvas(const Canvas &c, const std::string &path, bool masked)
{
    BITMAP *b = to_bitmap(c, masked);
    // The bitmap is destroyed whether or not saving succeeded.
    if (save_bitmap(path.c_str(), b, nullptr) != 0) fprintf(stderr, "cannot save %s\n", path.c_str());
    destroy_bitmap(b);
}

void face_metrics(TextFace *f, int px, int *asc, int *desc)
{
    // Ascender and descender come in 26.6 fixed point and are rounded up; the descender is
    // negative, so it is negated. The pixel size set here stays on the shared face.
    FT_Set_Pixel_Sizes(f->face, 0, px);
    *asc = (int)std::ceil(f->face->size->metrics.ascender / 64.0);
    *desc = (int)std::ceil(-f->face->size->metrics.descender / 64.0);
}

// Draws one character into an existing mask with its origin at (pen_x, baseline), keeping the
// larger coverage per pixel, and returns the advance rounded to whole pixels; it applies no
// kerning or tracking, so callers add their own.
int render_glyph(TextFace *f, int px, int ch, bool mono, Mask &m, int pen_x, int baseline)
{
    FT_Set_Pixel_Sizes(f->face, 0, px);
    FT_UInt gi = FT_Get_Char_Index(f->face, ch);
    FT_Load_Glyph(f->face, gi, mono ? (FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) : FT_LOAD_RENDER);
    FT_GlyphSlot g = f->face->glyph;
    int ox = pen_x + g->bitmap_left, oy = baseline - g->bitmap_top;
    for (unsigned yy = 0; yy < g->bitmap.rows; yy++)
        for (unsigned xx = 0; xx < g->bitmap.width; xx++) {
            float v;
            if (g->bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                v = (g->bitmap.buffer[yy * g->bitmap.pitch + xx / 8] >> (7 - xx % 8)) & 1;
            else
                v = g->bitmap.buffer[yy * g->bitmap.pitch + xx] / 255.0f;
            int X = ox + xx, Y = oy + yy;
            if (X >= 0 && Y >= 0 && X < m.w && Y < m.h)
                m.v[(size_t)Y * m.w + X] = std::max(m.v[(size_t)Y * m.w + X], v);
        }
    return (int)std::lround(g->advance.x / 64.0);
}
