// The log lines of a screen run headless, each with the frame that was on the stand-in
// screen when it came: a line the window tests wait on is logged once the frame it names
// is on the screen. The present below marks before it shows a frame; a test marks once
// more when the screen has returned.
#pragma once
#include <allegro.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ui_test {

struct Tshown_log {
    struct Line {
        std::string text;
        uint64_t frame;   // the digest of the screen when the line came
        int shown;        // how many frames had been presented then
    };
    std::vector<Line> lines;
    uint64_t last = 0;
    int shown = 0;     // frames presented since begin()
    size_t read = 0;   // what of log.txt has been read

    // A digest of every pixel of the screen.
    static uint64_t digest(BITMAP *b)
    {
        uint64_t h = 1469598103934665603ull;
        for (int y = 0; b && y < b->h; y++)
            for (int x = 0; x < b->w; x++) {
                h ^= (uint32_t)getpixel(b, x, y);
                h *= 1099511628211ull;
            }
        return h;
    }
    // Starts at the log's end: only the lines from here on count.
    void begin()
    {
        lines.clear();
        shown = 0;
        read = log_text().size();
        last = digest(screen);
    }
    // The lines logged since the last mark came after the frame on the screen now.
    void mark()
    {
        const std::string all = log_text();
        last = digest(screen);
        while (read < all.size()) {
            const size_t end = all.find('\n', read);
            if (end == std::string::npos) break;
            lines.push_back({all.substr(read, end - read), last, shown});
            read = end + 1;
        }
    }
    // The frame line `text` came after (its first time), or 0 when it never came.
    uint64_t frame_of(const std::string &text) const
    {
        for (const Line &l : lines)
            if (l.text == text) return l.frame;
        return 0;
    }
    bool logged(const std::string &text) const
    {
        for (const Line &l : lines)
            if (l.text == text) return true;
        return false;
    }
    // How many frames had been presented when line `text` came (its first time), or -1.
    int shown_at(const std::string &text) const
    {
        for (const Line &l : lines)
            if (l.text == text) return l.shown;
        return -1;
    }
    static std::string log_text()
    {
        std::ifstream f("log.txt");
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
};

inline Tshown_log *shown_log = nullptr;

// The stand-in screen's present (as use_stand_in_screen's), the lines so far marked first.
inline void present_marking(BITMAP *bmp, int)
{
    if (shown_log) shown_log->mark();
    if (!screen) return;
    acquire_screen();
    blit(bmp, screen, 0, 0, 0, 0, bmp->w, bmp->h);
    release_screen();
    if (shown_log) shown_log->shown++;
}

}  // namespace ui_test
