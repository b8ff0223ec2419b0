// Ranks, next-rank hints, time texts and the statistics pages.
#include <gtest/gtest.h>

#include "records/profile.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Every byte is cleared, so each field a test leaves alone reads as zero and each text as empty.
Tprofile zero_profile()
{
    Tprofile p;
    memset(&p, 0, sizeof p);
    return p;
}

// Sets only the four values the rank criteria read: best floor, best combo, first clock challenge
// and top floor without combos.
Tprofile with_bests(int floor, int combo, int ccc1, int nml)
{
    Tprofile p = zero_profile();
    p.best_floor = floor;
    p.best_combo = combo;
    p.ccc[0] = ccc1;
    p.no_combo_top_floor = nml;
    return p;
}

// Takes the malloc'd page text, frees it and returns a copy. A null page becomes "(none)", so it
// fails the comparison instead of crashing it.
std::string page(char *text)
{
    std::string s = text ? text : "(none)";
    free(text);
    return s;
}

std::string hint(const Tprofile &p)
{
    char buf[1024];
    // The 'x' fill makes any byte the message leaves unwritten show up in the result. The empty
    // hint at the top rank shows that the terminator is still written.
    memset(buf, 'x', sizeof buf);
    set_next_rank_message(buf, &p);
    return buf;
}

// The id is the highest rank whose thresholds are all met. For example, {2000, 10, …} stays at E
// because a combo of 10 misses the next rank, and {500, 120, 105, 399} stays at A, one short of
// the 400 floors without combos that "*" needs.
TEST(Ranks, EveryCriterionMustBeMet)
{
    struct {
        int floor, combo, ccc1, nml, id;
        const char *label;
    } cases[] = {
        {0, 0, 0, 0, 0, "no rank"},
        {49, 1000, 1000, 5000, 0, "no rank"},
        {50, 0, 0, 0, 1, "F"},
        {100, 7, 55, 0, 2, "E"},
        {100, 7, 54, 0, 1, "F"},
        {2000, 10, 1000, 5000, 2, "E"},      // a big floor with a small combo
        {499, 120, 105, 400, 6, "A"},
        {500, 120, 105, 400, 7, "*"},
        {500, 120, 105, 399, 6, "A"},
        {1000, 400, 135, 700, 10, "****"},
        {1500, 650, 145, 1200, 11, "*****"},
        {-5, -5, -5, -5, 0, "no rank"},
    };
    for (auto &c : cases) {
        Tprofile p = with_bests(c.floor, c.combo, c.ccc1, c.nml);
        // Streaming the values names the failing case in the report.
        EXPECT_EQ(get_rank_id(&p), c.id) << c.floor << "/" << c.combo << "/" << c.ccc1;
        EXPECT_STREQ(get_rank(&p), c.label);
    }
    // Index 11 of the label table is the top rank, the same id the 1500-floor case gets.
    EXPECT_STREQ(rankLables[11], "*****");
}

// The hint has one "\n - " line for each criterion of the next rank that is not met yet. At 1400
// only the floor is missing, so only the floor line appears; at 1500 there is no next rank and the
// hint is empty.
TEST(Ranks, NextRankHints)
{
    EXPECT_EQ(hint(zero_profile()), "\n - Get to floor 50!");
    EXPECT_EQ(hint(with_bests(100, 7, 55, 0)),
              "\n - Get to floor 150!\n - Make a 15 floor combo!"
              "\n - Reach floor 65 before 1st Hurry Up!");
    EXPECT_EQ(hint(with_bests(500, 120, 105, 400)),
              "\n - Get to floor 600!\n - Make a 200 floor combo!"
              "\n - Reach floor 115 before 1st Hurry Up!\n - Reach floor 500 without combos!");
    EXPECT_EQ(hint(with_bests(1400, 650, 145, 1200)), "\n - Get to floor 1500!");
    EXPECT_EQ(hint(with_bests(1500, 650, 145, 1200)), "");
    // Thresholds of 0 never ask for anything, even of a negative value.
    EXPECT_EQ(hint(with_bests(-1, -1, -1, -1)), "\n - Get to floor 50!");
}

// Only units from the largest non-zero one down are shown, lower ones even at zero, and a count of
// 1 takes the singular. INT_MAX checks that the day count does not overflow.
TEST(Ranks, TimeTexts)
{
    struct {
        int seconds;
        const char *text;
    } cases[] = {
        {0, "none"},
        {1, "1 second"},
        {59, "59 seconds"},
        {60, "1 minute, 0 seconds"},
        {3601, "1 hour, 0 minutes, 1 second"},
        {90061, "1 day, 1 hour, 1 minute, 1 second"},
        {172800, "2 days, 0 hours, 0 minutes, 0 seconds"},
        {7322, "2 hours, 2 minutes, 2 seconds"},
        {2147483647, "24855 days, 3 hours, 14 minutes, 7 seconds"},
    };
    for (auto &c : cases) {
        char buf[128];
        profile_time_text(buf, sizeof buf, c.seconds);
        EXPECT_STREQ(buf, c.text) << c.seconds;
    }
}

// The counts pad to a fixed width, so the second column starts at the same place for every value.
// That includes the 11 characters of a negative number.
TEST(StatsPages, GeneralPageKeepsTheSecondColumnInPlace)
{
    Tprofile p = zero_profile();
    strcpy(p.creationDate, "2009-03-07");
    p.games_played = 123;
    p.custom_games_played = 4;
    p.games_quit = 2;
    p.seconds_spent_playing = 61;
    EXPECT_EQ(page(profile_data_page_general(&p, "")),
              "Created:        2009-03-07\n"
              "\n"
              "Time played:    1 minute, 1 second\n"
              "Games played:   123     " + std::string(8, ' ') + "  Custom games played:      4\n"
              "Games quit:     2\n"
              "\n");
    const int counts[] = {0, 9, 12345, 1234567890, -7};
    for (int n : counts) {
        p.games_played = n;
        std::string s = page(profile_data_page_general(&p, "  "));
        size_t line = s.find("Games played:");
        // 36 characters from the label to the second column: the 34 of the expected page above
        // plus the two of the "  " argument.
        EXPECT_EQ(s.find("Custom games", line) - line, 16u + 2 + 11 + 5 + 2) << n;
    }
}

TEST(StatsPages, BasicPageOfABusyProfile)
{
    Tprofile p = zero_profile();
    p.best_score = 12345;
    p.games_played = 4;
    p.total_score = 30003;
    p.best_floor = 321;
    p.total_floors = 1001;
    p.no_combo_top_floor = 77;
    p.best_combo = 40;
    p.total_combos = 9;
    p.total_combo_floors = 100;
    p.biggest_lost_combo = 33;
    p.jc[0] = 12;
    p.jc[3] = 2;
    // The averages are integer quotients: 30003/4 = 7500, 1001/4 = 250, 9/4 = 2 and 100/9 = 11.
    // Counters at zero, such as the doubles and triples in a row, get no line.
    EXPECT_EQ(page(profile_data_page_basic(&p)),
              "Best score ever:      12345\n"
              "Avg score per game:    7500\n"
              "Total score:          30003\n"
              "\n"
              "Highest floor ever:     321\n"
              "Avg floors per game:    250\n"
              "Floors jumped:         1001\n"
              "\n"
              "Top Floor, No Combo:     77\n"
              "\n"
              "Best combo ever:         40\n"
              "Avg combos per game:      2\n"
              "Avg combo length:        11\n"
              "Combos jumped:            9\n"
              "\n"
              "Longest Lost Combo:      33\n"
              "\n"
              "Singles in a Row:        12\n"
              "Quadruples in a Row:      2\n"
              "\n");
}

// An average line needs a positive divisor. With no games, or a negative count, there are no "Avg"
// lines. With 2 games the score average is 50/2 = 25, but with zero combos the combo length line
// is still left out.
TEST(StatsPages, BasicPageWithoutGamesHasNoAverages)
{
    Tprofile p = zero_profile();
    p.total_score = 50;     // e.g. counted before; still no division by zero
    p.total_combos = 0;
    p.total_combo_floors = 9;
    std::string s = page(profile_data_page_basic(&p));
    EXPECT_EQ(s.find("Avg"), std::string::npos);
    p.games_played = 2;
    s = page(profile_data_page_basic(&p));
    EXPECT_NE(s.find("Avg score per game:      25\n"), std::string::npos);
    EXPECT_EQ(s.find("Avg combo length"), std::string::npos);
    p.games_played = -3;   // a damaged count divides nothing either
    EXPECT_EQ(page(profile_data_page_basic(&p)).find("Avg"), std::string::npos);
}

// An all-zero profile gives an empty advanced page.
TEST(StatsPages, AdvancedAndExtraPages)
{
    Tprofile p = zero_profile();
    EXPECT_EQ(page(profile_data_page_advanced(&p)), "");
    p.ccc[0] = 60;
    p.ccc[2] = 90;
    p.cccNum[0] = 3;
    p.cccTotal[0] = 100;
    p.cccNum[1] = 5;      // no best at 2: no average line
    p.cccTotal[1] = 50;
    p.cccTotal[2] = 70;   // no count at 3: no average line
    p.rewards[0] = 4;
    p.rewards[9] = 1;
    // A clock challenge line needs a non-zero best; its average line also needs a non-zero count,
    // so CC 1 averages 100/3 = 33. Only rewards above zero are listed.
    EXPECT_EQ(page(profile_data_page_advanced(&p)),
              "Clock Challenge 1:       60\n"
              "Clock Challenge 3:       90\n"
              "\n"
              "Average CC 1:            33\n"
              "\n"
              "Good:       " "        " "      4\n"
              "No way!     " "        " "      1\n"
              "\n");
    p.total_jumps = 4567;
    EXPECT_EQ(page(profile_data_page_extra(&p)), "Total jumps:    4567\n\n");
}

TEST(StatsPages, ExtremeValuesStayInsideThePage)
{
    Tprofile p;
    // Filling with 0xff leaves the handle and other texts without a terminator. Only the creation
    // date is terminated by the next line.
    memset(&p, 0xff, sizeof p);   // every count -1, texts without terminator
    p.creationDate[15] = 0;
    for (int fill : {-1, 0x7fffffff, (int)0x80000000}) {
        // Treats the 14 ints laid out from games_played onward as one array and sets them all to
        // the fill.
        int *ints = &p.games_played;
        for (int i = 0; i < 14; i++)
            ints[i] = fill;
        for (int k = 0; k < 5; k++)
            p.cccNum[k] = p.cccTotal[k] = p.ccc[k] = p.jc[k] = fill;
        for (int &r : p.rewards)
            r = fill;
        p.total_jumps = fill;
        char *pages[] = {profile_data_page_general(&p, "       "), profile_data_page_basic(&p),
                         profile_data_page_advanced(&p), profile_data_page_extra(&p)};
        for (char *t : pages) {
            ASSERT_NE(t, nullptr);
            // Each page must stay shorter than its STATS_PAGE_SIZE buffer, even at INT_MIN and
            // INT_MAX.
            EXPECT_LT(strlen(t), (size_t)STATS_PAGE_SIZE);
            free(t);
        }
        char buf[1024];
        // The hint and the time text are not compared here; they only have to run at these values.
        set_next_rank_message(buf, &p);
        char tt[128];
        profile_time_text(tt, sizeof tt, fill);
    }
}

}  // namespace
