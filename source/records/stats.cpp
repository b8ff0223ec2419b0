// Ranks, the next-rank hint and the statistics pages of a profile.
#include "records/stats.h"
#include "records/profile.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Rank tables are indexed by rank id. A rank needs the best floor, best combo, first clock
// challenge floor and no-combo top floor all at least the values in its column; 0 means no
// requirement.
const char *rankLables[NUM_RANKS] = {"no rank", "F", "E", "D", "C", "B", "A",
                                     "*", "**", "***", "****", "*****"};
const int rankFloors[NUM_RANKS] = {0, 50, 100, 150, 200, 300, 400, 500, 600, 750, 1000, 1500};
const int rankCombos[NUM_RANKS] = {0, 0, 7, 15, 25, 35, 70, 120, 200, 300, 400, 650};
const int rankCCCs[NUM_RANKS] = {0, 0, 55, 65, 75, 85, 95, 105, 115, 125, 135, 145};
const int rankNMLs[NUM_RANKS] = {0, 0, 0, 0, 0, 0, 0, 400, 500, 600, 700, 1200};

const char *comboNames[10] = {"Good:",    "Sweet:",   "Great:",     "Super:",    "WOW:",
                              "Amazing:", "Extreme:", "Fantastic:", "Splendid:", "No way!"};

const char *jcLabels[5] = {"Singles in a Row:   ", "Doubles in a Row:   ",
                           "Triples in a Row:   ", "Quadruples in a Row:",
                           "Quintuples in a Row:"};

int get_rank_id(const Tprofile *p)
{
    // Searches from the top rank down, so the highest rank whose four thresholds are all met wins.
    // Example: best floor 320, best combo 40, ccc[0] 90 and no-combo floor 0 fail rank 6 (floor
    // 400) and meet rank 5, "B".
    for (int id = NUM_RANKS - 1; id >= 0; id--)
        if (p->best_floor >= rankFloors[id] && p->best_combo >= rankCombos[id] &&
            p->ccc[0] >= rankCCCs[id] && p->no_combo_top_floor >= rankNMLs[id])
            return id;
    // Reached only when some checked value is below rank 0's zero thresholds, that is, negative.
    return 0;
}

const char *get_rank(const Tprofile *p) { return rankLables[get_rank_id(p)]; }

namespace {
// A text that grows by formatted lines and never runs past its size.
struct Page {
    char *buf;
    size_t size, len;
    void add(const char *format, ...) __attribute__((format(printf, 2, 3)))
    {
        // A null buffer (failed calloc) or a full one takes nothing more.
        if (!buf || len + 1 >= size)
            return;
        va_list ap;
        va_start(ap, format);
        int n = vsnprintf(buf + len, size - len, format, ap);
        va_end(ap);
        // vsnprintf answers the length it wanted, so on truncation len stops at size - 1. Example:
        // with size 1024 and len 1000, a 40-character line keeps 23 characters, len becomes 1023,
        // and later adds do nothing.
        if (n > 0)
            len = (size_t)n < size - len ? len + n : size - 1;
    }
};

Page new_page()
{
    Page pg;
    pg.size = STATS_PAGE_SIZE;
    pg.len = 0;
    // Zeroed so an empty page is an empty string. The buffer is the caller's to free and is null
    // when calloc fails.
    pg.buf = (char *)calloc(1, STATS_PAGE_SIZE);
    return pg;
}
}  // namespace

// buf must hold 1024 bytes. It is left empty at the top rank.
void set_next_rank_message(char *buf, const Tprofile *p)
{
    Page pg;
    pg.buf = buf;
    pg.size = 1024;
    pg.len = 0;
    buf[0] = 0;
    int id = get_rank_id(p);
    if (id >= NUM_RANKS - 1)
        return;
    int n = id + 1;
    // Lists only the next rank's nonzero thresholds the profile has not yet met. Example: the rank
    // B profile above (320, 40, 90) is asked for floor 400, a 70 floor combo and floor 95 before
    // the first Hurry Up. The no-combo line is skipped because rank A's threshold is 0.
    if (rankFloors[n] > 0 && rankFloors[n] > p->best_floor)
        pg.add("\n - Get to floor %d!", rankFloors[n]);
    if (rankCombos[n] > 0 && rankCombos[n] > p->best_combo)
        pg.add("\n - Make a %d floor combo!", rankCombos[n]);
    if (rankCCCs[n] > 0 && rankCCCs[n] > p->ccc[0])
        pg.add("\n - Reach floor %d before 1st Hurry Up!", rankCCCs[n]);
    if (rankNMLs[n] > 0 && rankNMLs[n] > p->no_combo_top_floor)
        pg.add("\n - Reach floor %d without combos!", rankNMLs[n]);
}

static const char *plural(int n) { return n == 1 ? "" : "s"; }

void profile_time_text(char *buf, size_t buflen, int seconds)
{
    int s = seconds;
    // The largest nonzero unit picks the format, and the smaller units are then shown even when 0.
    // Example: 90061 seconds give "1 day, 1 hour, 1 minute, 1 second", and 3600 gives "1 hour, 0
    // minutes, 0 seconds".
    int days = s / 86400, hours = (s / 3600) % 24, minutes = (s / 60) % 60, secs = s % 60;
    if (s == 0)
        snprintf(buf, buflen, "none");
    else if (days)
        snprintf(buf, buflen, "%d day%s, %d hour%s, %d minute%s, %d second%s", days,
                 plural(days), hours, plural(hours), minutes, plural(minutes), secs,
                 plural(secs));
    else if (hours)
        snprintf(buf, buflen, "%d hour%s, %d minute%s, %d second%s", hours, plural(hours),
                 minutes, plural(minutes), secs, plural(secs));
    else if (minutes)
        snprintf(buf, buflen, "%d minute%s, %d second%s", minutes, plural(minutes), secs,
                 plural(secs));
    else
        snprintf(buf, buflen, "%d second%s", secs, plural(secs));
}

char *profile_data_page_general(const Tprofile *p, const char *filler)
{
    Page pg = new_page();
    char time_text[128];
    profile_time_text(time_text, sizeof time_text, p->seconds_spent_playing);
    char count[16];
    // Pads the games played to 11 columns so the custom games column lines up: 42 games leave 9
    // blanks. A count wider than 11 digits just pushes the column right.
    int digits = snprintf(count, sizeof count, "%d", p->games_played);
    int blanks = 11 - digits;
    if (blanks < 0)
        blanks = 0;
    // filler is placed between each label and its value.
    pg.add("Created:        %s%s\n", filler, p->creationDate);
    pg.add("\n");
    pg.add("Time played:    %s%s\n", filler, time_text);
    pg.add("Games played:   %s%d     %*s  Custom games played:  %5d\n", filler, p->games_played,
           blanks, "", p->custom_games_played);
    pg.add("Games quit:     %s%d\n", filler, p->games_quit);
    pg.add("\n");
    return pg.buf;
}

char *profile_data_page_basic(const Tprofile *p)
{
    Page pg = new_page();
    pg.add("Best score ever:    %7d\n", p->best_score);
    // Averages appear only with a nonzero divisor and are truncated: 1000 points over 3 games show
    // 333.
    if (p->games_played > 0)
        pg.add("Avg score per game: %7d\n", p->total_score / p->games_played);
    pg.add("Total score:        %7d\n", p->total_score);
    pg.add("\n");
    pg.add("Highest floor ever: %7d\n", p->best_floor);
    if (p->games_played > 0)
        pg.add("Avg floors per game:%7d\n", p->total_floors / p->games_played);
    pg.add("Floors jumped:      %7d\n", p->total_floors);
    pg.add("\n");
    // A zero no-combo floor hides its line and blank line, and so does a lost combo of 0 or less.
    if (p->no_combo_top_floor != 0) {
        pg.add("Top Floor, No Combo:%7d\n", p->no_combo_top_floor);
        pg.add("\n");
    }
    pg.add("Best combo ever:    %7d\n", p->best_combo);
    if (p->games_played > 0)
        pg.add("Avg combos per game:%7d\n", p->total_combos / p->games_played);
    if (p->total_combos > 0)
        pg.add("Avg combo length:   %7d\n", p->total_combo_floors / p->total_combos);
    pg.add("Combos jumped:      %7d\n", p->total_combos);
    pg.add("\n");
    if (p->biggest_lost_combo > 0) {
        pg.add("Longest Lost Combo: %7d\n", p->biggest_lost_combo);
        pg.add("\n");
    }
    // Chain lines appear only for positive counts. The blank line after them depends on their sum,
    // added up unsigned.
    unsigned int jc_sum = 0;
    for (int h = 0; h < 5; h++) {
        if (p->jc[h] > 0)
            pg.add("%s%7d\n", jcLabels[h], p->jc[h]);
        jc_sum += (unsigned int)p->jc[h];
    }
    if ((int)jc_sum > 0)
        pg.add("\n");
    return pg.buf;
}

char *profile_data_page_advanced(const Tprofile *p)
{
    Page pg = new_page();
    for (int k = 0; k < 5; k++)
        if (p->ccc[k] > 0)
            pg.add("Clock Challenge %d:  %7d\n", k + 1, p->ccc[k]);
    // The blank lines after the clock challenge block and the average block follow only slot 0's
    // best and total, not the other slots.
    if (p->ccc[0] > 0)
        pg.add("\n");
    for (int k = 0; k < 5; k++)
        if (p->ccc[k] > 0 && p->cccNum[k] > 0)
            pg.add("Average CC %d:       %7d\n", k + 1, p->cccTotal[k] / p->cccNum[k]);
    if (p->cccTotal[0] > 0)
        pg.add("\n");
    int any = 0;
    // Each positive reward count is listed under its combo name, left-aligned in 12 columns. One
    // blank line follows if any was listed.
    for (int t = 0; t < 10; t++) {
        if (p->rewards[t] > 0) {
            pg.add("%-12s        %7d\n", comboNames[t], p->rewards[t]);
            any = 1;
        }
    }
    if (any)
        pg.add("\n");
    return pg.buf;
}

char *profile_data_page_extra(const Tprofile *p)
{
    Page pg = new_page();
    // This line is always written, even when no jumps were counted.
    pg.add("Total jumps:    %d\n", p->total_jumps);
    pg.add("\n");
    return pg.buf;
}
