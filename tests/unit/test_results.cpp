// The results screen and its pieces: the initials input pass by pass, the slide-in and the
// moving parts' sequences, the banner's text, the panel's badges, and the whole screen and
// the unlock screen run headless on the stand-in data file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "draw/results_panel.h"
#include "draw/screen.h"
#include "platform/directories.h"
#include "records/options.h"
#include "records/profile.h"
#include "draw/particle.h"
#include "records/game_end.h"
#include "sim/player.h"
#include "sim/rand.h"
#include "sim/state.h"
#include "ui/game_sound.h"
#include "ui/results.h"
#include "ui/scroller.h"
#include "ui_fixture.h"
#include "ui/services.h"

namespace {

// ---- the initials machine ------------------------------------------------------------

Tinitials_keys none() { return Tinitials_keys{-1, 0, 0, 0, 0, 0}; }
Tinitials_keys typed(int c)
{
    Tinitials_keys k = none();
    k.typed = c;
    return k;
}
Tinitials_keys held(int right, int left, int jump, int erase)
{
    Tinitials_keys k{-1, right, left, jump, erase, right || left || jump};
    return k;
}
std::string shown(const Tinitials &s) { return std::string(s.initial, 3); }

TEST(Initials, TypedLettersEnterTheirCapitalsAndTheThirdEnds)
{
    Tinitials s;
    init_initials(&s);
    EXPECT_EQ(shown(s), "...");
    Tinitials_keys k = typed('x');
    initials_pass(&s, &k);
    EXPECT_EQ(s.pos, 1);
    EXPECT_EQ(s.alpha_pos, 'X' - 'A');
    EXPECT_EQ(s.done, 20);
    k = typed('y');
    initials_pass(&s, &k);
    k = typed('z');
    initials_pass(&s, &k);
    EXPECT_EQ(shown(s), "XYZ");
    EXPECT_EQ(s.pos, 3);
    EXPECT_EQ(s.done, 19);
}

// What a typed key enters: capitals their letter, "." itself, "@" and the rest nothing.
TEST(Initials, WhichTypedKeysEnterALetter)
{
    struct Case {
        int code;
        char letter;   // 0: nothing entered
    } cases[] = {{'a', 'A'}, {'q', 'Q'}, {'Q', 'Q'}, {'N', 'N'}, {'.', '.'}, {'@', 0},
                 {' ', 0},   {'1', 0},   {0xC4, 0},  {'[', 0},   {'`', 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        Tinitials s;
        init_initials(&s);
        Tinitials_keys k = typed(c.code);
        initials_pass(&s, &k);
        if (c.letter) {
            EXPECT_EQ(s.pos, 1);
            EXPECT_EQ(s.initial[0], c.letter);
        } else {
            EXPECT_EQ(s.pos, 0);
            EXPECT_EQ(s.initial[0], 'A');   // the selector's letter shows
        }
    }
}

// Held keys act at once, then again every 8 passes (Right, Left, Delete) or 100 (jump);
// letting go makes the next press act at once.
TEST(Initials, HeldKeysRepeat)
{
    struct Case {
        const char *what;
        Tinitials_keys keys;
        int period;
    } cases[] = {
        {"right", held(1, 0, 0, 0), 8},
        {"left", held(0, 1, 0, 0), 8},
        {"erase", held(0, 0, 0, 1), 8},
        {"jump", held(0, 0, 1, 0), 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Tinitials s;
        init_initials(&s);
        if (c.period == 8 && c.keys.erase) {
            // start on the third initial so each Delete has somewhere to go back to
            s.pos = 2;
        }
        std::vector<int> acted;
        Tinitials before = s;
        for (int pass = 1; pass <= 2 * c.period + 1; pass++) {
            initials_pass(&s, &c.keys);
            if (s.alpha_pos != before.alpha_pos || s.pos != before.pos) acted.push_back(pass);
            before = s;
            if (s.pos == 3 || (c.keys.erase && s.pos == 0)) break;
        }
        ASSERT_GE(acted.size(), 2u);
        EXPECT_EQ(acted[0], 1);
        EXPECT_EQ(acted[1], 1 + c.period);
        // released for one pass, the key acts again at once
        Tinitials t;
        init_initials(&t);
        initials_pass(&t, &c.keys);
        Tinitials_keys off = none();
        initials_pass(&t, &off);
        EXPECT_EQ(t.skip_keys, 0);
    }
    // Right wraps past the rub-out mark to A, Left below A to the rub-out mark
    Tinitials s;
    init_initials(&s);
    Tinitials_keys left = held(0, 1, 0, 0), off = none();
    initials_pass(&s, &left);
    EXPECT_EQ(s.alpha_pos, RUB_OUT);
    EXPECT_EQ((unsigned char)s.initial[0], 0xA4);
    initials_pass(&s, &off);
    Tinitials_keys right = held(1, 0, 0, 0);
    initials_pass(&s, &right);
    EXPECT_EQ(s.alpha_pos, 0);
}

// Right steps the selector one letter up, through the blank and the full stop to the rub-out
// mark, then back to A; the initial being typed shows the selector's letter.
TEST(Initials, RightStepsOneLetterAndWrapsAfterTheRubOutMark)
{
    struct Case {
        int from, to;
        unsigned char shown;
    } cases[] = {{0, 1, 'B'},   {12, 13, 'N'},  {24, 25, 'Z'}, {25, 26, ' '},
                 {26, 27, '.'}, {27, 28, 0xA4}, {28, 0, 'A'}};
    Tinitials_keys right = held(1, 0, 0, 0), off = none();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        Tinitials s;
        init_initials(&s);
        s.alpha_pos = c.from;
        initials_pass(&s, &off);
        initials_pass(&s, &right);
        EXPECT_EQ(s.alpha_pos, c.to);
        EXPECT_EQ((unsigned char)s.initial[0], c.shown);
        EXPECT_EQ(s.pos, 0);
    }
    // a whole round from A, one press at a time, comes back to A after 29 presses
    Tinitials s;
    init_initials(&s);
    for (int i = 1; i <= RESULTS_LETTERS; i++) {
        initials_pass(&s, &off);
        initials_pass(&s, &right);
        ASSERT_EQ(s.alpha_pos, i % RESULTS_LETTERS) << i;
        EXPECT_EQ(s.initial[0], results_letters[i % RESULTS_LETTERS]) << i;
    }
}

TEST(Initials, JumpOnTheRubOutMark)
{
    Tinitials s;
    init_initials(&s);
    s.alpha_pos = RUB_OUT;
    Tinitials_keys jump = held(0, 0, 1, 0), off = none();
    // at the first initial it only waits for the next jump
    initials_pass(&s, &jump);
    EXPECT_EQ(s.pos, 0);
    EXPECT_EQ(s.skip_keys, 99);
    for (int i = 0; i < 99; i++) initials_pass(&s, &jump);
    EXPECT_EQ(s.pos, 0);
    EXPECT_EQ(s.skip_keys, 0);
    // Backspace there resets it and stays at the first initial
    Tinitials_keys erase = held(0, 0, 0, 1);
    initials_pass(&s, &off);
    initials_pass(&s, &erase);
    EXPECT_EQ(s.pos, 0);
    EXPECT_EQ(s.skip_keys, 7);
    // further on, it rubs out the initial and goes back one
    Tinitials t;
    init_initials(&t);
    Tinitials_keys k = typed('b');
    initials_pass(&t, &k);
    t.alpha_pos = RUB_OUT;
    initials_pass(&t, &off);
    initials_pass(&t, &jump);
    EXPECT_EQ(t.pos, 0);
    EXPECT_EQ((unsigned char)t.initial[1], '.');
}

// After the third initial nothing edits them; a jump keeps the letter it acted on.
TEST(Initials, NothingEditsAfterTheThirdAndJumpKeepsItsLetter)
{
    Tinitials s;
    init_initials(&s);
    for (int c : {'a', 'b', 'c'}) {
        Tinitials_keys k = typed(c);
        initials_pass(&s, &k);
    }
    const Tinitials_keys keys[] = {held(1, 0, 0, 0), held(0, 1, 0, 0), held(0, 0, 0, 1), held(0, 0, 1, 0),
                                   typed('d')};
    for (int i = 0; i < 300; i++) initials_pass(&s, &keys[i % 5]);
    EXPECT_EQ(shown(s), "ABC");
    EXPECT_EQ(s.pos, 3);
    EXPECT_EQ(s.done, 19);

    // Right with jump on the rub-out mark: the jumped-on A is kept, not the mark
    Tinitials t;
    init_initials(&t);
    t.alpha_pos = RUB_OUT;
    Tinitials_keys off = none(), right_jump = held(1, 0, 1, 0), left_jump = held(0, 1, 1, 0);
    initials_pass(&t, &off);
    initials_pass(&t, &right_jump);
    EXPECT_EQ(t.pos, 1);
    EXPECT_EQ(t.initial[0], 'A');
    // Left with jump at the third initial: the A jumped on is kept, not the B shown before
    Tinitials u;
    init_initials(&u);
    for (int c : {'c', 'b'}) {
        Tinitials_keys k = typed(c);
        initials_pass(&u, &k);
    }
    EXPECT_EQ(shown(u), "CBB");
    initials_pass(&u, &off);
    initials_pass(&u, &left_jump);
    EXPECT_EQ(u.pos, 3);
    EXPECT_EQ(u.done, 19);
    EXPECT_EQ(shown(u), "CBA");
}

// ---- the moving parts --------------------------------------------------------------

TEST(ResultsSequences, SlideInRankIconAndBanner)
{
    float hy = 480.0f;
    int passes = 0;
    std::vector<float> seen;
    while (hy > 140.0f) {
        hy = results_slide_step(hy);
        seen.push_back(hy);
        passes++;
    }
    EXPECT_EQ(passes, 34);
    EXPECT_EQ(seen[0], 445.0f);
    EXPECT_EQ(seen[1], 413.5f);
    EXPECT_NEAR(hy, 139.73f, 0.01f);
    EXPECT_EQ((int)hy, 139);
    EXPECT_EQ((int)((long double)2 * hy + 80), 359);
    EXPECT_EQ((int)((long double)2 * hy + 120), 399);

    // the extended arithmetic takes one pass less than doubles would
    int y = 580, n = 0;
    while (y != 320) y = rank_y_step(y), n++;
    EXPECT_EQ(n, 36);
    y = 580, n = 0;
    while (y != 320) y = (int)(y + (320 - y) * 0.1), n++;
    EXPECT_EQ(n, 37);
    y = -20, n = 0;
    while (y != 0) y = banner_y_step(y), n++;
    EXPECT_EQ(n, 14);
    y = -20, n = 0;
    while (y != 0) y = (int)(y - y * 0.1), n++;
    EXPECT_EQ(n, 15);
}

TEST(ResultsBanner, TextPerKindOfGame)
{
    char out[5120];
    make_summary_text(out, sizeof out, 0, 0, 5, 0);
    EXPECT_STREQ(out, "");
    make_summary_text(out, sizeof out, 1, 1, 5, 1);
    EXPECT_STREQ(out, "Custom mode is crazy fun but does not add to your profile. Play Classic Mode to "
                      "compete in the highscore lists and climb in rank!");
    make_summary_text(out, sizeof out, 1, 0, 3, 1);
    EXPECT_STREQ(out, "New personal records!    You're playing in guest mode. Start a profile and record your progress!");
    make_summary_text(out, sizeof out, 1, 0, 0, 1);
    EXPECT_STREQ(out, "You're playing in guest mode. Start a profile and record your progress!");
    // a registered profile: the tip new_rand picks
    new_srand(1234.0);
    const int pick = new_rand() % 28;
    new_srand(1234.0);
    make_summary_text(out, sizeof out, 1, 0, 0, 0);
    EXPECT_STREQ(out, summary_tips[pick]);
    new_srand(1234.0);
    make_summary_text(out, sizeof out, 1, 0, 2, 0);
    EXPECT_EQ(std::string(out), std::string("New personal records!    ") + summary_tips[pick]);
    EXPECT_STREQ(summary_tips[0], "How much is left to reach the next rank?");
    EXPECT_STREQ(summary_tips[27], "Everybody loves Vorlaken, you too!");
}

// ---- the panel and the screens --------------------------------------------------------

class ResultsScreen : public ui_test::UiScreen {
protected:
    Tplayer &player_ = game.player;
    Tprofile prof_{};
    Tprofile *old_profile_ = nullptr;
    Tui_services old_services_ = Tui_services();

    void SetUp() override
    {
        UiScreen::SetUp();
        old_profile_ = profile;
        strcpy(prof_.handle, "Tester");
        profile = &prof_;
        game = Tgame_state();
        reset_player(&player_);
        reset_particles(stars);
        game.hurry_y = 480;
        for (int &b : new_personal_best) b = 0;
        old_services_ = ui_services();
        Tui_services services = old_services_;
        services.results_backdrop = [](BITMAP *) {};   // no game behind the panel
        set_ui_services(services);
    }
    void TearDown() override
    {
        set_ui_services(old_services_);
        profile = old_profile_;
        game = Tgame_state();
        for (int &b : new_personal_best) b = 0;
        UiScreen::TearDown();
    }
    int pixel(BITMAP *b, int x, int y) { return getpixel(b, x, y); }
    Tresults_view view(int initials_mode)
    {
        Tresults_view v = Tresults_view();
        v.logo = DATA_RESULTS_LOGO_HIGH;
        v.qualify[0] = 1;
        v.qualify_value[0] = 1545;
        v.got_high = 1;
        v.show_q = 1;
        v.initials_mode = initials_mode;
        v.recorded = 1;
        v.is_guest = initials_mode;
        return v;
    }
};

// Badges at 476 (alone) or 498 (right of a personal best); none for the guest's best,
// none at all with showQ 0. The logo is 16 high: the lines stand at 119, 149 and 179.
TEST_F(ResultsScreen, PanelBadges)
{
    const int place = ui_test::object_colour(DATA_HISC_PLACE_BADGE);
    const int best = ui_test::object_colour(DATA_PERSONAL_BEST_BADGE);
    int qualified[15] = {}, values[15] = {};
    qualified[0] = 2;   // score: a place and a personal best
    qualified[2] = 4;   // floor: a place only
    new_personal_best[0] = 1;
    new_personal_best[1] = 1;   // best combo: a personal best only
    struct Case {
        const char *handle;
        int show_q;
        int score_476, score_498, floor_476, combo_476;   // colours expected, 0 none
    } cases[] = {
        {"Tester", 1, best, place, place, best},
        {"GUEST", 1, place, 0, place, 0},
        {"Tester", 0, 0, 0, 0, 0},
    };
    BITMAP *logo = (BITMAP *)data[DATA_RESULTS_LOGO].dat;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.handle) + (c.show_q ? " badges" : " none"));
        strcpy(prof_.handle, c.handle);
        clear_bitmap(swap_screen);
        draw_results(swap_screen, logo, 100, qualified, values, c.show_q);
        EXPECT_EQ(pixel(swap_screen, 320 - 8, 100), ui_test::object_colour(DATA_RESULTS_LOGO));
        // score line, badge row at 129 (the place's digit starts 5 rows lower)
        EXPECT_EQ(pixel(swap_screen, 477, 130), c.score_476);
        EXPECT_EQ(pixel(swap_screen, 499, 130), c.score_498);
        // floor line (second), badge at 476
        EXPECT_EQ(pixel(swap_screen, 477, 160), c.floor_476);
        // best combo line (third): a personal best alone stands at 476
        EXPECT_EQ(pixel(swap_screen, 477, 190), c.combo_476);
        EXPECT_EQ(pixel(swap_screen, 499, 190), 0);
    }
}

// A guest types x, y, z: the initials XYZ, the end 18 passes after the z.
TEST_F(ResultsScreen, GuestTypesInitials)
{
    strcpy(prof_.handle, "guest");
    st.on_tick = [&](int t) {
        if (t == 36) st.keybuf.push_back('x');
        if (t == 37) st.keybuf.push_back('y');
        if (t == 38) st.keybuf.push_back('z');
    };
    key[KEY_SPACE] = 0;
    Tresults_view v = view(1);
    EXPECT_EQ(results_screen(&v), 1);
    EXPECT_EQ(std::string(v.initials, 3), "XYZ");
    // 34 slide-in passes; the z is read in the fifth pass of the loop
    EXPECT_EQ(st.ticks, 34 + 5 + 18);
    EXPECT_EQ(player_.dead, 0);
    EXPECT_EQ(std::string(summary_scroller_message),
              "New personal records!    You're playing in guest mode. Start a profile and record your progress!");
}

// A guest who dies with jump held: nothing is entered while it stays down, whatever it
// repeats into the key buffer; let go, x, y and z enter XYZ.
TEST_F(ResultsScreen, GuestHoldingJumpEntersOnlyWhatIsTyped)
{
    strcpy(prof_.handle, "guest");
    key[KEY_SPACE] = 1;
    st.on_tick = [&](int t) {
        if (t < 34 + 250) st.keybuf.push_back(KEY_SPACE << 8 | ' ');
        if (t == 34 + 250) key[KEY_SPACE] = 0;
        if (t == 34 + 260) st.keybuf.push_back('x');
        if (t == 34 + 261) st.keybuf.push_back('y');
        if (t == 34 + 262) st.keybuf.push_back('z');
    };
    Tresults_view v = view(1);
    EXPECT_EQ(results_screen(&v), 1);
    EXPECT_EQ(std::string(v.initials, 3), "XYZ");
    EXPECT_EQ(st.ticks, 34 + 263 + 18);
    key[KEY_SPACE] = 0;
}

// Without initials a key ends it 14 passes later; a jump held from the game (repeating into
// the key buffer, as a held key does) ends nothing until it has been let go and pressed
// again; the close button answers 0.
TEST_F(ResultsScreen, EndKeysAndClose)
{
    {
        st.on_tick = [&](int t) { if (t == 40) st.keybuf.push_back('q'); };
        Tresults_view v = view(0);
        EXPECT_EQ(results_screen(&v), 1);
        EXPECT_EQ(st.ticks, 34 + 7 + 14);   // seen in the pass after tick 40
    }
    {
        st.ticks = 0;
        st.keybuf.clear();
        key[KEY_SPACE] = 1;
        st.on_tick = [&](int t) {
            if (t < 34 + 300) st.keybuf.push_back(KEY_SPACE << 8 | ' ');
            if (t == 34 + 300) key[KEY_SPACE] = 0;
            if (t == 34 + 400) key[KEY_SPACE] = 1;   // a fresh press
        };
        Tresults_view v = view(0);
        EXPECT_EQ(results_screen(&v), 1);
        EXPECT_EQ(st.ticks, 34 + 401 + 14);
        key[KEY_SPACE] = 0;
    }
    {
        st.ticks = 0;
        st.on_tick = [&](int t) { if (t == 50) closeButtonClicked = 1; };
        Tresults_view v = view(1);
        EXPECT_EQ(results_screen(&v), 0);
        EXPECT_EQ(st.ticks, 50);
    }
}

// Rank-up: the icon of the new rank and "rank up!" slide in; the shaking frame moves
// through present_frame with an offset below 8.
TEST_F(ResultsScreen, RankUpAndShake)
{
    static std::vector<int> offsets;
    offsets.clear();
    window_driver.present_frame = [](BITMAP *, int off) { offsets.push_back(off); };
    player_.shake = 10;
    st.on_tick = [&](int t) { if (t == 35) key[KEY_SPACE] = 1; };   // seen in the second pass
    Tresults_view v = view(0);
    v.current_rank_id = 2;
    v.new_rank_id = 5;
    EXPECT_EQ(results_screen(&v), 1);
    key[KEY_SPACE] = 0;
    int y = 580;
    for (int i = 0; i < 15; i++) y = rank_y_step(y);   // the y of the sixteenth and last pass
    EXPECT_EQ(pixel(swap_screen, 21, y + 1), ui_test::object_colour(DATA_RANK_FIRST + 5));
    ASSERT_EQ(offsets.size(), 34u + 16u);
    for (int i = 0; i < 10; i++) EXPECT_LT(offsets[i], 8);
    for (size_t i = 10; i < offsets.size(); i++) EXPECT_EQ(offsets[i], 0) << i;
    EXPECT_EQ(player_.shake, 0);
}

// "  results at rest" comes in the pass whose frame is the first still one: the rank icon
// at 320 and the banner's band down to row 20, where the frame before still showed one of
// them on its way; with a rank-up (the icon comes last) and without (the banner alone).
TEST_F(ResultsScreen, AtRestIsLoggedAfterTheStillFrame)
{
    static const int backdrop = makecol(20, 40, 60);
    Tui_services services = ui_services();
    services.results_backdrop = [](BITMAP *b) { clear_to_color(b, backdrop); };
    set_ui_services(services);
    struct Shown {
        int icon_top;   // -1: no icon
        bool band_at_row_20;
    };
    static std::vector<Shown> shown;
    window_driver.present_frame = [](BITMAP *b, int) {
        const int icon = ui_test::object_colour(DATA_RANK_FIRST + 5);
        int top = -1;
        for (int y = 0; y < b->h && top < 0; y++)
            if (getpixel(b, 21, y) == icon) top = y;
        shown.push_back({top, getpixel(b, 630, 20) != backdrop});
    };
    for (const bool rank_up : {true, false}) {
        SCOPED_TRACE(rank_up ? "rank up" : "banner alone");
        shown.clear();
        st.ticks = 0;
        st.keybuf.clear();
        int logged_after = -1;   // the frames presented when the line came
        char last[256], before_it[256];
        copy_last_log(before_it, sizeof before_it);
        st.on_tick = [&](int) {
            copy_last_log(last, sizeof last);
            if (logged_after < 0 && strcmp(last, before_it) != 0 && strcmp(last, "  results at rest") == 0) {
                logged_after = (int)shown.size();
                st.keybuf.push_back('q');
            }
            strcpy(before_it, last);
        };
        Tresults_view v = view(0);
        v.current_rank_id = 2;
        v.new_rank_id = rank_up ? 5 : 2;
        EXPECT_EQ(results_screen(&v), 1);
        ASSERT_GE(logged_after, 34 + 2);
        const int icon_at = rank_up ? 320 : -1;
        const Shown &rest = shown[logged_after - 1], &before = shown[logged_after - 2];
        EXPECT_EQ(rest.icon_top, icon_at);
        EXPECT_TRUE(rest.band_at_row_20);
        EXPECT_TRUE(before.icon_top != icon_at || !before.band_at_row_20) << before.icon_top;
        // and it stays so
        for (size_t i = logged_after; i < shown.size(); i++) {
            EXPECT_EQ(shown[i].icon_top, icon_at) << i;
            EXPECT_TRUE(shown[i].band_at_row_20) << i;
        }
    }
}

// The unlock screen plays sounds[2] and ends once Escape, Enter and Space were all up and
// then one went down; the close button ends its waits too.
TEST_F(ResultsScreen, UnlockScreen)
{
    static std::vector<const SAMPLE *> played;
    played.clear();
    audio_driver.play_sample = [](const SAMPLE *s, int, int, int, int) {
        played.push_back(s);
        return 0;
    };
    SAMPLE *chime = create_sample(16, 0, 22050, 16);
    SAMPLE *old = sounds[2];
    sounds[2] = chime;
    const int old_volume = options.snd_volume;
    options.snd_volume = 200;
    key[KEY_ENTER] = 1;   // still held from the results
    int rests_at_release = 0;
    st.on_rest = [&](int r) {
        if (r == 50) {
            key[KEY_ENTER] = 0;
            rests_at_release = st.rests;
        }
        if (r == 80) key[KEY_SPACE] = 1;
    };
    unlock_screen();
    EXPECT_EQ(key[KEY_SPACE], 1);
    EXPECT_GE(st.rests, 80);
    EXPECT_LT(st.rests, 200);
    EXPECT_GT(rests_at_release, 0);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], chime);
    // the background darkened, the picture at y 20
    EXPECT_EQ(pixel(swap_screen, 320, 20), ui_test::object_colour(DATA_HEAD_FIRST));
    const int bg = pixel(swap_screen, 5, 470);
    EXPECT_LT(getr(bg), 126);
    EXPECT_GT(getr(bg), 0);

    key[KEY_SPACE] = 0;
    st.rests = 0;
    st.on_rest = [&](int r) { if (r == 30) closeButtonClicked = 1; };
    unlock_screen();
    EXPECT_EQ(closeButtonClicked.load(), 1);
    EXPECT_LT(st.rests, 40);

    sounds[2] = old;
    options.snd_volume = old_volume;
    destroy_sample(chime);
}

}  // namespace
