// The fifteen high-score tables of five entries each.
#pragma once

struct PACKFILE;

#define NUM_HISC_TABLES 15
#define HISC_POSTS 5
#define HISC_TABLE_SIZE 200   // stored bytes of one table

struct Thisc {
    char name[32];
    unsigned int value;       // 0: an empty place
};

struct Thisc_table {
    char name[32];
    Thisc *posts;             // HISC_POSTS entries, best first
};

extern Thisc_table *hisc_tables[NUM_HISC_TABLES];
extern const char *hisc_names[NUM_HISC_TABLES];
extern const char *category_names[NUM_HISC_TABLES];

Thisc_table *make_hisc_table(const char *title);
void reset_hisc_table(Thisc_table *table, const char *name, int hi, int lo);
void destroy_hisc_table(Thisc_table *table);
int qualify_hisc_table(Thisc_table *table, unsigned int value);
void enter_hisc_table(Thisc_table *table, unsigned int value, const char *name);
void sort_hisc_table(Thisc_table *table);
int save_hisc_table(Thisc_table *table, PACKFILE *pf);   // 0, or -1 when a write failed
int load_hisc_table(Thisc_table *table, PACKFILE *pf);   // 1 when all five entries pass
int generate_checksum(Thisc *entry);

// Start-up: the 15 tables titled by hisc_names, five "Gorvin" entries each. 0 when out of memory.
int create_hisc_tables();
void destroy_hisc_tables();
