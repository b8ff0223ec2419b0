// The log and the fixed paths.
#include <gtest/gtest.h>

#include "platform/directories.h"
#include "temp_dir.h"
#include "app/globals.h"

#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The tests use names relative to the current directory; read_log returns log.txt's whole content
// as one string.
class LogDir : public InTempDir {
protected:
    static std::string read_log()
    {
        std::ifstream f("log.txt");
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
};

// Whatever sits at the log's name, an entry returns at once; only a plain file receives it.
TEST_F(LogDir, LogAtAFifoOrDeviceNeverBlocks)
{
    // A blocked open would hang the test; SIGALRM after ten seconds ends the process instead, and
    // alarm(0) at the end cancels it.
    alarm(10);  // a blocked open ends the run rather than holding it
    const struct {
        const char *what;
        int kind;  // 0 no file, 1 FIFO without reader, 2 FIFO with a reader, 3 link to a device
        bool written;
    } cases[] = {
        {"missing: made", 0, true},
        {"FIFO", 1, false},
        {"FIFO with a reader", 2, false},
        {"link to /dev/null", 3, false},
    };
    for (const auto &c : cases)
    for (bool start : {false, true}) {  // an entry, and the start that empties the log
        SCOPED_TRACE(std::string(c.what) + (start ? ", log's start" : ", entry"));
        unlink("log.txt");
        int reader = -1;
        if (c.kind == 1 || c.kind == 2) {
            ASSERT_EQ(mkfifo("log.txt", 0600), 0);
        }
        if (c.kind == 2) {
            // O_NONBLOCK lets the reader's open return without a writer; the FIFO then has a
            // reader, so a writer's open would not wait.
            ASSERT_GE(reader = open("log.txt", O_RDONLY | O_NONBLOCK), 0);
        }
        if (c.kind == 3) {
            ASSERT_EQ(symlink("/dev/null", "log.txt"), 0);
        }
        if (start) {
            if (c.kind == 0) {
                // An earlier run's text, so start_log is seen to replace it with just the header.
                std::ofstream("log.txt") << "an earlier run\n";
            }
            start_log("header");
        } else {
            log2file("entry %d", c.kind);
        }
        struct stat st;
        // lstat, so a link is reported as a link rather than as what it leads to.
        ASSERT_EQ(lstat("log.txt", &st), 0);
        EXPECT_EQ(S_ISREG(st.st_mode), c.written);
        if (c.written) {
            // Only kind 0 reaches here, so the entry reads "entry 0".
            EXPECT_EQ(read_log(), start ? "header\n" : "entry 0\n");
        }
        if (reader >= 0) {
            char b;
            // read gives 0 at end of file or -1 with nothing waiting; either shows no byte
            // arrived.
            EXPECT_LE(read(reader, &b, 1), 0);  // nothing reached the FIFO
            close(reader);
        }
    }
    alarm(0);
}

// A link at the log's name, to a file outside, dangling, or a second name of an outside
// file: the log is not written, and nothing outside is emptied, changed or made.
TEST_F(LogDir, LogThroughALinkLeavesEverythingOutsideAlone)
{
    char outside_tmpl[] = "/tmp/vorlaken_outside_XXXXXX";
    ASSERT_NE(mkdtemp(outside_tmpl), nullptr);
    const std::string outside = outside_tmpl, victim = outside + "/victim.txt", made = outside + "/made.txt";
    const struct {
        const char *what;
        int kind;   // 0 link to a file, 1 dangling link, 2 hard link to a file
    } cases[] = {{"link to a file outside", 0}, {"dangling link", 1}, {"second name of a file outside", 2}};
    for (const auto &c : cases)
        for (bool start : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (start ? ", log's start" : ", entry"));
            unlink("log.txt");
            unlink(made.c_str());
            std::ofstream(victim) << "kept as it was\n";
            if (c.kind == 0) {
                ASSERT_EQ(symlink(victim.c_str(), "log.txt"), 0);
            }
            if (c.kind == 1) {
                // A link to made.txt, removed just before, so a write through it would create a
                // file outside.
                ASSERT_EQ(symlink(made.c_str(), "log.txt"), 0);
            }
            if (c.kind == 2 && link(victim.c_str(), "log.txt") != 0)
                continue;   // another file system: no second name to be had
            if (start)
                start_log("header");
            else
                log2file("entry %d", c.kind);
            std::ifstream in(victim);
            std::stringstream ss;
            ss << in.rdbuf();
            EXPECT_EQ(ss.str(), "kept as it was\n");
            EXPECT_NE(access(made.c_str(), F_OK), 0) << "a file was made outside";
            struct stat st;
            ASSERT_EQ(lstat("log.txt", &st), 0);
            // The symbolic links are still links and the second name is still a plain file: the
            // log did not replace them.
            EXPECT_EQ(S_ISLNK(st.st_mode), c.kind != 2);
        }
    unlink("log.txt");
    unlink(victim.c_str());
    // The directory goes last, once its files are gone, as rmdir needs it empty.
    rmdir(outside.c_str());
}

TEST_F(LogDir, LogEntriesAreTheTextAndOneLineEnd)
{
    log2file("\nINIT GAME");
    log2file(" loading '%s'", "guest");
    // Each entry gains exactly one newline, a leading one kept; last_log holds the latest text
    // without it.
    EXPECT_EQ(read_log(), "\nINIT GAME\n loading 'guest'\n");
    EXPECT_STREQ(last_log, " loading 'guest'");
}

TEST_F(LogDir, LongEntryIsWrittenWholeAndKeptCut)
{
    std::string text(300, 'x');
    log2file("%s", text.c_str());
    EXPECT_EQ(read_log(), text + "\n");
    // The file gets all 300 characters, last_log only the first 255.
    EXPECT_EQ(std::string(last_log), text.substr(0, 255));
}

TEST_F(LogDir, CheckModeWritesNothing)
{
    log2file("before");
    set_log_silent(1);
    log2file("during");
    set_log_silent(0);
    EXPECT_EQ(read_log(), "before\n");
    // While silent, nothing is written and last_log keeps "before".
    EXPECT_STREQ(last_log, "before");
}

TEST_F(LogDir, TwoThreadsLogWithoutLosingOrMixingLines)
{
    const int per_thread = 2000;
    auto writer = [](char tag) {
        for (int i = 0; i < per_thread; i++)
            log2file("%c line %05d of this thread", tag, i);
    };
    std::thread a(writer, 'A'), b(writer, 'B');
    a.join();
    b.join();
    std::istringstream in(read_log());
    std::string line;
    int next[2] = {0, 0};
    while (std::getline(in, line)) {
        ASSERT_EQ(line.size(), std::string("A line 00000 of this thread").size()) << line;
        int t = line[0] == 'A' ? 0 : 1;
        // The number starts after the seven characters of "A line "; each thread's numbers must
        // rise by one, 0 to 1999.
        ASSERT_EQ(atoi(line.c_str() + 7), next[t]) << "lost or reordered: " << line;
        next[t]++;
    }
    EXPECT_EQ(next[0], per_thread);
    EXPECT_EQ(next[1], per_thread);
}

// The log is kept open between entries, yet each entry goes where the log's name leads
// at that moment, as though opened anew: whatever happened to the file meanwhile.
TEST_F(LogDir, EachEntryGoesWhereTheNameLeadsNow)
{
    char outside_tmpl[] = "/tmp/vorlaken_outside_XXXXXX";
    ASSERT_NE(mkdtemp(outside_tmpl), nullptr);
    const std::string outside = std::string(outside_tmpl) + "/outside.txt";
    const struct {
        const char *what;
        int kind;
        const char *log;   // the log after the second entry; null: it is no plain file we wrote
    } cases[] = {
        {"left alone", 0, "first\nsecond\n"},
        {"removed", 1, "second\n"},
        {"another file renamed over it", 2, "other\nsecond\n"},
        {"emptied from outside", 3, "second\n"},
        {"another writer appended", 4, "first\nother\nsecond\n"},
        {"replaced by a link to a file outside", 5, nullptr},
        {"given a second name outside", 6, nullptr},
        {"replaced by a FIFO", 7, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        unlink("log.txt");
        unlink(outside.c_str());
        log2file("first");
        ASSERT_EQ(read_log(), "first\n");
        switch (c.kind) {
        case 1: ASSERT_EQ(unlink("log.txt"), 0); break;
        case 2:
            std::ofstream("other.txt") << "other\n";
            // The renamed file now holds the name, so the second entry is appended after "other".
            ASSERT_EQ(rename("other.txt", "log.txt"), 0);
            break;
        // The expected "second\n" with no zero bytes before it means the entry lands at the file's
        // current end, not at the six-byte offset it had.
        case 3: ASSERT_EQ(truncate("log.txt", 0), 0); break;
        case 4: std::ofstream("log.txt", std::ios::app) << "other\n"; break;
        case 5:
            std::ofstream(outside) << "kept as it was\n";
            ASSERT_EQ(unlink("log.txt"), 0);
            ASSERT_EQ(symlink(outside.c_str(), "log.txt"), 0);
            break;
        case 6:
            // A second name outside; the entry is then refused and log.txt keeps "first".
            if (link("log.txt", outside.c_str()) != 0)
                continue;   // another file system: no second name to be had
            break;
        case 7:
            ASSERT_EQ(unlink("log.txt"), 0);
            ASSERT_EQ(mkfifo("log.txt", 0600), 0);
            break;
        }
        log2file("second");
        if (c.log) {
            EXPECT_EQ(read_log(), c.log);
            EXPECT_STREQ(last_log, "second");
        } else {
            // last_log still holding "first" shows the second entry was refused.
            EXPECT_STREQ(last_log, "first") << "an entry was written";
        }
        if (c.kind == 5) {
            std::ifstream in(outside);
            std::stringstream ss;
            ss << in.rdbuf();
            EXPECT_EQ(ss.str(), "kept as it was\n");
        }
        if (c.kind == 6) {
            EXPECT_EQ(read_log(), "first\n");
        }
    }
    unlink("log.txt");
    unlink(outside.c_str());
    // mkdtemp filled in the template, so outside_tmpl names the directory it made.
    rmdir(outside_tmpl);
}

// Every entry is on disk as soon as log2file returns: a game killed right after loses none.
TEST_F(LogDir, EntriesSurviveAKill)
{
    log2file("before");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        for (int i = 0; i < 100; i++)
            log2file("entry %d", i);
        // SIGKILL ends the child with no exit handlers or stream flushes, so only bytes already
        // written to the file survive.
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // WIFSIGNALED confirms the child died by the signal, not by exiting.
    ASSERT_TRUE(WIFSIGNALED(status));
    log2file("after");
    std::string expected = "before\n";
    for (int i = 0; i < 100; i++)
        expected += "entry " + std::to_string(i) + "\n";
    // The parent's "after" follows the child's hundred entries in the same file.
    EXPECT_EQ(read_log(), expected + "after\n");
}

TEST_F(LogDir, FixedPathsAndTruncation)
{
    char buf[64];
    // Fixed paths return 1; the custom characters folder returns 0 with an empty buffer.
    EXPECT_EQ(get_logfile_path(buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "log.txt");
    EXPECT_EQ(get_configfile_path(buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "tower.cfg");
    EXPECT_EQ(get_profiles_dir(buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "profiles");
    EXPECT_EQ(get_adcache_dir(buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "cache/");
    EXPECT_EQ(get_profile_dir_for_profile(buf, sizeof buf, "guest"), 1);
    EXPECT_STREQ(buf, "profiles/guest/");
    EXPECT_EQ(get_custom_characters_dir(buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");

    char tiny[6];
    // A 6-byte buffer keeps five characters and the NUL: "profiles/guest/" becomes "profi".
    get_profile_dir_for_profile(tiny, sizeof tiny, "guest");
    EXPECT_STREQ(tiny, "profi");
}

TEST_F(LogDir, CharacterDirAnswersWhetherTheFolderExists)
{
    char buf[256];
    // The path is filled even when the folder is missing; the answer is 0 then, and 0 as well for
    // a plain file under that name.
    EXPECT_EQ(get_character_dir(buf, sizeof buf, "nobody"), 0);
    EXPECT_STREQ(buf, "characters/nobody/");
    ASSERT_EQ(mkdir("characters", 0755), 0);
    ASSERT_EQ(mkdir("characters/gorvin", 0755), 0);
    EXPECT_NE(get_character_dir(buf, sizeof buf, "gorvin"), 0);
    std::ofstream("characters/plainfile") << "x";
    EXPECT_EQ(get_character_dir(buf, sizeof buf, "plainfile"), 0);
}

TEST_F(LogDir, DeleteFileJoinsPathAndName)
{
    ASSERT_EQ(mkdir("replays", 0755), 0);
    std::ofstream("replays/old.vkr") << "x";
    char path[] = "replays/";
    char file[] = "old.vkr";
    // path ends with its slash, so joined with the name it reaches replays/old.vkr, which is
    // removed.
    myDeleteFile(path, file);
    EXPECT_NE(access("replays/old.vkr", F_OK), 0);
}

TEST(SafeFileName, Cases)
{
    struct Case {
        const char *name;
        int ok;
    } cases[] = {
        {"guest", 1}, {"Anna Maria", 1}, {"a", 1}, {"", 0}, {".", 0}, {"..", 0}, {".hidden", 0},
        {"a/b", 0}, {"a\\b", 0}, {"../x", 0}, {"tab\there", 0},
        {"1234567890123456789012345678901", 1}, {"12345678901234567890123456789012", 0},
    };
    // With a limit of 31, a name of 31 characters passes and one of 32 fails; empty, dot-led,
    // slashed, backslashed and tab names fail, while a space passes.
    for (const Case &c : cases)
        EXPECT_EQ(is_safe_file_name(c.name, 31), c.ok) << c.name;
}

} // namespace
