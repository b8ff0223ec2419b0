/*
 * Turns a font face into a glyph grid picture and a small import script. Each of 96 characters
 * (32..126, then 0xA4) is either rendered from the face or drawn from signed distance shapes for
 * the special symbols. Each one goes onto a padded strip, gets outline, shadow and fill when the
 * font is colour, and is then trimmed to its used columns. The cells are laid out 16 to a row
 * between one-pixel border lines and saved as an 8-bit PCX (mono) or a 24-bit BMP (colour). The
 * script names that picture with the character ranges in the same order. dilate_same and
 * mask_from_sdf only feed write_font, which returns the script path.
 */
#include "fonts.h"

#include <algorithm>
#include <cstdio>
#include <vector>

// Grows a coverage mask by radius r into a mask of the same size. Each output pixel takes the
// strongest source pixel within r + 0.5, weighted by clamp01(r + 0.5 - d). For r = 2 a neighbour
// at distance 1 counts fully, one at distance 2 counts half, and (2, 2) at 2.83 is skipped.
static Mask dilate_same(const Mask &m, float r)
{
    Mask o(m.w, m.h);
    int R = (int)std::ceil(r);
    for (int y = 0; y < m.h; y++)
        for (int x = 0; x < m.w; x++) {
            float best = 0;
            for (int dy = -R; dy <= R; dy++)
                for (int dx = -R; dx <= R; dx++) {
                    float d = std::hypot((float)dx, (float)dy);
                    if (d > r + 0.5f) continue;
                    float v = m.get(x + dx, y + dy);
                    if (v > 0) best = std::max(best, v * clamp01(r + 0.5f - d));
                }
            o.v[(size_t)y * o.w + x] = best;
        }
    return o;
}

// Samples the distance at each pixel centre and turns it into coverage: -0.5 or less is full, 0
// gives 0.5, and 0.5 or more gives nothing. Taking the max merges the shape into whatever m
// already holds.
static void mask_from_sdf(Mask &m, const Sdf &s)
{
    for (int y = 0; y < m.h; y++)
        for (int x = 0; x < m.w; x++) {
            float c = clamp01(0.5f - s(x + 0.5f, y + 0.5f));
            m.v[(size_t)y * m.w + x] = std::max(m.v[(size_t)y * m.w + x], c);
        }
}

namespace {
// One trimmed cell: img is filled only for colour fonts and ink only for mono; w is the cell width
// after trimming.
struct Glyph {
    int ch;
    Canvas img;  // colour fonts
    Mask ink;    // mono fonts
    int w;
};
}

std::string write_font(const FontSpec &font_spec, const std::string &stem, Canvas *preview)
{
    TextFace *face = open_face(font_spec.face_path);
    int asc, desc;
    face_metrics(face, font_spec.px_size, &asc, &desc);
    const TextStyle &st = font_spec.style;
    // Outline radius rounded up, so a 1.3 px outline reserves 2 columns; mono fonts reserve none.
    int R = font_spec.mono ? 0 : (int)std::ceil(st.outline_w);
    // Only positive shadow offsets get extra room; negative ones clamp to 0.
    int sdx = font_spec.mono ? 0 : std::max(0, st.shadow_dx), sdy = font_spec.mono ? 0 : std::max(0, st.shadow_dy);
    // Without a fixed height, for example ascent 20, descent 5, R 2, shadow 2 and no pad give 20 +
    // 5 + 4 + 2 = 31 rows.
    int H = font_spec.height ? font_spec.height : asc + desc + 2 * R + sdy + font_spec.top_pad;
    int base = font_spec.top_pad + R + asc;
    // The drawn symbols and the special-colour gradient span capH rows above the baseline, taken
    // as 0.72 of the pixel size.
    float capH = font_spec.px_size * 0.72f;
    float body_top = base - capH, body_bot = (float)base;
    int em = font_spec.px_size;

    std::vector<int> chars;
    for (int c = 32; c <= 126; c++) chars.push_back(c);
    // The order here is the grid order, which the script at the end relies on.
    chars.push_back(0xA4);

    std::vector<Glyph> glyphs;
    for (int ch : chars) {
        Glyph g;
        g.ch = ch;
        int adv;
        Mask probe(1, 1);
        // Renders into a 1x1 probe only to get the natural advance; 0xA4 measures 'M' here, though
        // its branch below replaces the advance.
        int nat = render_glyph(face, font_spec.px_size, ch == 0xA4 ? 'M' : ch, font_spec.mono, probe, 0, 0);
        adv = nat + (int)std::lround(font_spec.tracking);
        Sdf special;
        bool is_special = false;
        RGBAf special_col = rgb(255, 255, 255);
        bool use_special_col = false;
        // The spacer draws nothing; its advance is spacer_width, or a quarter em with at least 1
        // pixel (em 22 gives 5).
        if (ch == '\\') {
            adv = font_spec.spacer_width ? font_spec.spacer_width : std::max(1, em / 4);
        } else if (ch == '{' || ch == '}') {
            if (font_spec.icon_braces) {
                adv = std::max(6, (int)(em * 0.75f));
                // Symbol coordinates put the pen origin at x = R; the shift below moves them to
                // the strip's origin P.
                float x0 = R + 1, x1 = R + adv - 2;
                float y0 = body_top + capH * 0.1f, y1 = body_bot - 0.5f;
                if (ch == '{') {  // a replay: a small film tape
                    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, r = std::min(x1 - x0, y1 - y0) / 2;
                    special = sd_subtract(sd_circle(cx, cy, r), sd_circle(cx, cy, r * 0.35f));
                } else {  // a folder
                    std::vector<float> p = {x0, y0, x0 + (x1 - x0) * 0.45f, y0, x0 + (x1 - x0) * 0.55f,
                                            y0 + 2, x1, y0 + 2, x1, y1, x0, y1};
                    special = sd_polygon(p);
                }
            } else {
                // Bar steps of the volume sliders.
                adv = std::max(5, (int)(em * 0.5f));
                float x0 = R + 1.0f, x1 = R + adv - 1.0f;
                float y0 = body_top + capH * 0.05f, y1 = body_bot;
                Sdf box = sd_box(x0, y0, x1, y1, std::max(1.0f, em * 0.08f));
                if (ch == '}')
                    special = box;
                else
                    special = sd_subtract(box, sd_box(x0 + 2, y0 + 2, x1 - 2, y1 - 2, 0.5f));
                if (ch == '{' && !font_spec.mono) {
                    special_col = rgb(120, 140, 170);
                    use_special_col = true;
                }
            }
            is_special = true;
        } else if (ch == 0xA4) {
            // Rub-out mark: a key with an arrow point and a cross.
            adv = std::max(8, (int)(em * 1.0f));
            float x0 = R + 0.5f, x1 = R + adv - 1.0f;
            float y0 = body_top, y1 = body_bot;
            float cy = (y0 + y1) / 2, pt = x0 + (y1 - y0) * 0.45f;
            Sdf key = sd_polygon({x0, cy, pt, y0, x1, y0, x1, y1, pt, y1});
            float cx = (pt + x1) / 2 + 0.5f, k = (y1 - y0) * 0.22f, t = std::max(0.7f, em * 0.06f);
            Sdf cross = sd_union(sd_segment(cx - k, cy - k, cx + k, cy + k, t), sd_segment(cx - k, cy + k, cx + k, cy - k, t));
            special = sd_subtract(key, cross);
            is_special = true;
            if (!font_spec.mono) {
                special_col = rgb(255, 120, 110);
                use_special_col = true;
            }
        } else if (ch == '%' && font_spec.check_mark_percent) {
            adv = std::max(8, (int)(em * 0.9f));
            float x0 = R + 1.0f, x1 = R + adv - 1.5f;
            float y0 = body_top, y1 = body_bot;
            float t = std::max(1.0f, em * 0.09f);
            float mx = x0 + (x1 - x0) * 0.38f;
            special = sd_union(sd_segment(x0 + t, (y0 + y1) * 0.55f, mx, y1 - t, t),
                               sd_segment(mx, y1 - t, x1 - t, y0 + t, t));
            is_special = true;
            if (!font_spec.mono) {
                special_col = rgb(120, 255, 120);
                use_special_col = true;
            }
        }
        // Render on a roomy strip, then keep only the columns the glyph uses
        // (outline and shadow included) or its advance, whichever is wider.
        int P = R + 4;
        // The strip leaves P columns on each side, plus the shadow offset and 4 more, so
        // overhanging ink is not cut before trimming.
        int tw = adv + 2 * P + sdx + 4;
        Mask m(tw, H);
        Sdf moved = special;
        if (is_special) {
            float shift = (float)(P - R);
            // The lambda captures the shape by value, so moved stays valid after this loop step.
            moved = [special, shift](float x, float y) { return special(x - shift, y); };
            mask_from_sdf(m, moved);
        } else if (ch != ' ' && ch != '\\') {
            render_glyph(face, font_spec.px_size, ch, font_spec.mono, m, P, base);
        }
        Canvas c(tw, H);
        if (!font_spec.mono) {
            // Paint order sets the layering: the shadow of the dilated shape, then the outline,
            // then the fill on top. Without an outline the plain mask casts the shadow.
            if (st.outline_w > 0) {
                Mask o = dilate_same(m, st.outline_w);
                if (sdx || sdy) paint_mask(c, o, sdx, sdy, solid(st.shadow));
                paint_mask(c, o, 0, 0, solid(st.outline));
            } else if (sdx || sdy) {
                paint_mask(c, m, sdx, sdy, solid(st.shadow));
            }
            Paint fp = st.fill;
            if (use_special_col) {
                RGBAf sc = special_col;
                // Special symbols fade from their colour at body_top to 70% of it at body_bot,
                // whatever the style's fill is.
                fp = [sc, body_top, body_bot](float, float y) {
                    return mix(sc, scale_rgb(sc, 0.7f), clamp01((y - body_top) / (body_bot - body_top)));
                };
            }
            paint_mask(c, m, 0, 0, fp);
        }
        int c0 = tw, c1 = -1;
        for (int x = 0; x < tw; x++)
            for (int y = 0; y < H; y++) {
                // These are the thresholds the grid writer uses, so trimmed columns are ones that
                // would come out blank anyway.
                bool used = font_spec.mono ? m.get(x, y) >= 0.5f : c.at(x, y).a >= 0.4f;
                if (used) {
                    c0 = std::min(c0, x);
                    c1 = std::max(c1, x);
                }
            }
        // The cell keeps at least the advance span and widens for ink overhang. For a space, c0
        // stays tw and c1 stays -1, giving left = P and width = adv.
        int left = std::min(c0, P), right = std::max(c1 + 1, P + adv);
        g.w = right - left;
        if (font_spec.mono) {
            g.ink = Mask(g.w, H);
            for (int y = 0; y < H; y++)
                for (int x = 0; x < g.w; x++) g.ink.v[(size_t)y * g.w + x] = m.get(x + left, y);
        } else {
            g.img = c.sub(left, 0, g.w, H);
        }
        glyphs.push_back(g);
    }

    // Lay the glyphs out, 16 to a row, with a one-pixel border around each cell.
    int per_row = 16, rows = ((int)glyphs.size() + per_row - 1) / per_row;
    int gw = 0;
    for (int r = 0; r < rows; r++) {
        int x = 1;
        for (int i = r * per_row; i < std::min((int)glyphs.size(), (r + 1) * per_row); i++) x += glyphs[i].w + 1;
        gw = std::max(gw, x);
    }
    // 96 glyphs fill 6 rows. Each row starts after a border column and adds w + 1 per glyph.
    int gh = 1 + rows * (H + 1);
    BITMAP *grid;
    if (font_spec.mono) {
        grid = create_bitmap_ex(8, gw, gh);
        // The background is the border colour that separates cells: index 255 in mono, yellow in
        // colour.
        clear_to_color(grid, 255);
    } else {
        grid = create_bitmap_ex(24, gw, gh);
        clear_to_color(grid, makecol24(255, 255, 0));
    }
    if (preview) *preview = Canvas(gw, gh, rgb(40, 40, 40));
    for (int r = 0; r < rows; r++) {
        int x = 1, y = 1 + r * (H + 1);
        for (int i = r * per_row; i < std::min((int)glyphs.size(), (r + 1) * per_row); i++) {
            Glyph &g = glyphs[i];
            for (int yy = 0; yy < H; yy++)
                for (int xx = 0; xx < g.w; xx++) {
                    if (font_spec.mono) {
                        bool on = g.ink.get(xx, yy) >= 0.5f;
                        // Mono pixels are index 1 for ink or 0 for background.
                        putpixel(grid, x + xx, y + yy, on ? 1 : 0);
                        if (preview) preview->at(x + xx, y + yy) = on ? rgb(255, 255, 255) : rgb(0, 0, 0);
                    } else {
                        const RGBAf &p = g.img.at(xx, yy);
                        int col;
                        // Pixels below alpha 0.4 become magenta, Allegro's 24-bit mask colour.
                        if (p.a < 0.4f) {
                            col = makecol24(255, 0, 255);
                        } else {
                            // Soft edges are settled against the outline colour: the font is masked.
                            RGBAf q = mix(st.outline, p, clamp01((p.a - 0.4f) / 0.6f));
                            int rr = (int)std::lround(q.r * 255), gg = (int)std::lround(q.g * 255),
                                bb = (int)std::lround(q.b * 255);
                            // An ink pixel that rounds to exact magenta or exact yellow is nudged
                            // by one step, so it is not read as mask or border.
                            if (rr == 255 && gg == 0 && bb == 255) rr = 254;
                            if (rr == 255 && gg == 255 && bb == 0) bb = 1;  // never the border colour
                            col = makecol24(rr, gg, bb);
                        }
                        putpixel(grid, x + xx, y + yy, col);
                        if (preview) {
                            int pr = getr24(col), pg = getg24(col), pb = getb24(col);
                            preview->at(x + xx, y + yy) = (pr == 255 && pg == 0 && pb == 255) ? rgb(0, 0, 0) : rgb(pr, pg, pb);
                        }
                    }
                }
            x += g.w + 1;
        }
    }
    std::string img = stem + (font_spec.mono ? ".pcx" : ".bmp");
    PALETTE pal;
    // Allegro palettes use 0..63. Index 1 is white ink and index 255 is yellow to match the
    // border; the rest are black.
    for (int i = 0; i < 256; i++) pal[i].r = pal[i].g = pal[i].b = 0;
    pal[1].r = pal[1].g = pal[1].b = 63;
    pal[255].r = 63, pal[255].g = 63, pal[255].b = 0;
    // A failed save is only reported; the script is still written and its path returned.
    if (save_bitmap(img.c_str(), grid, pal) != 0) fprintf(stderr, "cannot save %s\n", img.c_str());
    destroy_bitmap(grid);
    std::string script = stem + ".txt";
    FILE *f = fopen(script.c_str(), "w");
    if (f) {
        // 95 cells map to 0x20..0x7E, and the next cell in the same picture maps to 0xA4.
        fprintf(f, "%s 0x20 0x7E\n- 0xA4 0xA4\n", img.c_str());
        fclose(f);
    }
    return script;
}
