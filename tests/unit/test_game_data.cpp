// Game record and the XML check report: golden texts per switch, claimed levels, escaping,
// long lists and odd samples.
#include "comma_locale.h"
#include "replay/game_data.h"
#include "replay/replay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The date attribute is the replay's date field read up to its terminator, so only " 5 Mar 2010"
// from SetUp appears and none of the bytes written after it.
const char HEAD[] = "<vkrcheck_results file_status=\"ok\" header=\"VKR140\" date=\" 5 Mar 2010\">\n";
const char CLOSE[] = "</vkrcheck_results>\n";
// This is the expected text when every claim equals its actual value. Levels print only where the
// replay claims a non-zero count: ccc {20,40,0,0,0} gives levels 1 and 2, and jc {5,3,0,0,1} gives
// levels 1, 2 and 5.
const char BODY[] = R"(  <player>
    <name>skimbo</name>
  </player>
  <game>
    <comment>nice one</comment>
    <settings>
      <floor_shrink>1</floor_shrink>
      <floor_size>2</floor_size>
      <speed_increase>1</speed_increase>
      <start_speed>5</start_speed>
      <gravity>0</gravity>
      <rejump>1</rejump>
    </settings>
  </game>
  <results>
    <claimed_results>
      <score>1234</score>
      <floor>98</floor>
      <combo>17</combo>
      <no_combo_floor>12</no_combo_floor>
      <lost_combo>9</lost_combo>
      <ccc level="1">20</ccc>
      <ccc level="2">40</ccc>
      <js level="1">5</js>
      <js level="2">3</js>
      <js level="5">1</js>
    </claimed_results>
    <actual_results>
      <score>1234</score>
      <floor>98</floor>
      <combo>17</combo>
      <no_combo_floor>12</no_combo_floor>
      <lost_combo>9</lost_combo>
      <ccc level="1">20</ccc>
      <ccc level="2">40</ccc>
      <js level="1">5</js>
      <js level="2">3</js>
      <js level="5">1</js>
    </actual_results>
)";
// Each combo prints start, end and length in that order, so the Tgd_combo {3, 7, 4} from SetUp
// becomes start="3" end="7">4.
const char COMBOS[] = R"(    <combos>
      <combo start="3" end="7">4</combo>
      <combo start="10" end="22">12</combo>
    </combos>
)";
// The brace order of Tgd_jump_sequence is {start, dist, num}, but the report writes dist before
// start: {0, 1, 5} becomes dist="1" start="0">5.
const char JUMPS[] = R"(    <jumps>
      <sequence dist="1" start="0">5</sequence>
      <sequence dist="-2" start="5">3</sequence>
    </jumps>
)";
// Combos and jumps close inside the results element, while keys and timing samples follow it; the
// "-all" case fixes that order.
const char RESULTS_END[] = "  </results>\n";
const char KEYS[] = R"(  <keys>
    <left>4</left>
    <right>5</right>
    <jump>6</jump>
  </keys>
)";
// Each sample prints with two decimals: qpc -0.004 becomes "-0.00" and dns 12345.678 becomes
// "12345.68". The floor is truncated toward zero, so 12.9, -3.7 and 99.99 print as 12, -3 and 99.
const char SD[] = R"(  <sd>
    <entry clk="50.00" qpc="0.05" tme="3.14" dns="12345.68" flr="12" />
    <entry clk="1.50" qpc="-0.00" tme="7.00" dns="0.00" flr="-3" />
    <entry clk="0.00" qpc="100.00" tme="-1.25" dns="2.00" flr="99" />
  </sd>
)";

// The fixture builds a replay holding the claims and a game record whose actual values copy them,
// so an unchanged fixture always reports a match.
class ReportTest : public ::testing::Test {
protected:
    Treplay *r = nullptr;
    Tgame_data *gd = nullptr;

    void SetUp() override
    {
        // cmdline is a global, and its braces set jumps, combos, sd, keys and tiny in that order;
        // resetting it keeps one test's switches out of the next.
        cmdline = Tcommandline{0, 0, 0, 0, 0};
        r = create_replay(0);
        // The 32 bytes fill the whole date field, and the bytes after the terminator must never
        // reach the report.
        memcpy(r->date, " 5 Mar 2010\0replay date, unstamped", 32);
        strcpy(r->name, "skimbo");
        strcpy(r->comment, "nice one");
        r->floor_shrink = 1;
        r->floor_size = 2;
        r->start_speed = 5;
        r->speed_increase = 1;
        r->gravity = 0;
        r->rejump = 1;
        r->score = 1234;
        r->floor = 98;
        r->combo = 17;
        r->no_combo_top_floor = 12;
        r->biggest_lost_combo = 9;
        // These values give two claimed ccc levels and three jc levels, including level 5, so a
        // gap between levels is exercised.
        const int32_t ccc[5] = {20, 40, 0, 0, 0}, jc[5] = {5, 3, 0, 0, 1};
        memcpy(r->ccc, ccc, sizeof ccc);
        memcpy(r->jc, jc, sizeof jc);
        r->tc_posts = 3;
        // The sample values are picked to test rounding, a negative zero, and truncation of the
        // floor sample in both directions.
        const float c[3] = {50, 1.5f, 0}, q[3] = {0.05f, -0.004f, 100}, t[3] = {3.14159f, 7, -1.25f},
                    s[3] = {12345.678f, 0, 2}, f[3] = {12.9f, -3.7f, 99.99f};
        for (int i = 0; i < 3; i++) {
            r->tc_c_data[i] = c[i];
            r->tc_q_data[i] = q[i];
            r->tc_t_data[i] = t[i];
            r->tc_s_data[i] = s[i];
            r->tc_f_data[i] = f[i];
        }
        r->tc_c_data[3] = 777;   // beyond tc_posts: never printed

        // The actual values are copied from the claims, so any later test changes only the side it
        // cares about.
        gd = create_game_data();
        gd->replay = r;
        gd->score = r->score;
        gd->floor = r->floor;
        gd->combo = r->combo;
        gd->no_combo_top_floor = r->no_combo_top_floor;
        gd->biggest_lost_combo = r->biggest_lost_combo;
        memcpy(gd->ccc, r->ccc, sizeof gd->ccc);
        memcpy(gd->jc, r->jc, sizeof gd->jc);
        // add_combo and add_jump_sequence store copies, so these stack locals may go out of scope.
        Tgd_combo c1 = {3, 7, 4}, c2 = {10, 22, 12};
        add_combo(gd, &c1);
        add_combo(gd, &c2);
        Tgd_jump_sequence j1 = {0, 1, 5}, j2 = {5, -2, 3};
        add_jump_sequence(gd, &j1);
        add_jump_sequence(gd, &j2);
        gd->left = 4;
        gd->right = 5;
        gd->jump = 6;
    }
    void TearDown() override
    {
        cmdline = Tcommandline{0, 0, 0, 0, 0};
        destroy_game_data(gd);
        destroy_replay(r);
    }
    // getGameDataXML returns heap text that the caller frees. A null result fails the expectation
    // and becomes an empty string, so the comparison fails instead of crashing.
    std::string report()
    {
        char *text = getGameDataXML(gd);
        EXPECT_NE(text, nullptr);
        std::string s = text ? text : "";
        free(text);
        return s;
    }
};

TEST_F(ReportTest, GoldenTextsPerSwitches)
{
    struct Case {
        const char *name;
        Tcommandline switches;   // jumps, combos, sd, keys, tiny
        std::string expect;
    } cases[] = {
        {"none", {0, 0, 0, 0, 0}, std::string(HEAD) + BODY + RESULTS_END + CLOSE},
        {"-jumps", {1, 0, 0, 0, 0}, std::string(HEAD) + BODY + JUMPS + RESULTS_END + CLOSE},
        {"-combos", {0, 1, 0, 0, 0}, std::string(HEAD) + BODY + COMBOS + RESULTS_END + CLOSE},
        {"-sd", {0, 0, 1, 0, 0}, std::string(HEAD) + BODY + RESULTS_END + SD + CLOSE},
        {"-keys", {0, 0, 0, 1, 0}, std::string(HEAD) + BODY + RESULTS_END + KEYS + CLOSE},
        {"-all", {1, 1, 1, 1, 0}, std::string(HEAD) + BODY + COMBOS + JUMPS + RESULTS_END + KEYS + SD + CLOSE},
        {"-tiny", {0, 0, 0, 0, 1}, std::string(HEAD) + "  <result>match</result>\n" + CLOSE},
        {"-tiny -all", {1, 1, 1, 1, 1}, std::string(HEAD) + "  <result>match</result>\n" + CLOSE},
    };
    // With -tiny the report shrinks to the header, one result line and the closing tag, even when
    // every other switch is on.
    for (const Case &c : cases) {
        cmdline = c.switches;
        EXPECT_EQ(report(), c.expect) << c.name;
    }
}

// The timing samples keep their decimal point under a decimal-comma locale.
TEST_F(ReportTest, TimingSamplesUnderADecimalCommaLocale)
{
    CommaLocale comma;
    // The expected text is the same as under the C locale, which shows that the samples never take
    // a decimal comma.
    if (!comma.on())
        GTEST_SKIP() << "no de_DE.UTF-8 locale here, and localedef could not build one";
    cmdline = Tcommandline{0, 0, 1, 0, 0};
    EXPECT_EQ(report(), std::string(HEAD) + BODY + RESULTS_END + SD + CLOSE);
}

// Levels are chosen by the claims on both sides; -tiny compares all fifteen values anyway.
TEST_F(ReportTest, ClaimedLevelsChooseTheLines)
{
    // Claimed ccc levels 2 and 4 are non-zero, so both sections list exactly those levels. Level
    // 1's actual value 3 is never printed, and no js line appears although actual jc level 3 is 2.
    const int32_t claim_ccc[5] = {0, 5, 0, 12, 0}, actual_ccc[5] = {3, 6, 0, 13, 0};
    const int32_t claim_jc[5] = {0, 0, 0, 0, 0}, actual_jc[5] = {0, 0, 2, 0, 0};
    memcpy(r->ccc, claim_ccc, sizeof claim_ccc);
    memcpy(gd->ccc, actual_ccc, sizeof actual_ccc);
    memcpy(r->jc, claim_jc, sizeof claim_jc);
    memcpy(gd->jc, actual_jc, sizeof actual_jc);
    // Only the actual section shows 1300; the claimed section keeps the replay's 1234.
    gd->score = 1300;
    std::string text = report();
    const std::string claimed = "    <claimed_results>\n      <score>1234</score>\n"
                                "      <floor>98</floor>\n      <combo>17</combo>\n"
                                "      <no_combo_floor>12</no_combo_floor>\n      <lost_combo>9</lost_combo>\n"
                                "      <ccc level=\"2\">5</ccc>\n      <ccc level=\"4\">12</ccc>\n"
                                "    </claimed_results>\n";
    const std::string actual = "    <actual_results>\n      <score>1300</score>\n"
                               "      <floor>98</floor>\n      <combo>17</combo>\n"
                               "      <no_combo_floor>12</no_combo_floor>\n      <lost_combo>9</lost_combo>\n"
                               "      <ccc level=\"2\">6</ccc>\n      <ccc level=\"4\">13</ccc>\n"
                               "    </actual_results>\n";
    EXPECT_NE(text.find(claimed + actual), std::string::npos) << text;
    EXPECT_EQ(text.find("<js "), std::string::npos);
}

TEST_F(ReportTest, TinyMismatchOnAnyOfFifteenValues)
{
    cmdline.tiny = 1;
    // There are fifteen pointers: five single values, then ccc levels 1 to 5 and jc levels 1 to 5,
    // filled by the loop below.
    int32_t *fields[15] = {&gd->score, &gd->floor, &gd->combo, &gd->no_combo_top_floor,
                           &gd->biggest_lost_combo};
    for (int i = 0; i < 5; i++) {
        fields[5 + i] = &gd->ccc[i];
        fields[10 + i] = &gd->jc[i];
    }
    const std::string mismatch = std::string(HEAD) + "  <result>mismatch</result>\n" + CLOSE;
    // Each value is raised by one on its own and then put back, so every case starts from a full
    // match.
    for (int i = 0; i < 15; i++) {
        *fields[i] += 1;
        EXPECT_EQ(report(), mismatch) << "field " << i;
        *fields[i] -= 1;
    }
    // a level the replay claims 0 for still counts
    r->jc[2] = 0;
    // This level is absent from the long report because its claim is 0, yet -tiny still compares
    // it and reports a mismatch.
    gd->jc[2] = 2;
    EXPECT_EQ(report(), mismatch);
}

TEST_F(ReportTest, ReplayTextsAreEscapedAndBounded)
{
    // Between them, these strings carry all five XML-special characters: <, >, &, " and '.
    strcpy(r->name, "<a&b>");
    strcpy(r->comment, "\"it's\"");
    memcpy(r->date, "1 & 2\0", 6);
    std::string text = report();
    EXPECT_NE(text.find("date=\"1 &amp; 2\">\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    <name>&lt;a&amp;b&gt;</name>\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    <comment>&quot;it&apos;s&quot;</comment>\n"), std::string::npos) << text;

    // fields without a terminator stop at their width
    memset(r->name, 'N', 32);
    // The name and date fields are 32 bytes wide and the comment 42, and each prints in full when
    // it fills its width.
    memset(r->date, 'D', 32);
    memset(r->comment, 'C', 42);
    text = report();
    EXPECT_NE(text.find("date=\"" + std::string(32, 'D') + "\">\n"), std::string::npos) << text;
    EXPECT_NE(text.find("<name>" + std::string(32, 'N') + "</name>"), std::string::npos) << text;
    EXPECT_NE(text.find("<comment>" + std::string(42, 'C') + "</comment>"), std::string::npos) << text;
}

// Control characters and high bytes never reach the report raw: any XML parser reads it.
TEST_F(ReportTest, ControlCharactersAndHighBytesBecomeReferences)
{
    struct Case {
        const char *field, *written;
    } cases[] = {
        {"a\x1B[2Jb", "a&#x241B;[2Jb"},    // a terminal escape: its visible symbol
        {"\x01\x1F", "&#x2401;&#x241F;"},
        {"t\tn\nr\r", "t&#x9;n&#xA;r&#xD;"},  // legal in XML, kept exactly
        {"caf\xE9 \x7F\x80\xFF", "caf&#xE9; &#x7F;&#x80;&#xFF;"}, // Latin-1
        {"plain ~ text", "plain ~ text"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written);
        // Zeroing both fields makes each case start clean whatever the previous case wrote.
        memset(r->name, 0, sizeof r->name);
        memset(r->comment, 0, sizeof r->comment);
        strcpy(r->name, c.field);
        strcpy(r->comment, c.field);
        std::string text = report();
        EXPECT_NE(text.find("<name>" + std::string(c.written) + "</name>"), std::string::npos) << text;
        EXPECT_NE(text.find("<comment>" + std::string(c.written) + "</comment>"), std::string::npos);
        // Apart from newlines, every byte must be printable ASCII, so tab and carriage return in a
        // field also come out as references.
        for (unsigned char ch : text)
            EXPECT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7F)) << (int)ch;
    }
}

// The search restarts one past each hit, so overlapping occurrences are all counted.
size_t count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

TEST_F(ReportTest, FullListsAndSampleBounds)
{
    gd->comboPosts = 0;
    gd->jumpPosts = 0;
    // This loop offers one item past each list's limit, and the last offer is refused. The last
    // kept item is i = 4999: a combo ending at 4999 + 2 + 1 = 5002 with length 3, and a jump with
    // dist 1 + 3 = 4 and num 1 + 1 = 2.
    for (int i = 0; i < GD_MAX_COMBOS + 1; i++) {
        Tgd_combo c = {i, i + 2 + i % 3, 2 + i % 3};
        add_combo(gd, &c);
        // Using 1 + i % 7 keeps num above zero, because a sequence with num 0 is dropped.
        Tgd_jump_sequence js = {i, 1 + i % 4, 1 + i % 7};
        add_jump_sequence(gd, &js);
    }
    EXPECT_EQ(gd->comboPosts, GD_MAX_COMBOS);
    EXPECT_EQ(gd->jumpPosts, GD_MAX_JUMPS);
    // With 150 posts claimed, only 100 sample entries print.
    r->tc_posts = 150;
    cmdline = Tcommandline{1, 1, 1, 1, 0};
    std::string text = report();
    EXPECT_EQ(count(text, "      <combo start="), 5000u);
    EXPECT_EQ(count(text, "      <sequence dist="), 5000u);
    EXPECT_EQ(count(text, "    <entry "), 100u);
    EXPECT_NE(text.find("      <combo start=\"4999\" end=\"5002\">3</combo>\n    </combos>\n"), std::string::npos);
    EXPECT_NE(text.find("      <sequence dist=\"4\" start=\"4999\">2</sequence>\n    </jumps>\n"), std::string::npos);
    // Even at full length the report still ends with the closing tag.
    EXPECT_EQ(text.compare(text.size() - strlen(CLOSE), std::string::npos, CLOSE), 0);

    // A negative post count prints an empty sd element, and an empty combo list prints an empty
    // combos element.
    r->tc_posts = -7;
    gd->comboPosts = 0;
    text = report();
    EXPECT_NE(text.find("  <sd>\n  </sd>\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    <combos>\n    </combos>\n"), std::string::npos) << text;
}

// The floor sample is truncated toward zero. A value outside the int32 range, an infinity or NaN
// prints 0: 2^31 does not fit, while -2^31 does, and -2147483904.0f is the next float below it.
TEST_F(ReportTest, FloorSampleEdges)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float sample;
        const char *printed;
    } cases[] = {
        {12.9f, "12"},
        {-12.9f, "-12"},
        {0.99f, "0"},
        {2147483520.0f, "2147483520"},    // largest float below 2^31
        {-2147483648.0f, "-2147483648"},
        {2147483648.0f, "0"},
        {-2147483904.0f, "0"},
        {3e9f, "0"},
        {inf, "0"},
        {-inf, "0"},
        {std::numeric_limits<float>::quiet_NaN(), "0"},
    };
    cmdline.sd = 1;
    // With one post, only sample 0 prints, so each case sets only tc_f_data[0].
    r->tc_posts = 1;
    for (const Case &c : cases) {
        r->tc_f_data[0] = c.sample;
        std::string text = report();
        EXPECT_NE(text.find(std::string("flr=\"") + c.printed + "\" />"), std::string::npos)
            << c.printed << "\n" << text;
    }
}

TEST(GameData, RecordAndLists)
{
    // A fresh record has zeroed totals and lists and no replay.
    Tgame_data *gd = create_game_data();
    ASSERT_NE(gd, nullptr);
    EXPECT_EQ(gd->replay, nullptr);
    EXPECT_EQ(gd->score, 0);
    EXPECT_EQ(gd->comboPosts, 0);
    EXPECT_EQ(gd->jumpPosts, 0);
    EXPECT_EQ(gd->left + gd->right + gd->jump, 0);
    // Braces are {start, dist, num}; a sequence of zero jumps is not stored.
    Tgd_jump_sequence empty = {4, 2, 0}, run = {4, 2, 3};
    add_jump_sequence(gd, &empty);
    EXPECT_EQ(gd->jumpPosts, 0);
    add_jump_sequence(gd, &run);
    EXPECT_EQ(gd->jumpPosts, 1);
    EXPECT_EQ(gd->jumps[0].num, 3);
    Tgd_combo c = {1, 5, 4};
    add_combo(gd, &c);
    c.length = 99;   // a copy was stored
    EXPECT_EQ(gd->combos[0].length, 4);
    EXPECT_EQ(getGameDataXML(gd), nullptr);   // no replay to compare with
    destroy_game_data(gd);
    // Destroying a null record is accepted.
    destroy_game_data(nullptr);
}

} // namespace
