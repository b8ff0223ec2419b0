// Fixtures for the character tests: a temporary working folder, frame sheets,
// packed character files written with the packfile API, sounds and an Ogg encoder.
#pragma once
#include <allegro.h>
#include <vorbis/vorbisenc.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "characters/custom.h"
#include "ogg_fixture.h"

namespace charfix {

namespace fs = std::filesystem;

// Runs the test inside a fresh folder (the game's paths are relative) and
// catches the alerts instead of showing them.
struct Alerts {
    static std::vector<std::pair<std::string, std::string>> &list()
    {
        static std::vector<std::pair<std::string, std::string>> l;
        return l;
    }
    static void record(const char *a, const char *b) { list().emplace_back(a, b); }
};

class TempWorld {
public:
    TempWorld()
    {
        char tmpl[] = "/tmp/vorlaken_chars_XXXXXX";
        dir_ = mkdtemp(tmpl);
        old_cwd_ = fs::current_path();
        fs::current_path(dir_);
        fs::create_directory("characters");
        set_character_alert(Alerts::record);
        Alerts::list().clear();
        old_depth_ = get_color_depth();
        set_color_depth(32);
        old_conversion_ = get_color_conversion();
        set_color_conversion(COLORCONV_TOTAL);
    }
    ~TempWorld()
    {
        set_color_conversion(old_conversion_);
        set_color_depth(old_depth_);
        set_character_alert(nullptr);
        fs::current_path(old_cwd_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const std::string &dir() const { return dir_; }

private:
    std::string dir_;
    fs::path old_cwd_;
    int old_depth_;
    int old_conversion_;
};

inline void write_file(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Folder characters/<name>/ with its text file.
inline std::string make_character(const std::string &name, const std::string &txt)
{
    std::string d = "characters/" + name + "/";
    fs::create_directories(d);
    write_file(d + name + ".txt", txt);
    return d;
}

struct Rect {
    int x, y, w, h;
};

// The classic test sheet: black 608x56, white 32x40 frames at (8 + 40i, 8).
inline std::vector<Rect> classic_rects(int n)
{
    std::vector<Rect> r;
    for (int i = 0; i < n; i++)
        r.push_back({8 + 40 * i, 8, 32, 40});
    return r;
}

// A 24-bit sheet saved as BMP.
inline void save_sheet(const std::string &path, int w, int h, const std::vector<Rect> &rects,
                       int bg = 0x000000, int ink = 0xffffff)
{
    BITMAP *b = create_bitmap_ex(24, w, h);
    clear_to_color(b, makecol24(bg >> 16, (bg >> 8) & 255, bg & 255));
    for (const Rect &r : rects)
        rectfill(b, r.x, r.y, r.x + r.w - 1, r.y + r.h - 1,
                 makecol24(ink >> 16, (ink >> 8) & 255, ink & 255));
    PALETTE pal;
    get_palette(pal);
    save_bitmap(path.c_str(), b, pal);
    destroy_bitmap(b);
}

inline bool is_rgb(BITMAP *b, int x, int y, int r, int g, int bl)
{
    int c = getpixel(b, x, y);
    int d = bitmap_color_depth(b);
    return getr_depth(d, c) == r && getg_depth(d, c) == g && getb_depth(d, c) == bl;
}

// An Ogg Vorbis file of a short tone, encoded with a fixed serial.
inline std::vector<unsigned char> encode_ogg(int frames, int rate, int channels)
{
    return encode_ogg_stream(channels, rate, frames, 1,
                             [](int, long i) { return 0.3f * (float)std::sin(i * 0.05); }, 0.4f);
}

inline void save_ogg(const std::string &path, int frames)
{
    std::vector<unsigned char> d = encode_ogg(frames, 22050, 1);
    write_file(path, std::string(d.begin(), d.end()));
}

// An 8-bit mono WAV of n frames (the library has no WAV writer).
inline void save_wav(const std::string &path, int n)
{
    std::vector<unsigned char> v;
    auto tag = [&](const char *t) { v.insert(v.end(), t, t + 4); };
    auto le = [&](unsigned x, int bytes) {
        for (int i = 0; i < bytes; i++)
            v.push_back((x >> (8 * i)) & 255);
    };
    tag("RIFF");
    le(36 + n, 4);
    tag("WAVE");
    tag("fmt ");
    le(16, 4);
    le(1, 2);      // PCM
    le(1, 2);      // mono
    le(11025, 4);  // rate
    le(11025, 4);  // bytes per second
    le(1, 2);      // block align
    le(8, 2);      // bits
    tag("data");
    le(n, 4);
    v.insert(v.end(), n, 0x80);
    write_file(path, std::string(v.begin(), v.end()));
}

// A MIDI file with one empty track.
inline void save_midi(const std::string &path)
{
    static const unsigned char midi[] = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
        'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0,
    };
    write_file(path, std::string((const char *)midi, sizeof midi));
}

// Objects of a packed character file, written in the library's datafile layout.
struct PackedObject {
    int type;
    std::vector<unsigned char> data;
};

inline void put_w(std::vector<unsigned char> &v, int x)
{
    v.push_back((x >> 8) & 255);
    v.push_back(x & 255);
}

inline void put_l(std::vector<unsigned char> &v, long x)
{
    for (int s = 24; s >= 0; s -= 8)
        v.push_back((x >> s) & 255);
}

inline PackedObject palette_object()
{
    PackedObject o{DAT_PALETTE, {}};
    for (int i = 0; i < 256; i++) {
        o.data.push_back(i & 63);
        o.data.push_back((i * 3) & 63);
        o.data.push_back((i * 7) & 63);
        o.data.push_back(0);
    }
    return o;
}

// A 24-bit bitmap object filled with white, its centre pixel magenta.
inline PackedObject bitmap_object(int w, int h)
{
    PackedObject o{DAT_BITMAP, {}};
    put_w(o.data, 24);
    put_w(o.data, w);
    put_w(o.data, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            bool hole = x == w / 2 && y == h / 2;
            o.data.push_back(255);
            o.data.push_back(hole ? 0 : 255);
            o.data.push_back(255);
        }
    return o;
}

inline PackedObject sample_object(int n)
{
    PackedObject o{DAT_SAMPLE, {}};
    put_w(o.data, 8);
    put_w(o.data, 11025);
    put_l(o.data, n);
    for (int i = 0; i < n; i++)
        o.data.push_back(0x80);
    return o;
}

inline PackedObject ogg_object(int frames)
{
    return PackedObject{DAT_ID('O', 'G', 'G', ' '), encode_ogg(frames, 22050, 1)};
}

inline PackedObject data_object()
{
    return PackedObject{DAT_DATA, {1, 2, 3, 4}};
}

// The unpacked contents of a packed data file holding `objs`, none packed one by one.
inline std::vector<unsigned char> packed_body(const std::vector<PackedObject> &objs)
{
    std::vector<unsigned char> body;
    put_l(body, DAT_MAGIC);
    put_l(body, (long)objs.size());
    for (const PackedObject &o : objs) {
        put_l(body, o.type);
        put_l(body, (long)o.data.size());
        put_l(body, (long)o.data.size());
        body.insert(body.end(), o.data.begin(), o.data.end());
    }
    return body;
}

inline bool save_packed(const std::string &path, const std::vector<PackedObject> &objs)
{
    const std::vector<unsigned char> body = packed_body(objs);
    PACKFILE *f = pack_fopen(path.c_str(), F_WRITE_PACKED);
    if (!f)
        return false;
    long n = pack_fwrite(body.data(), (long)body.size(), f);
    return pack_fclose(f) == 0 && n == (long)body.size();
}

// Palette, 15 frames of widths 10 + k, then `sounds` sample objects (one of them
// an Ogg object when ogg_at >= 0), up to `total` objects in all.
inline std::vector<PackedObject> character_objects(int total, int ogg_at = -1)
{
    std::vector<PackedObject> objs;
    objs.push_back(palette_object());
    for (int k = 1; k <= 15 && (int)objs.size() < total; k++)
        objs.push_back(bitmap_object(10 + k, 20));
    while ((int)objs.size() < total) {
        int k = (int)objs.size();
        objs.push_back(k == ogg_at ? ogg_object(2000) : sample_object(100 + k));
    }
    return objs;
}

inline int count_lines(const std::string &text, const std::string &line)
{
    int n = 0;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        if (l == line)
            n++;
    return n;
}

}  // namespace charfix
