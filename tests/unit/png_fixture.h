// Whole RGBA pictures made in memory as an encoder writes them, for what the ad cache
// downloads: of any size, 8 or 16 bits a sample, interlaced or not, compressed or stored.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pngfix {

inline std::string be32(uint32_t v)
{
    std::string s;
    for (int k = 24; k >= 0; k -= 8)
        s += (char)(v >> k);
    return s;
}

// One chunk: length, type, data, CRC.
inline std::string chunk(const char *type, const std::string &data)
{
    const std::string body = std::string(type, 4) + data;
    return be32((uint32_t)data.size()) + body +
           be32((uint32_t)crc32(0, (const Bytef *)body.data(), (uInt)body.size()));
}

struct Rgba {
    Rgba(unsigned width, unsigned height, int bits = 8, char byte = 0) : w(width), h(height), depth(bits), fill(byte) {}
    unsigned w, h;
    int depth;           // bits a sample: 8 or 16
    char fill;           // every sample byte, unless noise
    bool noise = false;  // bytes no compression shrinks
    bool interlaced = false;
    int level = Z_DEFAULT_COMPRESSION;  // 0: stored, the largest an encoder makes
    size_t idat_bytes = 8192;           // libpng's image data chunks
    std::vector<std::pair<const char *, std::string>> before;  // chunks before the image data
};

// The rows as the encoder filters them (filter byte 0): one pass, or Adam7's seven, each pass
// a picture of its own columns and rows, empty passes left out.
inline std::string filtered_rows(const Rgba &p)
{
    struct Pass {
        unsigned x0, y0, dx, dy;
    };
    static const Pass adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static const Pass whole[] = {{0, 0, 1, 1}};
    const Pass *passes = p.interlaced ? adam7 : whole;
    const int count = p.interlaced ? 7 : 1;
    const size_t pixel = 4u * (unsigned)p.depth / 8u;
    uint32_t next = 12345;
    std::string out;
    for (int i = 0; i < count; i++) {
        const Pass &s = passes[i];
        const unsigned cols = p.w > s.x0 ? (p.w - s.x0 + s.dx - 1) / s.dx : 0;
        const unsigned rows = p.h > s.y0 ? (p.h - s.y0 + s.dy - 1) / s.dy : 0;
        if (!cols || !rows)
            continue;
        for (unsigned y = 0; y < rows; y++) {
            out += '\0';
            for (size_t b = 0; b < cols * pixel; b++) {
                next = next * 1103515245u + 12345u;
                out += p.noise ? (char)(next >> 24) : p.fill;
            }
        }
    }
    return out;
}

inline std::string png_file(const Rgba &p)
{
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) +
                      chunk("IHDR", be32(p.w) + be32(p.h) +
                                        std::string{(char)p.depth, 6, 0, 0, (char)(p.interlaced ? 1 : 0)});
    for (const auto &c : p.before)
        png += chunk(c.first, c.second);
    const std::string rows = filtered_rows(p);
    uLongf n = compressBound(rows.size());
    std::string z(n, '\0');
    compress2((Bytef *)&z[0], &n, (const Bytef *)rows.data(), rows.size(), p.level);
    z.resize(n);
    for (size_t at = 0; at < z.size(); at += p.idat_bytes)
        png += chunk("IDAT", z.substr(at, p.idat_bytes));
    return png + chunk("IEND", "");
}

// A text chunk that makes the picture exactly bytes long (it needs room for 20 more).
inline std::string png_file_of_size(Rgba p, size_t bytes)
{
    const size_t bare = png_file(p).size();
    p.before.push_back({"tEXt", "Comment" + std::string(1, '\0') + std::string(bytes - bare - 12 - 8, 'x')});
    return png_file(p);
}

} // namespace pngfix
