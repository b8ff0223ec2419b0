// The profile screens: the chooser's rules, the chooser and the first-run dialog on
// scripted answers, the profile change, and the viewer's page.
#include "draw/screen.h"
#include "screens_fixture.h"
#include "shown_log.h"

#include <cstring>
#include <string>
#include <vector>

#include "records/hisc.h"
#include "records/profile.h"
#include "records/session_copy.h"
#include "records/profile_list.h"
#include "ui/dialogs.h"
#include "ui/profile_screens.h"
#include "ui/profile_switch.h"
#include "ui/services.h"

using namespace records_test;
using namespace screens_test;

namespace {

// ---- the chooser and the first-run dialog on scripted answers ----------------------

struct Answer {
    int result;
    std::string text;
    bool close = false;   // the close button is clicked during the entry
};
struct AlertCall {
    std::string title, text;
    int choice;
};
std::deque<Answer> *entry_answers;
std::deque<int> *alert_answers;
std::vector<AlertCall> *alert_calls;

int scripted_alert(const char *func, const char *txt, int choice, int)
{
    alert_calls->push_back({func, txt ? txt : "", choice});
    if (alert_answers->empty())
        return 0;
    int r = alert_answers->front();
    alert_answers->pop_front();
    return r;
}

int scripted_get_string(BITMAP *, char *string, int, int max_chars, FONT *, int, int, int, int)
{
    if (entry_answers->empty())
        return -1;
    Answer a = entry_answers->front();
    entry_answers->pop_front();
    snprintf(string, max_chars, "%s", a.text.c_str());
    if (a.close)
        closeButtonClicked = 1;
    return a.result;
}

class ProfileScreens : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        entry_answers = &answers_;
        alert_answers = &alert_results_;
        alert_calls = &alerts_;
        Tui_services services = Tui_services();
        services.alert = scripted_alert;
        services.get_string = scripted_get_string;
        set_ui_services(services);
        ASSERT_TRUE(create_hisc_tables());
        profile = nullptr;
    }
    // The profile menu's chooser answers through the screens' services.
    static void use_chooser(Tprofile *(*choose)(Tprofile *, Tavailable_profile *, int, Tcontrol *))
    {
        Tui_services services = ui_services();
        services.choose_profile = choose;
        set_ui_services(services);
    }
    void TearDown() override
    {
        set_ui_services(Tui_services());
        free(profile);
        profile = nullptr;
        destroy_hisc_tables();
        ScreensTest::TearDown();
    }
    static void make(const char *name)
    {
        Tprofile *p = create_profile(name, 0);
        ASSERT_NE(p, nullptr) << name;
        free(p);
    }
    static int row_of(const char *name)
    {
        for (int i = 0; i < numProfiles; i++)
            if (strcmp(profiles[i].handle, name) == 0)
                return i;
        return -1;
    }
    // Runs the chooser on the list on disk with keys fed one per tick.
    Tprofile *choose(std::initializer_list<int> keys)
    {
        rebuild_profile_list(nullptr);
        for (int k : keys)
            script_.feed.push_back(k);
        return select_profile(profile, profiles, numProfiles, &ctrl);
    }
    std::vector<std::string> alert_titles() const
    {
        std::vector<std::string> t;
        for (const AlertCall &a : alerts_)
            t.push_back(a.title);
        return t;
    }
    std::deque<Answer> answers_;
    std::deque<int> alert_results_;
    std::vector<AlertCall> alerts_;
};

TEST_F(ProfileScreens, CreatesATypedNameFiltered)
{
    FONT *before = font;
    answers_.push_back({0, "my name!"});
    Tprofile *p = choose({KEY_ENTER});
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->handle, "my_name_");
    EXPECT_TRUE(is_file("profiles/my_name_/my_name_.vkp"));
    ASSERT_EQ(alert_titles(), (std::vector<std::string>{"CREATE PROFILE", "Profile Changed!"}));
    EXPECT_EQ(alerts_[0].text, "Profile created!");
    EXPECT_EQ(alerts_[1].text, "Now using profile 'my_name_'");
    EXPECT_EQ(font, before);   // the chooser's font is put back
    EXPECT_EQ(selects(), 1);
    free(p);
}

// The menu's Enter that chose "Change Profile", still down as the chooser opens, and its
// repeats in the key buffer: none of them takes the create row.
TEST_F(ProfileScreens, TheOpeningEnterAndItsRepeatsDoNothingInTheChooser)
{
    answers_.push_back({0, "ghost"});
    key[KEY_ENTER] = 1;
    auto repeat = [] {
        if (key[KEY_ENTER]) script->buffer.push_back(KEY_ENTER << 8 | '\r');
    };
    script_.on_rest = [repeat](int n) {
        repeat();
        if (n >= 5) key[KEY_ENTER] = 0;
    };
    script_.on_tick = [repeat](int) { repeat(); };
    // keys the chooser ignores, then Escape
    EXPECT_EQ(choose({KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_ESC}), nullptr);
    EXPECT_FALSE(is_dir("profiles/ghost"));
    EXPECT_TRUE(alerts_.empty());
    EXPECT_EQ(answers_.size(), 1u); // no name was asked for
    EXPECT_EQ(selects(), 1);        // Escape's
}

TEST_F(ProfileScreens, ANameTakenInAnyCaseFailsAndTheChooserStays)
{
    make("Anna");
    answers_.push_back({0, "anna"});
    answers_.push_back({0, ""});   // an empty name goes back to the list
    Tprofile *p = choose({KEY_ENTER, KEY_SPACE, KEY_ESC});
    EXPECT_EQ(p, nullptr);
    EXPECT_FALSE(is_dir("profiles/anna"));
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(alerts_[0].title, "CREATE PROFILE");
    EXPECT_EQ(alerts_[0].text, "Failed to create profile.");
    EXPECT_EQ(selects(), 3);   // Enter, Space, Escape
}

// With a settings file present, start-up lists the profiles before it makes the guest: the
// chooser's list holds the create row alone, and the names on disk still decide.
TEST_F(ProfileScreens, ANameOfTheGuestOrOfAFolderOnDiskIsRefusedWhateverTheList)
{
    ASSERT_EQ(save_config(), 0);
    ASSERT_TRUE(is_file("tower.cfg"));
    Tavailable_profile *listed = nullptr;
    ASSERT_EQ(rebuild_profile_list(&listed), 1);   // before the guest exists
    make("guest");
    make("Anna");
    make("dora");
    write_bytes("profiles/dora/replays/old.vkr", {1});
    delete_profile("dora");                        // its folder stays for the replay in it
    ASSERT_TRUE(is_dir("profiles/dora"));
    const int count = numProfiles;
    struct Case {
        const char *typed;
        bool created;
        const char *folder;   // the folder that must (created) or must not exist
    } cases[] = {
        {"GUEST", false, "profiles/GUEST"}, {"Guest", false, "profiles/Guest"},
        {"guest", false, nullptr},          {"ANNA", false, "profiles/ANNA"},
        {"anna", false, "profiles/anna"},   {"DORA", false, "profiles/DORA"},
        {"dora", true, "profiles/dora/dora.vkp"}, {"bert", true, "profiles/bert/bert.vkp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        alerts_.clear();
        script_.feed.clear();
        script_.buffer.clear();
        answers_.push_back({0, c.typed});
        script_.feed.push_back(KEY_ENTER);
        if (!c.created)
            script_.feed.push_back(KEY_ESC);
        Tprofile *p = select_profile(profile, listed, count, &ctrl);
        ASSERT_FALSE(alerts_.empty());
        EXPECT_EQ(alerts_[0].text, c.created ? "Profile created!" : "Failed to create profile.");
        EXPECT_EQ(p != nullptr, c.created);
        if (c.folder) {
            EXPECT_EQ(is_dir(c.folder) || is_file(c.folder), c.created);
        }
        free(p);
    }
    EXPECT_TRUE(is_file("profiles/guest/guest.vkp"));
    EXPECT_TRUE(is_file("profiles/dora/replays/old.vkr"));

    // The first-run dialog asks again on the guest's name in any case.
    alerts_.clear();
    profile = load_profile("guest");
    answers_.push_back({0, "GuEsT"});
    answers_.push_back({0, "climber"});
    force_create_profile();
    ASSERT_NE(profile, nullptr);
    EXPECT_STREQ(profile->handle, "climber");
    EXPECT_EQ(alert_titles(), (std::vector<std::string>{"Ooops!", "Welcome climber!"}));
    EXPECT_FALSE(is_dir("profiles/GuEsT"));
}

// The chooser says it is open once its first frame shows, and a move once the frame
// that shows it is on the screen: the frame the chooser then rests on.
TEST_F(ProfileScreens, ItsLinesComeAfterTheirFrames)
{
    make("Anna");
    make("bert");
    ui_test::Tshown_log lines;
    ui_test::shown_log = &lines;
    window_driver.present_frame = ui_test::present_marking;
    for (int i = 0; i < 60; i++) script_.feed.push_back(0);   // no key: the page slides in
    script_.feed.push_back(KEY_DOWN);
    for (int i = 0; i < 10; i++) script_.feed.push_back(0);
    script_.on_tick = [](int t) { if (t == 75) closeButtonClicked = 1; };
    lines.begin();
    const uint64_t before = lines.last;
    EXPECT_EQ(choose({}), nullptr);
    lines.mark();
    ASSERT_TRUE(lines.logged("  chooser open"));
    EXPECT_NE(lines.frame_of("  chooser open"), before);
    ASSERT_TRUE(lines.logged("  chooser on row 1"));
    EXPECT_EQ(lines.frame_of("  chooser on row 1"), lines.last);
    ui_test::shown_log = nullptr;
}

TEST_F(ProfileScreens, ABrokenProfileShowsItsBoxAndChangesNothing)
{
    make("bert");
    write_bytes("profiles/bert/bert.vkp", std::vector<unsigned char>(100, 7));
    profile = create_profile("guest", 0);
    ctrl.key_left = KEY_A;
    Tprofile *current = profile;
    rebuild_profile_list(nullptr);
    const int row = row_of("bert");
    ASSERT_GT(row, 0);
    std::vector<int> keys(row, KEY_DOWN);
    keys.push_back(KEY_ENTER);
    keys.push_back(KEY_ESC);
    for (int k : keys)
        script_.feed.push_back(k);
    EXPECT_EQ(select_profile(profile, profiles, numProfiles, &ctrl), nullptr);
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(alerts_[0].title, "SELECT PROFILE");
    EXPECT_EQ(alerts_[0].text, "The profile you selected is broken.");
    EXPECT_EQ(profile, current);
    EXPECT_EQ(ctrl.key_left, KEY_A);
    EXPECT_EQ(moves(), row);
}

TEST_F(ProfileScreens, DeleteIsRefusedOnCreateRowGuestAndCurrent)
{
    for (const char *n : {"guest", "GUEST", "carla"})
        make(n);
    profile = load_profile("carla");
    snprintf(profile->handle, sizeof profile->handle, "CARLA");   // the current one, in another case
    Tavailable_profile list[4] = {{"CREATE NEW PROFILE"}, {"guest"}, {"GUEST"}, {"carla"}};
    for (int k : {KEY_DEL, KEY_DOWN, KEY_DEL, KEY_DOWN, KEY_DEL, KEY_DOWN, KEY_DEL, KEY_ESC})
        script_.feed.push_back(k);
    EXPECT_EQ(select_profile(profile, list, 4, &ctrl), nullptr);
    EXPECT_TRUE(alerts_.empty());
    for (const char *n : {"guest", "GUEST", "carla"})
        EXPECT_TRUE(is_file(std::string("profiles/") + n + "/" + n + ".vkp")) << n;
}

TEST_F(ProfileScreens, ConfirmedDeleteOfTheLastRowSelectsTheNewLast)
{
    for (const char *n : {"anna", "bert", "climber"})
        make(n);
    rebuild_profile_list(nullptr);
    ASSERT_EQ(numProfiles, 4);
    const std::string last = profiles[3].handle;
    std::string new_last;
    alert_results_.push_back(0);    // the first question answered No
    alert_results_.push_back(-1);   // the second Yes
    for (int k : {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DEL, KEY_DEL, KEY_ENTER})
        script_.feed.push_back(k);
    Tprofile *p = select_profile(profile, profiles, numProfiles, &ctrl);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(is_dir("profiles/" + last));
    EXPECT_EQ(numProfiles, 3);
    EXPECT_EQ(std::string(p->handle), std::string(profiles[2].handle));
    EXPECT_NE(std::string(p->handle), last);
    ASSERT_GE(alerts_.size(), 2u);
    EXPECT_EQ(alerts_[0].title, "Really delete '" + last + "'?");
    EXPECT_EQ(alerts_[0].text, "WARNING: It will be gone forever.");
    EXPECT_EQ(alerts_[0].choice, 1);
    free(p);
}

TEST_F(ProfileScreens, CloseDuringEntryCreatesNothing)
{
    answers_.push_back({0, "sneaky", true});
    EXPECT_EQ(choose({KEY_ENTER}), nullptr);
    EXPECT_FALSE(is_dir("profiles/sneaky"));
    EXPECT_TRUE(alerts_.empty());
}

TEST_F(ProfileScreens, SoundsOfMovesAndEnds)
{
    make("guest");
    EXPECT_EQ(choose({KEY_UP, KEY_DOWN, KEY_DOWN, KEY_ESC}), nullptr);
    EXPECT_EQ(moves(), 1);     // Up on row 0 and Down on the last row are silent
    EXPECT_EQ(selects(), 1);   // Escape
}

TEST_F(ProfileScreens, SlidesInAndOutOverTheScreen)
{
    // After Escape the slide-out runs without keys until the panel has left.
    script_.feed.push_back(KEY_ESC);
    script_.feed.push_back(KEY_DOWN);
    rebuild_profile_list(nullptr);
    EXPECT_EQ(select_profile(profile, profiles, numProfiles, &ctrl), nullptr);
    EXPECT_EQ(moves(), 0);
    EXPECT_GT(script_.ticks, 10);
    // The screen shows the copy again, not darkened.
    EXPECT_EQ(getpixel(screen, 5, 5), makecol(40, 90, 160));
}

TEST_F(ProfileScreens, FirstRunAsksAgainUntilANameIsFree)
{
    make("Anna");
    profile = create_profile("guest", 0);
    answers_.push_back({-2, ""});
    answers_.push_back({0, ""});
    answers_.push_back({0, "anna"});
    answers_.push_back({0, "my name!"});
    force_create_profile();
    ASSERT_NE(profile, nullptr);
    EXPECT_STREQ(profile->handle, "my_name_");
    EXPECT_STREQ(options.lastProfile, "my_name_");
    EXPECT_GT(row_of("my_name_"), 0);   // the list was rebuilt
    ASSERT_EQ(alert_titles(), (std::vector<std::string>{"Ooops!", "Welcome my_name_!"}));
    EXPECT_EQ(alerts_[0].text, "That profile name is taken.");
    EXPECT_EQ(alerts_[1].text, "Your profile has been created!");
}

// The entry answers a close as it answers Enter: a name typed becomes the profile, as Enter
// makes it; Escape, or a close with nothing typed or a name taken, leaves the guest.
TEST_F(ProfileScreens, FirstRunEndedByEscapeOrACloseKeepsWhatWasTyped)
{
    make("taken");
    struct Case {
        const char *what;
        Answer answer;
        const char *current;
        std::vector<std::string> titles;
    } cases[] = {
        {"escape", {-1, ""}, "guest", {"Oh Well..."}},
        {"close, nothing typed", {0, "", true}, "guest", {}},
        {"close, a name taken", {0, "taken", true}, "guest", {}},
        {"close, a name typed", {0, "someone", true}, "someone", {"Welcome someone!"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        closeButtonClicked = 0;
        alerts_.clear();
        free(profile);
        profile = nullptr;
        answers_.push_back(c.answer);
        force_create_profile();
        ASSERT_NE(profile, nullptr);
        EXPECT_STREQ(profile->handle, c.current);
        EXPECT_STREQ(options.lastProfile, c.current);
        // the caller syncs a made profile's folders
        if (strcmp(c.current, "guest") == 0) {
            EXPECT_STREQ(replay_directory, "profiles/guest/replays/");
        }
        EXPECT_EQ(is_dir("profiles/someone"), strcmp(c.current, "someone") == 0);
        EXPECT_EQ(alert_titles(), c.titles);
    }
    closeButtonClicked = 0;
}

TEST_F(ProfileScreens, FirstRunKeepsTheCurrentRecordWhenNoGuestCanBeMade)
{
    write_bytes("profiles/guest", {1});   // a file where the guest's folder would go
    Tprofile *before = (Tprofile *)calloc(1, sizeof(Tprofile));
    snprintf(before->handle, sizeof before->handle, "anna");
    profile = before;
    answers_.push_back({-1, ""});
    force_create_profile();
    EXPECT_EQ(profile, before);
    EXPECT_STREQ(options.lastProfile, "anna");
}

// ---- the profile change ---------------------------------------------------------

Tprofile *chooser_answer_none(Tprofile *, Tavailable_profile *, int, Tcontrol *) { return nullptr; }
Tprofile *chooser_answer_climber(Tprofile *, Tavailable_profile *, int, Tcontrol *)
{
    return load_profile("climber");
}
Tprofile *chooser_answer_current(Tprofile *current, Tavailable_profile *, int, Tcontrol *)
{
    return load_profile(current->handle);
}

TEST_F(ProfileScreens, ChangeProfileWithNoAnswerOnlySaves)
{
    profile = create_profile("anna", 0);
    Tprofile *current = profile;
    options.msc_volume = 77;
    snprintf(options.lastProfile, sizeof options.lastProfile, "anna");
    use_chooser(chooser_answer_none);
    change_profile();
    EXPECT_EQ(profile, current);
    EXPECT_FALSE(is_file("tower.cfg"));
    Tprofile *stored = load_profile("anna");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->msc_volume, 77);
    free(stored);
}

TEST_F(ProfileScreens, ChangeProfileMakesTheAnswerCurrent)
{
    make("climber");
    profile = create_profile("anna", 0);
    use_chooser(chooser_answer_climber);
    change_profile();
    ASSERT_NE(profile, nullptr);
    EXPECT_STREQ(profile->handle, "climber");
    EXPECT_STREQ(replay_directory, "profiles/climber/replays/");
    EXPECT_STREQ(options.lastProfile, "climber");
    ASSERT_TRUE(is_file("tower.cfg"));
    Toptions stored;
    reset_options(&stored);
    PACKFILE *pf = pack_fopen("tower.cfg", "rp");
    ASSERT_NE(pf, nullptr);
    load_options(&stored, pf);
    pack_fclose(pf);
    EXPECT_STREQ(stored.lastProfile, "climber");
    EXPECT_GT(row_of("climber"), 0);
}

// The chooser loads the chosen profile, which puts its controls into force, well before the
// switch makes it current; a signal's store at a pass of the chooser's boxes then must not
// write the new one's controls into the old one's file.
Tprofile *chooser_storing_at_its_box(Tprofile *, Tavailable_profile *, int, Tcontrol *)
{
    Tprofile *chosen = load_profile("climber");
    take_session_copy();
    save_session_copy();
    return chosen;
}

TEST_F(ProfileScreens, AStoreDuringTheSwitchKeepsEachProfilesOwnControls)
{
    make("climber");
    Tprofile *climber = load_profile("climber");
    ASSERT_NE(climber, nullptr);
    ctrl.key_fire = KEY_A;
    ASSERT_EQ(save_profile(climber), 0);
    free(climber);
    ctrl.key_fire = KEY_LCONTROL;
    profile = create_profile("anna", 0);
    ASSERT_NE(profile, nullptr);
    ctrl.key_fire = KEY_LCONTROL;
    take_session_copy();
    use_chooser(chooser_storing_at_its_box);
    change_profile();
    forget_session_copy();
    ASSERT_NE(profile, nullptr);
    EXPECT_STREQ(profile->handle, "climber");
    EXPECT_EQ(ctrl.key_fire, KEY_A);

    ctrl.key_fire = KEY_B;
    Tprofile *anna = load_profile("anna");
    ASSERT_NE(anna, nullptr);
    free(anna);
    EXPECT_EQ(ctrl.key_fire, KEY_LCONTROL);
}

TEST_F(ProfileScreens, ChoosingTheCurrentProfileReloadsItFromItsFile)
{
    profile = create_profile("anna", 0);
    Tprofile *old = profile;
    options.snd_volume = 123;   // reaches the file before the chooser opens
    use_chooser(chooser_answer_current);
    change_profile();
    ASSERT_NE(profile, nullptr);
    EXPECT_NE(profile, old);
    EXPECT_STREQ(profile->handle, "anna");
    EXPECT_EQ(profile->snd_volume, 123);
}

// ---- the viewer ------------------------------------------------------------------

TEST_F(ProfileScreens, DrawBufferDrawsWholeLinesAndCutsLongOnes)
{
    BITMAP *b = create_bitmap(4000, 60);
    clear_to_color(b, makecol(255, 255, 255));
    EXPECT_EQ(draw_buffer(b, "ab\n\ncd\nnot drawn", 0, 5), 35);
    EXPECT_EQ(draw_buffer(b, "", 0, 5), 5);
    // A line of 400 characters is drawn as its first 255.
    clear_to_color(b, makecol(255, 255, 255));
    std::string long_line(400, 'W');
    EXPECT_EQ(draw_buffer(b, (long_line + "\n").c_str(), 0, 0), 10);
    FONT *f = (FONT *)data[53].dat;
    const int w255 = text_length(f, std::string(255, 'W').c_str());
    int right = -1;
    for (int x = 0; x < b->w; x++)
        for (int y = 0; y < 10; y++)
            if (getpixel(b, x, y) == makecol(30, 20, 10))
                right = x;
    EXPECT_LT(right, w255);
    EXPECT_GT(right, w255 - 20);
    destroy_bitmap(b);
}

TEST_F(ProfileScreens, HintBlockOnlyBelowTheTopRank)
{
    Tprofile low{};
    snprintf(low.handle, sizeof low.handle, "anna");
    Tprofile top = low;
    top.best_floor = top.best_combo = top.ccc[0] = top.no_combo_top_floor = 100000;
    ASSERT_EQ(get_rank_id(&top), NUM_RANKS - 1);
    for (const Tprofile *p : {&low, &top}) {
        BITMAP *page = make_profile_page(p);
        ASSERT_NE(page, nullptr);
        auto rows = ink_rows(page, 150, page->w, page->h - 120, page->h, 30, 20, 10);
        if (p == &top)
            EXPECT_EQ(rows.first, -1);
        else
            EXPECT_GE(rows.first, page->h - 120);
        destroy_bitmap(page);
    }
}

TEST_F(ProfileScreens, ViewerEndsOnAKeyAndSlidesOut)
{
    Tprofile p{};
    snprintf(p.handle, sizeof p.handle, "anna");
    key[KEY_SPACE] = 1;   // still held from the menu: the viewer waits for its release
    script_.on_tick = [](int tick) {
        if (tick == 30)
            script->buffer.push_back(KEY_A << 8);
    };
    int rests = 0;
    clock_driver.rest = [](int) {
        if (++script->rests == 5)
            key[KEY_SPACE] = 0;
    };
    EXPECT_EQ(view_profile(&p), 0);
    rests = script_.rests;
    EXPECT_EQ(rests, 5);
    // The key came at tick 30; the slide-out took a few ticks more and emptied the buffer.
    EXPECT_GT(script_.ticks, 30);
    EXPECT_LT(script_.ticks, 60);
    EXPECT_TRUE(script_.buffer.empty());
}

}  // namespace
