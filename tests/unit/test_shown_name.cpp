// Names from disk drawn with the ASCII fonts: their bytes beyond ASCII as plain letters.
#include <gtest/gtest.h>

#include <allegro.h>
#include <string>

#include "data/shown_name.h"
#include "draw/text_fit.h"

namespace {

TEST(ShownName, LettersBeyondAsciiAsTheFontCanDrawThem)
{
    struct Case {
        const char *bytes;
        const char *want;
    } cases[] = {
        {"guest", "guest"},
        {"Jos\xC3\xA9", "Jose"},                         // UTF-8 é
        {"Vorl\xC3\xA4ken", "Vorlaken"},                 // ä, whose second byte is the font's mark 0xA4
        {"\xC3\x9F\xC3\x86\xC3\xBE", "ssAEth"},          // ß Æ þ read as two letters
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "Lodz"},           // Latin Extended-A
        {"\xC5\xBF\xC4\x80", "sA"},                      // its last and first letters
        {"Jos\xE9", "Jose"},                             // Latin-1 é: no UTF-8
        {"\xE9t\xE9.vkr", "ete.vkr"},
        {"a\xA4" "b", "a?b"},                           // a lone continuation byte
        {"\xC3", "A"},                                   // a cut sequence: the lead byte as Latin-1
        {"\xC0\xAF", "A?"},                              // an overlong "/" is no UTF-8
        {"\xE2\x82\xAC" "5", "?5"},                      // the euro sign: not in the font
        {"\xF0\x9F\x98\x80", "?"},                       // one mark for a whole sequence
        {"\xED\xA0\x80", "i??"},                         // a surrogate is no UTF-8: Latin-1 bytes
        {"tab\there\x7F", "tab?here?"},                  // control characters
        {"\xC2\xA4", "?"},                               // U+00A4 never draws the mark
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shown_name(c.bytes), c.want) << c.want;
}

TEST(ShownName, EveryByteGivesOnlyPrintableAscii)
{
    for (int b = 0; b < 256; b++) {
        for (int next = 0; next < 256; next += 17) {
            const std::string bytes = {(char)b, (char)next, 'x'};
            for (char c : shown_name(bytes))
                ASSERT_TRUE(c >= 0x20 && c < 0x7F) << b << " " << next;
        }
    }
}

// A name is measured as it is drawn, so the cut of a UTF-8 name falls where the shown one's
// would and never between the two bytes of a letter.
TEST(ShownName, FitTextMeasuresTheShownName)
{
    EXPECT_EQ(fit_text(font, "Jos\xC3\xA9", 1000), "Jose");
    const int width = text_length(font, "Jose");
    EXPECT_EQ(fit_text(font, "Jos\xC3\xA9", width), "Jose");
    EXPECT_EQ(fit_text(font, "Jos\xC3\xA9 Mar\xC3\xAD" "a Gonz\xC3\xA1lez", text_length(font, "Jose M...")),
              "Jose M...");
}

} // namespace
