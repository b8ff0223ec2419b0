// Feeds arbitrary bytes to the replay loader, the header probe and the check report.
// Each input is tried as it is and once more with a correct checksum patched in, so the
// fuzzer also reaches what lies behind the checksum test without a seed corpus.
#include "game_data.h"
#include "globals.h"
#include "replay.h"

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
        char dir[] = "/tmp/vk_fuzz_replay_XXXXXX";
        if (!mkdtemp(dir))
            abort();
        path = std::string(dir) + "/in.vkr";
        vkrcheck = 1;   // no log file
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
    Tgame_data *gd = create_game_data();
    if (!gd)
        return;
    gd->replay = r;
    cmdline = Tcommandline{1, 1, 1, 1, 0};
    free(getGameDataXML(gd));
    cmdline.tiny = 1;
    free(getGameDataXML(gd));
    destroy_game_data(gd);
}

void try_file(const std::string &path)
{
    Treplay *r = load_replay(path.c_str());
    if (r) {
        report_on(r);
        calc_replay_checksum(r);
        destroy_replay(r);
    }
    for (int property = 1; property <= 4; property++)
        get_replay_property(path.c_str(), property);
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = scratch_file();
    write_bytes(path, data, size);
    try_file(path);

    std::vector<uint8_t> b(data, data + size);
    if (patch_checksum(b)) {
        write_bytes(path, b.data(), b.size());
        try_file(path);
    }
    return 0;
}
