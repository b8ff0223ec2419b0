// Menu texts, the menu tables and the engine, run headless: key[] is scripted per
// pass from the tick wait, sounds are recorded, the screen is a memory bitmap.
#include <gtest/gtest.h>

#include <allegro.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/drivers.h"
#include "platform/drivers.h"
#include "app/globals.h"
#include "dialogs_double.h"
#include "platform/control.h"
#include "ui/game_sound.h"
#include "platform/timer.h"
#include "records/options.h"
#include "ui/menu.h"
#include "ui/menu_tables.h"
#include "scripted_platform.h"
#include "shown_log.h"

namespace {

// ---- texts --------------------------------------------------------------------

TEST(MenuText, BuildMenuStringEachKind)
{
    // The captions array is a full 32 entries so that memcpy fills every slot of sel.caption; only
    // the first three are set, so a value of 3 or -1 points past them and the cases expect nothing
    // after the colon.
    static char *captions[32] = {(char *)"Lots", (char *)"Some", (char *)"None"};
    Tmenu_selection sel = {};
    sel.size = 3;
    memcpy(sel.caption, captions, sizeof captions);
    // Read as value 100, range 0 to 250, step 25: the bar for 100 is 100/25 = 4 '}' followed by
    // (250-100)/25 = 6 '{', ten marks in all.
    Tmenu_slider sld = {100, 0, 250, 25};
    int32_t yn = 0, k = 0;
    Tmenu_floor_selection fl = {3, 9};
    Tmenu_char_selection ch = {};

    // Each case shares one storage object (sld, sel, yn, k) with its neighbours, so `set` writes
    // the value just before the string is built rather than fixing it at table setup.
    struct Case {
        Tmenu item;
        std::function<void()> set;
        std::string expect;
    } cases[] = {
        {{"Sound", 0, MENU_SLIDER_DOWN, MENU_SLIDER_UP, MENU_SLIDER, &sld}, [&] { sld.value = 100; }, "Sound: }}}}{{{{{{"},
        {{"Sound", 0, MENU_SLIDER_DOWN, MENU_SLIDER_UP, MENU_SLIDER, &sld}, [&] { sld.value = 0; }, "Sound: {{{{{{{{{{"},
        {{"Sound", 0, MENU_SLIDER_DOWN, MENU_SLIDER_UP, MENU_SLIDER, &sld}, [&] { sld.value = -60; }, "Sound: {{{{{{{{{{"},
        {{"Sound", 0, MENU_SLIDER_DOWN, MENU_SLIDER_UP, MENU_SLIDER, &sld}, [&] { sld.value = 250; }, "Sound: }}}}}}}}}}"},
        {{"Sound", 0, MENU_SLIDER_DOWN, MENU_SLIDER_UP, MENU_SLIDER, &sld}, [&] { sld.value = 300; },
         "Sound: }}}}}}}}}}}}"},
        {{"Music\\\\", 0, MENU_SLIDER_DOWN, MENU_SLIDER_UP, MENU_SLIDER | MENU_LAST | MENU_CURSOR, &sld},
         [&] { sld.value = 25; }, "Music\\\\: }{{{{{{{{{"},
        {{"Eye Candy", 0, MENU_SELECTION_UP, MENU_SELECTION_DOWN, MENU_SELECTION, &sel}, [&] { sel.value = 1; },
         "Eye Candy: Some"},
        {{"Eye Candy", 0, MENU_SELECTION_UP, MENU_SELECTION_DOWN, MENU_SELECTION, &sel}, [&] { sel.value = 3; }, "Eye Candy: "},
        {{"Eye Candy", 0, MENU_SELECTION_UP, MENU_SELECTION_DOWN, MENU_SELECTION, &sel}, [&] { sel.value = -1; },
         "Eye Candy: "},
        {{"Fullscreen", MENU_TOGGLE, MENU_TOGGLE, MENU_TOGGLE, MENU_YESNO, &yn}, [&] { yn = 0; }, "Fullscreen: NO"},
        {{"Fullscreen", MENU_TOGGLE, MENU_TOGGLE, MENU_TOGGLE, MENU_YESNO, &yn}, [&] { yn = -1; }, "Fullscreen: YES"},
        {{"Fullscreen", MENU_TOGGLE, MENU_TOGGLE, MENU_TOGGLE, MENU_YESNO, &yn}, [&] { yn = 7; }, "Fullscreen: YES"},
        {{"LEFT", MENU_BIND_KEY, 0, 0, MENU_KEY, &k}, [&] { k = KEY_LEFT; }, "LEFT: (Left)"},
        {{"LEFT", MENU_BIND_KEY, 0, 0, MENU_KEY, &k}, [&] { k = 71; }, "LEFT: (\\)"},
        {{"LEFT", MENU_BIND_KEY, 0, 0, MENU_KEY, &k}, [&] { k = 0; }, "LEFT: (undefined)"},
        {{"Start floor", 0, MENU_FLOOR_DOWN, MENU_FLOOR_UP, MENU_FLOOR, &fl}, [] {}, "Start floor:"},
        {{"Character", 0, MENU_CHARACTER_DOWN, MENU_CHARACTER_UP, MENU_CHAR, &ch}, [] {}, "Character:"},
        {{"Exit", MENU_EXIT, 0, 0, MENU_LAST, nullptr}, [] {}, "Exit"},
    };
    // Cases run in order on shared storage, so each one must set its own value; for example, 300
    // is past the maximum and gives 300/25 = 12 '}' with no '{', while -60 gives the same ten '{'
    // as 0.
    for (Case &c : cases) {
        c.set();
        char dest[256];
        build_menu_string(&c.item, dest);
        EXPECT_EQ(dest, c.expect);
    }
}

TEST(MenuText, BuildMenuStringStaysInItsBuffer)
{
    // The span from min to max is wider than an int32 can hold, and with a step of 1 the bar would
    // be billions of marks long; the output must still stop inside the destination buffer.
    Tmenu_slider sld = {2000000000, -2000000000, 2000000000, 1};
    Tmenu item = {"", 0, MENU_SLIDER_DOWN, MENU_SLIDER_UP, MENU_SLIDER, &sld};
    // 127 'c' bytes, with the zero that the "" initialiser left after them ending the caption.
    memset(item.caption, 'c', 127);
    char dest[300];
    memset(dest, '#', sizeof dest);
    build_menu_string(&item, dest);
    // 255 characters plus the terminator fill the first 256 bytes; every '#' from index 256 on
    // must still be there, showing that nothing was written past that cap.
    EXPECT_EQ(strlen(dest), 255u);
    for (size_t i = 256; i < sizeof dest; i++)
        ASSERT_EQ(dest[i], '#') << i;
    EXPECT_EQ(std::string(dest + 127, 2), ": ");
    // The bar takes the rest of the 255: from index 129 to 254, that is 126 '}' marks, because the
    // value sits at the maximum.
    EXPECT_EQ(std::string(dest + 129), std::string(255 - 129, '}'));

    // A zero step has no bar rather than a division by zero.
    Tmenu_slider flat = {5, 0, 10, 0};
    // Its step is 0, and the two key fields are 0 as well.
    Tmenu zero = {"Odd", 0, 0, 0, MENU_SLIDER, &flat};
    build_menu_string(&zero, dest);
    EXPECT_STREQ(dest, "Odd: ");
}

TEST(MenuText, KeyNamesAtTheEdgesAndGaps)
{
    // The cases probe both ends of each run of key names and the codes between the runs, including
    // negative and very large codes, which must all read "undefined".
    struct {
        int code;
        const char *name;
    } cases[] = {
        {-1, "undefined"}, {0, "undefined"}, {1, "A"}, {26, "Z"}, {27, "0"}, {36, "9"},
        {37, "0 (Pad)"}, {46, "9 (Pad)"}, {47, "F1"}, {58, "F12"}, {59, "ESC"}, {70, "\\"},
        {71, "\\"}, {92, "Print Screen"}, {93, "Pause"}, {94, "undefined"}, {95, "Yen"},
        {96, "Kana"}, {97, "undefined"}, {104, "undefined"}, {105, ";"}, {106, "undefined"},
        {114, "undefined"}, {115, "L Shift"}, {126, "Caps Lock"}, {127, "undefined"},
        {1000, "undefined"},
    };
    for (const auto &c : cases) {
        // 13 bytes is the longest name, "Print Screen" (12 characters), plus its terminator, so a
        // longer result would show up as an overrun.
        char dest[13];
        key_to_str(c.code, dest);
        EXPECT_STREQ(dest, c.name) << c.code;
    }
}

// ---- tables -------------------------------------------------------------------

int menu_length(const Tmenu *m)
{
    // Counts items up to and including the first item flagged MENU_LAST; the scan has no other
    // bound, so the table must have that flag.
    int n = 1;
    while (!(m->flags & MENU_LAST)) {
        m++;
        n++;
    }
    return n;
}

TEST(MenuTables, TreeAndLengths)
{
    // Expected item counts, each including the MENU_LAST item.
    struct {
        Tmenu *m;
        int length;
    } tables[] = {{main_menu, 7}, {play_menu, 3}, {custom_menu, 5}, {profile_menu, 3},
                  {opt_menu, 4},  {gfx_menu, 5},  {snd_menu, 3},    {ctrl_menu, 6},
                  {replay_menu, 5}};
    for (const auto &t : tables)
        EXPECT_EQ(menu_length(t.m), t.length) << t.m[0].caption;

    // Every sub-menu item opens the table it names.
    struct {
        Tmenu *item;
        Tmenu *sub;
    } links[] = {{&main_menu[0], play_menu}, {&main_menu[2], profile_menu},
                 {&main_menu[5], opt_menu},  {&play_menu[1], custom_menu},
                 {&opt_menu[0], gfx_menu},   {&opt_menu[1], snd_menu},
                 {&opt_menu[2], ctrl_menu}};
    for (const auto &l : links) {
        EXPECT_EQ(l.item->return_select, MENU_OPEN_SUBMENU) << l.item->caption;
        EXPECT_EQ(l.item->data, (void *)l.sub) << l.item->caption;
    }
    // The expected caption length here is exactly 7 characters.
    EXPECT_EQ(strlen(snd_menu[1].caption), 7u);
    EXPECT_EQ(ctrl_menu[2].data, (void *)&ctrl.key_fire);
    EXPECT_EQ(gfx_menu[3].data, (void *)&options.full_screen);
    EXPECT_EQ(ctrl_menu[4].data, (void *)&options.jump_hold);
}

TEST(MenuTables, StartFloorMaximum)
{
    struct {
        // The cases expect best / 100, capped at 9: 99 gives 0, 250 gives 2, and 999, 1000 and
        // 1234 all give 9.
        int best, max;
    } cases[] = {{0, 0}, {50, 0}, {99, 0}, {100, 1}, {250, 2}, {999, 9}, {1000, 9}, {1234, 9}};
    for (const auto &c : cases)
        EXPECT_EQ(start_floor_max(c.best), c.max) << c.best;
}

// ---- engine -------------------------------------------------------------------

struct Heard {
    // One recorded sound, named by which menu sample it was and tagged with the pass it played in.
    std::string what;
    int pass;
    bool operator==(const Heard &o) const { return what == o.what && pass == o.pass; }
};
std::ostream &operator<<(std::ostream &os, const Heard &h) { return os << h.what << "@" << h.pass; }

// A key held down from pass `from` through pass `to`, both ends included.
struct Held {
    int from, to, code;
};

// Sounds heard during the current run, in the order they played.
std::vector<Heard> heard;
std::vector<Held> script;
// Keys that go down inside the blit of pass `from` and stay down through pass `to`.
std::vector<Held> blit_script;
// The pass counter, which next_tick advances once for every tick the menu waits for.
int pass_no;
// The close button is reported from the first pass after this one.
int close_after;
// How many times the menu rested, which only the key-binding wait is expected to do.
int rests;
std::function<void(int)> on_rest;
// Empty samples whose pointers tell rec_play apart the select and move sounds.
SAMPLE *select_smp, *move_smp;

// Installed as the audio driver's play_sample; it records the sample's kind together with the pass
// it played in, and plays nothing.
int rec_play(const SAMPLE *s, int, int, int, int)
{
    heard.push_back({s == select_smp ? "select" : s == move_smp ? "move" : "other", pass_no});
    return 0;
}

// Rebuilds key[] from scratch for the current pass, so a key is down only while a script entry
// covers the pass.
void apply_keys()
{
    for (int i = 0; i < KEY_MAX; i++)
        key[i] = 0;
    for (const Held &h : script)
        if (h.from <= pass_no && pass_no <= h.to)
            key[h.code] = 1;
    // A blit-script key is set here only from the pass after `from`; on pass `from` itself it goes
    // down later, inside the blit, through press_inside_blit.
    for (const Held &h : blit_script)
        if (h.from < pass_no && pass_no <= h.to)
            key[h.code] = 1;
    // From then on every pass sees the close button, so the menu loop must leave.
    if (pass_no > close_after)
        closeButtonClicked = 1;
}

// The screen's acquire runs inside blit_to_screen: the frame is being shown.
void press_inside_blit(BITMAP *)
{
    // Sets keys without clearing any, so that presses starting in this pass's frame join whatever
    // apply_keys already put down.
    for (const Held &h : blit_script)
        if (h.from == pass_no)
            key[h.code] = 1;
}

// Installed as wait_for_tick: each tick starts a new pass and applies that pass's keys, so the run
// has no real timing.
void next_tick()
{
    pass_no++;
    apply_keys();
}

// Installed as the clock's rest; on_rest sees the running count, so a test can press keys or close
// at a chosen rest.
void count_rest(int)
{
    rests++;
    if (on_rest) on_rest(rests);
}

// Keys pressed for one pass each, `gap` passes apart from pass `first`.
std::vector<Held> taps(std::vector<int> codes, int first = 2, int gap = 4)
{
    // With the defaults, the codes {A, B} become A held on pass 2 only and B on pass 6 only.
    std::vector<Held> s;
    for (size_t i = 0; i < codes.size(); i++) {
        const int p = first + (int)i * gap;
        s.push_back({p, p, codes[i]});
    }
    return s;
}

int cursor_of(const Tmenu *m)
{
    // Returns the last item flagged MENU_CURSOR, or -1 if none is flagged, stopping at the
    // MENU_LAST item.
    int c = -1;
    for (int i = 0;; i++) {
        if (m[i].flags & MENU_CURSOR) c = i;
        if (m[i].flags & MENU_LAST) return c;
    }
}

int count(const std::string &what)
{
    // Counts the recorded sounds of one kind; a bool adds as 0 or 1.
    int n = 0;
    for (const Heard &h : heard)
        n += h.what == what;
    return n;
}

class MenuEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The static flag makes set_menu_captions run only in the first SetUp of the program.
        static bool captions_set = false;
        if (!captions_set) set_menu_captions();
        captions_set = true;

        // The 32-bit depth has to be set before the bitmaps are made, so that makecol colours come
        // back from getpixel exactly for is_colour.
        old_depth_ = get_color_depth();
        set_color_depth(32);
        old_screen_ = screen;
        screen = create_bitmap(640, 480);
        // The screen's vtable is copied and the hook goes into the copy, so bitmaps that share the
        // original table, such as buffer_, keep their usual acquire.
        screen_vtable_ = screen->vtable;
        hooked_vtable_ = *screen->vtable;
        hooked_vtable_.acquire = press_inside_blit;
        screen->vtable = &hooked_vtable_;
        buffer_ = create_bitmap(640, 480);
        bullet_ = create_bitmap(6, 5);
        clear_to_color(bullet_, makecol(255, 0, 0));
        // The menu parameters, controls and options are shared globals; they are saved here and
        // written back in TearDown, so one test's changes do not reach the next.
        saved_params_ = menu_params;
        saved_ctrl_ = ctrl;
        saved_options_ = options;
        options.snd_volume = 100;
        options.full_screen = 0;
        options.jump_hold = 0;
        init_control(&ctrl);
        menu_params = Tmenu_params();
        menu_params.font = font;
        menu_params.bullet = bullet_;
        init_control(&menu_params.ctrl);
        set_check_mode(0);
        lastFocus = hasFocus.load();
        // The samples' contents never play; only their addresses matter, for telling the two
        // sounds apart in rec_play.
        select_smp = create_sample(8, 0, 11025, 8);
        move_smp = create_sample(8, 0, 11025, 8);
        saved_sounds_[0] = menu_sounds[0];
        saved_sounds_[1] = menu_sounds[1];
        menu_sounds[0] = select_smp;
        menu_sounds[1] = move_smp;
        // The recording hooks are set after the null platform is chosen, and wait_for_tick drives
        // every pass of a run.
        use_null_platform();
        read_scripted_keys_and_close();
            audio_driver.play_sample = rec_play;
        clock_driver.wait_for_tick = next_tick;
        clock_driver.rest = count_rest;
        heard.clear();
        dialog_calls.clear();
        use_dialog_doubles();
        script.clear();
        blit_script.clear();
        on_rest = nullptr;
        rests = 0;
        closeButtonClicked = 0;
    }
    // Undoes SetUp, with the dialog doubles released and the menu sounds put back before the
    // samples they point to are freed.
    void TearDown() override
    {
        release_dialog_doubles();
        use_null_platform();
            menu_sounds[0] = saved_sounds_[0];
        menu_sounds[1] = saved_sounds_[1];
        destroy_sample(select_smp);
        destroy_sample(move_smp);
        for (int i = 0; i < KEY_MAX; i++)
            key[i] = 0;
        closeButtonClicked = 0;
        menu_params = saved_params_;
        ctrl = saved_ctrl_;
        options = saved_options_;
        destroy_bitmap(bullet_);
        destroy_bitmap(buffer_);
        blit_script.clear();
        // The original vtable goes back before the screen is freed, because hooked_vtable_ lives
        // in this fixture and ends with it.
        screen->vtable = screen_vtable_;
        destroy_bitmap(screen);
        screen = old_screen_;
        set_color_depth(old_depth_);
    }

    // Runs m from item pos on the scripted keys until the close button after pass `last`.
    int run(Tmenu *m, int pos, std::vector<Held> keys, int last, void (*callback)() = nullptr)
    {
        // Script, close pass and flags are reset on each call, so one test can run several menus
        // in a row.
        script = keys;
        close_after = last;
        closeButtonClicked = 0;
        ctrl.flags = 0;
        menu_params.ctrl.flags = 0;
        // Pass 1 keys are put down before handle_menu starts, so the menu's first look at key[]
        // already sees them.
        pass_no = 1;
        apply_keys();
        menu_params.pos = pos;
        // The result is the code handle_menu returns: 0 when the close button ends it, otherwise
        // the code of the item that ended it.
        return handle_menu(m, &menu_params, &ctrl, buffer_, callback, 355, 285, 0);
    }

    int old_depth_;
    BITMAP *old_screen_, *buffer_, *bullet_;
    Tmenu_params saved_params_;
    Tcontrol saved_ctrl_;
    Toptions saved_options_;
    SAMPLE *saved_sounds_[2];
    GFX_VTABLE *screen_vtable_;
    GFX_VTABLE hooked_vtable_;
};

// Down held from pass 1 moves on pass 2, then again only after each further 40 held passes: 2, 42
// and 82 come before the close after pass 90, so three moves take the cursor from 0 to 3.
TEST_F(MenuEngine, ActsOnPassTwoThenEveryFortyHeldPasses)
{
    EXPECT_EQ(run(main_menu, 0, {{1, 200, KEY_DOWN}}, 90), 0);
    const std::vector<Heard> moves = {{"move", 2}, {"move", 42}, {"move", 82}};
    EXPECT_EQ(heard, moves);
    EXPECT_EQ(cursor_of(main_menu), 3);
    EXPECT_EQ(menu_params.pos, 3);
}

TEST_F(MenuEngine, UpAndDownTogetherStayPut)
{
    // The two opposite keys held together cancel out: there is no move and no sound.
    EXPECT_EQ(run(main_menu, 2, {{1, 60, KEY_UP}, {1, 60, KEY_DOWN}}, 60), 0);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(cursor_of(main_menu), 2);
}

TEST_F(MenuEngine, UpWrapsFromFirstToLast)
{
    // One tap on pass 2 and a close after pass 8; the main menu has 7 items, so Up from 0 lands on
    // 6 and Down from 6 lands on 0.
    run(main_menu, 0, taps({KEY_UP}), 8);
    EXPECT_EQ(cursor_of(main_menu), 6);
    run(main_menu, 6, taps({KEY_DOWN}), 8);
    EXPECT_EQ(cursor_of(main_menu), 0);
}

TEST_F(MenuEngine, EscapeTwiceOnMainMenuExits)
{
    // Taps on passes 2 and 4: the first Escape moves the cursor to "Exit", and the second selects
    // it.
    EXPECT_EQ(run(main_menu, 1, taps({KEY_ESC, KEY_ESC}, 2, 2), 50), MENU_EXIT);
    const std::vector<Heard> expect = {{"move", 2}, {"select", 4}};
    EXPECT_EQ(heard, expect);
    // pass_no stays at the pass of the second tap, so the menu returned at once, without another
    // tick.
    EXPECT_EQ(pass_no, 4); // returned at once, without another tick
}

TEST_F(MenuEngine, EscapeHeldSelectsAfterFortyPasses)
{
    EXPECT_EQ(run(main_menu, 1, {{1, 200, KEY_ESC}}, 100), MENU_EXIT);
    // Pass 1 never acts; 40 passes later Escape goes to "Exit", 40 more select it.
    const std::vector<Heard> expect = {{"move", 41}, {"select", 81}};
    EXPECT_EQ(heard, expect);
    EXPECT_EQ(cursor_of(main_menu), 6);
}

// Each case starts a fresh run on the main menu with no plain script, only blit presses.
TEST_F(MenuEngine, PressStartingInsideTheBlitActsOnTheNextPass)
{
    // Each press goes down while pass `from` shows its frame and stays down through `to`.
    struct Case {
        const char *what;
        std::vector<Held> presses;
        int code, cursor;
        std::vector<Heard> heard;
    } cases[] = {
        {"Escape, held one pass", {{2, 3, KEY_ESC}}, 0, 6, {{"move", 3}}},
        {"Escape, held 7 passes", {{2, 9, KEY_ESC}}, 0, 6, {{"move", 3}}},
        {"Escape twice", {{2, 3, KEY_ESC}, {6, 7, KEY_ESC}}, 107, 6, {{"move", 3}, {"select", 7}}},
        {"Escape held on", {{2, 60, KEY_ESC}}, 107, 6, {{"move", 3}, {"select", 43}}},
        {"Down, held one pass", {{2, 3, KEY_DOWN}}, 0, 1, {{"move", 3}}},
        {"Enter on Exit", {{2, 3, KEY_ENTER}}, 107, 6, {{"select", 3}}},
    };
    for (const Case &c : cases) {
        heard.clear();
        blit_script = c.presses;
        // Only the Enter case starts on item 6, "Exit", so that Enter selects it; the rest start
        // on item 0.
        const int start = c.presses[0].code == KEY_ENTER ? 6 : 0;
        EXPECT_EQ(run(main_menu, start, {}, 70), c.code) << c.what;
        EXPECT_EQ(cursor_of(main_menu), c.cursor) << c.what;
        EXPECT_EQ(heard, c.heard) << c.what;
    }
}

// Counts the callback's calls, one for each pass the menus draw.
int background_passes;
void count_background() { background_passes++; }

TEST_F(MenuEngine, SubMenuOpensOnItemZeroAndBackKeepsParentCursor)
{
    // A cursor left on item 2 from an earlier run shows that opening a sub-menu puts its cursor on
    // item 0 again.
    opt_menu[0].flags &= ~MENU_CURSOR;
    opt_menu[2].flags |= MENU_CURSOR; // left over from an earlier run
    background_passes = 0;
    // Options -> GFX Options (item 0 of the sub-menu) -> Back -> Back.
    const int code = run(main_menu, 5,
                         taps({KEY_ENTER, KEY_ENTER, KEY_ESC, KEY_ESC, KEY_ESC, KEY_ESC}), 26,
                         count_background);
    // The close after pass 26 ends the run back in the main menu, so the code is 0.
    EXPECT_EQ(code, 0);
    const std::vector<Heard> expect = {{"select", 3}, {"select", 7}, {"move", 10},
                                       {"select", 14}, {"move", 18}, {"select", 22}};
    EXPECT_EQ(heard, expect);
    EXPECT_EQ(cursor_of(main_menu), 5);
    EXPECT_EQ(cursor_of(opt_menu), 3);
    EXPECT_EQ(cursor_of(gfx_menu), 4);
    // One background per pass; a pass that opens a sub-menu shares its tick with the
    // sub-menu's first pass, so the two openings add two passes to the 26 ticks.
    EXPECT_EQ(background_passes, 26 + 2);
}

// The select on pass 2 opens the play menu, and the one on pass 42 chooses its item 0; a held key
// gets no fresh press in the new menu.
TEST_F(MenuEngine, HeldKeyDoesNotActInNewSubMenu)
{
    // Enter stays down: it opens the play menu, then selects "Classic Game" only
    // after 40 passes there.
    EXPECT_EQ(run(main_menu, 0, {{1, 200, KEY_ENTER}}, 150), MENU_PLAY_GAME);
    const std::vector<Heard> expect = {{"select", 2}, {"select", 42}};
    EXPECT_EQ(heard, expect);
}

TEST_F(MenuEngine, CustomGameCodeReachesTheCaller)
{
    // Taps on passes 2, 6, 10 and 14: Enter opens the play menu, Down goes to item 1, Enter opens
    // the custom menu, and Enter picks its item 0.
    const int code = run(main_menu, 0, taps({KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ENTER}), 40);
    EXPECT_EQ(code, MENU_PLAY_CUSTOM_GAME);
    // The run ends on pass 15, one pass after the last tap.
    EXPECT_EQ(pass_no, 15);
    EXPECT_EQ(cursor_of(play_menu), 1);
    EXPECT_EQ(cursor_of(custom_menu), 0);
}

// Each case puts the cursor on one value item, taps keys from pass 2 every 4 passes, and checks
// the value afterwards and how many select sounds played.
TEST_F(MenuEngine, ValueItems)
{
    struct Case {
        Tmenu *menu;
        int item;
        int32_t *value;
        int start;
        std::vector<int> keys;
        int expect;
        int selects;
    } cases[] = {
        {custom_menu, 1, &scroll_speed_selection.value, 0, {KEY_LEFT}, 1, 1},
        {custom_menu, 1, &scroll_speed_selection.value, 5, {KEY_LEFT}, 5, 1},
        {custom_menu, 1, &scroll_speed_selection.value, 3, {KEY_RIGHT}, 2, 1},
        {custom_menu, 1, &scroll_speed_selection.value, 0, {KEY_RIGHT}, 0, 1},
        {custom_menu, 1, &scroll_speed_selection.value, 3, {KEY_SPACE}, 3, 0},
        {custom_menu, 2, &floor_size_selection.value, 4, {KEY_LEFT}, 4, 1},
        {custom_menu, 2, &floor_size_selection.value, 0, {KEY_RIGHT}, 0, 1},
        {custom_menu, 2, &floor_size_selection.value, 2, {KEY_ENTER}, 2, 0},
        {custom_menu, 3, &gravity_selection.value, 2, {KEY_LEFT}, 2, 1},
        {custom_menu, 3, &gravity_selection.value, 1, {KEY_RIGHT}, 0, 1},
        {gfx_menu, 0, &play_char.value, 0, {KEY_LEFT}, 0, 1},
        {gfx_menu, 0, &play_char.value, 1, {KEY_RIGHT}, 2, 1},
        {gfx_menu, 0, &play_char.value, 3, {KEY_RIGHT}, 3, 1},
        {gfx_menu, 0, &play_char.value, 2, {KEY_SPACE}, 2, 0},
        {gfx_menu, 1, &floors.value, 0, {KEY_LEFT}, 0, 1},
        {gfx_menu, 1, &floors.value, 1, {KEY_ENTER}, 1, 0},
        {gfx_menu, 2, &eyecandy_selection.value, 2, {KEY_LEFT}, 2, 1},
        {gfx_menu, 2, &eyecandy_selection.value, 0, {KEY_LEFT}, 1, 1},
        {gfx_menu, 2, &eyecandy_selection.value, 1, {KEY_RIGHT}, 0, 1},
        {gfx_menu, 3, &options.full_screen, 0, {KEY_SPACE}, -1, 1},
        {gfx_menu, 3, &options.full_screen, 0, {KEY_ENTER, KEY_LEFT}, 0, 2},
        {gfx_menu, 3, &options.full_screen, 1, {KEY_RIGHT}, 0, 1},
        {snd_menu, 0, &snd_volume_slider.value, 250, {KEY_RIGHT}, 250, 1},
        {snd_menu, 0, &snd_volume_slider.value, 0, {KEY_LEFT}, 0, 1},
        {snd_menu, 0, &snd_volume_slider.value, 100, {KEY_RIGHT}, 125, 1},
        {snd_menu, 0, &snd_volume_slider.value, 100, {KEY_LEFT}, 75, 1},
        {snd_menu, 0, &snd_volume_slider.value, 100, {KEY_SPACE}, 100, 0},
        {snd_menu, 1, &msc_volume_slider.value, 240, {KEY_RIGHT}, 250, 1},
        {snd_menu, 1, &msc_volume_slider.value, 10, {KEY_LEFT}, 0, 1},
        {ctrl_menu, 4, &options.jump_hold, 0, {KEY_SPACE, KEY_SPACE}, 0, 2},
        {ctrl_menu, 4, &options.jump_hold, 0, {KEY_RIGHT}, -1, 1},
        {ctrl_menu, 4, &options.jump_hold, 5, {KEY_LEFT}, 0, 1},
    };
    // These limits hold for every case below; each case sets its own start value.
    play_char.max = 3;
    floors.max = 2;
    for (const Case &c : cases) {
        heard.clear();
        *c.value = c.start;
        // The close comes 4 passes after the last tap: one key taps on pass 2 and closes after
        // pass 8.
        run(c.menu, c.item, taps(c.keys), 4 * (int)c.keys.size() + 4);
        EXPECT_EQ(*c.value, c.expect) << c.menu[c.item].caption << " from " << c.start;
        EXPECT_EQ(count("select"), c.selects) << c.menu[c.item].caption << " from " << c.start;
    }
}

// The start-floor item should reach exactly the maximum that start_floor_max gives for the best
// floor, and go no further.
TEST_F(MenuEngine, StartFloorFollowsTheBestFloor)
{
    struct {
        int best, max;
    } cases[] = {{50, 0}, {250, 2}, {1234, 9}};
    for (const auto &c : cases) {
        floors.max = start_floor_max(c.best);
        floors.value = 0;
        // Twelve Rights on passes 2, 5 up to 35: the value stops at the maximum, yet each press
        // still plays a select.
        run(gfx_menu, 1, taps(std::vector<int>(12, KEY_RIGHT), 2, 3), 40);
        EXPECT_EQ(floors.value, c.max) << c.best;
        EXPECT_EQ(count("select"), 12);
        heard.clear();
        run(gfx_menu, 1, taps(std::vector<int>(12, KEY_LEFT), 2, 3), 40);
        EXPECT_EQ(floors.value, 0) << c.best;
        heard.clear();
    }
}

// Each case binds one control: Enter on pass 2 starts the binding, and keys chosen by the case
// come down at the fifth rest.
TEST_F(MenuEngine, KeyBinding)
{
    struct Case {
        int item;
        int32_t *binding;
        std::vector<int> down; // seen at the fifth rest; empty: the close button instead
        int expect;
    } cases[] = {
        {0, &ctrl.key_left, {KEY_A, KEY_Z}, KEY_Z},
        {0, &ctrl.key_left, {KEY_ESC}, KEY_LEFT},
        {0, &ctrl.key_left, {KEY_A, KEY_ESC}, KEY_LEFT},
        {0, &ctrl.key_left, {KEY_ESC, KEY_RIGHT}, KEY_RIGHT},
        {1, &ctrl.key_right, {KEY_TAB}, KEY_TAB},
        {0, &ctrl.key_left, {}, KEY_LEFT},
    };
    const char *banners[] = {"press key for LEFT", "press key for RIGHT"};
    for (const Case &c : cases) {
        // The controls are reset for each case, so each binding starts from its default, KEY_LEFT
        // for the left key.
        init_control(&ctrl);
        heard.clear();
        dialog_calls.clear();
        rests = 0;
        // A and Z down together bind Z; A with Escape keeps the old binding; Escape with Right
        // binds Right; no key and the close button also keep it.
        on_rest = [&](int n) {
            if (n != 5) return;
            if (c.down.empty()) closeButtonClicked = 1;
            for (int code : c.down)
                key[code] = 1;
        };
        // Q is down when the binding starts: the cleared array must not see it.
        run(ctrl_menu, c.item, {{2, 2, KEY_ENTER}, {3, 3, KEY_Q}}, 8);
        EXPECT_EQ(*c.binding, c.expect) << c.item;
        EXPECT_EQ(rests, 5);
        ASSERT_EQ(dialog_calls.size(), 1u);
        EXPECT_EQ(dialog_calls[0].kind, "line");
        EXPECT_EQ(dialog_calls[0].text, banners[c.item]);
        // Both select sounds are logged on pass 3.
        const std::vector<Heard> two = {{"select", 3}, {"select", 3}};
        EXPECT_EQ(heard, two) << c.item;
    }
}

// A move, a value and a key binding are each logged once the frame that shows them is on
// the screen: the frame the line came after is the one the menu then rests on.
TEST_F(MenuEngine, MovesValuesAndBindingsAreLoggedAfterTheirFrame)
{
    // The shown log records which frame each logged line belongs to; present_marking is installed
    // as the frame presenter so that frames are numbered as they are shown.
    ui_test::Tshown_log shown;
    ui_test::shown_log = &shown;
    window_driver.present_frame = ui_test::present_marking;
    // The scroll speed is saved so it can be restored after the cases, since the custom-menu case
    // taps Left from 0.
    const int32_t speed = scroll_speed_selection.value;
    scroll_speed_selection.value = 0;
    struct Case {
        Tmenu *menu;
        int item;
        std::vector<Held> keys;
        std::string line;
    } cases[] = {
        {main_menu, 0, taps({KEY_DOWN}), std::string("  menu on ") + main_menu[1].caption},
        {custom_menu, 1, taps({KEY_LEFT}), "  menu value 1"},
        {ctrl_menu, 0, {{2, 2, KEY_ENTER}}, "  menu bound LEFT"},
    };
    for (const Case &c : cases) {
        // Only the binding case rests, so it is the only one that gets A at its fifth rest.
        on_rest = [](int n) { if (n == 5) key[KEY_A] = 1; };   // the key a binding takes
        shown.begin();
        run(c.menu, c.item, c.keys, 12);
        shown.mark();
        EXPECT_TRUE(shown.logged(c.line)) << c.line;
        EXPECT_EQ(shown.frame_of(c.line), shown.last) << c.line;
    }
    scroll_speed_selection.value = speed;
    ui_test::shown_log = nullptr;
}

// Unknown return codes 102 and -7 each raise an alert with no choice, and the menu goes on until
// the close after pass 16, which gives 0.
TEST_F(MenuEngine, UnknownCodesShowABoxAndGoOn)
{
    Tmenu odd[] = {
        {"Odd", 102, 0, 0, 0, nullptr},
        {"Negative", -7, 0, 0, MENU_LAST, nullptr},
    };
    // Enter on pass 2 picks "Odd", Down on pass 6 moves to "Negative", and Space on pass 10 picks
    // it; the two picks give the two select sounds.
    EXPECT_EQ(run(odd, 0, taps({KEY_ENTER, KEY_DOWN, KEY_SPACE}), 16), 0);
    ASSERT_EQ(dialog_calls.size(), 2u);
    const char *texts[] = {"unknown return value: 102", "unknown return value: -7"};
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(dialog_calls[i].kind, "alert");
        EXPECT_EQ(dialog_calls[i].title, "handle_menu");
        EXPECT_EQ(dialog_calls[i].text, texts[i]);
        EXPECT_EQ(dialog_calls[i].choice, 0);
        EXPECT_EQ(dialog_calls[i].enter_hint, 0);
    }
    EXPECT_EQ(count("select"), 2);
}

// Enter on passes 2 and 6 opens Options and then GFX Options with its cursor on item 0, and the
// close is reported from pass 10 while Right is held.
TEST_F(MenuEngine, CloseInASubMenuUnwindsDoingNothing)
{
    play_char.max = 3;
    play_char.value = 1;
    // Options -> GFX Options; Right is down on the pass the close button comes.
    const int code = run(main_menu, 5, {{2, 2, KEY_ENTER}, {6, 6, KEY_ENTER}, {9, 30, KEY_RIGHT}}, 9);
    // The close unwinds both sub-menus, and the code that comes back is the one for opening a
    // sub-menu, not 0.
    EXPECT_EQ(code, MENU_OPEN_SUBMENU);
    EXPECT_EQ(play_char.value, 1);
    EXPECT_EQ(count("select"), 2);
    // The run stops on pass 11 with the character value unchanged, so Right did nothing in the
    // pass that saw the close.
    EXPECT_EQ(pass_no, 11);
}

TEST_F(MenuEngine, CloseBeforeTheFirstPassAnswersZero)
{
    // Closing after pass 0 means apply_keys in run already sets the close button for pass 1.
    EXPECT_EQ(run(main_menu, 0, {}, 0), 0);
    EXPECT_TRUE(heard.empty());
}

TEST_F(MenuEngine, ResetMenuFlagsOneItemOfTheMenu)
{
    struct {
        int pos, cursor;
    } cases[] = {{0, 0}, {2, 2}, {6, 6}, {7, 6}, {99, 6}, {-3, 0}};
    // an earlier test may have left the next table's cursor on its first item
    const int next_flags = play_menu[0].flags;
    play_menu[0].flags &= ~MENU_CURSOR;
    // Each case puts a second cursor on item 1, so exactly one flagged item afterwards shows that
    // reset_menu clears the others.
    for (const auto &c : cases) {
        main_menu[1].flags |= MENU_CURSOR;
        // Positions are expected to clamp to the table: 7 and 99 land on item 6, and -3 on item 0.
        reset_menu(main_menu, &menu_params, c.pos);
        int flagged = 0;
        for (int i = 0; i < 7; i++)
            flagged += (main_menu[i].flags & MENU_CURSOR) != 0;
        EXPECT_EQ(flagged, 1) << c.pos;
        EXPECT_EQ(cursor_of(main_menu), c.cursor) << c.pos;
        EXPECT_EQ(play_menu[0].flags & MENU_CURSOR, 0) << "the next table is untouched";
    }
    EXPECT_EQ(menu_params.font_height, text_height(font));
    play_menu[0].flags = next_flags;
}

// ---- drawing ------------------------------------------------------------------

bool is_colour(BITMAP *b, int x, int y, int r, int g, int bl)
{
    // Compares only the red, green and blue parts of the pixel at (x, y).
    const int c = getpixel(b, x, y);
    return getr(c) == r && getg(c) == g && getb(c) == bl;
}

int lit_in(BITMAP *b, int x0, int y0, int x1, int y1)
{
    // Counts the white pixels in the half-open box from (x0, y0) up to, but not including, (x1,
    // y1).
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            n += is_colour(b, x, y, 255, 255, 255);
    return n;
}

TEST_F(MenuEngine, DrawMenuGeometry)
{
    BITMAP *bmp = create_bitmap(1000, 480);
    clear_to_color(bmp, makecol(0, 0, 0));
    BITMAP *pics[6];
    // Six 4x4 bitmaps of distinct colours, 10, 20 up to 60 in red, end with a DAT_END entry; a
    // floor preview's colour tells which index was drawn.
    DATAFILE df[7] = {};
    for (int i = 0; i < 6; i++) {
        pics[i] = create_bitmap(4, 4);
        clear_to_color(pics[i], makecol(10 * i + 10, 100, 0));
        df[i].dat = pics[i];
        df[i].type = DAT_BITMAP;
    }
    df[6].type = DAT_END;
    BITMAP *hero = create_bitmap(11, 6);
    clear_to_color(hero, makecol(0, 0, 200));
    Tmenu_char_selection who = {};
    who.bmp = hero;
    Tmenu_floor_selection fl = {2, 9};
    int32_t bound = KEY_A;
    Tmenu m[] = {
        {"AB", 0, 0, 0, MENU_CURSOR, nullptr},
        {"K", MENU_BIND_KEY, 0, 0, MENU_KEY | MENU_CURSOR, &bound},
        {"F", 0, MENU_FLOOR_DOWN, MENU_FLOOR_UP, MENU_FLOOR, &fl},
        {"C", 0, MENU_CHARACTER_DOWN, MENU_CHARACTER_UP, MENU_CHAR | MENU_LAST, &who},
    };
    // Lines step by font_height - 12, so each item's line is 4 pixels above the one before it,
    // while items step 150 pixels to the right.
    menu_params.font_height = text_height(font); // 8: a line step of -4
    menu_params.data = df;
    menu_params.fo = 2;
    // The same step as the menu's line step, used by iy to find each item's line.
    const int step = menu_params.font_height - 12;
    draw_menu(bmp, m, &menu_params, 40, 200, 150);
    EXPECT_EQ(stepIn, 150);

    // Item i is drawn at x = 40 + 150 * i and y = 200 + step * i; item 2, for example, is at (340,
    // 192).
    auto ix = [](int i) { return 40 + 150 * i; };
    auto iy = [&](int i) { return 200 + step * i; };
    // The bullet (6 x 5): 3 pixels left of the item, centred on its 8-pixel line (rows 1
    // to 5), on both cursor items only.
    for (int i = 0; i < 4; i++) {
        const bool on = i < 2;
        EXPECT_EQ(is_colour(bmp, ix(i) - 9, iy(i) + 1, 255, 0, 0), on) << i;
        EXPECT_EQ(is_colour(bmp, ix(i) - 4, iy(i) + 5, 255, 0, 0), on) << i;
        EXPECT_FALSE(is_colour(bmp, ix(i) - 10, iy(i) + 1, 255, 0, 0)) << i;
        EXPECT_FALSE(is_colour(bmp, ix(i) - 3, iy(i) + 5, 255, 0, 0)) << i;
        EXPECT_FALSE(is_colour(bmp, ix(i) - 9, iy(i), 255, 0, 0)) << i;
        EXPECT_FALSE(is_colour(bmp, ix(i) - 9, iy(i) + 6, 255, 0, 0)) << i;
    }
    // Texts: "AB" at its place; the key item's "K:" and, 101 pixels on, the key's name.
    EXPECT_GT(lit_in(bmp, ix(0), iy(0), ix(0) + 16, iy(0) + 8), 0);
    EXPECT_GT(lit_in(bmp, ix(1), iy(1), ix(1) + 16, iy(1) + 8), 0);
    EXPECT_EQ(lit_in(bmp, ix(1) + 16, iy(1), ix(1) + 101, iy(1) + 8), 0);
    EXPECT_GT(lit_in(bmp, ix(1) + 101, iy(1), ix(1) + 109, iy(1) + 8), 0);
    EXPECT_EQ(lit_in(bmp, ix(1) + 109, iy(1), ix(1) + 149, iy(1) + 8), 0);
    // Floor previews fo, fo + 1, fo + 2 side by side (4 wide each), the last ending at x + 258.
    const int px[3] = {246, 250, 254};
    for (int k = 0; k < 3; k++) {
        EXPECT_TRUE(is_colour(bmp, ix(2) + px[k], iy(2) + 15, 10 * (2 + k) + 10, 100, 0)) << k;
        EXPECT_TRUE(is_colour(bmp, ix(2) + px[k] + 3, iy(2) + 18, 10 * (2 + k) + 10, 100, 0)) << k;
    }
    // The character centred on x + 229 (11 / 2 = 5), bottom edge 15 below the next line's top.
    const int left = ix(3) + 229 - 5, bottom = iy(3) + step + 15;
    EXPECT_TRUE(is_colour(bmp, left, bottom - 1, 0, 0, 200));
    EXPECT_TRUE(is_colour(bmp, left + 10, bottom - 6, 0, 0, 200));
    EXPECT_FALSE(is_colour(bmp, left - 1, bottom - 1, 0, 0, 200));
    EXPECT_FALSE(is_colour(bmp, left + 11, bottom - 1, 0, 0, 200));
    EXPECT_FALSE(is_colour(bmp, left, bottom, 0, 0, 200));
    EXPECT_FALSE(is_colour(bmp, left, bottom - 7, 0, 0, 200));

    // A preview past the end of the data file is left out; the rest still ends at x + 258.
    clear_to_color(bmp, makecol(0, 0, 0));
    // fo = 5 leaves only index 5 in the data file, drawn at offsets 254 to 257; offsets 253 and
    // 258 stay black.
    menu_params.fo = 5;
    draw_menu(bmp, m, &menu_params, 40, 200, 150);
    EXPECT_TRUE(is_colour(bmp, ix(2) + 254, iy(2) + 15, 60, 100, 0));
    EXPECT_TRUE(is_colour(bmp, ix(2) + 257, iy(2) + 18, 60, 100, 0));
    EXPECT_TRUE(is_colour(bmp, ix(2) + 253, iy(2) + 15, 0, 0, 0));
    EXPECT_TRUE(is_colour(bmp, ix(2) + 258, iy(2) + 15, 0, 0, 0));

    destroy_bitmap(hero);
    for (BITMAP *p : pics)
        destroy_bitmap(p);
    destroy_bitmap(bmp);
}

// A character whose first frame is a sliver, far higher than wide or far wider than high,
// still shows, inside the room the preview has: drawn smaller, neither side rounds to nothing.
TEST_F(MenuEngine, PreviewsOfExtremeShapeStillShow)
{
    // Each shape is far higher than wide or far wider than high.
    struct Case {
        int w, h;
    } cases[] = {{3, 440}, {1, 470}, {600, 4}, {470, 1}};
    BITMAP *bmp = create_bitmap(1000, 480);
    const int step = text_height(font) - 12;
    // The preview has 100 rows above its bottom edge, set through preview_top, and is centred on x
    // = 269.
    const int mid = 40 + 229, bottom = 200 + step + 15, top = bottom - 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        BITMAP *pic = create_bitmap(c.w, c.h);
        clear_to_color(pic, makecol(0, 0, 200));
        Tmenu_char_selection who = {};
        who.bmp = pic;
        Tmenu m[] = {{"C", 0, MENU_CHARACTER_DOWN, MENU_CHARACTER_UP, MENU_CHAR | MENU_LAST, &who}};
        menu_params.font_height = text_height(font);
        menu_params.preview_top = top;
        clear_to_color(bmp, makecol(0, 0, 0));
        draw_menu(bmp, m, &menu_params, 40, 200, 0);
        // Finds the bounding box of all blue pixels, with x0 and y0 starting past the bitmap and
        // x1 and y1 before it, so that any drawn pixel moves them.
        int drawn = 0, x0 = bmp->w, x1 = -1, y0 = bmp->h, y1 = -1;
        for (int y = 0; y < bmp->h; y++)
            for (int x = 0; x < bmp->w; x++)
                if (is_colour(bmp, x, y, 0, 0, 200)) {
                    drawn++;
                    x0 = MIN(x0, x), x1 = MAX(x1, x), y0 = MIN(y0, y), y1 = MAX(y1, y);
                }
        EXPECT_GT(drawn, 0);
        if (drawn) {
            EXPECT_GE(x0, mid - 29);
            EXPECT_LE(x1, mid + 29);
            EXPECT_GE(y0, top);
            // The lowest drawn row is one above bottom, so the character stands on the line at any
            // scale.
            EXPECT_EQ(y1, bottom - 1);   // standing on the line
        }
        destroy_bitmap(pic);
    }
    destroy_bitmap(bmp);
}

} // namespace
