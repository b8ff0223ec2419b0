// The replay browser: the listing and its orders on real folders, one pass per input
// (cursor, offset, sort, folder, sounds, result), and the scroll-bar thumb.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "data/sort_panel.h"
#include "draw/screen.h"
#include "replay_screen_fixtures.h"
#include "shown_log.h"
#include "platform/control.h"
#include "platform/timer.h"
#include "records/options.h"
#include "ui/replay_browser.h"

using namespace screens;

namespace {

std::vector<std::string> names()
{
    std::vector<std::string> v;
    for (int i = 0; i < num_vkr_files; i++) v.push_back(get_filename(vkr_file_list[i].full_path.c_str()));
    return v;
}

int count_lines_with(const std::string &text, const std::string &needle)
{
    int n = 0;
    for (size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) n++;
    return n;
}

class BrowserTest : public ScreenFixture {
protected:
    Treplay_browser b{};   // the listing tests never open it: TearDown frees no stray replay
    // The browser writes the folder it moves into back into this buffer, so the Enter and F1 tests
    // read it after a pass to see where the browser went.
    char path[REPLAY_PATH_SIZE];

    // Frees whatever replay the cursor still holds and empties the global listing, so the next
    // test starts from num_vkr_files 0 with no record left over.
    void TearDown() override
    {
        destroy_replay(b.rep);
        b.rep = nullptr;
        clear_file_list();
        ScreenFixture::TearDown();
    }

    // The mixed folder of the listing tests.
    void make_mixed_folder()
    {
        // Builds, besides "..", two folders, three current replays with distinct values, one with
        // a damaged checksum, two whose header version is altered, a .vkr file that is not a
        // replay, and a real replay under a .txt name that must not be listed.
        make_dir(dir + "sub");
        make_dir(dir + "-old");
        // The three numbers are the score, combo and floor that sorts 2, 3 and 4 order by; b.vkr
        // written with 40 in BrowserPassTest loads with score 40.
        write_replay(dir, "last_game.vkr", 500, 40, 10);
        write_replay(dir, "X.VKR", 900, 20, 30);
        write_replay(dir, "broken.vkr", 300, 60, 5);
        std::string bytes = read_bytes(dir + "broken.vkr");
        bytes[12] ^= 0x55;   // inside the name: the checksum no longer matches
        write_bytes(dir + "broken.vkr", bytes);
        write_replay(dir, "old130.vkr", 700, 70, 70);
        bytes = read_bytes(dir + "old130.vkr");
        // Overwrites three bytes at offset 3 with "130", which the listing then reports as that
        // file's version and logs as a wrong header version.
        bytes.replace(3, 3, "130");
        write_bytes(dir + "old130.vkr", bytes);
        write_replay(dir, "old001.vkr", 800, 80, 80);
        bytes = read_bytes(dir + "old001.vkr");
        bytes.replace(3, 3, "001");
        write_bytes(dir + "old001.vkr", bytes);
        // Its first bytes are not a replay's, so the scan logs one "wrong first 3 bytes" line and
        // leaves it out of every order below.
        write_bytes(dir + "notreplay.vkr", "hello, not a replay at all");
        write_replay(dir, "notes.txt", 999, 99, 99);
    }

    void open_browser(const std::string &folder, int page_size = 3)
    {
        // snprintf truncates a folder longer than REPLAY_PATH_SIZE and always ends the buffer with
        // a terminator.
        snprintf(path, sizeof path, "%s", folder.c_str());
        // page_size is the number of visible rows; the default 3 is what makes the offset cases in
        // CursorKeys scroll.
        init_replay_browser(&b, path, page_size);
    }
    void pass(int key = 0, int joy = 0)
    {
        // The scancode goes in the high byte of the queued key with the low byte zero; a key of 0
        // queues nothing and only runs a pass.
        if (key) s.keys.push_back(key << 8);
        replay_browser_pass(&b, joy);
    }
};

// In every sort ".." comes first, then the folders by name, then the replays. Sort 1 orders by
// name regardless of case (X.VKR after old130.vkr), sort 2 by score descending (900, 500, 300),
// sorts 3 and 4 by combo and floor ascending (20, 40, 60 and 5, 10, 30). The two files with
// another version come last, in name order.
TEST_F(BrowserTest, ListingKeepsFoldersAndReplaysInEachOrder)
{
    make_mixed_folder();
    struct Case {
        int sort;
        std::vector<std::string> order;
    } cases[] = {
        {1, {"..", "-old", "sub", "broken.vkr", "last_game.vkr", "old001.vkr", "old130.vkr", "X.VKR"}},
        {2, {"..", "-old", "sub", "X.VKR", "last_game.vkr", "broken.vkr", "old001.vkr", "old130.vkr"}},
        {3, {"..", "-old", "sub", "X.VKR", "last_game.vkr", "broken.vkr", "old001.vkr", "old130.vkr"}},
        {4, {"..", "-old", "sub", "broken.vkr", "last_game.vkr", "X.VKR", "old001.vkr", "old130.vkr"}},
    };
    for (const Case &c : cases) {
        options.sort_method = c.sort;
        update_file_list(dir.c_str());
        EXPECT_EQ(names(), c.order) << "sort " << c.sort;
        for (int i = 0; i < num_vkr_files; i++) {
            const Treplay_post &p = vkr_file_list[i];
            std::string n = get_filename(p.full_path.c_str());
            EXPECT_EQ(p.full_path, dir + n);
            // The first three entries are the folders in every sort, ".." included.
            EXPECT_EQ(p.directory, i < 3) << n;
            EXPECT_EQ(p.parent, n == "..") << n;
            // Only the two altered files carry a version number here; every other entry reads 0.
            EXPECT_EQ(p.version, n == "old130.vkr" ? 130 : (n == "old001.vkr" ? 1 : 0)) << n;
        }
    }
}

// Scores at both ends of the int range must still come out in descending order, and the two scores
// of 0 tie and fall back to name order, so zero.vkr stays before zero2.vkr.
TEST_F(BrowserTest, SortByValueReadsEachFileOnceAndStaysConsistent)
{
    write_replay(dir, "max.vkr", INT_MAX, 1, 1);
    write_replay(dir, "min.vkr", INT_MIN, 1, 1);
    write_replay(dir, "zero.vkr", 0, 1, 1);
    write_replay(dir, "minus.vkr", -1, 1, 1);
    write_replay(dir, "zero2.vkr", 0, 1, 1);
    remove("log.txt");
    options.sort_method = 2;
    update_file_list(dir.c_str());
    EXPECT_EQ(names(), (std::vector<std::string>{"..", "max.vkr", "zero.vkr", "zero2.vkr", "minus.vkr", "min.vkr"}));
    // One ":score=" line per replay shows each header is read once per scan, not again on every
    // comparison of the sort.
    EXPECT_EQ(count_lines_with(read_bytes("log.txt"), ":score="), 5);
    // Checks my_strcmp over every pair: zero on an entry with itself, negative exactly when the
    // first entry is listed earlier, and the reverse call agreeing, so the comparator matches the
    // listing it produced.
    for (int i = 0; i < num_vkr_files; i++)
        for (int j = 0; j < num_vkr_files; j++) {
            int a = my_strcmp(&vkr_file_list[i], &vkr_file_list[j]);
            int c = my_strcmp(&vkr_file_list[j], &vkr_file_list[i]);
            if (i == j) EXPECT_EQ(a, 0);
            else EXPECT_TRUE((a < 0) == (i < j) && (c < 0) == (j < i)) << i << " " << j;
        }
}

// A rescan reads each file's header once: one log line a file, older versions included.
TEST_F(BrowserTest, RescanLogsOneLineAFile)
{
    make_mixed_folder();
    struct Case {
        int sort;
        int value_lines, version_lines, header_lines;
    } cases[] = {{1, 0, 2, 1}, {2, 3, 2, 1}, {3, 3, 2, 1}, {4, 3, 2, 1}};
    // Indexed by the sort number; entries 0 and 1 are never used.
    const char *value_line[] = {"", "", ":score=", ":combo=", ":floor="};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sort);
        remove("log.txt");
        options.sort_method = c.sort;
        update_file_list(dir.c_str());
        const std::string log = read_bytes("log.txt");
        if (c.sort > 1) {
            EXPECT_EQ(count_lines_with(log, value_line[c.sort]), c.value_lines);
        }
        EXPECT_EQ(count_lines_with(log, "has wrong header version"), c.version_lines);
        EXPECT_EQ(count_lines_with(log, "has wrong first 3 bytes"), c.header_lines);
        // Counting every newline proves the scan writes no other lines than these three kinds.
        EXPECT_EQ(count_lines_with(log, "\n"), c.value_lines + c.version_lines + c.header_lines);
    }
}

// 1100 copies plus a.vkr and ".." exceed the cap, and the listing stops at 1024 entries.
TEST_F(BrowserTest, ListingHoldsAtMost1024Entries)
{
    write_replay(dir, "a.vkr", 1, 1, 1);
    const std::string bytes = read_bytes(dir + "a.vkr");
    for (int i = 0; i < 1100; i++) write_bytes(dir + "r" + std::to_string(i) + ".vkr", bytes);
    update_file_list(dir.c_str());
    EXPECT_EQ(num_vkr_files, 1024);
    // Clearing resets the count and empties the stored paths, so no name from the last scan stays
    // in slot 0.
    clear_file_list();
    EXPECT_EQ(num_vkr_files, 0);
    EXPECT_TRUE(vkr_file_list[0].full_path.empty());
}

// A full listing holds the first entries the folder gives, those a scan to the end keeps.
TEST_F(BrowserTest, AFullListingHoldsTheFoldersFirstEntries)
{
    write_replay(dir, "a.vkr", 1, 1, 1);
    const std::string bytes = read_bytes(dir + "a.vkr");
    for (int i = 0; i < 1100; i++) write_bytes(dir + "r" + std::to_string(i) + ".vkr", bytes);
    // The .txt files lie among the replays in directory order without taking any of the 1024
    // places.
    for (int i = 0; i < 20; i++) write_bytes(dir + "notes" + std::to_string(i) + ".txt", "not listed");
    std::vector<std::string> first;
    DIR *d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr);
    // Replays the scan's own walk: every readdir entry except "." and the .txt files, ".."
    // included, kept until MAX_VKR_FILES are taken.
    while (dirent *e = readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n.find(".txt") == std::string::npos && first.size() < MAX_VKR_FILES) first.push_back(n);
    }
    closedir(d);
    for (int sort = 1; sort <= 4; sort++) {
        SCOPED_TRACE(sort);
        options.sort_method = sort;
        update_file_list(dir.c_str());
        std::vector<std::string> listed = names();
        // Both sides are sorted by name, so the check is on which entries were kept, whatever the
        // sort method put first.
        std::sort(listed.begin(), listed.end());
        std::sort(first.begin(), first.end());
        EXPECT_EQ(listed, first);
    }
}

// Folder: "..", "a.vkr" .. "e.vkr" (scores 50..10), a broken "f.vkr".
class BrowserPassTest : public BrowserTest {
protected:
    // Six replays plus ".." make seven entries, with a.vkr through e.vkr scoring 50, 40, 30, 20
    // and 10 and f.vkr a damaged copy of e.vkr.
    void SetUp() override
    {
        BrowserTest::SetUp();
        const char *files[] = {"a.vkr", "b.vkr", "c.vkr", "d.vkr", "e.vkr"};
        for (int i = 0; i < 5; i++) write_replay(dir, files[i], 50 - 10 * i, 5, 5);
        std::string bytes = read_bytes(dir + "e.vkr");
        bytes[12] ^= 0x55;   // a damaged checksum: listed, never loaded
        write_bytes(dir + "f.vkr", bytes);
        open_browser(dir);
        // The first pass performs the scan, so the listing exists before any test moves the
        // cursor.
        pass();
        ASSERT_EQ(num_vkr_files, 7);
        // Only the sounds a test itself causes are left to compare.
        s.sounds.clear();
    }
    void move_to(int cursor, int offset)
    {
        // Cursor and offset are set directly; the following pass loads the replay under the new
        // cursor, and its sounds are dropped.
        b.curr_file_id = cursor;
        b.offset = offset;
        pass();
        s.sounds.clear();
    }
};

TEST_F(BrowserPassTest, CursorKeys)
{
    // With 3 rows, the offset keeps the cursor on the page. Up from 3 with offset 3 gives cursor 2
    // and offset 2. Down from 2 with offset 0 gives cursor 3 and offset 1, that is 3 - 3 + 1.
    // Blocked moves still pull the offset into range: Up at 0 with offset 1 gives offset 0, and
    // Down at 6 with offset 2 gives offset 4, that is 6 - 3 + 1. A move plays sound 1; a blocked
    // key plays none.
    struct Case {
        const char *what;
        int cursor, offset, key;
        int want_cursor, want_offset;
        std::vector<int> sounds;
    } cases[] = {
        {"Up at 0", 0, 1, KEY_UP, 0, 0, {}},
        {"Up", 3, 3, KEY_UP, 2, 2, {1}},
        {"Up inside the page", 3, 2, KEY_UP, 2, 2, {1}},
        {"Down", 1, 0, KEY_DOWN, 2, 0, {1}},
        {"Down past the page", 2, 0, KEY_DOWN, 3, 1, {1}},
        {"Down at the end", 6, 2, KEY_DOWN, 6, 4, {}},
        {"other key", 2, 0, KEY_Q, 2, 0, {}},
    };
    for (const Case &c : cases) {
        move_to(c.cursor, c.offset);
        pass(c.key);
        EXPECT_EQ(b.curr_file_id, c.want_cursor) << c.what;
        EXPECT_EQ(b.offset, c.want_offset) << c.what;
        EXPECT_EQ(s.sounds, c.sounds) << c.what;
        EXPECT_EQ(b.done, 0) << c.what;
    }
}

TEST_F(BrowserPassTest, SortKeysRescanWithoutSound)
{
    // Each sort key sets the method (S, C and F for sorts 2, 3 and 4, N back to 1) and only flags
    // a rescan, which the next pass carries out and clears.
    const std::pair<int, int> keys[] = {{KEY_S, 2}, {KEY_C, 3}, {KEY_F, 4}, {KEY_N, 1}};
    for (auto k : keys) {
        pass(k.first);
        EXPECT_EQ(options.sort_method, k.second);
        EXPECT_EQ(b.need_to_update, 1);
        pass();
        EXPECT_EQ(b.need_to_update, 0);
    }
    pass(KEY_S);
    pass();
    // After the score sort, a.vkr with 50 is the first replay after "..".
    EXPECT_EQ(get_filename(vkr_file_list[1].full_path.c_str()), std::string("a.vkr"));
    EXPECT_TRUE(s.sounds.empty());
}

TEST_F(BrowserPassTest, EnterChoosesOnlyALoadedReplay)
{
    // The damaged f.vkr loads no replay, so Enter plays sound 0 but leaves done at 0.
    move_to(6, 4);   // f.vkr, broken
    EXPECT_EQ(b.rep, nullptr);
    pass(KEY_ENTER);
    EXPECT_EQ(b.done, 0);
    EXPECT_EQ(s.sounds, std::vector<int>{0});
    move_to(2, 0);   // b.vkr
    ASSERT_NE(b.rep, nullptr);
    // Space chooses like Enter, and the chosen record is the one move_to loaded for b.vkr.
    pass(KEY_SPACE);
    EXPECT_EQ(b.done, 1);
    EXPECT_EQ(b.rep->score, 40);
    EXPECT_EQ(s.sounds, std::vector<int>{0});
}

// The cursor's replay is read when the entry under the cursor is new or the folder was
// read again, not on every pass: a damaged one logs once, however long the cursor rests.
TEST_F(BrowserPassTest, TheCursorsReplayIsReadOnceWhileTheCursorRests)
{
    remove("log.txt");
    // Resting for 500 passes on f.vkr logs one checksum line. Moving away and back logs a second,
    // and a rescan with the cursor still on f.vkr logs a third, so each read comes from a changed
    // cursor or a new listing.
    struct Step {
        const char *what;
        int cursor;   // -1: a key instead of a move
        int key;
        int passes;
        int checksum_lines;   // in the log so far
    } steps[] = {
        {"resting on the damaged f.vkr", 6, 0, 500, 1},
        {"moved away and back", 5, 0, 1, 1},
        {"back on f.vkr", 6, 0, 300, 2},
        {"a rescan (sort by name again)", -1, KEY_N, 300, 3},
    };
    for (const Step &st : steps) {
        SCOPED_TRACE(st.what);
        // Only the cursor is set here; the passes that follow do the read.
        if (st.cursor >= 0) b.curr_file_id = st.cursor;
        else pass(st.key);
        for (int i = 0; i < st.passes; i++) pass();
        // Every entry except the damaged f.vkr at index 6 holds a record.
        EXPECT_EQ(b.rep == nullptr, b.curr_file_id == 6);
        EXPECT_EQ(count_lines_with(read_bytes("log.txt"), "Checksum failed for "), st.checksum_lines);
    }
    // A good replay stays the same record while the cursor rests, and a changed file is
    // shown once the cursor comes back to it.
    move_to(1, 0);   // a.vkr, 50
    Treplay *held = b.rep;
    ASSERT_NE(held, nullptr);
    for (int i = 0; i < 10; i++) pass();
    // The same record is kept while the cursor rests, with no new read and no new allocation.
    EXPECT_EQ(b.rep, held);
    // The rewrite shows only after moving away and back, which forces a read of the new file.
    write_replay(dir, "a.vkr", 77, 5, 5);
    move_to(2, 0);
    move_to(1, 0);
    ASSERT_NE(b.rep, nullptr);
    EXPECT_EQ(b.rep->score, 77);
}

TEST_F(BrowserPassTest, EnterOnFoldersGivesOneCanonicalSeparator)
{
    make_dir(dir + "sub");
    // A rescan by name puts the new folder "sub" at index 1, right after "..".
    pass(KEY_N);
    move_to(1, 0);
    ASSERT_EQ(get_filename(vkr_file_list[1].full_path.c_str()), std::string("sub"));
    pass(KEY_ENTER);
    // The folder's name is joined with exactly one "/" and the cursor goes back to 0; the next
    // pass lists sub, whose only entry is "..".
    EXPECT_EQ(std::string(path), dir + "sub/");
    EXPECT_EQ(b.curr_file_id, 0);
    pass();
    ASSERT_GE(num_vkr_files, 1);
    EXPECT_EQ(vkr_file_list[0].parent, 1);
    pass(KEY_ENTER);   // ".." of sub
    // Entering ".." gives back the exact folder string it started from; each Enter plays sound 0.
    EXPECT_EQ(std::string(path), dir);
    EXPECT_EQ(s.sounds, (std::vector<int>{0, 0}));
}

TEST_F(BrowserPassTest, DeleteAsksAndRemovesOnYes)
{
    // Nothing is offered for a damaged replay: no question and no sound.
    move_to(6, 4);   // broken: not offered
    pass(KEY_DEL);
    EXPECT_TRUE(s.alerts.empty());
    EXPECT_TRUE(s.sounds.empty());
    move_to(1, 0);   // a.vkr
    // Answer 0 to the question keeps the file, and answer -1 removes it; the test names the
    // removal answer the yes.
    s.alert_answers = {0};
    pass(KEY_DEL);
    ASSERT_EQ(s.alerts.size(), 1u);
    EXPECT_EQ(s.alerts[0], "Really delete replay?|WARNING: It will be gone forever.|1|0");
    EXPECT_TRUE(exists(dir + "a.vkr"));
    s.alert_answers = {-1};
    pass(KEY_DEL);
    EXPECT_FALSE(exists(dir + "a.vkr"));
    EXPECT_EQ(s.sounds, (std::vector<int>{0, 0}));
    pass();
    // After the rescan, six entries remain.
    EXPECT_EQ(num_vkr_files, 6);
}

// With the only replay deleted, the listing shrinks to ".." alone, and the cursor on row 1 must
// come back to 0 so it still points at an entry.
TEST_F(BrowserTest, DeletingTheOnlyReplayLeavesTheCursorOnParent)
{
    write_replay(dir, "only.vkr", 1, 1, 1);
    open_browser(dir);
    pass();
    b.curr_file_id = 1;
    pass();
    ASSERT_NE(b.rep, nullptr);
    s.alert_answers = {-1};
    pass(KEY_DEL);
    pass();
    EXPECT_EQ(num_vkr_files, 1);
    EXPECT_EQ(b.curr_file_id, 0);
    EXPECT_EQ(vkr_file_list[0].parent, 1);
}

// Only regular files are listed: a FIFO or a device named like a replay is not.
TEST_F(BrowserTest, FifosAndDevicesNamedLikeReplaysAreNotListed)
{
    // If the scan ever opened the FIFO and blocked, SIGALRM's default action would end the run
    // after 10 seconds; alarm(0) cancels it.
    alarm(10);   // a blocked open ends the run rather than holding it
    write_replay(dir, "kept.vkr", 500, 40, 10);
    ASSERT_EQ(mkfifo((dir + "fifo.vkr").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir + "zero.vkr").c_str()), 0);
    // The link to a regular file is listed and the link to a device is not, so the regular-file
    // check is made on what the link points to.
    ASSERT_EQ(symlink((dir + "kept.vkr").c_str(), (dir + "link.vkr").c_str()), 0);
    options.sort_method = 1;
    update_file_list(dir.c_str());
    EXPECT_EQ(names(), (std::vector<std::string>{"..", "kept.vkr", "link.vkr"}));
    alarm(0);
}

// A replay is known by its name's last extension, "vkr" in any case; a name beyond ASCII
// is read as its bytes.
TEST_F(BrowserTest, ReplaysAreKnownByTheNamesLastExtension)
{
    // A name counts only when its last extension is vkr in any case: h.tar.vkr counts, while
    // c.vkr.txt, dvkr, e.vkrx and f.vk do not.
    for (const char *name : {"a.VKR", "b.Vkr", "h.tar.vkr", "\xE9t\xE9.vkr", "c.vkr.txt", "dvkr", "e.vkrx", "f.vk"})
        write_replay(dir, name, 500, 40, 10);
    // A folder named like a replay is listed as a folder, and the file inside it plays no part in
    // this listing.
    make_dir(dir + "g.vkr");
    write_replay(dir + "g.vkr/", "inside", 500, 40, 10);
    options.sort_method = 1;
    update_file_list(dir.c_str());
    // The name whose first byte lies above ASCII sorts after every ASCII letter, so names are
    // compared as bytes in unsigned order.
    EXPECT_EQ(names(), (std::vector<std::string>{"..", "g.vkr", "a.VKR", "b.Vkr", "h.tar.vkr", "\xE9t\xE9.vkr"}));
}

TEST_F(BrowserTest, EmptyListingHoldsNoReplay)
{
    // A folder that does not exist lists nothing, not even "..", and Down, Enter and Del must all
    // leave the browser untouched.
    open_browser(dir + "missing/");
    pass(KEY_DOWN);
    EXPECT_EQ(num_vkr_files, 0);
    EXPECT_EQ(b.curr_file_id, 0);
    EXPECT_EQ(b.rep, nullptr);
    pass(KEY_ENTER);
    pass(KEY_DEL);
    EXPECT_EQ(b.done, 0);
    EXPECT_TRUE(s.alerts.empty());
}

TEST_F(BrowserPassTest, F1MovesToTheSelectedFolder)
{
    make_dir(dir + "picked");
    write_replay(dir + "picked/", "p.vkr", 1, 1, 1);
    move_to(2, 0);
    // The folder selector is scripted to return a file path; the browser keeps only its folder
    // part, ending in "/".
    s.selector_leaves = dir + "picked/p.vkr";
    pass(KEY_F1);
    // Moving to another folder frees the record of the replay that was under the cursor.
    EXPECT_EQ(b.rep, nullptr);
    ASSERT_EQ(s.selector_calls.size(), 1u);
    EXPECT_EQ(s.selector_calls[0], "Select a new folder and press OK.|vkr|1024|400x400|" + dir);
    EXPECT_EQ(std::string(path), dir + "picked/");
    EXPECT_EQ(b.curr_file_id, 0);
    EXPECT_EQ(s.sounds, std::vector<int>{0});
    pass();
    // The picked folder lists ".." and p.vkr.
    EXPECT_EQ(num_vkr_files, 2);
}

TEST_F(BrowserPassTest, EscapeLeavesWithoutAReplay)
{
    move_to(1, 0);
    ASSERT_NE(b.rep, nullptr);
    pass(KEY_ESC);
    // Escape sets done to -1 and frees the record under the cursor, so nothing is chosen.
    EXPECT_EQ(b.done, -1);
    EXPECT_EQ(b.rep, nullptr);
    EXPECT_EQ(s.sounds, std::vector<int>{0});
}

TEST_F(BrowserPassTest, JoystickHeldAtEntryWaitsThenRepeatsEvery20Passes)
{
    // Ten rows keep every move below inside the first page.
    open_browser(dir, 10);
    std::vector<int> cursor;
    for (int i = 0; i < 5; i++) {   // held since before the browser opened
        pass(0, CTRL_DOWN);
        cursor.push_back(b.curr_file_id);
    }
    // A direction held since before the browser opened is ignored until it is released.
    EXPECT_EQ(cursor, std::vector<int>(5, 0));
    pass(0, 0);
    std::vector<int> moves;
    for (int i = 0; i < 45; i++) {
        int before = b.curr_file_id;
        pass(0, CTRL_DOWN);
        if (b.curr_file_id != before) moves.push_back(i);
    }
    // After a release, the first held pass moves at once and the hold repeats on the 20th and 40th
    // passes: three moves in 45 passes.
    EXPECT_EQ(moves, (std::vector<int>{0, 20, 40}));
    pass(0, 0);
    // The three moves put the cursor on index 3, d.vkr, and the jump input chooses it.
    pass(0, CTRL_JUMP);   // on d.vkr now
    EXPECT_EQ(b.done, 1);
}

TEST(ReplayThumb, FillsTheTrackWhenAllEntriesFit)
{
    // The track is 266 long. When all entries fit, or there are none at all, the thumb spans 0 to
    // 266. Otherwise its ends come from offset and offset plus page over the entries, truncated:
    // with 100 entries, 13 rows and offset 10, 10 * 266 / 100 gives 26 and 23 * 266 / 100 gives
    // 61.
    struct Case {
        int entries, max_posts, offset, top, bottom;
    } cases[] = {
        {0, 13, 0, 0, 266},  {5, 13, 0, 0, 266},    {13, 13, 0, 0, 266},
        {26, 13, 0, 0, 133}, {26, 13, 13, 133, 266}, {100, 13, 10, 26, 61},
    };
    for (const Case &c : cases) {
        int top = -1, bottom = -1;
        replay_thumb(c.entries, c.max_posts, c.offset, &top, &bottom);
        EXPECT_EQ(top, c.top) << c.entries << "/" << c.offset;
        EXPECT_EQ(bottom, c.bottom) << c.entries << "/" << c.offset;
    }
}

TEST(ReplayBrowserSlide, RestsAt29AndLeavesPast499)
{
    int y = 500, passes = 0;
    while (passes < 100 && replay_browser_slide(y, 25) != y) y = replay_browser_slide(y, 25), passes++;
    EXPECT_EQ(y, 29);
    EXPECT_EQ(replay_browser_shade(29), 157);
    while (y <= 499) y = replay_browser_slide(y, 510);
    EXPECT_EQ(y, 501);
    EXPECT_EQ(replay_browser_shade(501), 0);
}

// The whole modal loop, display-less, on the stand-in data file.
class BrowserLoopTest : public BrowserPassTest {
protected:
    StandInScreen stand_in;
    Tcontrol c{};
    void SetUp() override
    {
        BrowserPassTest::SetUp();
        // Installed here and removed in TearDown, it lets the whole modal loop draw with no
        // display.
        stand_in.install();
        // Reset so a close left by an earlier test cannot end this loop at once.
        closeButtonClicked = 0;
        init_control(&c);
        // With the joystick off, only the scripted keys drive the loop.
        c.use_joy = 0;
        snprintf(path, sizeof path, "%s", dir.c_str());
    }
    void TearDown() override
    {
        closeButtonClicked = 0;
        stand_in.remove();
        BrowserPassTest::TearDown();
    }
};

TEST_F(BrowserLoopTest, ReturnsTheChosenReplayOrNone)
{
    FONT *before = font;
    // The key buffer is emptied at entry: a stale key does nothing.
    s.keys = {KEY_ESC << 8};
    // The stale Escape is thrown away at entry, and Down then Enter choose row 1, which is a.vkr.
    input_driver.clear_keybuf = [] { script->keys.clear(); script->keys = {KEY_DOWN << 8, KEY_ENTER << 8}; };
    Treplay *r = replay_selector(&c, path);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->score, 50);   // a.vkr
    destroy_replay(r);
    // The loop gives back the font it had on entry and empties the listing on the way out.
    EXPECT_EQ(font, before);
    EXPECT_EQ(num_vkr_files, 0);

    input_driver.clear_keybuf = [] { script->keys = {KEY_ESC << 8}; };
    // Escape returns no replay and leaves the path as it was.
    EXPECT_EQ(replay_selector(&c, path), nullptr);
    EXPECT_EQ(std::string(path), dir);
    EXPECT_EQ(font, before);
}

// The menu's Enter that chose "Load Replay", still down as the browser opens, and its
// repeats in the key buffer: none of them enters the parent folder on the cursor's row.
TEST_F(BrowserLoopTest, TheOpeningEnterAndItsRepeatsDoNothing)
{
    // Static so the captureless lambdas below can reach them.
    static int rests, ticks;
    rests = ticks = 0;
    // Marks Enter as still held, as it would be when the browser opens right after the menu's key.
    key[KEY_ENTER] = 1;
    input_driver.clear_keybuf = [] { script->keys.clear(); };
    // Each rest queues another Enter repeat while the key is held, and releases it after five
    // rests.
    clock_driver.rest = [](int) {
        if (key[KEY_ENTER]) script->keys.push_back(KEY_ENTER << 8 | '\r');
        if (++rests >= 5) key[KEY_ENTER] = 0;
    };
    clock_driver.wait_for_tick = [] {
        if (key[KEY_ENTER]) script->keys.push_back(KEY_ENTER << 8 | '\r');
        if (++ticks == 4) script->keys.push_back(KEY_ESC << 8);
        // A last guard: the final check fails if Escape on the fourth tick did not already end the
        // loop.
        if (ticks > 1000) closeButtonClicked = 1;
    };
    EXPECT_EQ(replay_selector(&c, path), nullptr);
    EXPECT_EQ(std::string(path), dir);
    EXPECT_EQ(key[KEY_ENTER], 0);
    EXPECT_EQ(closeButtonClicked, 0);
}

TEST_F(BrowserLoopTest, TheCloseButtonReturnsTheCursorsReplay)
{
    // Two Downs move the cursor to index 2, b.vkr, scoring 40.
    input_driver.clear_keybuf = [] { script->keys = {KEY_DOWN << 8, KEY_DOWN << 8}; };
    static int idle;
    idle = 0;
    clock_driver.wait_for_tick = [] {   // a pass after the last key, the window closes
        // On the second tick with the queue empty the window is closed, and the loop returns the
        // replay under the cursor instead of none.
        if (script->keys.empty() && ++idle == 2) closeButtonClicked = 1;
    };
    Treplay *r = replay_selector(&c, path);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->score, 40);   // b.vkr
    destroy_replay(r);
}

// The browser says it is open once its first frame shows, and a move once the frame that
// shows it is on the screen: the frame the browser then rests on.
TEST_F(BrowserLoopTest, ItsLinesComeAfterTheirFrames)
{
    ui_test::Tshown_log lines;
    ui_test::shown_log = &lines;
    window_driver.present_frame = ui_test::present_marking;
    // Sixty empty keys keep the cursor still while the panel slides in, then a single Down
    // follows.
    input_driver.clear_keybuf = [] {   // no key while the panel slides in, then Down
        script->keys.assign(60, 0);
        script->keys.push_back(KEY_DOWN << 8);
    };
    static int ticks;
    ticks = 0;
    clock_driver.wait_for_tick = [] { if (++ticks == 75) closeButtonClicked = 1; };
    lines.begin();
    const uint64_t before = lines.last;
    Treplay *r = replay_selector(&c, path);
    lines.mark();
    destroy_replay(r);
    ASSERT_TRUE(lines.logged("  browser open"));
    // The open line belongs to a frame drawn after the one the log held at the start.
    EXPECT_NE(lines.frame_of("  browser open"), before);
    ASSERT_TRUE(lines.logged("  browser on row 1"));
    // The move's line is tied to the last frame shown, the one the browser rests on.
    EXPECT_EQ(lines.frame_of("  browser on row 1"), lines.last);
    ui_test::shown_log = nullptr;
}

TEST_F(BrowserLoopTest, PanelShowsTheThumbAndCursorBar)
{
    update_file_list(dir.c_str());
    BITMAP *b = swap_screen;
    const int white = makecol(255, 255, 255);
    clear_to_color(b, white);
    // With cursor 2, offset 1 and 3 rows, the cursor's bar falls on the second visible line. The
    // list is drawn at 120, 25, with its rows starting 32 below y.
    draw_replay_selector(b, nullptr, vkr_file_list, 2, 1, 3, 120, 25);
    int top, bottom;
    replay_thumb(7, 3, 1, &top, &bottom);
    // The thumb's track runs at x 420, 32 below y, and is checked one pixel inside the thumb's top
    // and two below its bottom.
    EXPECT_NE(getpixel(b, 420, 25 + 32 + top + 1), white);   // inside the thumb
    EXPECT_EQ(getpixel(b, 420, 25 + 32 + bottom + 2), white);
    const int fh = text_height(font);
    EXPECT_NE(getpixel(b, 128, 25 + 32 + fh + 1), white);    // the cursor's bar, second line
    EXPECT_EQ(getpixel(b, 128, 25 + 32 + 1), white);
    // A corner of the large panel lies 15 to the left of and above the list's origin.
    EXPECT_EQ(getpixel(b, 120 - 15 + 2, 25 - 15 + 2), StandInScreen::colour(DATA_PANEL_LARGE));
    // the name's marker on its ring's place of the sort panel, at x + 307, y + 260
    EXPECT_EQ(getpixel(b, 120 + 307 + SORT_RING_X[0] + 1, 25 + 260 + SORT_RING_Y[0] + 1),
              StandInScreen::colour(DATA_SORT_NAME));
}

} // namespace

// Run as another user: a replay file that does not open at all is listed all the same (it
// shows as broken, sorting as a score of 0), with the log's line for it.
TEST_F(BrowserTest, AReplayThatDoesNotOpenIsListed)
{
    // Only root can switch to another user, and root itself reads every file, so the test needs
    // both.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    write_replay(dir, "locked.vkr", 500, 40, 10);
    write_replay(dir, "open.vkr", 500, 40, 10);
    ASSERT_EQ(chmod((dir + "locked.vkr").c_str(), 0000), 0);
    // Opens the folder to every user, so the other user can list it.
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    remove("log.txt");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child gives up its identity and exits with 100 if it cannot; the parent keeps root
        // for the checks.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
        options.sort_method = 2;
        update_file_list(dir.c_str());
        // The child reports its result only through its exit code; locked.vkr, which scores as 0,
        // follows open.vkr.
        _exit(names() == std::vector<std::string>{"..", "open.vkr", "locked.vkr"} ? 0 : 101);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "100: no other user; 101: not listed as expected";
    const std::string log = read_bytes("log.txt");
    // The log file is shared with the child, so its lines show here: one failed open and one score
    // read.
    EXPECT_EQ(count_lines_with(log, "Couldn't open " + dir + "locked.vkr\n"), 1) << log;
    EXPECT_EQ(count_lines_with(log, dir + "open.vkr:score=500\n"), 1) << log;
}

// Run as another user (root reads and writes every folder): a folder that cannot be read
// still lists "..", and a folder that cannot be read or written never becomes the replay
// folder.
TEST_F(BrowserTest, UnreadableOrUnwritableFolderKeepsTheWayBackAndIsNotEntered)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    const struct {
        const char *name;
        mode_t mode;
        bool enters;
    } cases[] = {
        {"locked", 0000, false},
        {"open", 0777, true},
        {"readonly", 0555, false},
    };
    for (const auto &c : cases) {
        make_dir(dir + c.name);
        ASSERT_EQ(chmod((dir + c.name).c_str(), c.mode), 0);
    }
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
        // An unreadable folder still lists "..", the way back out.
        update_file_list((dir + "locked/").c_str());
        if (num_vkr_files != 1 || !vkr_file_list[0].parent) _exit(101);
        int k = 0;
        for (const auto &c : cases) {
            // The browser is reopened and the folder rescanned by name for each case, so the
            // cursor starts from a fresh listing.
            open_browser(dir);
            pass(KEY_N);
            int at = -1;
            for (int i = 0; i < num_vkr_files; i++)
                if (vkr_file_list[i].full_path == dir + c.name) at = i;
            if (at < 0) _exit(110 + k);
            b.curr_file_id = at;
            b.offset = 0;
            pass(KEY_ENTER);
            // Only the folder that can be both read and written is entered; for the others the
            // path stays on dir.
            if (std::string(path) != (c.enters ? dir + c.name + "/" : dir)) _exit(120 + k);
            k++;
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "100: no other user; 101: no \"..\" in the locked folder; "
                                         "11x: case x not listed; 12x: case x entered wrongly";
    // The refusal is logged, naming both the folder and the one the browser stays in.
    EXPECT_NE(read_bytes(dir + "log.txt").find("   cannot read and write " + dir + "locked/, staying in " + dir),
              std::string::npos);
}
