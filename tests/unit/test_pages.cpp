// The instructions and credits pages on scripted keys: when they end, and the
// menu music's fade on the credits.
#include <gtest/gtest.h>

#include <vector>

#include "draw/screen.h"
#include "ui/game_sound.h"
#include "records/options.h"
#include "ui/pages.h"
#include "shown_log.h"
#include "ui_fixture.h"

using namespace ui_test;

namespace {

// Ticks of one fade at speed 16.
const int FADE_TICKS = 16;

class Pages : public UiScreen {
protected:
    SAMPLE *music = nullptr;
    SAMPLE *old_music = nullptr;
    int old_volume = 0;
    void SetUp() override
    {
        UiScreen::SetUp();
        music = create_sample(8, 0, 11025, 64);
        old_music = bg_menu;
        bg_menu = music;
        old_volume = options.msc_volume;
        hasFocus = 1;
        lastFocus = 1; // the focus test in every pass finds nothing to do
    }
    void TearDown() override
    {
        bg_menu = old_music;
        destroy_sample(music);
        options.msc_volume = old_volume;
        UiScreen::TearDown();
    }
};

TEST_F(Pages, InstructionsWaitForTheChoosingKeyAndEndOnJumpEnterEscapeOrClose)
{
    struct Case {
        const char *name;
        int key; // pressed at tick 30; -1: the close button instead
        int ticks;
    };
    const std::vector<Case> cases = {
        {"Enter", KEY_ENTER, 30 + 1 + FADE_TICKS},
        {"jump", KEY_SPACE, 30 + 1 + FADE_TICKS},
        {"Escape", KEY_ESC, 30 + 1 + FADE_TICKS},
        {"close button", -1, 30 + FADE_TICKS},
    };
    for (const Case &c : cases) {
        st = State();
        closeButtonClicked = 0;
        clear_keys();
        key[KEY_ENTER] = 1; // the key that chose "Instructions"
        st.on_rest = [](int r) { if (r == 5) key[KEY_ENTER] = 0; };
        int page_shown = 0;
        st.on_tick = [&](int t) {
            if (t == 25) page_shown = getpixel(swap_screen, 320, 240) == object_colour(DATA_INSTRUCTIONS);
            if (t == 30) {
                if (c.key < 0) closeButtonClicked = 1;
                else key[c.key] = 1;
            }
        };
        show_instructions();
        EXPECT_EQ(st.ticks, c.ticks) << c.name;
        EXPECT_GE(st.rests, 5) << c.name;
        EXPECT_TRUE(page_shown) << c.name;
        EXPECT_EQ(getpixel(screen, 320, 240), makecol(0, 0, 0)) << c.name; // faded out
    }
}

TEST_F(Pages, CreditsFadeTheMenuMusicOneValuePerTick)
{
    options.msc_volume = 250;
    // The page faded in: the backdrop with the logo centred (301 wide: left edge 170) at 10.
    int logo_left = -1, backdrop = -1;
    st.on_tick = [&](int t) {
        if (t != 1) return;
        logo_left = getpixel(swap_screen, 170, 10) == object_colour(DATA_LOGO_OVERLAY) &&
                    getpixel(swap_screen, 470, 99) == object_colour(DATA_LOGO_OVERLAY);
        backdrop = getpixel(swap_screen, 169, 10) == object_colour(DATA_MENU_BACKGROUND) &&
                   getpixel(swap_screen, 170, 9) == object_colour(DATA_MENU_BACKGROUND);
    };
    show_credits();
    EXPECT_EQ(logo_left, 1);
    EXPECT_EQ(backdrop, 1);
    ASSERT_EQ(st.volumes.size(), 150u);
    const std::vector<int> first(st.volumes.begin(), st.volumes.begin() + 8);
    EXPECT_EQ(first, (std::vector<int>{250, 248, 246, 245, 243, 241, 240, 238}));
    EXPECT_EQ(st.volumes.back(), 1);

    st = State();
    options.msc_volume = 0;
    show_credits();
    EXPECT_EQ(st.volumes, std::vector<int>(150, 0));

    // No menu music loaded: nothing is set, the page still lasts its time.
    st = State();
    bg_menu = nullptr;
    options.msc_volume = 250;
    show_credits();
    EXPECT_TRUE(st.volumes.empty());
    EXPECT_GE(st.rests, 150);
}

// "Showing credits" comes once the page has faded in on the screen.
TEST_F(Pages, CreditsAreLoggedOnceShown)
{
    static std::vector<int> logo_green;   // per frame shown, in the logo
    logo_green.clear();
    Tshown_log lines;
    shown_log = &lines;
    window_driver.present_frame = [](BITMAP *b, int offset) {
        present_marking(b, offset);
        logo_green.push_back(getg(getpixel(screen, 170, 10)));
    };
    st.on_rest = [](int r) { if (r == 5) key[KEY_ESC] = 1; };
    lines.begin();
    show_credits();
    lines.mark();
    const int at = lines.shown_at("Showing credits");
    ASSERT_GT(at, 0);
    EXPECT_GE(logo_green[at - 1], 200 * 15 / 16);   // the fade's last step lies over it
    shown_log = nullptr;
}

TEST_F(Pages, CreditsClearTheCloseFlagAndEndOnASecondCloseOrEscape)
{
    options.msc_volume = 250;
    closeButtonClicked = 1; // the game was left through the close button
    st.on_rest = [](int r) { if (r == 20) closeButtonClicked = 1; };
    show_credits();
    EXPECT_EQ(st.volumes.size(), 20u);

    st = State();
    closeButtonClicked = 0;
    st.on_rest = [](int r) { if (r == 40) key[KEY_ESC] = 1; };
    show_credits();
    EXPECT_EQ(st.volumes.size(), 40u);
}

// The close that led to the credits is answered before their fade-in, so the fade runs whole
// and only a new close ends the page at once: a second signal cuts the fades too.
class CreditsAfterAClose : public Pages {
protected:
    void TearDown() override
    {
        closeSignalled = 0;
        signalsAnswered = 0;
        Pages::TearDown();
    }
    static void signal_comes()
    {
        closeSignalled++;
        closeButtonClicked = 1;
    }
};

TEST_F(CreditsAfterAClose, OnlyANewCloseEndsThePageAtOnce)
{
    enum Close { NONE, BUTTON, SIGNAL };
    struct Case {
        const char *what;
        Close left_by;
        Close again;
        int at_tick;  // of the fade-in
        int at_rest;  // of the page
        size_t volumes;
        int ticks;
    };
    const std::vector<Case> cases = {
        {"left by the button", BUTTON, NONE, 0, 0, 150, 2 * FADE_TICKS},
        {"left by a signal", SIGNAL, NONE, 0, 0, 150, 2 * FADE_TICKS},
        {"the button again during the fade-in", BUTTON, BUTTON, 5, 0, 0, 2 * FADE_TICKS},
        {"a second signal during the fade-in", SIGNAL, SIGNAL, 5, 0, 0, 5},
        {"a second signal on the page", SIGNAL, SIGNAL, 0, 20, 20, FADE_TICKS},
        {"the button on the page after a signal", SIGNAL, BUTTON, 0, 20, 20, 2 * FADE_TICKS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        st = State();
        clear_keys();
        closeSignalled = signalsAnswered = closeButtonClicked = 0;
        options.msc_volume = 250;
        if (c.left_by == SIGNAL) signal_comes();
        else closeButtonClicked = 1;
        auto close_again = [&c] {
            if (c.again == SIGNAL) signal_comes();
            else closeButtonClicked = 1;
        };
        st.on_tick = [&](int t) { if (t == c.at_tick) close_again(); };
        st.on_rest = [&](int r) { if (r == c.at_rest) close_again(); };
        show_credits();
        EXPECT_EQ(st.volumes.size(), c.volumes);
        EXPECT_EQ(st.ticks, c.ticks);
    }
}

} // namespace
