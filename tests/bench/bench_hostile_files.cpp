// What refusing a hostile file costs, display-less: a packed file that unpacks to 80 MB
// behind a header of a few hundred bytes (and one whose header claims an 80 MB object), and
// a picture whose text chunk after the image data claims 0x7fffffff bytes, as a frame sheet
// and as a poster. Each runs in a child process of its own: its time and how far its
// resident memory rose (the kernel's high-water mark, reset before the work).
//
//   bench_hostile_files [scratch_folder]
#include <allegro.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../unit/character_fixtures.h"
#include "../unit/peak_memory.h"
#include "ads/poster.h"
#include "characters/custom.h"
#include "platform/file_checks.h"

using namespace charfix;

// The time is taken inside the child, around the work alone (not the fork).
static void measure(const char *what, const std::function<bool()> &refused)
{
    double *ms = static_cast<double *>(mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE,
                                            MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    peakmem::Result r = peakmem::in_child([&] {
        auto t0 = std::chrono::steady_clock::now();
        bool ok = refused();
        *ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        return ok;
    });
    printf("%-44s %s, %8.1f ms, peak +%lld kB\n", what, r.ok ? "refused" : "NOT REFUSED", *ms, r.grown_kb);
    munmap(ms, sizeof(double));
}

static void put_be(std::vector<unsigned char> &b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back((unsigned char)(v >> s));
}

static void chunk(std::vector<unsigned char> &png, const char *type, const std::vector<unsigned char> &data, uint32_t stated)
{
    put_be(png, stated);
    size_t at = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put_be(png, (uint32_t)crc32(0, png.data() + at, (uInt)(png.size() - at)));
}

// 64 x 64 RGB, then a tEXt chunk claiming `stated` bytes, then the IEND.
static std::vector<unsigned char> lying_png(uint32_t stated)
{
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> ihdr;
    put_be(ihdr, 64);
    put_be(ihdr, 64);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk(png, "IHDR", ihdr, 13);
    std::vector<unsigned char> raw(64 * (1 + 64 * 3), 0);
    uLongf n = compressBound(raw.size());
    std::vector<unsigned char> z(n);
    compress(z.data(), &n, raw.data(), raw.size());
    z.resize(n);
    chunk(png, "IDAT", z, (uint32_t)z.size());
    chunk(png, "tEXt", {'k', 0, 'v'}, stated);
    chunk(png, "IEND", {}, 0);
    return png;
}

int main(int argc, char **argv)
{
    set_uformat(U_ASCII);
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(32);
    set_character_alert([](const char *, const char *) {});
    char tmpl[] = "/tmp/vorlaken_bench_hostile_XXXXXX";
    std::string dir = argc > 1 ? argv[1] : mkdtemp(tmpl);
    if (chdir(dir.c_str()) != 0) {
        perror(dir.c_str());
        return 1;
    }
    mkdir("characters", 0755);

    const std::vector<PackedObject> objs = {palette_object(), bitmap_object(4, 3)};
    const size_t stated = packed_body(objs).size();
    const size_t total = 80u << 20;
    if (!save_packed_bomb("bomb.dat", objs, total - stated)) {
        fprintf(stderr, "cannot write the bomb\n");
        return 1;
    }
    struct stat st;
    stat("bomb.dat", &st);
    printf("bomb: %lld bytes, unpacking to %zu, its header states %zu\n", (long long)st.st_size, total, stated);
    measure("packed file 80 MB past its header", [] { return !packed_file_fits("bomb.dat"); });

    std::vector<unsigned char> claims = packed_body({PackedObject{DAT_DATA, {}}});
    claims[12] = claims[16] = 0x05;   // an object of 80 MB
    claims.resize(claims.size() + (80u << 20), 0);
    PACKFILE *f = pack_fopen("claims.dat", F_WRITE_PACKED);
    if (!f)
        return 1;
    pack_fwrite(claims.data(), (long)claims.size(), f);
    pack_fclose(f);
    claims = {};
    measure("packed file claiming an 80 MB object", [] { return !packed_file_fits("claims.dat"); });

    const std::string d = make_character("liar", "[frames] sheet.png\n");
    write_file(d + "sheet.png", [] {
        std::vector<unsigned char> b = lying_png(0x7fffffff);
        return std::string(b.begin(), b.end());
    }());
    measure("tEXt after IDAT claiming 0x7fffffff, sheet", [] {
        int uses;
        PALETTE pal;
        return load_character_bmp("liar", &uses, pal) == nullptr;
    });
    measure("tEXt after IDAT claiming 0x7fffffff, poster",
            [&] { return load_poster_picture((d + "sheet.png").c_str()) == nullptr; });
    if (argc <= 1) {
        std::string cmd = "rm -rf '" + dir + "'";
        if (system(cmd.c_str()) != 0)
            return 1;
    }
    return 0;
}
