// Makes the hostile files of the end-to-end tests through the game's own code:
//   hostile_files huge_passes <in.vkr> <out.vkr>     one record of 2^31-1 passes standing still
//   hostile_files control_chars <in.vkr> <out.vkr>   terminal escapes and high bytes in the texts
//   hostile_files times_started <n>                  tower.cfg (in the current folder) counting n starts
//   hostile_files verify_stored                      every stored file in the current folder passes
//                                                    its loader; profiles name only replays that load
//   hostile_files packed_character <folder> <lie>    a character folder whose frames and sounds come
//                                                    from its packed "[datafile]"; lie: none, count,
//                                                    size, width or samples (a length that lies)
#include <allegro.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <algorithm>
#include <vector>

#include "app/globals.h"
#include "records/hisc.h"
#include "records/options.h"
#include "records/profile.h"
#include "platform/regular_file.h"
#include "replay/replay.h"

// Splits the output path at its last slash, so "runs/a.vkr" saves as file "a.vkr" in folder
// "runs/", and a path without a slash saves into "" under its whole name. Returns 0 when
// save_replay reports 0, otherwise 1.
static int save_copy(Treplay *r, const char *out)
{
    std::string path(out);
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    return save_replay(dir.c_str(), file.c_str(), r, r->size, 0) == 0 ? 0 : 1;
}

// Counts every reported problem; main turns any nonzero count into exit status 1.
static int problems = 0;
static void problem(const std::string &what)
{
    printf("%s\n", what.c_str());
    problems++;
}

// A replay passes only if the game's loader returns it; it is destroyed straight away.
static void verify_replay(const std::string &path)
{
    Treplay *r = load_replay(path.c_str());
    if (!r) problem("replay does not load: " + path);
    else destroy_replay(r);
}

// The tables must exist before load_hisc_table can fill them, so a failed create ends the check
// with a single "no memory" problem.
static void verify_stored()
{
    if (!create_hisc_tables()) return problem("no memory");
    // A missing tower.cfg is not a problem. An existing one is read in stored order: the options
    // record first, then each table from the same open file.
    if (access("tower.cfg", F_OK) == 0) {
        PACKFILE *pf = pack_fopen("tower.cfg", "rp");
        if (!pf) return problem("tower.cfg does not open");
        Toptions o;
        load_options(&o, pf);
        // a reset record counts no start: the stored one counts at least one
        if (o.timesStarted <= 0) problem("tower.cfg: options record damaged");
        for (int i = 0; i < NUM_HISC_TABLES; i++)
            if (!load_hisc_table(hisc_tables[i], pf)) problem("tower.cfg: high-score table damaged");
        pack_fclose(pf);
    }
    // With no profiles folder, only tower.cfg is checked.
    DIR *d = opendir("profiles");
    if (!d) return;
    while (dirent *e = readdir(d)) {
        std::string h = e->d_name;
        if (h == "." || h == "..") continue;
        std::string dir = "profiles/" + h + "/";
        // Entries without a "<h>/<h>.vkp" file are skipped, so stray files and folders in
        // profiles/ are not reported.
        if (access((dir + h + ".vkp").c_str(), F_OK) != 0) continue;
        Tprofile *p = load_profile(h.c_str());
        if (!p) {
            problem("profile does not load: " + h);
            continue;
        }
        // Empty slot names are skipped. A named replay must be a regular file under replays/ and
        // must load.
        for (int s = 0; s < PROFILE_BEST_SLOTS; s++) {
            const char *name = p->best_replay_names[s];
            if (!name[0]) continue;
            if (!is_regular_file((dir + "replays/" + name).c_str())) problem("profile " + h + " names a missing replay: " + name);
            else verify_replay(dir + "replays/" + name);
        }
        free(p);
        // last_game.vkr is optional and is checked only when present.
        if (access((dir + "replays/last_game.vkr").c_str(), F_OK) == 0) verify_replay(dir + "replays/last_game.vkr");
    }
    closedir(d);
}

// ---- a packed character: palette, 15 frames, 8 sounds and a last object, as the loader wants

static void put_w(std::vector<unsigned char> &v, int x)
{
    v.push_back((x >> 8) & 255);
    v.push_back(x & 255);
}

static void put_l(std::vector<unsigned char> &v, uint32_t x)
{
    // Writes 32 bits most significant byte first, as put_w does for 16.
    for (int s = 24; s >= 0; s -= 8) v.push_back((x >> s) & 255);
}

static int packed_character(const std::string &folder, const std::string &lie)
{
    // An unknown lie gives exit status 2, the same as a usage error.
    if (lie != "none" && lie != "count" && lie != "size" && lie != "width" && lie != "samples") return 2;
    struct Object {
        uint32_t type;
        std::vector<unsigned char> data;
    };
    std::vector<Object> objs;
    // 256 palette entries of four bytes each; the three colour bytes are masked into 0..63.
    Object pal{DAT_PALETTE, {}};
    for (int i = 0; i < 256; i++) {
        pal.data.push_back(i & 63);
        pal.data.push_back((i * 3) & 63);
        pal.data.push_back((i * 7) & 63);
        pal.data.push_back(0);
    }
    objs.push_back(pal);
    // 15 frames of height 40 and width 28 + k % 4. Each has a 24 header, width, height, then three
    // bytes per pixel. Pixels outside the body are 255, 0, 255, the library's mask colour for
    // true-colour bitmaps. The "width" lie gives frame k = 3 (31 pixels of data per row) a stated
    // width of 30000.
    for (int k = 0; k < 15; k++) {
        Object b{DAT_BITMAP, {}};
        const int w = 28 + k % 4, h = 40;
        put_w(b.data, 24);
        put_w(b.data, lie == "width" && k == 3 ? 30000 : w);
        put_w(b.data, h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const bool body = x > 4 && x < w - 4 && y > 2;
                b.data.push_back(body ? 40 + 10 * k : 255);
                b.data.push_back(body ? 120 : 0);
                b.data.push_back(body ? 200 : 255);
            }
        objs.push_back(b);
    }
    // 8 samples with header 8, 11025 and a length of 2000 + 100k bytes. Each is a square wave of
    // 128 ± 40 with a half-period of 8 + k. The "samples" lie states 0x7fffff00 for the 2200-byte
    // sample k = 2.
    for (int k = 0; k < 8; k++) {
        Object smp{DAT_SAMPLE, {}};
        const int n = 2000 + 100 * k;
        put_w(smp.data, 8);
        put_w(smp.data, 11025);
        put_l(smp.data, lie == "samples" && k == 2 ? 0x7fffff00u : (uint32_t)n);
        for (int i = 0; i < n; i++) smp.data.push_back((unsigned char)(128 + ((i / (8 + k)) % 2 ? 40 : -40)));
        objs.push_back(smp);
    }
    objs.push_back(Object{DAT_DATA, {1, 2, 3, 4}});

    std::vector<unsigned char> body;
    // Magic, then the object count: 25 (1 palette + 15 frames + 8 sounds + 1 last object), or
    // 0x7fffffff under the "count" lie.
    put_l(body, DAT_MAGIC);
    put_l(body, lie == "count" ? 0x7fffffffu : (uint32_t)objs.size());
    for (size_t i = 0; i < objs.size(); i++) {
        const Object &o = objs[i];
        // Each object is its type, then its size written twice with equal values, then its bytes.
        // Under the "size" lie, object 5 (frame k = 4) states 0x7ffffff0 but carries its real
        // bytes.
        const uint32_t size = lie == "size" && i == 5 ? 0x7ffffff0u : (uint32_t)o.data.size();
        put_l(body, o.type);
        put_l(body, size);
        put_l(body, size);
        body.insert(body.end(), o.data.begin(), o.data.end());
    }
    // Trailing slashes are dropped and the last component names both files: "chars/bob/" gives
    // chars/bob//bob.dat and bob.txt.
    std::string name = folder;
    while (!name.empty() && name.back() == '/') name.pop_back();
    name = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    const std::string dat = folder + "/" + name + ".dat";
    // Fails with status 1 unless every byte is written and the packed close succeeds.
    PACKFILE *f = pack_fopen(dat.c_str(), F_WRITE_PACKED);
    if (!f) return 1;
    const long wrote = pack_fwrite(body.data(), (long)body.size(), f);
    if (pack_fclose(f) != 0 || wrote != (long)body.size()) return 1;
    FILE *txt = fopen((folder + "/" + name + ".txt").c_str(), "w");
    if (!txt) return 1;
    fprintf(txt, "A climber packed in one file.\n[datafile] %s.dat\n", name.c_str());
    return fclose(txt) == 0 ? 0 : 1;
}

int main(int argc, char **argv)
{
    set_uformat(U_ASCII);
    // The result is not checked, so a failed start still runs the chosen mode.
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_check_mode(1); // no log file
    std::string kind = argc > 1 ? argv[1] : "";
    // The load result is ignored: without a file, the defaults are saved with the given count. A
    // non-numeric argument gives 0.
    if (kind == "times_started" && argc == 3) {
        if (!create_hisc_tables()) return 1;
        load_config();
        options.timesStarted = (int)strtol(argv[2], nullptr, 10);
        return save_config() == 0 ? 0 : 1;
    }
    if (kind == "verify_stored" && argc == 2) {
        verify_stored();
        return problems ? 1 : 0;
    }
    if ((kind == "huge_passes" || kind == "control_chars") && argc == 4) {
        Treplay *r = load_replay(argv[2]);
        // At least two records are required. Otherwise the command fails with status 1 before
        // anything is changed.
        if (!r || r->size < 2) return 1;
        if (kind == "huge_passes") {
            // The first record holds no keys for INT32_MAX passes.
            r->data[0].key_flags = 0;
            r->data[0].cycle_count = INT32_MAX;
        } else {
            const char text[] = "\x1b[2J\x1b]0;owned\x07 caf\xe9 \x01<&>\x7f\xff";
            // Zeroing first and copying at most size - 1 bytes keeps a terminating zero in name
            // and comment.
            memset(r->name, 0, sizeof r->name);
            memset(r->comment, 0, sizeof r->comment);
            memcpy(r->name, text, std::min(sizeof text, sizeof r->name - 1));
            memcpy(r->comment, text, std::min(sizeof text, sizeof r->comment - 1));
            memcpy(r->date, "\x1b[31mred\x1b[0m\x08\x08", 14);
        }
        return save_copy(r, argv[3]);
    }
    if (kind == "packed_character" && argc == 4) return packed_character(argv[2], argv[3]);
    // Any other word or argument count prints usage and returns 2.
    fprintf(stderr, "usage: hostile_files huge_passes|control_chars <in> <out> | times_started <n> | verify_stored"
                    " | packed_character <folder> <lie>\n");
    return 2;
}
