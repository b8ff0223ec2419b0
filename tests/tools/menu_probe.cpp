// Quick questions about an xwd dump of the 640x480 screen, for the window tests' menu
// steps (a busy machine makes a script language's start-up too slow to ask often).
//
//   menu_probe cursor FILE   the menu row (0..7) that holds the bullet, or -1
//   menu_probe sig FILE      a digest of the menu's item texts, the bullet left out
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

struct Shot {
    uint32_t w = 0, h = 0, bpl = 0, order = 0;
    std::vector<unsigned char> px;
    void rgb(int x, int y, int *r, int *g, int *b) const
    {
        const unsigned char *p = &px[(size_t)y * bpl + (size_t)x * 4];
        if (order == 0) *r = p[2], *g = p[1], *b = p[0];
        else *r = p[1], *g = p[2], *b = p[3];
    }
};

static uint32_t be32(const unsigned char *p) { return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

static bool load(const char *path, Shot *s)
{
    FILE *f = fopen(path, "rb");
    if (!f) return false;
    std::vector<unsigned char> raw;
    unsigned char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) raw.insert(raw.end(), buf, buf + n);
    fclose(f);
    if (raw.size() < 100) return false;
    const uint32_t header = be32(&raw[0]), bpp = be32(&raw[44]), ncolors = be32(&raw[76]);
    s->w = be32(&raw[16]);
    s->h = be32(&raw[20]);
    s->order = be32(&raw[28]);
    s->bpl = be32(&raw[48]);
    const size_t start = (size_t)header + 12 * (size_t)ncolors;
    if (bpp != 32 || s->w < 640 || s->h < 480 || raw.size() < start + (size_t)s->bpl * s->h) return false;
    s->px.assign(raw.begin() + start, raw.end());
    return true;
}

int main(int argc, char **argv)
{
    Shot s;
    if (argc != 3 || !load(argv[2], &s)) {
        fprintf(stderr, "usage: menu_probe cursor|sig FILE.xwd (a 32-bit dump)\n");
        return 2;
    }
    if (!strcmp(argv[1], "cursor")) {
        // the bullet, a yellow star left of the items at (359, 280), rows 24 apart
        for (int row = 0; row < 8; row++) {
            int n = 0;
            for (int y = 280 + 24 * row; y < 304 + 24 * row; y++)
                for (int x = 334; x < 357; x++) {
                    int r, g, b;
                    s.rgb(x, y, &r, &g, &b);
                    n += abs(r - 255) <= 30 && abs(g - 220) <= 30 && abs(b - 80) <= 30;
                }
            if (n > 5) {
                printf("%d\n", row);
                return 0;
            }
        }
        printf("-1\n");
        return 0;
    }
    if (!strcmp(argv[1], "sig")) {
        uint64_t h = 1469598103934665603ull;
        for (int y = 287; y < 457; y++)
            for (int x = 356; x < 616; x++) {
                int r, g, b;
                s.rgb(x, y, &r, &g, &b);
                for (int c : {r, g, b}) h = (h ^ (unsigned)c) * 1099511628211ull;
            }
        printf("%016llx\n", (unsigned long long)h);
        return 0;
    }
    fprintf(stderr, "unknown question %s\n", argv[1]);
    return 2;
}
