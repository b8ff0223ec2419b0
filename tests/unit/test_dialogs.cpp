// The message box and the text entry on scripted keys, and the file-name filter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "draw/screen.h"
#include "ui/dialogs.h"
#include "shown_log.h"
#include "ui_fixture.h"

using namespace ui_test;

namespace {

// Packs a scan code above an ASCII byte into one key value: K(KEY_A, 'a') is KEY_A * 256 + 97, and
// K(KEY_LEFT) leaves the low byte 0, a key with no character.
int K(int scan, int ascii = 0) { return scan << 8 | ascii; }

// Maps a character to a key that types it; both cases of a letter share one key, '-' and '_' share
// KEY_MINUS, and anything else falls to KEY_1, so only the ASCII byte tells those keys apart.
int scancode_of(char c)
{
    if (c >= 'a' && c <= 'z') return KEY_A + (c - 'a');
    if (c >= 'A' && c <= 'Z') return KEY_A + (c - 'A');
    if (c >= '1' && c <= '9') return KEY_1 + (c - '1');
    if (c == '0') return KEY_0;
    if (c == ' ') return KEY_SPACE;
    if (c == '.') return KEY_STOP;
    if (c == '/') return KEY_SLASH;
    if (c == '-' || c == '_') return KEY_MINUS;
    return KEY_1; // '!' and the rest: a plain key, never a command
}

std::vector<int> typed(const std::string &s)
{
    std::vector<int> keys;
    for (unsigned char c : s) keys.push_back(K(scancode_of((char)c), c));
    return keys;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const int ENTER = K(KEY_ENTER, 13);
const int ESCAPE = K(KEY_ESC, 27);
const int BACKSPACE = K(KEY_BACKSPACE, 8);

// Each test gets a 640 by 480 bitmap in a known colour, so pixels get_string paints can be told
// from the ones it leaves.
class TextEntry : public UiScreen {
protected:
    BITMAP *field = nullptr;
    void SetUp() override
    {
        UiScreen::SetUp();
        field = create_bitmap(640, 480);
        clear_to_color(field, makecol(10, 20, 30));
    }
    void TearDown() override
    {
        destroy_bitmap(field);
        UiScreen::TearDown();
    }
    // One key reaches the buffer per tick; once the script is used up the window closes.
    void script(const std::vector<int> &keys)
    {
        // Ticks count from 1: tick t pushes keys[t - 1], and from tick size + 4 on the close flag
        // is set, so a script without Enter still ends. With two keys, ticks 1 and 2 push, 3 to 5
        // pass idle, and tick 6 closes.
        st.on_tick = [this, keys](int t) {
            if (t <= (int)keys.size()) st.keybuf.push_back(keys[t - 1]);
            else if (t > (int)keys.size() + 3) closeButtonClicked = 1;
        };
    }
};

TEST_F(TextEntry, EditsOnScriptedKeys)
{
    struct Case {
        const char *name;
        std::string initial;
        int max_chars;
        int w;
        std::vector<int> keys;
        int ret;
        std::string text;
    };
    const std::string a35(35, 'a');
    // Escape ends with -1 and keeps what was typed; Tab, Up and Down end with -2; the last case
    // has no Enter, so the close flag set after the script ends it with 0 and the typed text kept.
    const std::vector<Case> cases = {
        {"Enter accepts", "", 32, 300, typed("Jo_1.!") + std::vector<int>{ENTER}, 0, "Jo_1.!"},
        {"max_chars 32 takes 30", "", 32, 300, typed(a35) + std::vector<int>{ENTER}, 0, std::string(30, 'a')},
        {"first space ignored, later kept", "", 32, 300, typed(" ab c") + std::vector<int>{ENTER}, 0, "ab c"},
        {"keys without a character add nothing", "x", 32, 300,
         {K(KEY_LEFT), K(KEY_RIGHT), K(KEY_DEL, 127), K(KEY_F1), K(KEY_ENTER_PAD, 13), ENTER}, 0, "x"},
        {"characters outside the set add nothing", "x", 32, 300,
         {K(KEY_MINUS, '-'), K(KEY_SLASH, '/'), K(KEY_E, 0xE9), K(KEY_COMMA, ','), ENTER}, 0, "x"},
        {"backspace on empty does nothing", "", 32, 300, {BACKSPACE, K(KEY_A, 'a'), ENTER}, 0, "a"},
        {"backspace removes the third of three", "abc", 32, 300, {BACKSPACE, ENTER}, 0, "ab"},
        {"the field's width limits", "", 32, 40, typed("abcdef") + std::vector<int>{ENTER}, 0, "abc"},
        {"Escape", "ab", 32, 300, typed("c") + std::vector<int>{ESCAPE}, -1, "abc"},
        {"Tab", "ab", 32, 300, {K(KEY_TAB, 9)}, -2, "ab"},
        {"Up", "ab", 32, 300, {K(KEY_UP)}, -2, "ab"},
        {"Down", "ab", 32, 300, {K(KEY_DOWN)}, -2, "ab"},
        {"close button answers 0 and keeps the text", "ab", 32, 300, typed("cd"), 0, "abcd"},
    };
    for (const Case &c : cases) {
        st = State();
        closeButtonClicked = 0;
        script(c.keys);
        char buf[64];
        std::memset(buf, 0, sizeof(buf));
        std::strcpy(buf, c.initial.c_str());
        // The field sits at (100, 200), white text on background 0, c.w pixels wide; with a width
        // of 40 the case expects three of six letters to fit.
        int ret = get_string(field, buf, c.w, c.max_chars, font, 100, 200, makecol(255, 255, 255), 0);
        EXPECT_EQ(ret, c.ret) << c.name;
        EXPECT_EQ(std::string(buf), c.text) << c.name;
    }
}

TEST_F(TextEntry, ALongInitialTextIsCutAndNothingIsWrittenPastTheBuffer)
{
    const int max_chars = 8;
    char buf[32];
    // The '#' fill marks every byte: strcpy writes twelve letters and a NUL, so bytes 8 to 12 hold
    // "ijkl" and the NUL, and all later bytes stay '#'.
    std::memset(buf, '#', sizeof(buf));
    std::strcpy(buf, "abcdefghijkl"); // a caller's text longer than the field allows
    const std::string beyond(buf + max_chars, buf + sizeof(buf));
    script(typed("xy") + std::vector<int>{ENTER});
    EXPECT_EQ(get_string(field, buf, 300, max_chars, font, 10, 10, makecol(255, 255, 255), -1), 0);
    EXPECT_EQ(std::string(buf), "abcdef");
    EXPECT_EQ(std::string(buf + max_chars, buf + sizeof(buf)), beyond);
}

TEST_F(TextEntry, WaitsForEnterToBeReleasedAndShowsTheFieldOnTheBitmap)
{
    // Enter starts held and on_rest releases it at the fifth rest; at least five rests show
    // get_string rested until the release.
    key[KEY_ENTER] = 1;
    st.on_rest = [](int r) { if (r == 5) key[KEY_ENTER] = 0; };
    script(typed("hi") + std::vector<int>{ENTER});
    char buf[32] = "";
    const int bg = makecol(0, 0, 255);
    EXPECT_EQ(get_string(field, buf, 200, 32, font, 100, 200, makecol(255, 255, 255), bg), 0);
    EXPECT_EQ(std::string(buf), "hi");
    EXPECT_GE(st.rests, 5);
    // Field filled inside, the picture around it untouched; the screen shows the bitmap.
    EXPECT_EQ(getpixel(field, 100 + 199, 201), bg);
    // Column 300 and row 208 lie just outside a field 200 wide from x 100 and ending above row
    // 208, so they keep the fixture's colour.
    EXPECT_EQ(getpixel(field, 100 + 200, 201), makecol(10, 20, 30));
    EXPECT_EQ(getpixel(field, 100, 200 + 8), makecol(10, 20, 30));
    EXPECT_EQ(getpixel(screen, 100 + 199, 201), bg);
}

// "  text entry open" comes once the field shows with the text it starts with.
TEST_F(TextEntry, OpenIsLoggedOnceTheFieldShows)
{
    // Static so the captureless present_frame lambda can reach it; entry n - 1 holds the count for
    // the n-th frame shown.
    static std::vector<int> lit;   // per frame shown: the field's pixels in the text's colour
    lit.clear();
    Tshown_log lines;
    shown_log = &lines;
    window_driver.present_frame = [](BITMAP *b, int offset) {
        present_marking(b, offset);
        int n = 0;
        // Counts white pixels in the 100 by 8 area at (100, 200) on the screen after each frame is
        // presented.
        for (int y = 200; y < 208; y++)
            for (int x = 100; x < 200; x++) n += getpixel(screen, x, y) == makecol(255, 255, 255);
        lit.push_back(n);
    };
    script({ENTER});
    char buf[32] = "abc";
    lines.begin();
    EXPECT_EQ(get_string(field, buf, 200, 32, font, 100, 200, makecol(255, 255, 255), makecol(0, 0, 255)), 0);
    lines.mark();
    // The line came after frame number open, counted from 1, so its pixel count is lit[open - 1];
    // more than 20 white pixels there means the starting text was drawn.
    const int open = lines.shown_at("  text entry open");
    ASSERT_GT(open, 0);
    EXPECT_GT(lit[open - 1], 20);
    shown_log = nullptr;
}

TEST_F(TextEntry, TheCloseButtonEndsTheReleaseWait)
{
    key[KEY_ENTER] = 1; // held for ever
    // With the close flag already set and Enter never released, get_string returns 0 with the text
    // unchanged and without one rest or tick.
    closeButtonClicked = 1;
    char buf[32] = "name";
    EXPECT_EQ(get_string(field, buf, 200, 32, font, 100, 200, makecol(255, 255, 255), -1), 0);
    EXPECT_EQ(std::string(buf), "name");
    EXPECT_EQ(st.rests + st.ticks, 0);
}

// ---- message box --------------------------------------------------------------

class MessageBox : public UiScreen {
protected:
    // The fixture's screen stands for the window: the box reads it and shows itself on it.
    void SetUp() override
    {
        UiScreen::SetUp();
        // read_screen copies the screen into the given bitmap and present_frame copies a frame
        // back, so the box reads and shows itself on the fixture's screen.
        window_driver.read_screen = [](BITMAP *into) { blit(screen, into, 0, 0, 0, 0, into->w, into->h); };
        window_driver.present_frame = [](BITMAP *bmp, int) { blit(bmp, screen, 0, 0, 0, 0, bmp->w, bmp->h); };
    }
    // At tick t the keys of presses[t - 1] are down, all others up; the release
    // waits then find everything up after a few rests.
    void script(const std::vector<std::vector<int>> &presses)
    {
        st.on_tick = [presses](int t) {
            // Every key is cleared each tick before this tick's keys go down, so a press lasts one
            // tick and no key stays down once the script is used up.
            clear_keys();
            if (t <= (int)presses.size())
                for (int k : presses[t - 1]) key[k] = 1;
        };
    }
};

TEST_F(MessageBox, ButtonsFollowLeftAndRightAndEndOnJumpEnterOrEscape)
{
    struct Case {
        const char *name;
        std::vector<std::vector<int>> presses;
        int result;
    };
    // my_alert(..., 1, 0) starts on the right button, so Enter at once gives 0 and a left press
    // gives -1; Space ends like Enter, and Escape gives 0 even with the left button chosen.
    const std::vector<Case> cases = {
        {"left then Enter", {{KEY_LEFT}, {}, {KEY_ENTER}}, -1},
        {"left then jump", {{KEY_LEFT}, {KEY_SPACE}}, -1},
        {"left, right, Enter", {{KEY_LEFT}, {KEY_RIGHT}, {KEY_ENTER}}, 0},
        {"Enter at once: right chosen first", {{KEY_ENTER}}, 0},
        {"left then Escape", {{KEY_LEFT}, {KEY_ESC}}, 0},
        {"left and Enter together", {{KEY_LEFT, KEY_ENTER}}, -1},
    };
    for (const Case &c : cases) {
        st = State();
        script(c.presses);
        EXPECT_EQ(my_alert("Save replay?", "Really?", 1, 0), c.result) << c.name;
        // It ends on the pass that reads the key, after that pass's tick wait.
        EXPECT_EQ(st.ticks, (int)c.presses.size() + 1) << c.name;
        EXPECT_GT(st.vsyncs, 0) << c.name;
    }
}

// Each line of a box comes once the frame it names is on the screen: a question's title
// with its buttons shown, "  box on left" with the left one selected, "  box TITLE closed"
// with the picture under the box back.
TEST_F(MessageBox, ItsLinesComeAfterTheirFrames)
{
    // Static for the captureless lambda; per frame shown: the right button's pixel at (366, 221),
    // the left one's at (241, 221), and whether (110, 240) has the panel's colour.
    static std::vector<int> right_button, left_button, panel;   // one of each per frame shown
    right_button.clear();
    left_button.clear();
    panel.clear();
    Tshown_log lines;
    shown_log = &lines;
    window_driver.present_frame = [](BITMAP *b, int offset) {
        present_marking(b, offset);
        right_button.push_back(getpixel(screen, 366, 221));
        left_button.push_back(getpixel(screen, 241, 221));
        panel.push_back(getpixel(screen, 110, 240) == object_colour(DATA_PANEL_MESSAGE));
    };
    clear_to_color(screen, makecol(200, 100, 40));
    // The empty first tick shows the box with the right button chosen before the left press at
    // tick 2 and Enter at tick 4.
    script({{}, {KEY_LEFT}, {}, {KEY_ENTER}});
    lines.begin();
    EXPECT_EQ(my_alert("Delete?", "Really?", 1, 0), -1);
    lines.mark();
    const int opened = lines.shown_at("  box Delete?"), on_left = lines.shown_at("  box on left"),
              closed = lines.shown_at("  box Delete? closed");
    ASSERT_GT(opened, 0);
    ASSERT_GT(on_left, 0);
    ASSERT_GT(closed, 0);
    EXPECT_EQ(right_button[opened - 1], object_colour(DATA_BUTTON_RIGHT_SEL));
    EXPECT_EQ(left_button[on_left - 1], object_colour(DATA_BUTTON_LEFT_SEL));
    EXPECT_FALSE(panel[closed - 1]);
    // The frame before the closing line still had the panel, so the line came with the first frame
    // without it.
    EXPECT_TRUE(panel[closed - 2]);
    shown_log = nullptr;
}

TEST_F(MessageBox, AHeldEnterDoesNotCloseIt)
{
    key[KEY_ENTER] = 1;
    // Enter is held until the tenth rest; the script's left press and Enter still end the box on
    // -1 after four ticks, so the held Enter was not taken.
    st.on_rest = [](int r) { if (r == 10) key[KEY_ENTER] = 0; };
    script({{KEY_LEFT}, {}, {KEY_ENTER}});
    EXPECT_EQ(my_alert("Failed to save replay.", nullptr, 1, 1), -1);
    EXPECT_GE(st.rests, 10);
    EXPECT_EQ(st.ticks, 4);
}

TEST_F(MessageBox, TheCloseButtonEndsEveryWait)
{
    key[KEY_ENTER] = 1; // held for ever
    closeButtonClicked = 1;
    EXPECT_EQ(my_alert("Title", "text", 1, 0), 0);
    EXPECT_EQ(st.rests, 0);
    EXPECT_EQ(st.ticks, 0);
}

TEST_F(MessageBox, LeavesTheDarkenedScreenWithoutTheBoxInTheBackBuffer)
{
    clear_to_color(screen, makecol(200, 100, 40));
    clear_to_color(swap_screen, makecol(0, 255, 0)); // the caller's picture, lost
    script({{KEY_ESC}});
    // The box is on the screen while it is open.
    int box_seen = 0;
    // Replaces the script's on_tick: it samples the panel pixel each tick and presses Escape only
    // on tick 1.
    st.on_tick = [&](int t) {
        box_seen = getpixel(screen, 110, 240) == object_colour(DATA_PANEL_MESSAGE);
        clear_keys();
        if (t == 1) key[KEY_ESC] = 1;
    };
    EXPECT_EQ(my_alert("Title", "text", 0, 1), 0);
    EXPECT_TRUE(box_seen);
    for (BITMAP *b : {swap_screen, screen}) {
        // Both buffers hold the orange darkened with no box, even at (110, 240): each channel is
        // scaled by (255 - 158) / 255, so red 200 gives 76, green 100 gives 38 and blue 40 gives
        // 15, within 2.
        for (auto p : {std::pair<int, int>{0, 0}, {110, 240}, {320, 180}, {639, 479}}) {
            int c = getpixel(b, p.first, p.second);
            EXPECT_NEAR(getr(c), 200 * (255 - 158) / 255, 2) << p.first << "," << p.second;
            EXPECT_NEAR(getg(c), 100 * (255 - 158) / 255, 2);
            EXPECT_NEAR(getb(c), 40 * (255 - 158) / 255, 2);
        }
    }
}

TEST_F(MessageBox, LineAlertDrawsTheBannerAndReturnsAtOnce)
{
    clear_to_color(screen, makecol(200, 100, 40));
    line_alert("Press a key");
    EXPECT_EQ(getpixel(screen, 110, 210), object_colour(DATA_PANEL_MESSAGE));
    EXPECT_NEAR(getr(getpixel(screen, 5, 5)), 200 * (255 - 158) / 255, 2);
    EXPECT_EQ(st.ticks + st.rests, 0);
}

// ---- file-name filter -----------------------------------------------------------

TEST(ReplaceBadCharacters, KeepsOnlyAsciiLettersAndDigits)
{
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"my game!", "my_game_"},
        {"J.D.", "J_D_"},
        {"Abc019xyzXYZ", "Abc019xyzXYZ"},
        {"\xE9t\xE9\xFF\x80", "_t___"},
        {"a/b\\..", "a_b___"},
        {"", ""},
    };
    for (const Case &c : cases) {
        std::string s = c.in;
        // Each byte not an ASCII letter or digit is replaced on its own, so four bytes above 127
        // give four underscores; &s[0] of the empty string points at its terminator.
        replaceBadCharacters(&s[0], '_');
        EXPECT_EQ(s, c.out) << c.in;
    }
    char cut[] = "ab cd";
    // With 0 as the replacement the first bad character ends the string: "ab cd" becomes "ab".
    replaceBadCharacters(cut, 0);
    EXPECT_STREQ(cut, "ab");
}

} // namespace
