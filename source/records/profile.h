// Player profiles: the record, its file under "profiles/<handle>/", and the statistics text.
#pragma once
#include <cstddef>
#include <ctime>
#include <string>

#include "platform/control.h"

#define PROFILE_TAG "VKP140"
#define PROFILE_RECORD_SIZE 1360   // the record as stored, checksum covered
#define PROFILE_FILE_SIZE (PROFILE_RECORD_SIZE + CONTROL_BLOCK_SIZE)   // and the controls, not covered
#define PROFILE_HANDLE_LEN 31      // characters of a handle, terminator not counted
#define PROFILE_BEST_SLOTS 32

struct Tprofile {
    char header[6];                 // "VKP140", no terminator
    char handle[32];
    int checksum;
    int games_played;
    int custom_games_played;
    int games_quit;
    int seconds_spent_playing;
    int total_floors;
    int total_score;
    int total_combos;
    int total_combo_floors;
    int best_floor;
    int best_combo;
    int best_score;
    int no_combo_top_floor;
    int biggest_lost_combo;
    int cccNum[5];
    int cccTotal[5];
    int ccc[5];
    int jc[5];
    int rewards[10];
    int total_jumps;
    char best_replay_names[PROFILE_BEST_SLOTS][32];
    int flash;
    int jump_hold;
    char last_avatar[64];
    int start_floor;
    int msc_volume;
    int snd_volume;
    char creationDate[16];
    char saveDate[16];
};

// The current profile; records from create_profile/load_profile are released with free().
extern Tprofile *profile;

Tprofile *create_profile(const char *handle, int overwrite);
int save_profile(Tprofile *p);                 // 0, or -1 with the old files kept
// The same with the controls given, not the player's own.
int save_profile_with(Tprofile *p, const Tcontrol *controls);
// A profile file that is there and reads but holds no usable record: its file, where its
// bytes were kept ("" when they could not be) and, when the record is whole but another
// profile's (a copied or renamed folder), that profile's handle.
struct Tdamaged_profile {
    std::string file;
    std::string kept_as;
    std::string record_of;
};
// Null when the profile is missing, unreadable or damaged; a damaged one's bytes are kept as
// "<file>.bad", named in *damaged when given.
Tprofile *load_profile(const char *handle, Tdamaged_profile *damaged = nullptr);
// Why handle's profile could not be read or made, for the player: its file and the system's
// words ("profiles/guest/guest.vkp: Is a directory"); "" when nothing is known.
std::string profile_file_problem(const char *handle);
// Why handle's profile file is there but cannot be read, in the same words; "" when it is
// missing or reads.
std::string profile_read_problem(const char *handle);
void delete_profile(const char *handle);
int generate_profile_checksum(Tprofile *p);

// The stored record, byte for byte (offsets of the profile file).
void profile_to_bytes(const Tprofile *p, unsigned char out[PROFILE_RECORD_SIZE]);
void profile_from_bytes(Tprofile *p, const unsigned char in[PROFILE_RECORD_SIZE]);
// The profile file image (record, then optionally the controls block): a new record when it is
// whole, passes its checksum and names a usable folder; then a complete controls block is copied
// into *controls. None otherwise, *controls untouched.
struct Tcontrol;
Tprofile *parse_profile_file(const unsigned char *buf, size_t len, Tcontrol *controls);
// The checksum of a stored record image (the checksum word counted as zero).
int profile_checksum_of_bytes(const unsigned char in[PROFILE_RECORD_SIZE]);
// After a record passed its checksum: terminates its texts inside their width, clamps the
// settings that index menus and takes a negative counter as 0. Answers 0 when its handle
// cannot name a folder.
int profile_sanitize(Tprofile *p);

// Adds to a profile counter, stopping at the largest value its 32-bit field holds; a
// negative amount adds nothing.
void profile_count(int *counter, long long amount = 1);

// "YYYY-MM-DD" of the local calendar day of t.
void profile_date_text(char out[16], time_t t);

// A personal-best replay name that may be deleted from the replay folder: a plain
// "name.vkr" file name, no folder part.
int is_plain_replay_name(const char *name);


#include "records/stats.h"
