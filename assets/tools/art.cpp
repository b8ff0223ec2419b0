/*
 * Builds the game's procedural art as Canvas images: textured floor pieces for each material set,
 * hanging signs, frosted panels, shrink-to-fit lettering, and the Gorvin character as posed frames
 * and menu heads. Each picture is composed back to front by filling signed-distance shapes with
 * paint functions, so later fills cover earlier ones. material() turns a set number into the
 * palette and pattern that floor_texture, floor_piece and floor_sign all read. The character
 * drawers work at a multiple of the requested size and return a box-filtered downscale, and
 * outlined() gives parts their dark rim by filling a grown copy of each shape first.
 */
#include "art.h"

#include <algorithm>

// A non-const global, so it can be reassigned before any lettering is drawn; open_face caches
// faces by full path, so faces already opened keep the directory they were opened with.
std::string g_font_dir = "/usr/share/fonts/truetype/dejavu";
std::string font_path(const char *name)
{
    return g_font_dir + "/" + name;
}

// Fields come in Material order: top, body, dark, accent, pattern, snow. Sets 0..9 use a pattern
// equal to their number. Any other value, negatives included, falls to the default with pattern
// 10, the rainbow branch of floor_texture. The snow flag is true only for sets 0, 2 and 3, and
// floor_piece draws a thicker, whiter cap for those sets.
Material material(int set)
{
    switch (set) {
    case 0: return {rgb(236, 244, 255), rgb(150, 165, 190), rgb(60, 66, 96), rgb(190, 205, 225), 0, true};
    case 1: return {rgb(240, 252, 255), rgb(120, 210, 245), rgb(30, 90, 150), rgb(200, 245, 255), 1, false};
    case 2: return {rgb(240, 246, 255), rgb(200, 90, 70), rgb(90, 30, 30), rgb(235, 140, 110), 2, true};
    case 3: return {rgb(240, 246, 255), rgb(185, 125, 70), rgb(80, 45, 20), rgb(220, 170, 110), 3, true};
    case 4: return {rgb(220, 255, 200), rgb(110, 150, 110), rgb(40, 60, 40), rgb(120, 200, 90), 4, false};
    case 5: return {rgb(255, 245, 205), rgb(225, 185, 110), rgb(110, 75, 35), rgb(245, 215, 150), 5, false};
    case 6: return {rgb(255, 250, 252), rgb(235, 215, 225), rgb(120, 90, 110), rgb(250, 235, 245), 6, false};
    case 7: return {rgb(245, 220, 255), rgb(165, 95, 220), rgb(60, 20, 100), rgb(220, 160, 255), 7, false};
    case 8: return {rgb(255, 250, 200), rgb(240, 190, 40), rgb(120, 70, 10), rgb(255, 230, 120), 8, false};
    case 9: return {rgb(255, 190, 90), rgb(60, 50, 70), rgb(20, 10, 25), rgb(255, 110, 30), 9, false};
    default: return {rgb(255, 255, 255), rgb(160, 230, 250), rgb(40, 60, 140), rgb(255, 200, 250), 10, false};
    }
}

// Texture colour of a floor at global x phase u (0..15 repeats) and row v.
static RGBAf floor_texture(const Material &m, int set, float u, float v, int seed)
{
    // Wraps u into 0..15 even for negative phases: for u = -3.2, floor gives -4, -4 % 16 is -4,
    // and adding 16 then taking % 16 gives 12.
    int ui = ((int)std::floor(u) % 16 + 16) % 16;
    // Per-texel noise keyed on the wrapped column, the integer row and a seed offset by the set,
    // so two sets that share a pattern still get different speckle.
    float n = hash2(ui, (int)v, seed + set * 31);
    RGBAf c = m.body;
    float shade = 1.0f;
    switch (m.pattern) {
    case 0: {  // stone blocks of 16 px with mortar
        bool mortar = ui == 15 || (int)v == 13;
        // Rows below the mortar line at v = 13 shift the joints by half a block, giving a
        // staggered course; e.g. column 7 on row 15 maps to uu = 15 and becomes mortar.
        int row_off = ((int)v > 13) ? 8 : 0;
        int uu = (ui + row_off) % 16;
        mortar = uu == 15 || (int)v == 13;
        shade = mortar ? 0.7f : 0.92f + 0.14f * n;
        break;
    }
    case 1: {  // ice: diagonal shine
        // Adding 64 keeps the fmod argument positive for small negative u; d then runs 0..16 along
        // the diagonal, and only the band 3 < d < 5 gets the 0.25 highlight.
        float d = std::fmod(u + v * 0.8f + 64, 16.0f);
        shade = 0.95f + ((d > 3 && d < 5) ? 0.25f : 0.0f) + 0.06f * n;
        break;
    }
    case 2: {  // bricks 8 x 5
        // Brick courses start at v = 6, the standing line, and are 5 rows tall; odd courses shift
        // their joints by 4 columns.
        int row = ((int)v - 6) / 5;
        int uu = (ui + (row % 2) * 4) % 8;
        // Mortar is the last column of each 8-wide brick and the last row of each 5-row course.
        bool mortar = uu == 7 || ((int)v - 6) % 5 == 4;
        if (mortar) c = rgb(225, 215, 205);
        shade = mortar ? 1.0f : 0.88f + 0.2f * n;
        break;
    }
    case 3: {  // planks with grain
        // Grain is a sine down the rows, slightly tilted by the column; column 15 is darkened to
        // mark a plank seam every 16 px.
        shade = 0.9f + 0.12f * std::sin(v * 1.7f + ui * 0.2f) + 0.05f * n;
        if (ui == 15) shade = 0.6f;
        break;
    }
    case 4: {
        // Only the brightest speckles, with n above 0.8, switch to the accent colour.
        shade = 0.85f + 0.25f * n;
        if (n > 0.8f) c = m.accent;
        break;
    }
    case 5: shade = 0.93f + 0.1f * std::sin(v * 0.9f) + 0.05f * n; break;
    case 6: {
        // Vein strength is the absolute value of a warped sine; only texels where it drops below
        // 0.12 get the pink vein colour.
        float vein = std::fabs(std::sin(u * 0.45f + v * 0.7f + std::sin(v * 0.5f) * 2));
        shade = 0.96f + 0.06f * n;
        if (vein < 0.12f) c = rgb(200, 160, 185);
        break;
    }
    case 7: {
        // A diagonal ramp repeating every 8 px; within each stripe the shade rises linearly from
        // 0.8 to about 1.15.
        float d = std::fmod(u * 1.0f + v * 1.2f + 64, 8.0f);
        shade = 0.8f + 0.35f * (d / 8.0f) + 0.05f * n;
        break;
    }
    case 8: {
        // Brightest at row 9 and falling off by 0.25 per 8 rows away from it; column 7 on every
        // fourth row gets a pale glint.
        shade = 0.9f + 0.25f * (1 - std::fabs(v - 9) / 8.0f) + 0.05f * n;
        if (ui == 7 && (int)v % 4 == 0) c = rgb(255, 255, 230);
        break;
    }
    case 9: {
        // Sum of two crossing sines; near its zero set (below 0.25) the texel becomes a glowing
        // crack, the accent mixed halfway to yellow at full shade.
        float crack = std::fabs(std::sin(u * 0.8f + v * 0.4f) + std::sin(v * 1.3f - u * 0.3f));
        if (crack < 0.25f) c = mix(m.accent, rgb(255, 230, 120), 0.5f), shade = 1.0f;
        else shade = 0.8f + 0.3f * n;
        break;
    }
    default: {
        // Hue runs 0..1 across 16 columns and 20 rows and walks a three-stop loop a, b, d, back to
        // a, each third scaled by 3 into a 0..1 mix; e.g. hue 0.5 mixes b and d at 0.51.
        float hue = std::fmod(u / 16.0f + v / 20.0f, 1.0f);
        RGBAf a = rgb(170, 240, 255), b = rgb(255, 190, 250), d = rgb(255, 255, 200);
        c = hue < 0.33f ? mix(a, b, hue * 3) : hue < 0.66f ? mix(b, d, (hue - 0.33f) * 3) : mix(d, a, (hue - 0.66f) * 3);
        shade = 0.95f + 0.1f * n;
    }
    }
    return scale_rgb(c, shade);
}

// Piece geometry: 24 rows; the standing line is row 6.
Canvas floor_piece(int set, int kind)
{
    Material m = material(set);
    // Ends are 21 px wide and the middle 16; the height of 26 leaves rows below the body bottom at
    // 21.5 for icicles.
    int w = kind == 1 ? 16 : 21;
    int H = 26;
    Canvas c(w, H);
    float phase0 = kind == 0 ? -5.0f : 0.0f;  // left end starts 5 px left of its tile column
    float top = 6, bot = 21.5f;
    Sdf body;
    // Each box runs past the canvas edge that meets a neighbour, so only the outer corners show
    // rounding: kind 0 rounds its left end, kind 2 its right, and the middle box has radius 0 and
    // spans the full width.
    if (kind == 0)
        body = sd_box(0.5f, top, 40, bot, 5);
    else if (kind == 2)
        body = sd_box(-20, top, 20.5f, bot, 5);
    else
        body = sd_box(-20, top, 36, bot, 0);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < w; x++) {
            float fx = x + 0.5f, fy = y + 0.5f;
            float d = body(fx, fy);
            // Coverage 0.5 - d is already zero from d = 0.5 on, so skipping beyond 1.0 only saves
            // work.
            if (d > 1.0f) continue;
            // Adding 16 keeps u positive for the left end's -5 start; e.g. on kind 0, x = 5 gives
            // u = 16, the same phase as x = 0 of a middle piece.
            float u = x + phase0 + 16;
            RGBAf col;
            // The band up to 1.3 px inside the edge, plus the antialiased fringe outside it, takes
            // the dark outline colour.
            if (d > -1.3f) {
                col = m.dark;  // outline
            } else {
                col = floor_texture(m, set, u, (float)y, 7);
                // light from above, shade below
                float t = (fy - top) / (bot - top);
                // t goes from 0 at the top to 1 at the bottom, so brightness falls from 1.12 to
                // 0.82.
                col = scale_rgb(col, 1.12f - 0.3f * t);
                // The first three rows below the standing line are pulled 55% toward the
                // material's top colour.
                if (y <= top + 3) col = mix(col, m.top, 0.55f);
                if (fy > bot - 3.5f) col = mix(col, m.dark, 0.45f);   // the shaded underside
            }
            // Coverage ramps from 1 to 0 as d goes from -0.5 to 0.5, antialiasing the silhouette.
            c.blend(x, y, col, clamp01(0.5f - d));
        }
    // snow or frost on top: a wavy cap over the standing line
    for (int x = 0; x < w; x++) {
        float u = x + phase0 + 16;
        float fx = x + 0.5f;
        // The cap starts 2.5 px into a left end and stops at 18.5 px on a right end, matching the
        // rounded corners; the ±100 values leave the other side unbounded.
        float lim0 = kind == 0 ? 2.5f : -100, lim1 = kind == 2 ? 18.5f : 100;
        if (fx < lim0 || fx > lim1) continue;
        float edge = 0;
        // edge fades the cap's bump in over 4 px next to a rounded end, so the cap thins toward
        // the corners; middle pieces use the full bump.
        if (kind == 0) edge = clamp01((fx - lim0) / 4);
        if (kind == 2) edge = clamp01((lim1 - fx) / 4);
        if (kind == 1) edge = 1;
        // The bump repeats every 8 px, two waves per 16-px tile, and is phased by u so pieces
        // placed side by side join; its height is up to 1.6 px for snow and 0.8 for frost.
        float bump = (m.snow ? 1.6f : 0.8f) * (0.5f + 0.5f * std::sin(u * 2 * (float)M_PI / 16.0f * 2 + 1.0f));
        float ytop = top - 1.0f - bump * edge - (m.snow ? 1.0f : 0.0f);
        // The cap's lower edge waves with a 16-px period around 3 px below the standing line for
        // snow and 1.5 px for frost.
        float ybot = top + (m.snow ? 3.0f : 1.5f) + 0.8f * std::sin(u * 2 * (float)M_PI / 16.0f + 2.0f);
        for (int y = 0; y < H; y++) {
            float fy = y + 0.5f;
            if (fy < ytop - 0.5f || fy > ybot + 0.5f) continue;
            // Product of two half-pixel ramps, so rows cut by either the top or bottom edge are
            // blended in part.
            float cov = clamp01(fy - ytop + 0.5f) * clamp01(ybot - fy + 0.5f);
            RGBAf sc = m.snow ? rgb(250, 253, 255) : m.top;
            if (fy < ytop + 1.2f) sc = m.dark;          // crisp outline on top
            else if (fy > ybot - 1.0f) sc = mix(sc, rgb(170, 200, 235), 0.6f);
            c.blend(x, y, sc, cov);
        }
    }
    // icicles on the middle pieces of icy materials
    if (kind == 1 && (set == 1 || set == 10)) {
        // Both icy sets give set % 3 == 1, so the icicle always hangs at x = 8.
        float ix = 5 + (set % 3) * 3;
        // A triangle from one pixel above the body bottom down to the last row of the canvas.
        Sdf ic = sd_polygon({ix - 2.0f, bot - 1, ix + 2.0f, bot - 1, ix + 0.3f, (float)H - 0.5f});
        c.fill(ic, vgrad(bot, H, rgb(230, 250, 255), rgb(140, 200, 240)));
    }
    return c;
}

// A 40 x 22 plaque in the set's colours: a dark rounded frame, an inset face with a vertical
// gradient, a light bar across the top and two round studs at x = 5 and x = 35.
Canvas floor_sign(int set)
{
    Material m = material(set);
    int w = 40, h = 22;
    Canvas c(w, h);
    // two chains, then the plaque
    Sdf plate = sd_box(1, 4, 39, 21, 5);
    c.fill(plate, solid(m.dark));
    Sdf inner = sd_box(2.5f, 5.5f, 37.5f, 19.5f, 4);
    // The face is the body colour pushed 45% toward a deep blue, and its gradient runs from
    // accent-tinted at the top to 75% brightness at the bottom.
    RGBAf face = mix(m.body, rgb(40, 40, 70), 0.45f);
    c.fill(inner, vgrad(5, 20, mix(face, m.accent, 0.35f), scale_rgb(face, 0.75f)));
    c.fill(sd_box(4, 6.5f, 36, 8, 1), solid(mix(m.accent, rgb(255, 255, 255), 0.4f)));
    for (int i = 0; i < 2; i++) c.fill(sd_circle(5 + i * 30.0f, 12.5f, 1.2f), solid(m.top));
    return c;
}

// Piles snow above the line y for columns x0 up to but not including x1. Each column's height is
// depth times 0.6 plus 0.4 of value noise sampled every 0.12 px along x, so the top edge undulates
// smoothly and the same seed gives the same outline. The strip also reaches 1.5 px below y; blend
// drops pixels outside the canvas.
void snow_cap(Canvas &c, float x0, float x1, float y, float depth, int seed)
{
    for (int x = (int)x0; x < (int)x1; x++) {
        float fx = x + 0.5f;
        float b = depth * (0.6f + 0.4f * value_noise(fx * 0.12f, 0, seed));
        for (int yy = (int)(y - b - 2); yy <= (int)(y + 2); yy++) {
            float fy = yy + 0.5f;
            // Soft half-pixel ramps at the top of the pile and at its bottom, 1.5 px below y.
            float cov = clamp01(fy - (y - b) + 0.5f) * clamp01(y + 1.5f - fy);
            RGBAf col = fy < y - b + 1.2f ? rgb(255, 255, 255) : rgb(225, 238, 252);
            c.blend(x, yy, col, cov);
        }
    }
}

// Stacks rounded rectangles from the outside in: a translucent shadow offset 3 px right and down,
// a dark rim, a light-blue gradient rim, a dark inner line, then the mottled face, a white sheen
// band and an optional snow cap. The inner boxes use r - 2, r - 4 and r - 5 so their corners stay
// roughly concentric with the outer one.
Canvas panel(int w, int h, RGBAf ft, RGBAf fb, float r, bool snow)
{
    Canvas c(w, h);
    Sdf outer = sd_box(0.5f, 2.5f, w - 0.5f, h - 0.5f, r);
    c.fill(sd_box(3, 6, w, h, r), solid(rgb(10, 15, 40, 0.9f)));  // drop shadow
    c.fill(sd_box(0.5f, 2.5f, w - 3.5f, h - 3.5f, r), solid(rgb(28, 40, 90)));
    c.fill(sd_box(2.5f, 4.5f, w - 5.5f, h - 5.5f, r - 2), vgrad(4, h - 5, rgb(210, 240, 255), rgb(90, 140, 210)));
    c.fill(sd_box(5.5f, 7.5f, w - 8.5f, h - 8.5f, r - 4), solid(rgb(40, 60, 120)));
    Paint face = [=](float x, float y) {
        // The face gradient runs from ft at y = 8 to fb at y = h - 8, and low-frequency fbm varies
        // brightness by about ±5%.
        RGBAf base = mix(ft, fb, clamp01((y - 8) / (h - 16)));
        float n = fbm(x * 0.05f, y * 0.05f, 3, 3);
        return scale_rgb(base, 0.95f + 0.1f * n);
    };
    c.fill(sd_box(7, 9, w - 10, h - 10, r - 5), face);
    // a soft sheen along the top
    c.fill(sd_box(12, 11, w - 15, 15, 2), solid(rgb(255, 255, 255, 0.35f)));
    // The cap runs from 0.6 r inside each side, less the 3-px shadow on the right, along y = 5
    // with depth 5; it is seeded by w + h, so panels of equal size get identical caps.
    if (snow) snow_cap(c, r * 0.6f, w - r * 0.6f - 3, 5.0f, 5.0f, w + h);
    (void)outer;
    return c;
}

// Centres text in a w x h canvas. The pixel size is reduced one step at a time until the width
// fits inside w less twice the outline width and 8 px, stopping at 8 px even if it still
// overflows. The fill is a top-to-bottom gradient across the capital height, drawn over an outline
// of width ow and a drop shadow.
Canvas lettering(const std::string &text, int px, int w, int h, RGBAf top, RGBAf bottom, RGBAf outline,
                 float ow, float tracking, const char *face)
{
    Canvas c(w, h);
    TextFace *f = open_face(font_path(face));
    int tw = text_width(f, px, text, tracking);
    // shrink to fit
    while (tw > w - 2 * ow - 8 && px > 8) {
        px--;
        tw = text_width(f, px, text, tracking);
    }
    int asc, desc;
    face_metrics(f, px, &asc, &desc);
    int th = asc + desc;
    // The text is lifted 2 px above true vertical centre; e.g. w = 200 and tw = 120 give x = 40.
    int x = (w - tw) / 2, y = (h - th) / 2 - 2;
    // The capital top is estimated at 0.73 of the pixel size above the baseline y + asc, so the
    // gradient spans the capitals rather than the full ascent.
    float capTop = y + asc - px * 0.73f, capBot = (float)(y + asc);
    TextStyle st;
    st.fill = [=](float, float yy) {
        // The paint receives y in mask coordinates, whose top row sits at canvas y, so y is added
        // back before comparing against capTop and capBot.
        float t = clamp01((yy + y - capTop) / (capBot - capTop));
        RGBAf col = mix(top, bottom, t);
        // A band between 48% and 56% of the capital height is lightened by a quarter.
        if (t > 0.48f && t < 0.56f) col = mix(col, rgb(255, 255, 255), 0.25f);
        return col;
    };
    st.outline = outline;
    st.outline_w = ow;
    st.shadow = rgb(10, 10, 30, 0.85f);
    // The shadow offset grows with the outline: ow = 4 gives dx = 4 and dy = 5.
    st.shadow_dx = (int)(ow * 0.8f) + 1;
    st.shadow_dy = (int)(ow * 0.8f) + 2;
    st.glow = 0;
    draw_text(c, f, px, text, x, y, st, tracking);
    // a thin light rim inside the outline on top edges
    return c;
}

// ---- Gorvin ----------------------------------------------------------------
static const RGBAf G_OUT = rgb(40, 25, 45);
static const RGBAf G_COAT = rgb(235, 70, 50);
static const RGBAf G_COAT_D = rgb(170, 40, 40);
static const RGBAf G_FACE = rgb(255, 228, 196);
static const RGBAf G_HAT = rgb(255, 205, 40);
static const RGBAf G_SCARF = rgb(60, 200, 120);
static const RGBAf G_BOOT = rgb(50, 110, 200);

// The grown copy must be filled before the shape itself; reversing the two calls would paint the
// outline colour over the whole part.
static void outlined(Canvas &c, const Sdf &s, const Paint &p, float ow = 1.3f)
{
    c.fill(sd_offset(s, ow), solid(G_OUT));
    c.fill(s, p);
}

static void draw_face(Canvas &c, float cx, float cy, float r, int eyes, int mouth, float look)
{
    // eyes
    float ex = r * 0.38f, ey = -r * 0.12f, er = r * 0.2f;
    for (int s = -1; s <= 1; s += 2) {
        float x = cx + s * ex + look, y = cy + ey;
        if (eyes == 1) {
            // The thickness stays at least 0.7 px, so the lines remain visible when r is small.
            c.fill(sd_segment(x - er, y, x + er, y, std::max(0.7f, r * 0.06f)), solid(G_OUT));
        } else {
            float ry = eyes == 2 ? er * 1.35f : er * 1.15f;
            c.fill(sd_ellipse(x, y, er * (eyes == 2 ? 1.2f : 1.0f), ry), solid(rgb(255, 255, 255)));
            c.stroke(sd_ellipse(x, y, er * (eyes == 2 ? 1.2f : 1.0f), ry), solid(G_OUT), std::max(0.6f, r * 0.05f));
            float py = eyes == 3 ? y + er * 0.45f : y + er * 0.1f;
            c.fill(sd_circle(x + s * 0.0f + look * 0.3f, py, er * 0.62f), solid(rgb(30, 30, 60)));
            c.fill(sd_circle(x - er * 0.2f + look * 0.3f, py - er * 0.3f, er * 0.22f), solid(rgb(255, 255, 255)));
        }
    }
    // cheeks
    c.fill(sd_ellipse(cx - r * 0.62f, cy + r * 0.22f, r * 0.16f, r * 0.1f), solid(rgb(255, 130, 140, 0.7f)));
    c.fill(sd_ellipse(cx + r * 0.62f, cy + r * 0.22f, r * 0.16f, r * 0.1f), solid(rgb(255, 130, 140, 0.7f)));
    // nose
    c.fill(sd_circle(cx + look * 0.5f, cy + r * 0.12f, r * 0.11f), solid(rgb(240, 120, 90)));
    // mouth
    float my = cy + r * 0.38f, mw = r * 0.32f, t = std::max(0.7f, r * 0.06f);
    switch (mouth) {
    case 0: {
        std::vector<float> pts;
        Sdf sm = [=](float x, float y) {
            float dx = x - cx;
            // Vertical distance to a parabola stands in for true distance: the centre dips 0.15 mw
            // below my, and at dx = ±mw the curve sits about 0.30 mw above my; beyond ±mw, 1e3
            // clips the line.
            float yy = my + mw * 0.15f - (dx * dx) / (mw * 2.2f);
            if (std::fabs(dx) > mw) return 1e3f;
            return std::fabs(y - yy) - t;
        };
        c.fill(sm, solid(G_OUT));
        break;
    }
    case 1:
        c.fill(sd_ellipse(cx, my, mw * 0.7f, mw * 0.55f), solid(rgb(120, 30, 40)));
        c.fill(sd_ellipse(cx, my + mw * 0.25f, mw * 0.4f, mw * 0.22f), solid(rgb(255, 120, 130)));
        break;
    case 2: c.fill(sd_circle(cx, my, mw * 0.35f), solid(rgb(120, 30, 40))); break;
    default: {
        // The grin is the part of a circle centred above the mouth line that lies below my - 0.1
        // mw; the teeth are its slice above my + 0.15 mw.
        Sdf grin = sd_intersect(sd_circle(cx, my - mw * 0.5f, mw), sd_box(cx - mw, my - mw * 0.1f, cx + mw, my + mw, 0));
        c.fill(sd_offset(grin, t), solid(G_OUT));
        c.fill(grin, solid(rgb(130, 30, 45)));
        c.fill(sd_intersect(grin, sd_box(cx - mw, my - mw, cx + mw, my + mw * 0.15f, 0)), solid(rgb(255, 255, 255)));
    }
    }
}


// A simpler face for the posed character: solid dark oval eyes with a highlight, or a bowed arc
// when eyes is 1, and eyes 2 and 3 are larger or lowered. Unlike draw_face, the cheeks and mouth
// also follow look. mouth 0 is a line smile, 2 a small oval, and any other value, 1 included, an
// open grin with a pink tongue.
static void small_face(Canvas &c, float cx, float cy, float r, int eyes, int mouth, float look)
{
    float ex = r * 0.36f, ey = -r * 0.08f;
    for (int s = -1; s <= 1; s += 2) {
        float x = cx + s * ex + look, y = cy + ey;
        if (eyes == 1) {
            // closed: a happy upward arc
            Sdf arc = [=](float px, float py) {
                float dx = px - x;
                if (std::fabs(dx) > r * 0.2f) return 1e3f;
                // At dx = ±0.2 r the curve lies 0.16 r below its centre, so it bows upward like a
                // caret; 0.055 r is its half thickness.
                return std::fabs(py - (y + dx * dx / (r * 0.25f) - r * 0.05f)) - r * 0.055f;
            };
            c.fill(arc, solid(G_OUT));
        } else {
            float rx = r * (eyes == 2 ? 0.15f : 0.12f), ry = r * (eyes == 2 ? 0.22f : 0.19f);
            float yy = eyes == 3 ? y + r * 0.06f : y;
            c.fill(sd_ellipse(x, yy, rx, ry), solid(rgb(30, 25, 50)));
            c.fill(sd_circle(x - rx * 0.3f, yy - ry * 0.4f, rx * 0.45f), solid(rgb(255, 255, 255)));
        }
    }
    c.fill(sd_ellipse(cx - r * 0.6f + look, cy + r * 0.25f, r * 0.17f, r * 0.11f), solid(rgb(255, 120, 130, 0.8f)));
    c.fill(sd_ellipse(cx + r * 0.6f + look, cy + r * 0.25f, r * 0.17f, r * 0.11f), solid(rgb(255, 120, 130, 0.8f)));
    float my = cy + r * 0.36f, mw = r * 0.34f, t = r * 0.07f;
    float mx = cx + look;
    switch (mouth) {
    case 0: {
        Sdf sm = [=](float px, float py) {
            float dx = px - mx;
            if (std::fabs(dx) > mw) return 1e3f;
            return std::fabs(py - (my + mw * 0.2f - dx * dx / (mw * 1.6f))) - t;
        };
        c.fill(sm, solid(G_OUT));
        break;
    }
    case 2: c.fill(sd_ellipse(mx, my + r * 0.04f, mw * 0.4f, mw * 0.5f), solid(rgb(110, 25, 40))); break;
    default: {  // open smile / grin
        // The box reaches 2 mw to each side so it only trims the circle above my - 0.2 mw; the
        // tongue is the grin's overlap with a smaller circle lower down.
        Sdf grin = sd_intersect(sd_circle(mx, my - mw * 0.45f, mw * 1.05f), sd_box(mx - mw * 2, my - mw * 0.2f, mx + mw * 2, my + mw * 2, 0));
        c.fill(sd_offset(grin, t), solid(G_OUT));
        c.fill(grin, solid(rgb(150, 30, 50)));
        c.fill(sd_intersect(grin, sd_circle(mx, my + mw * 0.9f, mw * 0.55f)), solid(rgb(255, 120, 130)));
    }
    }
}

// Renders one pose into a w x h image. Feet rest on the bottom row, and the hip, body and head
// stack upward from there; squash flattens and widens the body. Parts are painted back to front:
// legs, far arm, body with its centre line, near arm, scarf, head, face, striped hat, brim and
// bobble. Body points are turned by lean about the hip through RP, while the ball pose draws a
// fixed tucked bundle and returns early.
Canvas gorvin_frame(const Pose &p, int w, int h)
{
    // Drawn at 4x and scaled down for smooth edges.
    const float S = 4;
    Canvas c((int)(w * S), (int)(h * S));
    float cx = (w / 2.0f + p.cx_off) * S;
    float ground = (h - 0.5f) * S;
    float sq = p.squash;
    // The hip sits 7.5 px above the ground, moved by dy, which is in output pixels and so
    // multiplied by S.
    float hip_y = ground - 7.5f * S + p.dy * S;
    // squash = 0.2 cuts body height by 20%, widens it by 12% and enlarges the head by 4%.
    float body_h = 12.5f * S * (1 - sq), body_w = 8.5f * S * (1 + sq * 0.6f);
    float body_cy = hip_y - body_h * 0.42f;
    float head_r = 11.0f * S * (1 + sq * 0.2f);
    // The head centre sits 0.72 head radii above the body top, so head and body overlap.
    float head_cy = body_cy - body_h * 0.5f - head_r * 0.72f;
    float lean = p.lean;
    // Rotates a point about (cx, hip_y) by lean radians; with y growing downward, a positive lean
    // turns points clockwise on screen.
    auto RP = [&](float x, float y, float *ox, float *oy) {
        float dx = x - cx, dy = y - hip_y;
        float ca = std::cos(lean), sa = std::sin(lean);
        *ox = cx + dx * ca - dy * sa;
        *oy = hip_y + dx * sa + dy * ca;
    };
    const float OW = 1.1f * S;
    if (p.ball) {
        // tucked somersault: a round bundle of parka, boots and mittens
        float bx = cx, by = ground - 14 * S;
        // Boots come first so the body circle drawn next covers their inner halves.
        outlined(c, sd_ellipse(bx + 6 * S, by + 6 * S, 4 * S, 3 * S), solid(G_BOOT), OW);
        outlined(c, sd_ellipse(bx - 1 * S, by + 8 * S, 4 * S, 3 * S), solid(G_BOOT), OW);
        outlined(c, sd_circle(bx, by, 10.5f * S), [&](float x, float y) {
            return mix(rgb(255, 110, 80), G_COAT_D, clamp01((x - bx + y - by) / (24 * S) + 0.5f));
        }, OW);
        float hx = bx + 3 * S, hy = by - 6 * S, hr = 8.5f * S;
        outlined(c, sd_circle(hx, hy, hr), vgrad(hy - hr, hy + hr, rgb(255, 240, 215), rgb(245, 200, 165)), OW);
        // The tucked face uses closed eyes and mouth 3, which small_face draws as its open grin.
        small_face(c, hx + 1.5f * S, hy + hr * 0.15f, hr, 1, 3, 0);
        // The hat is the head circle cut by a box from the canvas top down to 0.25 r above the
        // centre, leaving a cap over the upper head.
        Sdf hat = sd_intersect(sd_circle(hx, hy, hr * 1.06f), sd_box(0, 0, (float)c.w, hy - hr * 0.25f, 0));
        outlined(c, hat, solid(G_HAT), OW);
        outlined(c, sd_circle(hx - hr * 0.5f, hy - hr * 1.05f, 2.6f * S), solid(rgb(255, 255, 255)), OW);
        outlined(c, sd_circle(bx + 9 * S, by + 1 * S, 2.8f * S), solid(rgb(80, 170, 255)), OW);
        outlined(c, sd_circle(bx - 8 * S, by + 3 * S, 2.8f * S), solid(rgb(80, 170, 255)), OW);
        return c.scaled(w, h);
    }
    // legs and boots
    for (int side = -1; side <= 1; side += 2) {
        float ang = side < 0 ? p.leg_l : p.leg_r;
        float hx, hy;
        RP(cx + side * 3.5f * S, hip_y - 1 * S, &hx, &hy);
        float len = 5.5f * S;
        // An angle of 0 hangs the leg straight down: sin moves the foot sideways and cos downward.
        float fx = hx + std::sin(ang) * len, fy = hy + std::cos(ang) * len;
        outlined(c, sd_segment(hx, hy, fx, fy, 2.3f * S), solid(rgb(60, 70, 130)), OW);
        // With facing_boots both boots are nudged toward +x; otherwise each boot points out on its
        // own side.
        Sdf boot = sd_ellipse(fx + 1.2f * S * (p.facing_boots ? 1 : side), fy + 0.6f * S, 3.6f * S, 2.3f * S);
        outlined(c, boot, vgrad(fy - 2 * S, fy + 3 * S, rgb(120, 180, 255), G_BOOT), OW);
    }
    auto arm = [&](int side, float ang) {
        float sx, sy;
        RP(cx + side * body_w * 0.75f, body_cy - body_h * 0.18f, &sx, &sy);
        // π - ang keeps the sideways reach and flips the vertical one, so arms_up raises an arm
        // that would otherwise hang.
        float a = p.arms_up ? (float)M_PI - ang : ang;
        float len = 6.5f * S;
        float ex = sx + side * std::sin(a) * len, ey = sy + std::cos(a) * len;
        outlined(c, sd_segment(sx, sy, ex, ey, 2.2f * S), solid(G_COAT_D), OW);
        outlined(c, sd_circle(ex, ey, 2.5f * S), solid(rgb(80, 170, 255)), OW);
    };
    // The left arm is drawn before the body and the right arm after it, so the body hides one
    // shoulder and not the other.
    arm(-1, p.arm_l);
    float bcx, bcy;
    RP(cx, body_cy, &bcx, &bcy);
    outlined(c, sd_ellipse(bcx, bcy, body_w, body_h * 0.6f), [&](float x, float) {
        float t = clamp01((x - (bcx - body_w)) / (2 * body_w));
        return mix(rgb(255, 120, 90), G_COAT_D, t * 0.85f);
    }, OW);
    {
        float ax, ay, bx, by;
        RP(cx, body_cy - body_h * 0.25f, &ax, &ay);
        RP(cx, body_cy + body_h * 0.5f, &bx, &by);
        // A light centre line from a quarter of the body height above its centre down to the
        // body's bottom, turned with the lean.
        c.fill(sd_segment(ax, ay, bx, by, 0.5f * S), solid(rgb(255, 225, 130)));
    }
    arm(1, p.arm_r);
    float hx, hy;
    RP(cx, head_cy, &hx, &hy);
    // scarf between head and body
    outlined(c, sd_ellipse(hx, hy + head_r * 0.92f, head_r * 0.78f, head_r * 0.26f), solid(G_SCARF), OW);
    {
        float tx = hx - head_r * 0.35f, ty = hy + head_r * 1.0f;
        float wave = p.scarf_fly;
        outlined(c, sd_segment(tx, ty, tx - 3.5f * S - wave * S, ty + 4.5f * S - wave * 2.5f * S, 1.5f * S), solid(rgb(40, 170, 100)), OW);
    }
    outlined(c, sd_circle(hx, hy, head_r), vgrad(hy - head_r, hy + head_r, rgb(255, 240, 218), rgb(247, 205, 170)), OW);
    // The face is moved as a whole by look in output pixels, so small_face itself gets look 0.
    small_face(c, hx + p.look * S, hy + head_r * 0.18f, head_r, p.eyes, p.mouth, 0);
    Sdf hat = sd_intersect(sd_circle(hx, hy + head_r * 0.02f, head_r * 1.07f), sd_box(0, 0, (float)c.w, hy - head_r * 0.3f, 0));
    outlined(c, hat, [&](float, float y) {
        // Horizontal stripes 1.9 output pixels tall alternate yellow and orange, measured outward
        // from the head centre.
        float stripe = std::fmod(std::fabs(y - hy) / (1.9f * S), 2.0f);
        return stripe < 1.0f ? G_HAT : rgb(255, 150, 30);
    }, OW);
    outlined(c, sd_box(hx - head_r * 1.08f, hy - head_r * 0.44f, hx + head_r * 1.08f, hy - head_r * 0.2f, 1.2f * S), solid(rgb(255, 250, 240)), OW);
    float tilt = lean * 0.6f + p.bobble;
    // The bobble sits about 1.1 head radii from the head centre at angle tilt from straight up, so
    // both lean and bobble swing it.
    outlined(c, sd_circle(hx + std::sin(tilt) * head_r * 1.1f, hy - std::cos(tilt) * head_r * 1.08f, 2.8f * S), solid(rgb(255, 255, 255)), OW);
    (void)G_COAT;
    (void)G_FACE;
    // Each 4 x 4 block of the working canvas is averaged into one output pixel.
    return c.scaled(w, h);
}

// Draws a menu head at 2x and averages it down to size x size. face 0 gives normal eyes and the
// grin, face 1 closed eyes and a smile line followed by the wink, face 2 surprised eyes and an
// open mouth; any other value gets normal eyes with the open mouth.
Canvas gorvin_head(int face, int size)
{
    const int S = 2;
    int n = size * S;
    Canvas c(n, n);
    float cx = n / 2.0f, cy = n * 0.55f, r = n * 0.36f;
    // scarf below the head
    outlined(c, sd_box(cx - r * 0.95f, cy + r * 0.75f, cx + r * 0.95f, cy + r * 1.12f, r * 0.15f), solid(G_SCARF), 2.5f * S);
    outlined(c, sd_circle(cx, cy, r), vgrad(cy - r, cy + r, rgb(255, 242, 220), rgb(245, 195, 160)), 2.5f * S);
    int eyes = face == 1 ? 1 : (face == 2 ? 2 : 0);
    int mouth = face == 0 ? 3 : (face == 1 ? 0 : 1);
    draw_face(c, cx, cy + r * 0.1f, r, eyes, mouth, 0);
    if (face == 1) {  // a wink: one eye open again
        float ex = cx + r * 0.38f, ey = cy + r * 0.1f - r * 0.12f, er = r * 0.2f;
        // The box is repainted with the head's own gradient to cover the closed-eye line, then an
        // open eye is drawn at the spot draw_face used for the right eye, cx + 0.38 r.
        c.fill(sd_box(ex - er * 1.3f, ey - er * 1.4f, ex + er * 1.3f, ey + er * 1.4f, 0), [&](float x, float y) {
            return mix(rgb(255, 242, 220), rgb(245, 195, 160), clamp01((y - (cy - r)) / (2 * r))) ;
            (void)x;
        });
        c.fill(sd_ellipse(ex, ey, er, er * 1.15f), solid(rgb(255, 255, 255)));
        c.stroke(sd_ellipse(ex, ey, er, er * 1.15f), solid(G_OUT), r * 0.05f);
        c.fill(sd_circle(ex, ey + er * 0.1f, er * 0.62f), solid(rgb(30, 30, 60)));
        c.fill(sd_circle(ex - er * 0.2f, ey - er * 0.2f, er * 0.22f), solid(rgb(255, 255, 255)));
    }
    // The hat is drawn after the face so its lower edge covers the top of the forehead; the brim
    // and bobble follow on top.
    Sdf hat = sd_intersect(sd_circle(cx, cy + r * 0.05f, r * 1.07f), sd_box(0, 0, (float)n, cy - r * 0.3f, 0));
    outlined(c, hat, [&](float x, float y) {
        float stripe = std::fmod(std::fabs(y - cy) / (r * 0.18f), 2.0f);
        (void)x;
        return stripe < 1.0f ? G_HAT : rgb(255, 150, 30);
    }, 2.5f * S);
    outlined(c, sd_box(cx - r * 1.08f, cy - r * 0.46f, cx + r * 1.08f, cy - r * 0.22f, r * 0.1f), solid(rgb(255, 250, 240)), 2.5f * S);
    outlined(c, sd_circle(cx + r * 0.1f, cy - r * 1.12f, r * 0.22f), solid(rgb(255, 255, 255)), 2.5f * S);
    return c.scaled(size, size);
}
