// High-score tables: five entries each, every entry with its own checksum.
#include "records/hisc.h"
#include "data/le_codec.h"
#include "platform/directories.h"

#include <allegro.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Keeps fifteen tables, each a name plus a calloc'd array of HISC_POSTS entries;
// create_hisc_tables fills this global array at start-up and destroy_hisc_tables frees it. A
// game's value is tested with qualify_hisc_table, written over the weakest entry by
// enter_hisc_table and put back in order by sort_hisc_table. On disk a table is five fixed 40-byte
// entries (name, value, checksum) written and checked one by one, so a table written whole is 5 ×
// 40 = 200 bytes, HISC_TABLE_SIZE.
Thisc_table *hisc_tables[NUM_HISC_TABLES];

// Titles by category index; the order matches game_category_values and the personal-best slots in
// game_end (0 score, 1 combo, 2 floor, 3 lost combo, 4 no combo, 5–9 clock challenges, 10–14 jump
// sequences).
const char *hisc_names[NUM_HISC_TABLES] = {
    "Best Scores", "Best Combos", "Highest Floors", "Biggest Lost Combos",
    "Top Floors, No Combos", "Clock Challenge 1", "Clock Challenge 2", "Clock Challenge 3",
    "Clock Challenge 4", "Clock Challenge 5", "Single Jump Sequence", "Double Jump Sequence",
    "Triple Jump Sequence", "Quadruple Jump Sequence", "Quintuple Jump Sequence",
};

const char *category_names[NUM_HISC_TABLES] = {
    "Score", "Best Combo", "Floor", "Lost Combo", "Top Floor, No Combos",
    "Clock Challenge 1", "Clock Challenge 2", "Clock Challenge 3", "Clock Challenge 4",
    "Clock Challenge 5", "Single Jump Sequence", "Double Jump Sequence",
    "Triple Jump Sequence", "Quadruple Jump Sequence", "Quintuple Jump Sequence",
};

static const uint32_t ENTRY_MULTIPLIER = 31;   // fixed by the stored format
// One stored entry: 32 name bytes, then the value and the checksum at four bytes each.
static const int ENTRY_SIZE = 40;

static void copy_name(char dst[32], const char *src)
{
    // Zeroing the whole field first means the bytes behind the terminator are stored as zeros; a
    // null src gives an empty name and a longer one is cut to 31 characters.
    memset(dst, 0, 32);
    snprintf(dst, 32, "%s", src ? src : "");
}

Thisc_table *make_hisc_table(const char *title)
{
    // calloc leaves every post at value 0 with an empty name, so a new table holds only empty
    // places until reset_hisc_table fills it.
    Thisc_table *t = (Thisc_table *)calloc(1, sizeof(Thisc_table));
    if (!t)
        return nullptr;
    t->posts = (Thisc *)calloc(HISC_POSTS, sizeof(Thisc));
    if (!t->posts) {
        free(t);
        return nullptr;
    }
    copy_name(t->name, title);
    return t;
}

void reset_hisc_table(Thisc_table *table, const char *name, int, int)
{
    // Every post gets the same name and value 0.
    for (int i = 0; i < HISC_POSTS; i++) {
        copy_name(table->posts[i].name, name);
        table->posts[i].value = 0;
    }
}

void destroy_hisc_table(Thisc_table *table)
{
    free(table->posts);
    free(table);
}

int qualify_hisc_table(Thisc_table *table, unsigned int value)
{
    // 0 never qualifies since it marks an empty place. Otherwise the answer is the 1-based place
    // of the first post below value: with 500, 400, 300, 200, 100 stored, 350 answers 3, and 100
    // answers 0 because a tie does not beat a post.
    if (value == 0)
        return 0;
    for (int i = 0; i < HISC_POSTS; i++)
        if (table->posts[i].value < value)
            return i + 1;
    return 0;
}

void enter_hisc_table(Thisc_table *table, unsigned int value, const char *name)
{
    // Looks for the first post holding the smallest value; the strict comparison keeps the earlier
    // of equal ones. The new entry lands where that post stood, out of order until sort_hisc_table
    // runs.
    unsigned int lowest = 10000000;
    Thisc *chosen = nullptr;
    for (int i = 0; i < HISC_POSTS; i++) {
        if (table->posts[i].value < lowest) {
            chosen = &table->posts[i];
            lowest = chosen->value;
        }
    }
    if (!chosen)
        return;
    chosen->value = value;
    copy_name(chosen->name, name);
}

void sort_hisc_table(Thisc_table *table)
{
    // Insertion sort, highest first; equal values keep their order.
    Thisc *p = table->posts;
    for (int i = 1; i < HISC_POSTS; i++) {
        Thisc moving = p[i];
        int j = i;
        while (j > 0 && p[j - 1].value < moving.value) {
            p[j] = p[j - 1];
            j--;
        }
        p[j] = moving;
    }
}

int generate_checksum(Thisc *entry)
{
    // Starts from the value and folds in each name character up to the terminator, sign-extended
    // as a signed char, wrapping modulo 2^32: value 100 with name "AB" gives (100*31+65)*31+66 =
    // 98181.
    uint32_t acc = entry->value;
    for (int i = 0; i < 32 && entry->name[i]; i++)
        acc = acc * ENTRY_MULTIPLIER + (uint32_t)(int32_t)(signed char)entry->name[i];
    return (int)acc;
}

int save_hisc_table(Thisc_table *table, PACKFILE *pf)
{
    unsigned char buf[ENTRY_SIZE];
    for (int i = 0; i < HISC_POSTS; i++) {
        Thisc *e = &table->posts[i];
        LeWriter w(buf, ENTRY_SIZE);
        w.chars(e->name, 32);
        w.u32(e->value);
        // Computed from the entry in memory, so bytes behind the name's terminator do not affect
        // it.
        w.i32(generate_checksum(e));
        if (pack_fwrite(buf, ENTRY_SIZE, pf) != ENTRY_SIZE)
            return -1;
    }
    return 0;
}

int load_hisc_table(Thisc_table *table, PACKFILE *pf)
{
    int ok = 1;
    for (int i = 0; i < HISC_POSTS; i++) {
        unsigned char buf[ENTRY_SIZE];
        memset(buf, 0, sizeof buf);
        // A short read leaves the rest of buf zero and the entry is still decoded; answering 0
        // then makes read_config reset the whole table.
        long got = pack_fread(buf, ENTRY_SIZE, pf);
        Thisc *e = &table->posts[i];
        LeReader r(buf, ENTRY_SIZE);
        r.chars(e->name, 32);
        e->value = r.u32();
        const uint32_t stored = r.u32();
        if (got != ENTRY_SIZE)
            ok = 0;
        // A name without its terminator would run past the field.
        if (!memchr(e->name, 0, 32)) {
            // The name is made usable, but its checksum is not checked and the table counts as
            // bad.
            e->name[31] = 0;
            ok = 0;
            continue;
        }
        if ((uint32_t)generate_checksum(e) != stored)
            ok = 0;
    }
    return ok;
}

int create_hisc_tables()
{
    // On failure the tables made so far stay in hisc_tables and the rest stay null, which
    // destroy_hisc_tables skips.
    log2file("Creating hiscore tables");
    for (int i = 0; i < NUM_HISC_TABLES; i++) {
        hisc_tables[i] = make_hisc_table(hisc_names[i]);
        if (!hisc_tables[i]) {
            log2file(" *** failed");
            return 0;
        }
    }
    for (int i = 0; i < NUM_HISC_TABLES; i++)
        reset_hisc_table(hisc_tables[i], "Gorvin", 1000, 0);
    return 1;
}

void destroy_hisc_tables()
{
    for (int i = 0; i < NUM_HISC_TABLES; i++) {
        if (hisc_tables[i]) {
            destroy_hisc_table(hisc_tables[i]);
            hisc_tables[i] = nullptr;
        }
    }
}
