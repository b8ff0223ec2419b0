// The post-game replay menu: its codes, the save form over scripted entry and boxes, and
// the save step (what lands on disk and what does not).
#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "../tools/bot_game.h"
#include "file_size_limit.h"
#include "data/datafile_ids.h"
#include "draw/screen.h"
#include "platform/atomic_file.h"
#include "platform/timer.h"
#include "records/profile.h"
#include "records/profile_list.h"
#include "replay_screen_fixtures.h"
#include "shown_log.h"
#include "app/game.h"
#include "records/game_end.h"
#include "replay/recorder.h"
#include "sim/state.h"
#include "sim/player.h"
#include "ui/menu_tables.h"
#include "ui/post_game.h"
#include "ui/scroller.h"
#include "ui/services.h"

using namespace screens;

namespace {

// One scripted text entry: the field it must be (by its y), the text it leaves, its answer.
struct Entry {
    // The y of the field this entry must answer: 210 is the name (guest only), 250 the file name
    // and 290 the comment, the only field limited to 42 characters.
    int y;
    const char *type;   // null: keep the text
    int answer;         // 0 Enter, -1 Escape, -2 Tab
    bool close = false; // the close button is pressed meanwhile (the entry answers 0)
};
// Consumed front first, one entry per text entry the form opens; a test that ends with entries
// left shows the form asked fewer times than scripted.
std::deque<Entry> entries;
// Every text entry in the order the form opened it, with the text the field held on entry, so
// tests can check both the field order and any suggestion.
std::vector<std::pair<int, std::string>> seen;   // field y, text on entry

// Takes the place of the form's text entry through the UI services and checks the fixed geometry
// each field shares. It then pops the next scripted entry, writes its text if it has one, and
// answers as scripted.
int scripted_get_string(BITMAP *, char *text, int w, int max_chars, FONT *, int x, int y, int, int)
{
    seen.push_back({y, text});
    EXPECT_EQ(x, 140);
    EXPECT_EQ(w, 340);
    EXPECT_EQ(max_chars, y == 290 ? 42 : 512);
    if (entries.empty()) {
        // Answering Escape lets the form stop rather than wait on a script that has run out.
        ADD_FAILURE() << "unexpected entry in field " << y;
        return -1;
    }
    Entry e = entries.front();
    entries.pop_front();
    EXPECT_EQ(e.y, y) << "entry " << seen.size();
    // snprintf keeps the written text within max_chars, counting the terminator, as the real field
    // would.
    if (e.type) snprintf(text, max_chars, "%s", e.type);
    if (e.close) closeButtonClicked = 1;
    // A close press answers 0 like Enter, so only closeButtonClicked can make the form stop there.
    return e.close ? 0 : e.answer;
}

// Scripted menu choices, taken front first; a negative code stands for the close button.
std::deque<int> menu_codes;
int scripted_menu()
{
    if (menu_codes.empty()) {
        // Pressing close as well makes the menu leave, so a short script fails the test instead of
        // running on.
        ADD_FAILURE() << "menu ran once too often";
        closeButtonClicked = 1;
        return 0;
    }
    int c = menu_codes.front();
    menu_codes.pop_front();
    if (c < 0) closeButtonClicked = 1;
    return c < 0 ? 0 : c;
}

// Swaps out the global demo, profile, replay folder and UI services for each test and puts them
// back in TearDown, in reverse.
class PostGameTest : public ScreenFixture {
protected:
    StandInScreen stand_in;
    Treplay *saved_demo = nullptr;
    Tprofile prof{};
    Tprofile *saved_profile = nullptr;
    // Holds replay_directory's bytes for the whole test, since SetUp points it at the test folder.
    char saved_dir[1024];

    void SetUp() override
    {
        ScreenFixture::SetUp();
        stand_in.install();
        saved_demo = demo;
        // Cleared so that the fixture's destroy_replay calls free only games the test made, never
        // the one it set aside.
        demo = nullptr;
        saved_profile = profile;
        // A profile named "guest" by default; cases that test a real profile rewrite the handle
        // before they run.
        snprintf(prof.handle, sizeof prof.handle, "guest");
        profile = &prof;
        memcpy(saved_dir, replay_directory, sizeof saved_dir);
        // Saves and reads of "last_game.vkr" then go to the test folder; dir is joined to file
        // names directly, so it ends with its separator.
        snprintf(replay_directory, sizeof replay_directory, "%s", dir.c_str());
        Tui_services services = ui_services();
        services.get_string = scripted_get_string;
        services.replay_menu = scripted_menu;
        set_ui_services(services);
        // Scripted state is global and would otherwise carry over from the previous test.
        entries.clear();
        seen.clear();
        menu_codes.clear();
        closeButtonClicked = 0;
        // Score 980, floor 95 and combo 30: with the name "Climber" the form suggests
        // "Climber_980_95_30".
        make_last_game(980, 95, 30);
    }
    void TearDown() override
    {
        // A close left pressed by a test must not end the next screen at once.
        closeButtonClicked = 0;
        // The test's game is freed before the game set aside in SetUp returns to demo.
        destroy_replay(demo);
        demo = saved_demo;
        profile = saved_profile;
        memcpy(replay_directory, saved_dir, sizeof saved_dir);
        stand_in.remove();
        ScreenFixture::TearDown();
    }

    // The game end's part: "last_game.vkr" with an old date, its checksum, the game in demo.
    void make_last_game(int score, int floor, int combo)
    {
        destroy_replay(demo);
        demo = make_replay(score, floor, combo, 30);
        // The fixed old date lets expect_same_game tell a copy the form re-dated from a byte copy
        // of the file.
        snprintf(demo->date, sizeof demo->date, "01.01.2001 01:01");
        ASSERT_EQ(save_replay(dir.c_str(), "last_game.vkr", demo, demo->size, 0), 0);
        // uberChecksum is what the form compares "last_game.vkr" against; a file holding another
        // game is then reported as a mismatch.
        uberChecksum = calc_replay_checksum(demo);
    }
    // The y of each field the form opened, in order.
    std::vector<int> fields() const
    {
        std::vector<int> v;
        for (auto &f : seen) v.push_back(f.first);
        return v;
    }
    // Every file of the folder but "last_game.vkr".
    int saved_files()
    {
        // Directories and "last_game.vkr" are left out of the count, so 0 means the form wrote
        // nothing new.
        update_file_list(dir.c_str());
        int n = 0;
        for (int i = 0; i < num_vkr_files; i++)
            if (!vkr_file_list[i].directory && get_filename(vkr_file_list[i].full_path.c_str()) != std::string("last_game.vkr")) n++;
        // Releases the list that update_file_list filled.
        clear_file_list();
        return n;
    }
    // Compares a saved file with "last_game.vkr": the names as typed, a new date unless old_date
    // is false, and the same score, length and every record's keys and cycle count.
    void expect_same_game(const std::string &file, const char *name, const char *comment, bool old_date = true)
    {
        Treplay *last = load_replay((dir + "last_game.vkr").c_str());
        Treplay *r = load_replay((dir + file).c_str());
        ASSERT_NE(last, nullptr);
        ASSERT_NE(r, nullptr) << file;
        EXPECT_EQ(replay_field_text(r->name, 32), name);
        EXPECT_EQ(replay_field_text(r->comment, 42), comment);
        if (old_date) {
            // The copy must carry the time of its save, not the 01.01.2001 01:01 that
            // make_last_game wrote.
            EXPECT_NE(replay_field_text(r->date, 32), replay_field_text(last->date, 32));
        }
        EXPECT_EQ(r->score, last->score);
        ASSERT_EQ(r->size, last->size);
        for (int l = 0; l < r->size; l++) {
            EXPECT_EQ(r->data[l].key_flags, last->data[l].key_flags) << l;
            EXPECT_EQ(r->data[l].cycle_count, last->data[l].cycle_count) << l;
        }
        destroy_replay(last);
        destroy_replay(r);
    }
};

TEST_F(PostGameTest, GuestWithEmptyNameGetsNoSuggestionAndReturnsToTheName)
{
    // With an empty name the form still walks through the file name and comment, then reopens the
    // name field, where Escape ends it.
    entries = {{210, "", 0}, {250, nullptr, 0}, {290, nullptr, 0}, {210, nullptr, -1}};
    replay_save_form(1);
    EXPECT_EQ(fields(), (std::vector<int>{210, 250, 290, 210}));
    // No suggestion: the file name field opens empty.
    EXPECT_EQ(seen[1].second, "");
    EXPECT_TRUE(s.alerts.empty());
    EXPECT_EQ(saved_files(), 0);
}

TEST_F(PostGameTest, SavesTheLastGameUnderItsNames)
{
    // Worked cases: "J.D." becomes "J_D_" in the stored name and "J_D__980_95_30" in the
    // suggestion; "my game!" gives "my_game_.vkr"; the comment keeps its "!". A 36-character name
    // is cut to 30 in the file while the suggestion keeps all 36.
    struct Case {
        const char *what;
        int guest;
        const char *handle;
        std::vector<Entry> script;
        const char *suggestion, *file, *name, *comment;
    } cases[] = {
        {"guest Climber", 1, "guest",
         {{210, "Climber", 0}, {250, nullptr, 0}, {290, "first try", 0}},
         "Climber_980_95_30", "Climber_980_95_30.vkr", "Climber", "first try"},
        {"profile Ann", 0, "Ann", {{250, nullptr, 0}, {290, nullptr, 0}},
         "Ann_980_95_30", "Ann_980_95_30.vkr", "Ann", ""},
        {"bad characters", 1, "guest",
         {{210, "J.D.", 0}, {250, "my game!", 0}, {290, "hi there!", 0}},
         "J_D__980_95_30", "my_game_.vkr", "J_D_", "hi there!"},
        {"name cut to 30", 1, "guest",
         {{210, "abcdefghijklmnopqrstuvwxyz0123456789", 0}, {250, "long", 0}, {290, nullptr, 0}},
         "abcdefghijklmnopqrstuvwxyz0123456789_980_95_30", "long.vkr", "abcdefghijklmnopqrstuvwxyz0123", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        snprintf(prof.handle, sizeof prof.handle, "%s", c.handle);
        entries.assign(c.script.begin(), c.script.end());
        seen.clear();
        s.alerts.clear();
        replay_save_form(c.guest);
        // A guest's file name is the second field, after the name; a profile has no name field, so
        // it is the first.
        const size_t file_field = c.guest ? 1 : 0;
        ASSERT_GT(seen.size(), file_field);
        EXPECT_EQ(seen[file_field].second, c.suggestion);
        EXPECT_EQ(s.alerts, std::vector<std::string>{"Replay saved.||0|1"});
        expect_same_game(c.file, c.name, c.comment);
    }
}

TEST_F(PostGameTest, ATemporaryFileMissingOrForeignWritesNothing)
{
    // A "last_game.vkr" that is missing, or that holds a game other than uberChecksum's, must stop
    // the save with its own message.
    struct Case {
        const char *what;
        void (*spoil)(const std::string &dir);
        const char *text;
    } cases[] = {
        {"missing", [](const std::string &d) { remove((d + "last_game.vkr").c_str()); }, "Temporary file not found."},
        {"foreign", [](const std::string &d) {
             Treplay *other = make_replay(1, 2, 3);
             // Another game written under the same name, so its checksum does not match
             // uberChecksum.
             save_replay(d.c_str(), "last_game.vkr", other, other->size, 1);
             destroy_replay(other);
         }, "Temporary file mismatch."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a good last game, since the previous case spoiled it.
        make_last_game(980, 95, 30);
        c.spoil(dir);
        entries = {{210, "Climber", 0}, {250, nullptr, 0}, {290, nullptr, 0}, {210, nullptr, -1}};
        seen.clear();
        s.alerts.clear();
        replay_save_form(1);
        EXPECT_EQ(s.alerts, std::vector<std::string>{std::string("Failed to save replay.|") + c.text + "|0|1"});
        EXPECT_EQ(fields(), (std::vector<int>{210, 250, 290, 210}));
        // After the failure the form reopens the name field with the typed name kept.
        EXPECT_EQ(seen[3].second, "Climber");
        EXPECT_EQ(saved_files(), 0);
    }
}

TEST_F(PostGameTest, OverwriteAsksFirst)
{
    write_replay(dir, "Climber_980_95_30.vkr", 5, 5, 5);
    const std::string before = read_bytes(dir + "Climber_980_95_30.vkr");
    entries = {{210, "Climber", 0}, {250, nullptr, 0}, {290, "again", 0}, {250, nullptr, -1}};
    s.alert_answers = {0};
    replay_save_form(1);
    EXPECT_EQ(s.alerts, std::vector<std::string>{"The file exists.|Do you want to overwrite it?|1|0"});
    EXPECT_EQ(seen[3].second, "Climber_980_95_30");
    EXPECT_EQ(read_bytes(dir + "Climber_980_95_30.vkr"), before);

    entries = {{210, "Climber", 0}, {250, nullptr, 0}, {290, "again", 0}};
    // -1 accepts the overwrite, so the file now holds the last game under the new name and
    // comment.
    s.alert_answers = {-1};
    s.alerts.clear();
    replay_save_form(1);
    EXPECT_EQ(s.alerts, (std::vector<std::string>{"The file exists.|Do you want to overwrite it?|1|0",
                                                  "Replay saved.||0|1"}));
    expect_same_game("Climber_980_95_30.vkr", "Climber", "again");
}

TEST_F(PostGameTest, AFileThatCannotBeWrittenShowsItsPath)
{
    // A folder in the way of the file, then a folder too deep for the path.
    make_dir(dir + "Climber_980_95_30.vkr");
    entries = {{210, "Climber", 0}, {250, nullptr, 0}, {290, nullptr, 0}, {250, nullptr, -1}};
    // The folder counts as an existing file, so the first of the two alerts is answered with -1,
    // as in the overwrite test.
    s.alert_answers = {-1};
    replay_save_form(1);
    ASSERT_EQ(s.alerts.size(), 2u);
    // The failure names the full path and the system's reason on a second line, then the form
    // reopens the file name field.
    EXPECT_EQ(s.alerts[1], "Failed to save replay.|" + dir + "Climber_980_95_30.vkr\nIs a directory|0|1");
    EXPECT_EQ(fields().back(), 250);

    std::string deep = dir;
    // Each step adds a 60-character folder and a slash, 61 characters, until the path reaches at
    // least 520.
    while (deep.size() < 520) {
        deep += std::string(60, 'd') + "/";
        make_dir(deep);
    }
    snprintf(replay_directory, sizeof replay_directory, "%s", deep.c_str());
    make_last_game(980, 95, 30);
    // The form reads "last_game.vkr" from replay_directory, so the deep folder needs its own copy.
    ASSERT_EQ(save_replay(deep.c_str(), "last_game.vkr", demo, demo->size, 0), 0);
    entries = {{210, "Climber", 0}, {250, "deep", 0}, {290, nullptr, 0}, {250, nullptr, -1}};
    s.alerts.clear();
    seen.clear();
    replay_save_form(1);
    EXPECT_EQ(s.alerts, std::vector<std::string>{"Failed to save replay.|" + deep + "deep.vkr\nFile name too long|0|1"});
    EXPECT_FALSE(exists(deep + "deep.vkr"));
    EXPECT_EQ(seen.back().first, 250);
}

// A save that fails says why under the file's path, in the system's words, as the game end's
// box does; the reason is this save's own, never one an earlier save left.
TEST_F(PostGameTest, AFailedSaveSaysWhy)
{
    const std::string file = dir + "Climber_980_95_30.vkr";
    struct Case {
        const char *what;
        bool folder_in_the_way;
        // When set, the FileSizeLimit object stays in force only while the form runs.
        rlim_t disk_left;     // 0: no limit
        bool earlier_failure; // a save failed before the form's, for another reason
        const char *why;
    } cases[] = {
        {"a folder in the way", true, 0, false, "Is a directory"},
        {"a full disk", false, 64, false, "File too large"},
        {"a folder in the way after another failure", true, 0, true, "Is a directory"},
        {"a full disk after another failure", false, 64, true, "File too large"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.folder_in_the_way) make_dir(file);
        // The recorded save error is reset, so only this case's failures can show.
        clear_save_error();
        if (c.earlier_failure) {
            // A missing folder leaves ENOENT as the first save error; the form's alert must still
            // give its own reason.
            ASSERT_EQ(save_bytes_atomically((dir + "no/such/folder/x").c_str(), "x", 1), ATOMIC_NOT_CREATED);
            ASSERT_EQ(first_save_error(), ENOENT);
        }
        entries = {{210, "Climber", 0}, {250, nullptr, 0}, {290, nullptr, 0}, {250, nullptr, -1}};
        s.alerts.clear();
        s.alert_answers = {-1};
        {
            // The block ends the limit before the checks and the next case.
            std::unique_ptr<FileSizeLimit> full(c.disk_left ? new FileSizeLimit(c.disk_left) : nullptr);
            replay_save_form(1);
        }
        ASSERT_FALSE(s.alerts.empty());
        EXPECT_EQ(s.alerts.back(), "Failed to save replay.|" + file + "\n" + c.why + "|0|1");
        // Removes the folder so the next case starts without it, and no file is left at that path
        // either way.
        if (c.folder_in_the_way) rmdir(file.c_str());
        EXPECT_FALSE(exists(file));
    }
}

TEST_F(PostGameTest, EscapeAndTheCloseButtonInEachFieldWriteNothing)
{
    // Scripts that reach the name, the file name and the comment field.
    const std::vector<Entry> upto[] = {
        {{210, "Climber", 0}},
        {{210, "Climber", 0}, {250, nullptr, 0}},
        {{210, "Climber", 0}, {250, nullptr, 0}, {290, "c", 0}},
    };
    for (int field = 0; field < 3; field++)
        for (int close = 0; close < 2; close++) {
            SCOPED_TRACE(std::to_string(field) + (close ? " close" : " escape"));
            entries.assign(upto[field].begin(), upto[field].end());
            // The last entry answers Escape; with close set it answers 0 while the close button is
            // pressed, and the form must stop the same way.
            entries.back().answer = -1;
            entries.back().close = close;
            closeButtonClicked = 0;
            seen.clear();
            s.alerts.clear();
            replay_save_form(1);
            // All entries used: the form reached the field and opened nothing after it.
            EXPECT_TRUE(entries.empty());
            EXPECT_TRUE(s.alerts.empty());
            EXPECT_EQ(saved_files(), 0);
        }
}

// Tab in the comment goes back to the form's first field (the name for a guest, the file
// name for a profile) with the texts kept, and saves nothing.
TEST_F(PostGameTest, TabInTheCommentGoesBackToTheFirstFieldAndWritesNothing)
{
    struct Case {
        const char *what;
        int guest;
        const char *handle;
        std::vector<Entry> script;
        std::vector<int> fields;
        const char *back_text;   // the first field's text when Tab brought the form back
    } cases[] = {
        {"guest", 1, "guest",
         {{210, "Climber", 0}, {250, nullptr, 0}, {290, "note", -2}, {210, nullptr, -1}},
         {210, 250, 290, 210}, "Climber"},
        {"profile Ann", 0, "Ann",
         {{250, "mine", 0}, {290, "note", -2}, {250, nullptr, -1}},
         {250, 290, 250}, "mine"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        snprintf(prof.handle, sizeof prof.handle, "%s", c.handle);
        entries.assign(c.script.begin(), c.script.end());
        seen.clear();
        s.alerts.clear();
        replay_save_form(c.guest);
        EXPECT_TRUE(entries.empty());
        EXPECT_EQ(fields(), c.fields);
        ASSERT_EQ(seen.size(), c.fields.size());
        // The reopened first field shows the text typed before Tab.
        EXPECT_EQ(seen.back().second, c.back_text);
        EXPECT_TRUE(s.alerts.empty());
        EXPECT_EQ(saved_files(), 0);
    }
}

TEST_F(PostGameTest, MenuCodes)
{
    menu_codes = {MENU_VIEW_PROFILE, MENU_PLAY_GAME};
    // The menu keeps running after MENU_VIEW_PROFILE; MENU_PLAY_GAME then ends it with the
    // play-again code, which the log records.
    EXPECT_EQ(do_replay_menu(), REPLAY_MENU_PLAY_AGAIN);
    EXPECT_NE(read_bytes("log.txt").find(" replay_menu launched\n  play again selected\n"), std::string::npos);
    menu_codes = {MENU_BACK};
    EXPECT_EQ(do_replay_menu(), REPLAY_MENU_LEAVE);
    menu_codes = {-1};   // the close button inside the menu
    EXPECT_EQ(do_replay_menu(), REPLAY_MENU_LEAVE);
    // The close press inside the menu is still set and would end the next menu at once.
    closeButtonClicked = 0;
    menu_codes = {MENU_SAVE_REPLAY};   // and inside the form
    // Close pressed in the form's first field also leaves the menu, with nothing written.
    entries = {{210, "Climber", 0, true}};
    EXPECT_EQ(do_replay_menu(), REPLAY_MENU_LEAVE);
    EXPECT_EQ(saved_files(), 0);
}

// A game whose save failed left no "last_game.vkr", or an older game's: "Watch Replay" says
// so and stays in the menu instead of playing nothing or another game.
TEST_F(PostGameTest, WatchReplayOfAnUnsavedGameSaysSo)
{
    struct Case {
        const char *what;
        void (*spoil)(const std::string &dir);
    } cases[] = {
        {"no file", [](const std::string &d) { remove((d + "last_game.vkr").c_str()); }},
        {"an older game's file", [](const std::string &d) {
             Treplay *other = make_replay(1, 2, 3);
             save_replay(d.c_str(), "last_game.vkr", other, other->size, 1);
             destroy_replay(other);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        make_last_game(980, 95, 30);
        c.spoil(dir);
        s.alerts.clear();
        // MENU_BACK is queued after the watch choice: the menu must stay after the alert and leave
        // only on MENU_BACK, and an empty queue shows both were used.
        menu_codes = {MENU_WATCH_REPLAY, MENU_BACK};
        EXPECT_EQ(do_replay_menu(), REPLAY_MENU_LEAVE);
        EXPECT_TRUE(menu_codes.empty());
        EXPECT_EQ(s.alerts, std::vector<std::string>{"No replay to watch.|This game could not be saved.|0|1"});
        EXPECT_NE(read_bytes("log.txt").find("  the game was not saved: no replay to watch"), std::string::npos);
    }
}

TEST_F(PostGameTest, WatchThenSaveStillSavesTheLastGame)
{
    // No profile at all, so the form opens with the name field.
    profile = nullptr;   // a guest without a profile
    BotBrain brain;
    brain.style = BOT_CLIMBER;
    brain.rng = 5;
    BotSettings classic;
    bot_play_game(brain, classic, 21, 3000);
    // The bot's game is saved as "last_game.vkr" and its checksum recorded, so the form takes that
    // file as this game's.
    ASSERT_EQ(save_replay(dir.c_str(), "last_game.vkr", demo, recorder.rec_pos + 2, 1), 0);
    uberChecksum = calc_replay_checksum(demo);
    // Kept now, so the expected file name does not depend on what playback leaves behind.
    const int score = demo->score, floor = demo->floor, combo = demo->combo;

    // "Watch Replay" leaves the menu; the game loop plays the game just saved, then opens
    // the menu again.
    menu_codes = {MENU_WATCH_REPLAY};
    EXPECT_EQ(do_replay_menu(), REPLAY_MENU_WATCH);
    EXPECT_NE(read_bytes("log.txt").find("  view replay selected"), std::string::npos);
    run_demo(last_game_path().c_str());
    // Playback reaching the game's last floor shows it ran to the end.
    EXPECT_EQ(game.player.level, floor); // the whole game was played back
    menu_codes = {MENU_SAVE_REPLAY, MENU_BACK};
    entries = {{210, "Climber", 0}, {250, nullptr, 0}, {290, nullptr, 0}};
    // post_game_menu resumes the same menu: it saves, then MENU_BACK leaves the game.
    EXPECT_EQ(post_game_menu(), GAME_LEAVE);
    EXPECT_TRUE(menu_codes.empty());
    const std::string log = read_bytes("log.txt");
    ASSERT_NE(log.find(" replay_menu launched"), std::string::npos);
    // The first and last launch lines are the same line, so the menu was not launched a second
    // time.
    EXPECT_EQ(log.find(" replay_menu launched"), log.rfind(" replay_menu launched")); // resumed, not new

    const std::string want = "Climber_" + std::to_string(score) + "_" + std::to_string(floor) + "_" + std::to_string(combo);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].second, want);
    // The bot's game keeps its own date, so the date check is skipped.
    expect_same_game(want + ".vkr", "Climber", "", false);
}

// A new post-game menu says so once its first frame is on the screen, the frame it then
// keeps showing.
TEST_F(PostGameTest, ANewMenuIsLoggedOnceShown)
{
    Tui_services services = ui_services();
    // No replacement, so the real menu runs and draws.
    services.replay_menu = nullptr;   // the menu itself
    set_ui_services(services);
    summary_scroller_message[0] = 0;
    // The menu settings are changed for this test and put back at its end.
    const Tmenu_params params = menu_params;
    menu_params = Tmenu_params();   // no bullet, the library's font
    menu_params.font = font;
    ui_test::Tshown_log lines;
    ui_test::shown_log = &lines;
    // Each presented frame is marked in the log lines, so a line can be tied to the frame it was
    // shown with.
    window_driver.present_frame = ui_test::present_marking;
    // Static, because a lambda without captures can serve as the tick function; the fifth tick
    // presses close and the menu leaves.
    static int ticks;
    ticks = 0;
    clock_driver.wait_for_tick = [] { if (++ticks == 5) closeButtonClicked = 1; };
    clear_to_color(screen, makecol(1, 2, 3));
    lines.begin();
    // The last frame before the menu; the launch line must not belong to it.
    const uint64_t before = lines.last;
    EXPECT_EQ(do_replay_menu(), REPLAY_MENU_LEAVE);
    lines.mark();
    ASSERT_TRUE(lines.logged(" replay_menu launched"));
    EXPECT_NE(lines.frame_of(" replay_menu launched"), before);
    // The launch line belongs to a frame the menu drew, and to the last one, which the menu then
    // keeps on screen.
    EXPECT_EQ(lines.frame_of(" replay_menu launched"), lines.last);
    ui_test::shown_log = nullptr;
    menu_params = params;
}

TEST_F(PostGameTest, BackgroundKeepsOnlyOddPixelsAndDrawsPanelAndBand)
{
    const int white = makecol(255, 255, 255), black = makecol(0, 0, 0);
    for (int pass = 0; pass < 2; pass++) {   // steady from frame to frame
        // Only the first pass starts from white; the second draws over the first's result, so the
        // checks show the picture is steady from frame to frame.
        if (pass == 0) clear_to_color(swap_screen, white);
        summary_scroller_message[0] = 0;
        replay_menu_callback();
    }
    BITMAP *b = swap_screen;
    // A pixel with odd x and odd y keeps its colour; a pixel with either coordinate even turns
    // black, as (300,401) and (301,400) show.
    EXPECT_EQ(getpixel(b, 301, 401), white);
    EXPECT_EQ(getpixel(b, 300, 401), black);
    EXPECT_EQ(getpixel(b, 301, 400), black);
    EXPECT_EQ(getpixel(b, 639, 479), white);
    EXPECT_EQ(getpixel(b, 1, 1), white);   // no band without a summary
    EXPECT_EQ(getpixel(b, 124, 144), StandInScreen::colour(DATA_PANEL_DIALOG));

    clear_to_color(b, white);
    snprintf(summary_scroller_message, sizeof summary_scroller_message, "SUMMARY");
    init_scroller(&summary_scroller, font, summary_scroller_message, 640, 30, -1);
    replay_menu_callback();
    // One callback moves the scroller to offset 638.
    EXPECT_EQ(summary_scroller.offset, 638);
    // Row 19 lies under one band and is darkened; row 15 lies under three and is darker still; row
    // 21 is outside the bands.
    EXPECT_LT(getr(getpixel(b, 1, 19)), 255);   // under one band
    EXPECT_LT(getr(getpixel(b, 1, 15)), getr(getpixel(b, 1, 19)));   // under three
    EXPECT_EQ(getpixel(b, 1, 21), white);
    summary_scroller_message[0] = 0;
}

} // namespace
