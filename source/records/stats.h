// Ranks, the next-rank hint and the statistics pages of a profile.
#pragma once
#include <cstddef>

struct Tprofile;

#define NUM_RANKS 12
#define STATS_PAGE_SIZE 2048

extern const char *rankLables[NUM_RANKS];
extern const int rankFloors[NUM_RANKS];
extern const int rankCombos[NUM_RANKS];
extern const int rankCCCs[NUM_RANKS];
extern const int rankNMLs[NUM_RANKS];
extern const char *comboNames[10];
extern const char *jcLabels[5];

int get_rank_id(const Tprofile *p);
const char *get_rank(const Tprofile *p);
void set_next_rank_message(char *buf, const Tprofile *p);   // buf: 1024 bytes

// The playing time as text ("none", "1 minute, 0 seconds", ...).
void profile_time_text(char *buf, size_t buflen, int seconds);

// New 2048-byte texts, released by the caller with free().
char *profile_data_page_general(const Tprofile *p, const char *filler);
char *profile_data_page_basic(const Tprofile *p);
char *profile_data_page_advanced(const Tprofile *p);
char *profile_data_page_extra(const Tprofile *p);
