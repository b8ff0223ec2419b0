// Profile loader on arbitrary file contents. The first byte chooses whether the input is the whole
// file or a patch over a valid file at the offset in the next two bytes, and whether the record's
// checksum is made right first, so the fuzzer also reaches everything behind the checksum test.
#include <allegro.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/le_codec.h"
#include "platform/control.h"
#include "app/globals.h"
#include "records/profile.h"

static std::vector<unsigned char> valid_file()
{
    Tprofile p;
    memset(&p, 0, sizeof p);
    memcpy(p.header, PROFILE_TAG, 6);
    strcpy(p.handle, "anna");
    strcpy(p.last_avatar, "gorvin_the_skimbo");
    strcpy(p.best_replay_names[2], "anna_best_floor_120.vkr");
    p.games_played = 3;
    p.total_combos = 2;
    p.ccc[0] = 60;
    p.cccNum[0] = 1;
    p.rewards[4] = 2;
    p.jump_hold = 1;
    p.msc_volume = p.snd_volume = 150;
    strcpy(p.creationDate, "2009-03-07");
    strcpy(p.saveDate, "2009-03-07");
    p.checksum = generate_profile_checksum(&p);
    std::vector<unsigned char> b(PROFILE_FILE_SIZE);
    profile_to_bytes(&p, b.data());
    Tcontrol c;
    init_control(&c);
    control_to_block(&c, b.data() + PROFILE_RECORD_SIZE);
    return b;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    set_uformat(U_ASCII);
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_check_mode(1);   // no log file
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<unsigned char> file;
    if (data[0] & 2) {
        file.assign(data + 1, data + size);
    } else {
        file = valid_file();
        size_t at = size >= 3 ? (data[1] | (data[2] << 8)) % file.size() : 0;
        for (size_t i = 3; i < size; i++)
            if (at + i - 3 < file.size())
                file[at + i - 3] = data[i];
        if (data[0] & 4)   // and cut it there
            file.resize(at);
    }
    if ((data[0] & 1) && file.size() >= PROFILE_RECORD_SIZE) {
        le_put_i32(file.data() + 40, profile_checksum_of_bytes(file.data()));
    }
    Tcontrol c;
    init_control(&c);
    Tprofile *p = parse_profile_file(file.data(), file.size(), &c);
    if (!p)
        return 0;
    // Everything a loaded record feeds: ranks, hints and the statistics pages.
    char hint[1024];
    set_next_rank_message(hint, p);
    (void)get_rank(p);
    char *pages[] = {profile_data_page_general(p, "       "), profile_data_page_basic(p),
                     profile_data_page_advanced(p), profile_data_page_extra(p)};
    for (char *t : pages) {
        if (t && strlen(t) >= STATS_PAGE_SIZE)
            abort();
        free(t);
    }
    if (strlen(p->handle) > PROFILE_HANDLE_LEN || strlen(p->last_avatar) >= 64)
        abort();
    for (int i = 0; i < PROFILE_BEST_SLOTS; i++)
        (void)is_plain_replay_name(p->best_replay_names[i]);
    free(p);
    return 0;
}
