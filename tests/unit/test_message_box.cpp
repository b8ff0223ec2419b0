// The message box as the program calls it. After the close button nobody is left to answer
// a box, so its text goes to standard output: cut and broken as the box would show it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/timer.h"

namespace {
// What platform_message_box leaves on standard output once the close button was pressed.
std::string printed_after_close(const std::string &text)
{
    closeButtonClicked = 1;
    testing::internal::CaptureStdout();
    platform_message_box(text);
    const std::string out = testing::internal::GetCapturedStdout();
    closeButtonClicked = 0;
    return out;
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') lines.emplace_back();
        else lines.back() += c;
    }
    return lines;
}

std::string no_blanks(std::string t)
{
    t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == ' ' || c == '\n'; }), t.end());
    return t;
}
}  // namespace

// Every line printed fits the box's width, and nothing but blanks is lost beyond the cut
// to a safe length.
TEST(PlatformMessageBox, PrintedTextIsCutAndBrokenToTheBoxsLines)
{
    const std::string path = "/" + std::string(1023, 'd');
    const struct Case {
        const char *what;
        std::string text;
        bool cut;             // longer than the box is given
        std::string printed;  // all of it, where it is checked whole
    } cases[] = {
        {"one short line", "Failed to set graphics mode.", false, "Failed to set graphics mode.\n"},
        {"a sentence wider than the box", "Set the display to 16 bits per pixel or more and start the game again.",
         false, "Set the display to 16 bits per pixel or more and start the\ngame again.\n"},
        {"paragraphs of long lines",
         "Could not save the profile.\n\nThe disk is full or the folder cannot be written to: free some space "
         "or choose another folder, then try the save again from the options menu.",
         false, ""},
        {"a long path in its sentence", "Failed to create profile directory " + path, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = printed_after_close(c.text);
        ASSERT_FALSE(out.empty());
        ASSERT_EQ(out.back(), '\n');   // puts ends the text with one
        const std::string shown = out.substr(0, out.size() - 1);
        for (const std::string &line : lines_of(shown)) {
            EXPECT_LE(line.size(), MESSAGE_BOX_MAX_LINE) << line;
        }
        if (c.cut) {
            EXPECT_EQ(shown.substr(shown.size() - 3), "...");
            EXPECT_EQ(no_blanks(shown), no_blanks(c.text.substr(0, MESSAGE_BOX_MAX_TEXT - 3) + "..."));
        } else {
            EXPECT_EQ(no_blanks(shown), no_blanks(c.text));
        }
        if (!c.printed.empty()) {
            EXPECT_EQ(out, c.printed);
        }
    }
}
