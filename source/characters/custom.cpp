// The character in play: text file, frames, sounds and music, and their release.
#include "characters/custom.h"

#include <cstring>
#include <string>

#include "platform/directories.h"
#include "platform/file_select.h"
#include "platform/file_checks.h"
#include "platform/picture_check.h"
#include "platform/regular_file.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "platform/window_mode.h"

Tcustom custom;

// Lines are read in one piece; the file format never needs longer ones.
static const size_t MAX_LINE = 1023;
// Paths are kept in buffers of this size by the library's file calls.
static const size_t MAX_PATH_LEN = 1024;

static const int PACKED_FIRST_SOUND = 16;
static const int PACKED_LAST_SOUND = 23;

// Palette entries run 0..63 in the library's palettes.
static const RGB PAL_PINK = {63, 0, 63, 0};
static const RGB PAL_BLACK = {0, 0, 0, 0};

// ---------------------------------------------------------------------------
// Text file

char *get_string_data(const char *key, char *string)
{
    size_t n = strlen(key);
    if (strncmp(string, key, n) != 0)
        return NULL;
    char *p = string + n;
    while (*p == ' ' || *p == '\t')
        p++;
    return p;
}

void clear_trailing_whitespace(char *data)
{
    for (char *p = data; *p; p++) {
        if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
            *p = 0;
            return;
        }
    }
}

bool read_text_line(FILE *f, std::string &line, bool &overlong)
{
    line.clear();
    overlong = false;
    int ch;
    bool any = false;
    while ((ch = fgetc(f)) != EOF) {
        any = true;
        if (ch == '\n')
            return true;
        if (line.size() < MAX_LINE)
            line.push_back((char)ch);
        else
            overlong = true;
    }
    return any;
}

bool is_safe_character_value(const char *value)
{
    if (value[0] == '/' || value[0] == '\\')
        return false;
    // a drive letter would leave the folder on systems that have them
    if (value[0] && value[1] == ':')
        return false;
    const char *part = value;
    for (const char *p = value;; p++) {
        if (*p == '/' || *p == '\\' || *p == 0) {
            if (p - part == 2 && part[0] == '.' && part[1] == '.')
                return false;
            if (*p == 0)
                break;
            part = p + 1;
        }
    }
    return true;
}

// Tag and value of one line: true when the line carries the tag.
static bool line_value(const std::string &line, const char *tag, std::string &value)
{
    std::string copy = line;
    char *v = get_string_data(tag, &copy[0]);
    if (!v)
        return false;
    clear_trailing_whitespace(v);
    value = v;
    return true;
}

static bool value_allowed(const char *tag, const std::string &value)
{
    if (!is_safe_character_value(value.c_str())) {
        log2file("   %-12s refused %s: outside the character folder", tag, value.c_str());
        return false;
    }
    return true;
}

bool find_tag_value(FILE *f, const char *tag, std::string &value)
{
    std::string line;
    bool overlong;
    while (read_text_line(f, line, overlong)) {
        if (overlong)
            continue;
        if (line_value(line, tag, value))
            return value_allowed(tag, value);
    }
    return false;
}

static std::string character_dir(const char *name)
{
    char dir[MAX_PATH_LEN];
    get_character_dir(dir, sizeof dir, name);
    return dir;
}

std::string character_text_path(const char *name)
{
    return character_dir(name) + name + ".txt";
}

// Full path of a value, or empty when it would not fit the library's buffers.
static std::string value_path(const char *name, const char *tag, const std::string &value)
{
    std::string path = character_dir(name) + value;
    if (path.size() >= MAX_PATH_LEN) {
        log2file("   %-12s refused %s: path too long", tag, value.c_str());
        return std::string();
    }
    return path;
}

// Opens the text file, finds the value of tag and closes the file again.
static bool find_value_path(const char *name, const char *tag, std::string &path)
{
    FILE *f = fopen_regular(character_text_path(name).c_str(), "r");
    if (!f)
        return false;
    std::string value;
    bool found = find_tag_value(f, tag, value);
    fclose(f);
    if (!found)
        return false;
    path = value_path(name, tag, value);
    return !path.empty();
}

// ---------------------------------------------------------------------------
// Alerts

void custom_alert_box(const char *txt1, const char *txt2) { library_alert("CUSTOM CHARACTER", txt1, txt2); }

static void no_alert(const char *, const char *) {}
static void (*character_alert)(const char *txt1, const char *txt2) = no_alert;

void set_character_alert(void (*alert)(const char *txt1, const char *txt2))
{
    character_alert = alert ? alert : no_alert;
}

void custom_alert(const char *txt1, const char *txt2)
{
    log2file("  character alert: %s, %s", txt1, txt2 ? txt2 : "");
    character_alert(txt1, txt2);
}

// First line "<format with the path>", second line as given.
static void alert_path(const char *format, const std::string &path, const char *txt2)
{
    std::string line(format);
    size_t at = line.find("%s");
    if (at != std::string::npos)
        line.replace(at, 2, path);
    custom_alert(line.c_str(), txt2);
}

// ---------------------------------------------------------------------------
// Frames

static int frame_depth()
{
    return screen_depth() ? screen_depth() : get_color_depth();
}

static int magenta(int depth)
{
    return makecol_depth(depth, 255, 0, 255);
}

// A sheet with transparency (an alpha channel or a transparency chunk: the loader's 32-bit
// pictures) flattened in place for masked sprites: magenta where it is see-through, as a
// sheet without alpha says it, opaque colour without alpha elsewhere.
static void see_through_as_magenta(BITMAP *sheet)
{
    for (int y = 0; y < sheet->h; y++)
        for (int x = 0; x < sheet->w; x++) {
            int c = getpixel(sheet, x, y);
            putpixel(sheet, x, y, geta32(c) < 128 ? magenta(32) : makecol32(getr32(c), getg32(c), getb32(c)));
        }
}

// Probes the sheet's own depth, then loads it: 8-bit sheets stay 8-bit with pink as
// entry 0, sheets with transparency are flattened, others come in at the current colour
// conversion.
static BITMAP *load_sheet(const std::string &path, RGB *pal)
{
    // The header is looked at first: the library would trust any size it states.
    if (const char *problem = picture_file_problem(path.c_str())) {
        log2file("   %-12s refused %s: %s", "[frames]", path.c_str(), problem);
        alert_path("failed depth loading: %s", path, "character will be skipped");
        return NULL;
    }
    int conversion = get_color_conversion();
    set_color_conversion(COLORCONV_NONE);
    BITMAP *probe = load_bitmap(path.c_str(), pal);
    if (!probe) {
        set_color_conversion(conversion);
        log2file("   %-12s refused %s: the PNG loader could not read it", "[frames]", path.c_str());
        alert_path("failed depth loading: %s", path, "character will be skipped");
        return NULL;
    }
    int depth = bitmap_color_depth(probe);
    if (depth == 32) {
        // converted, the alpha would be lost and its see-through pixels drawn
        set_color_conversion(conversion);
        see_through_as_magenta(probe);
        return probe;
    }
    destroy_bitmap(probe);

    BITMAP *sheet;
    if (depth == 8) {
        sheet = load_bitmap(path.c_str(), pal);
        set_color_conversion(conversion);
        if (sheet)
            pal[0] = PAL_PINK;
    } else {
        set_color_conversion(conversion);
        sheet = load_bitmap(path.c_str(), pal);
    }
    if (!sheet)
        alert_path("failed loading: %s", path, "character will be skipped");
    return sheet;
}

// First pixel differing from bg, column by column from column x, top to bottom.
static bool find_corner(BITMAP *sheet, int bg, int x, int &fx, int &fy)
{
    for (int cx = x; cx < sheet->w; cx++)
        for (int cy = 0; cy < sheet->h; cy++)
            if (getpixel(sheet, cx, cy) != bg) {
                fx = cx;
                fy = cy;
                return true;
            }
    return false;
}

// Width along the top row and height down the left column; limit_w/limit_h are the
// first column and row that never belong to a frame.
static void measure_frame(BITMAP *sheet, int bg, int fx, int fy, int limit_w, int limit_h,
                          int &w, int &h)
{
    w = 0;
    while (fx + w < limit_w && getpixel(sheet, fx + w, fy) != bg)
        w++;
    h = 0;
    while (fy + h < limit_h && getpixel(sheet, fx, fy + h) != bg)
        h++;
}

// A new frame at the screen's depth: magenta, with the rectangle drawn on as a
// sprite so the source's mask colour stays transparent.
static BITMAP *copy_frame(BITMAP *src, const RGB *pal, int fx, int fy, int w, int h)
{
    int depth = frame_depth();
    int src_depth = bitmap_color_depth(src);
    // draw_sprite mixes depths only for 8-bit sources; bring others to the frame's depth
    int tmp_depth = (src_depth == 8) ? 8 : depth;
    BITMAP *tmp = create_bitmap_ex(tmp_depth, w, h);
    BITMAP *out = create_bitmap_ex(depth, w, h);
    if (!tmp || !out) {
        if (tmp)
            destroy_bitmap(tmp);
        if (out)
            destroy_bitmap(out);
        return NULL;
    }
    select_palette(pal);
    blit(src, tmp, fx, fy, 0, 0, w, h);
    clear_to_color(out, magenta(depth));
    draw_sprite(out, tmp, 0, 0);
    unselect_palette();
    destroy_bitmap(tmp);
    return out;
}

static void release_frames(Tcustom *c)
{
    for (int i = 0; i < CUSTOM_FRAMES; i++) {
        if (c->frame[i])
            destroy_bitmap(c->frame[i]);
        c->frame[i] = NULL;
    }
}

// Palette and fifteen bitmaps in objects 0..15, or the file is no character.
static bool packed_file_ok(const DATAFILE *df)
{
    int n = 0;
    while (df[n].type != DAT_END)
        n++;
    if (n < 1 + CUSTOM_FRAMES)
        return false;
    if (df[0].type != DAT_PALETTE || !df[0].dat)
        return false;
    for (int k = 1; k <= CUSTOM_FRAMES; k++)
        if (df[k].type != DAT_BITMAP || !df[k].dat)
            return false;
    return true;
}

static DATAFILE *load_packed_character(const std::string &path)
{
    // its structure is checked first: the library trusts every count and size in it
    DATAFILE *df = packed_file_fits(path.c_str()) ? load_datafile(path.c_str()) : NULL;
    if (df && !packed_file_ok(df)) {
        unload_datafile(df);
        df = NULL;
    }
    if (!df)
        alert_path("failed loading: %s", path, "character will be skipped");
    return df;
}

static int load_sheet_frames(Tcustom *c)
{
    std::string path;
    if (!find_value_path(c->name, "[frames]", path))
        return 0;
    BITMAP *sheet = load_sheet(path, c->pal);
    if (!sheet)
        return 0;

    int bg = getpixel(sheet, 0, 0);
    int x = 0;
    for (int i = 0; i < CUSTOM_FRAMES; i++) {
        int fx, fy, w, h;
        if (!find_corner(sheet, bg, x, fx, fy)) {
            char err[64];
            snprintf(err, sizeof err, "or unaligned frames (ERR: %d)", i);
            alert_path("not enough frames in %s", path, err);
            destroy_bitmap(sheet);
            return 0;
        }
        measure_frame(sheet, bg, fx, fy, sheet->w - 1, sheet->h - 1, w, h);
        if (w == 0 || h == 0) {
            window_driver.clear_screen();
            if (screen_depth())
                set_palette(desktop_palette);
            alert_path("failed to load %s", path,
                       "palette might be messed up or frames are too few or unaligned");
            window_driver.clear_screen();
            destroy_bitmap(sheet);
            return 0;
        }
        c->frame[i] = copy_frame(sheet, c->pal, fx, fy, w, h);
        if (!c->frame[i]) {
            alert_path("failed loading: %s", path, "character will be skipped");
            destroy_bitmap(sheet);
            return 0;
        }
        x = fx + w;
    }
    destroy_bitmap(sheet);
    return 1;
}

static int load_packed_frames(Tcustom *c)
{
    std::string path;
    if (!find_value_path(c->name, "[datafile]", path))
        return 0;
    c->df = load_packed_character(path);
    if (!c->df)
        return 0;
    memcpy(c->pal, c->df[0].dat, sizeof(PALETTE));
    c->pal[0] = PAL_BLACK;
    for (int k = 1; k <= CUSTOM_FRAMES; k++) {
        BITMAP *obj = (BITMAP *)c->df[k].dat;
        c->frame[k - 1] = copy_frame(obj, c->pal, 0, 0, obj->w, obj->h);
        if (!c->frame[k - 1]) {
            alert_path("failed loading: %s", path, "character will be skipped");
            return 0;
        }
    }
    return 1;
}

int load_frames(Tcustom *c)
{
    int ok = c->uses_datafile == 1 ? load_packed_frames(c) : load_sheet_frames(c);
    if (!ok) {
        // the game will not start, so nothing would release these later
        release_frames(c);
        if (c->df)
            unload_datafile(c->df);
        c->df = NULL;
    }
    return ok;
}

static BITMAP *sheet_preview(const std::string &path, RGB *pal)
{
    BITMAP *sheet = load_sheet(path, pal);
    if (!sheet)
        return NULL;
    int bg = getpixel(sheet, 0, 0);
    int fx, fy, w, h;
    if (!find_corner(sheet, bg, 0, fx, fy)) {
        alert_path("failed loading: %s", path,
                   "frame background color must be index 255 (no such pixel color found)");
        destroy_bitmap(sheet);
        return NULL;
    }
    measure_frame(sheet, bg, fx, fy, sheet->w, sheet->h, w, h);
    BITMAP *preview = copy_frame(sheet, pal, fx, fy, w, h);
    select_palette(pal);   // stays selected for the menu
    destroy_bitmap(sheet);
    if (!preview)
        alert_path("failed loading: %s", path, "character will be skipped");
    return preview;
}

static BITMAP *packed_preview(const std::string &path, RGB *pal)
{
    DATAFILE *df = load_packed_character(path);
    if (!df)
        return NULL;
    memcpy(pal, df[0].dat, sizeof(PALETTE));
    pal[0] = PAL_PINK;
    BITMAP *obj = (BITMAP *)df[1].dat;
    BITMAP *preview = create_bitmap_ex(bitmap_color_depth(obj), obj->w, obj->h);
    if (preview) {
        clear_bitmap(preview);
        blit(obj, preview, 0, 0, 0, 0, obj->w, obj->h);
    } else {
        alert_path("failed loading: %s", path, "character will be skipped");
    }
    unload_datafile(df);
    return preview;
}

BITMAP *load_character_bmp(const char *name, int *uses_datafile, RGB *pal)
{
    std::string txt = character_text_path(name);
    FILE *f = fopen_regular(txt.c_str(), "r");
    if (!f) {
        log2file("Could not open %s", txt.c_str());
        return NULL;
    }
    std::string frames, datafile;
    bool has_frames = find_tag_value(f, "[frames]", frames);
    rewind(f);
    bool has_datafile = !has_frames && find_tag_value(f, "[datafile]", datafile);
    fclose(f);

    if (has_frames) {
        *uses_datafile = 0;
        std::string path = value_path(name, "[frames]", frames);
        return path.empty() ? NULL : sheet_preview(path, pal);
    }
    if (has_datafile) {
        *uses_datafile = 1;
        std::string path = value_path(name, "[datafile]", datafile);
        return path.empty() ? NULL : packed_preview(path, pal);
    }
    return NULL;
}

// ---------------------------------------------------------------------------
// Record

int init_custom(Tcustom *c, const char *name, int uses_datafile)
{
    snprintf(c->name, sizeof c->name, "%s", name);
    for (int i = 0; i < CUSTOM_FRAMES; i++)
        c->frame[i] = NULL;
    for (int i = 0; i < 3; i++)
        c->jump_sound[i] = NULL;
    c->falling = NULL;
    c->edge = NULL;
    c->yo = NULL;
    c->wazup = NULL;
    c->bg_music = NULL;
    c->bg_midi = NULL;
    c->uses_datafile = uses_datafile;
    c->df = NULL;
    c->ok = 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Sounds

// A slot that gets a new sound releases the one it held.
static void set_sample(SAMPLE *&slot, SAMPLE *s)
{
    if (slot && slot != s)
        destroy_sample(slot);
    slot = s;
}

static bool has_extension(const char *path, const char *ext)
{
    return ustricmp(get_extension(path), ext) == 0;
}

SAMPLE *loadCustomSoundFILE(const char *tag, const char *filename)
{
    log2file("   %-12s loading sound %s", tag, filename);
    SAMPLE *s = nullptr;
    if (is_regular_file(filename)) {
        if (has_extension(filename, "ogg"))
            return logg_load(filename);
        if (!has_extension(filename, "wav") || wav_file_fits(filename))
            s = load_sample(filename);
    }
    if (!s)
        log2file("   %-12s could not open %s", tag, filename);
    return s;
}

SAMPLE *loadCustomSoundDF(DATAFILE *df, int id)
{
    if (df[id].type == DAT_SAMPLE) {
        SAMPLE *s = (SAMPLE *)df[id].dat;
        df[id].dat = NULL;   // now ours: unloading the file leaves it alone
        return s;
    }
    return getSampleFromOggDatafile(df, id);
}

struct Tsound_slot {
    const char *tag;        // text-file tag
    const char *df_label;   // log label when taken from the packed file
    const char *free_label; // log label when released
    SAMPLE *Tcustom::*member;
    int jump;               // index into jump_sound, or -1
};

// Packed-file objects 16.. in this order.
static const Tsound_slot packed_slots[] = {
    {"[jumplo]", "jump lo", "jump lo", NULL, 0},
    {"[jumpmed]", "jump med", "jump med", NULL, 1},
    {"[jumphi]", "jump hi", "jump hi", NULL, 2},
    {"[greeting]", "yo", "yo", &Tcustom::yo, -1},
    {"[pause]", "wazup", "wazup", &Tcustom::wazup, -1},
    {"[death]", "falling", "fall", &Tcustom::falling, -1},
    {"[edge]", "edge", "edge", &Tcustom::edge, -1},
    {"[bgmusic]", "bg music", "bg music", &Tcustom::bg_music, -1},
};

static SAMPLE *&slot_of(Tcustom *c, const Tsound_slot &s)
{
    return s.jump >= 0 ? c->jump_sound[s.jump] : c->*(s.member);
}

static const Tsound_slot *slot_by_tag(const char *tag)
{
    for (const Tsound_slot &s : packed_slots)
        if (strcmp(s.tag, tag) == 0)
            return &s;
    return NULL;
}

// Text-file tags in the order each line is tested.
static const char *const sound_tags[] = {
    "[greeting]", "[edge]", "[pause]", "[death]", "[jumplo]", "[jumpmed]", "[jumphi]", "[bgmusic]",
};

// Why a tune from outside is refused, for the log; empty when it passes its check. The
// check answers only yes or no: what failed is named as far as it can be told apart.
static std::string tune_problem(const char *path)
{
    long long length = 0;
    unsigned char none;
    if (read_regular_start(path, &none, 0, &length) < 0)
        return "missing, or no regular file";
    if (length > (long long)MIDI_FILE_MAX_BYTES)
        return std::to_string(length) + " bytes, over the " + std::to_string(MIDI_FILE_MAX_BYTES) + " a tune may have";
    if (!midi_file_fits(path))
        return "damaged, or a tune the player cannot time";
    return std::string();
}

static void load_sound_line(Tcustom *c, const std::string &line)
{
    for (const char *tag : sound_tags) {
        std::string value;
        if (!line_value(line, tag, value))
            continue;
        if (!value_allowed(tag, value))
            return;
        std::string path = value_path(c->name, tag, value);
        if (path.empty())
            return;
        if (strcmp(tag, "[bgmusic]") == 0 &&
            (has_extension(path.c_str(), "mid") || has_extension(path.c_str(), "midi"))) {
            std::string problem = tune_problem(path.c_str());
            MIDI *m = problem.empty() ? load_midi(path.c_str()) : NULL;
            if (!m && problem.empty())
                problem = "the library could not read it";
            if (!m)   // refused as a missing sound is: the game plays without it
                log2file("   %-12s could not open %s: %s", tag, path.c_str(), problem.c_str());
            if (c->bg_midi)
                destroy_midi(c->bg_midi);
            c->bg_midi = m;
            return;
        }
        set_sample(slot_of(c, *slot_by_tag(tag)), loadCustomSoundFILE(tag, path.c_str()));
        return;
    }
}

int load_sounds(Tcustom *c)
{
    FILE *f = fopen_regular(character_text_path(c->name).c_str(), "r");
    if (!f)
        return 0;

    if (c->uses_datafile == 1) {
        fclose(f);
        if (!c->df)
            return 0;
        log2file("  loading from datafile");
        int n = 0;
        while (c->df[n].type != DAT_END)
            n++;
        // the last object is never a sound
        for (int k = PACKED_FIRST_SOUND; k <= PACKED_LAST_SOUND && k <= n - 2; k++) {
            const Tsound_slot &s = packed_slots[k - PACKED_FIRST_SOUND];
            log2file("    loading %s", s.df_label);
            set_sample(slot_of(c, s), loadCustomSoundDF(c->df, k));
        }
        return 1;
    }

    log2file("  loading from txtfile");
    std::string line;
    bool overlong;
    while (read_text_line(f, line, overlong))
        if (!overlong)
            load_sound_line(c, line);
    fclose(f);
    return 1;
}

// ---------------------------------------------------------------------------
// Release

int destroy_custom_data(Tcustom *c)
{
    if (c->uses_datafile == 1) {
        log2file("    destroying %s", "datafile");
        if (c->df)
            unload_datafile(c->df);
        c->df = NULL;
    } else {
        log2file("    destroying %s", "frames");
    }
    release_frames(c);

    // release order: jumps, fall, edge, greeting, pause, music
    static const int order[] = {0, 1, 2, 5, 6, 3, 4, 7};
    for (int i : order) {
        SAMPLE *&slot = slot_of(c, packed_slots[i]);
        if (!slot)
            continue;
        destroy_sample(slot);
        slot = NULL;
        log2file("    destroying %s", packed_slots[i].free_label);
    }
    if (c->bg_midi) {
        destroy_midi(c->bg_midi);
        c->bg_midi = NULL;
        log2file("    destroying %s", "bg midi");
    }
    init_custom(c, "none", 0);
    return 0;
}
