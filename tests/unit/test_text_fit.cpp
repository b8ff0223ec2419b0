// Texts cut to a width with "..." for the screen.
#include <gtest/gtest.h>

#include <string>

#include "draw/text_fit.h"

namespace {

// Eight pixels a letter, as the small mono fonts are.
int mono8(const std::string &s) { return 8 * (int)s.size(); }

// A proportional measure: 'W' is wide, 'i' and '.' are narrow.
int varied(const std::string &s)
{
    int w = 0;
    for (char c : s)
        w += c == 'W' ? 14 : (c == 'i' || c == '.') ? 3 : 8;
    return w;
}

TEST(FitText, CutsOnlyWhatDoesNotFit)
{
    struct Case {
        const char *text;
        int width;
        int (*measure)(const std::string &);
        const char *want;
    } cases[] = {
        {"anna", 32, mono8, "anna"},                // exactly the width: whole
        {"annabel", 32, mono8, "a..."},              // one letter and the dots
        {"annabel", 55, mono8, "ann..."},            // the dots count inside the width
        {"", 0, mono8, ""},
        {"abc", 23, mono8, ""},                      // not even the dots fit
        {"abcd", 24, mono8, "..."},                  // only the dots fit
        {"ann belle", 56, mono8, "ann..."},          // no gap before the dots
        {"WWWWWWWWWW", 60, varied, "WWW..."},        // 3 W's = 42 + 9
        {"iiiiiiiiiiiiiiiiiiii", 60, varied, "iiiiiiiiiiiiiiiiiiii"},
        {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 120, varied, "WWWWWWW..."},
    };
    for (const Case &c : cases) {
        const std::string got = fit_text(c.text, c.width, c.measure);
        EXPECT_EQ(got, c.want) << c.text << " in " << c.width;
        EXPECT_LE(c.measure(got), c.width) << c.text;
    }
}

TEST(FitText, EveryLengthFitsItsWidth)
{
    const std::string handle(31, 'W');
    for (int w = 0; w <= 500; w++) {
        const std::string got = fit_text(handle, w, varied);
        ASSERT_LE(varied(got), w) << w;
        // Nothing longer would have fitted.
        if (got != handle && got.size() >= 3) {
            const std::string longer = handle.substr(0, got.size() - 3 + 1) + "...";
            EXPECT_GT(varied(longer), w) << w;
        }
    }
}

TEST(FitText, NoFontLeavesTheText)
{
    EXPECT_EQ(fit_text((FONT *)nullptr, "anything", 1), "anything");
}

// A field being typed into keeps its end, where the cursor stands, behind the dots.
TEST(FitText, FieldsKeepTheirEnd)
{
    struct Case {
        const char *text;
        int width;
        int (*measure)(const std::string &);
        const char *want;
    } cases[] = {
        {"anna", 32, mono8, "anna"},
        {"annabel", 32, mono8, "...l"},
        {"", 0, mono8, ""},
        {"abc", 23, mono8, ""},
        {"WWWWWWWWWW_2147483647_9999_999", 120, varied, "...3647_9999_999"},   // 9 + 13 x 8
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::string got = fit_text_end(c.text, c.width, c.measure);
        EXPECT_EQ(got, c.want);
        EXPECT_LE(c.measure(got), c.width);
    }
}

}  // namespace
