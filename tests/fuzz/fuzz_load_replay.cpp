// Feeds arbitrary bytes to the replay loader, the header probe and the check report.
// An input whose first byte is odd is an edit of a valid replay made here (offset, then
// the bytes laid over it), so the fuzzer starts from well-formed files without a corpus.
// Every input is tried as it is and once more with a correct checksum patched in, so the
// fuzzer also reaches what lies behind the checksum test.
#include "replay/game_data.h"
#include "app/globals.h"
#include "replay/replay.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string scratch_file()
{
    static std::string path;
    if (path.empty()) {
        // memory-backed when the machine has it: every input goes through a file
        char shm[] = "/dev/shm/vk_fuzz_replay_XXXXXX", tmp[] = "/tmp/vk_fuzz_replay_XXXXXX";
        char *dir = mkdtemp(shm);
        if (!dir)
            dir = mkdtemp(tmp);
        if (!dir)
            abort();
        path = std::string(dir) + "/in.vkr";
        static std::string folder = dir;
        atexit([] {
            remove(path.c_str());
            remove((folder + "/base.vkr").c_str());
            rmdir(folder.c_str());
        });
        set_check_mode(1);   // no log file
    }
    return path;
}

void write_bytes(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        abort();
    if (size && fwrite(data, 1, size, f) != size)
        abort();
    fclose(f);
}

void report_on(Treplay *r)
{
    // One record for the whole run: clearing its lists every time would cost most of a run.
    static Tgame_data *gd = create_game_data();
    if (!gd)
        abort();
    gd->replay = r;
    gd->comboPosts = gd->jumpPosts = 3;
    cmdline = Tcommandline{1, 1, 1, 1, 0};
    free(getGameDataXML(gd));
    cmdline.tiny = 1;
    free(getGameDataXML(gd));
    gd->replay = nullptr;
}

void try_file(const std::string &path)
{
    Treplay *r = load_replay(path.c_str());
    if (r) {
        report_on(r);
        calc_replay_checksum(r);
        destroy_replay(r);
    }
    // properties differ only in which field they answer: one probe per input is enough
    static int property = 0;
    get_replay_property(path.c_str(), 1 + property++ % 4);
}

int32_t rd(const std::vector<uint8_t> &b, size_t off)
{
    int32_t v;   // the file is little-endian, like this machine
    memcpy(&v, b.data() + off, 4);
    return v;
}

// Writes the checksum the loader will compute into the bytes; false when the loader would
// refuse them before the checksum test anyway.
bool patch_checksum(std::vector<uint8_t> &b)
{
    if (b.size() < REPLAY_HEADER_BYTES || memcmp(b.data(), REPLAY_MAGIC, 6) != 0)
        return false;
    int32_t size = rd(b, 6);
    if (size < 0 || (long long)(b.size() - REPLAY_HEADER_BYTES) / REPLAY_RECORD_BYTES < size)
        return false;
    Treplay *r = create_replay(size);
    if (!r)
        return false;
    memcpy(r->name, &b[10], 32);
    memcpy(r->date, &b[42], 32);
    int32_t *results[5] = {&r->score, &r->floor, &r->combo, &r->no_combo_top_floor,
                           &r->biggest_lost_combo};
    for (int i = 0; i < 5; i++)
        *results[i] = rd(b, 74 + 4 * i);
    for (int i = 0; i < 5; i++) {
        r->ccc[i] = rd(b, 94 + 4 * i);
        r->jc[i] = rd(b, 114 + 4 * i);
    }
    int32_t *settings[7] = {&r->floor_shrink, &r->floor_size, &r->start_speed, &r->speed_increase,
                            &r->gravity, &r->rejump, &r->random_seed};
    for (int i = 0; i < 7; i++)
        *settings[i] = rd(b, 134 + 4 * i);
    memcpy(r->comment, &b[162], 42);
    r->tc_posts = rd(b, 208);
    for (int k = 0; k < REPLAY_TC_SLOTS; k++) {
        memcpy(&r->tc_c_data[k], &b[212 + 20 * k], 4);
        memcpy(&r->tc_q_data[k], &b[212 + 20 * k + 4], 4);
        memcpy(&r->tc_t_data[k], &b[212 + 20 * k + 8], 4);
    }
    for (int32_t l = 0; l < size; l++) {
        r->data[l].cycle_count = rd(b, REPLAY_HEADER_BYTES + 5 * (size_t)l);
        r->data[l].key_flags = b[REPLAY_HEADER_BYTES + 5 * (size_t)l + 4];
    }
    int32_t sum = calc_replay_checksum(r);
    memcpy(&b[204], &sum, 4);
    destroy_replay(r);
    return true;
}

std::vector<uint8_t> read_bytes(const std::string &path)
{
    std::vector<uint8_t> b;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        abort();
    int c;
    while ((c = fgetc(f)) != EOF)
        b.push_back((uint8_t)c);
    fclose(f);
    return b;
}

// A valid replay file of a short classic game.
const std::vector<uint8_t> &base_file(const std::string &scratch)
{
    static std::vector<uint8_t> base;
    if (base.empty()) {
        Treplay *r = create_replay(12);
        strcpy(r->comment, "fuzz");
        r->floor_shrink = r->floor_size = r->speed_increase = r->gravity = 1;
        r->start_speed = 5;
        r->score = 420;
        r->ccc[0] = 10;
        r->jc[1] = 3;
        r->tc_posts = 5;
        for (int k = 0; k < REPLAY_TC_SLOTS; k++)
            r->tc_c_data[k] = r->tc_f_data[k] = 0.5f * k;
        for (int l = 0; l < 12; l++)
            r->data[l] = Trecord{(uint8_t)(l % 2 ? CTRL_JUMP : CTRL_LEFT), l};
        std::string dir = scratch.substr(0, scratch.rfind('/') + 1);
        if (save_replay(dir.c_str(), "base.vkr", r, 12, 1) != 0)
            abort();
        destroy_replay(r);
        base = read_bytes(dir + "base.vkr");
    }
    return base;
}

std::vector<uint8_t> input_file(const uint8_t *data, size_t size, const std::string &scratch)
{
    if (size < 3 || !(data[0] & 1))
        return std::vector<uint8_t>(data, data + size);
    std::vector<uint8_t> b = base_file(scratch);
    size_t at = ((size_t)data[1] | ((size_t)data[2] << 8)) % (b.size() + 1);
    if (data[0] & 2)
        b.resize(at);   // cut the file, then append
    for (size_t i = 3; i < size; i++, at++) {
        if (at < b.size())
            b[at] = data[i];
        else
            b.push_back(data[i]);
    }
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = scratch_file();
    std::vector<uint8_t> b = input_file(data, size, path);
    write_bytes(path, b.data(), b.size());
    try_file(path);

    if (patch_checksum(b)) {
        write_bytes(path, b.data(), b.size());
        try_file(path);
    }
    return 0;
}
