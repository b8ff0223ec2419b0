// Control sets: polling, the is_ tests, the stored block, "gamepad.txt".
#include <gtest/gtest.h>

#include <allegro.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "peak_memory.h"
#include "platform/control.h"
#include "app/globals.h"

namespace {

// Each test starts with no keys held, no joysticks and a fresh control set. The gamepad mapping,
// the joystick count and joystick 0 are globals, so SetUp saves them and TearDown restores them.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_gamepad_ = gamepad;
        saved_num_joysticks_ = num_joysticks;
        saved_joy_ = joy[0];
        // key is the library's global key table, and the cast drops its volatile qualifier for
        // memset.
        std::memset((void *)key, 0, KEY_MAX);
        // This keeps a real joystick out of every poll.
        num_joysticks = 0;
        init_control(&c_);
    }
    void TearDown() override
    {
        std::memset((void *)key, 0, KEY_MAX);
        gamepad = saved_gamepad_;
        num_joysticks = saved_num_joysticks_;
        joy[0] = saved_joy_;
    }
    // A joystick 0 with one two-axis stick and the given buttons.
    void fake_joystick(int buttons)
    {
        num_joysticks = 1;
        // Zeroes every axis and button before the counts are set, so only what a test sets reads
        // as pressed.
        std::memset(&joy[0], 0, sizeof(joy[0]));
        joy[0].num_sticks = 1;
        joy[0].stick[0].num_axis = 2;
        joy[0].num_buttons = buttons;
    }
    Tcontrol c_;
    Tgamepad saved_gamepad_;
    int saved_num_joysticks_;
    JOYSTICK_INFO saved_joy_;
};

TEST_F(ControlTest, DefaultsAreTheArrowKeysSpaceEnterAndP)
{
    EXPECT_EQ(c_.key_up, 84);
    EXPECT_EQ(c_.key_down, 85);
    EXPECT_EQ(c_.key_left, 82);
    EXPECT_EQ(c_.key_right, 83);
    EXPECT_EQ(c_.key_fire, 75);
    EXPECT_EQ(c_.key_enter, 67);
    EXPECT_EQ(c_.key_pause, 16);
    EXPECT_EQ(c_.use_joy, 0);
    EXPECT_EQ(c_.flags, 0);
}

TEST_F(ControlTest, HeldKeysBecomeFlagsAndTests)
{
    // These rows give the flag bits: left 1, right 2, up 4, down 8, space 16, enter 32 and P 64.
    // Each is_ test returns -1 when its condition holds and 0 otherwise.
    struct Case {
        int keys[3];
        int flags;
        int left, fire, pause, any;
    } cases[] = {
        {{KEY_SPACE, KEY_LEFT, 0}, 17, -1, -1, 0, -1},
        {{KEY_P, 0, 0}, 64, 0, 0, -1, 0},
        {{KEY_LEFT, KEY_RIGHT, 0}, 3, -1, 0, 0, -1}, // opposite directions are not cancelled
        {{KEY_UP, KEY_DOWN, KEY_ENTER}, 4 | 8 | 32, 0, 0, 0, -1},
        {{0, 0, 0}, 0, 0, 0, 0, 0},
    };
    for (const Case &k : cases) {
        std::memset((void *)key, 0, KEY_MAX);
        for (int code : k.keys)
            if (code)
                key[code] = 1;
        // With 0 as the second argument, held keys count.
        poll_control(&c_, 0);
        EXPECT_EQ(c_.flags, k.flags);
        EXPECT_EQ(is_left(&c_), k.left);
        EXPECT_EQ(is_fire(&c_), k.fire);
        EXPECT_EQ(is_pause(&c_), k.pause);
        EXPECT_EQ(is_any(&c_), k.any);
    }
}

TEST_F(ControlTest, JoystickOnlyPollIgnoresKeysAndBadCodesNeverCount)
{
    key[KEY_SPACE] = key[KEY_LEFT] = 1;
    // With 1 as the second argument the keyboard is not read, so held keys give no flags.
    poll_control(&c_, 1);
    EXPECT_EQ(c_.flags, 0);

    // Codes outside the key table, as a damaged profile might hold.
    c_.key_fire = -5;
    c_.key_left = 127;
    c_.key_right = 100000;
    // SPACE and LEFT are still held here, but key_fire and key_left now hold the bad codes, so the
    // flags must stay 0.
    poll_control(&c_, 0);
    EXPECT_EQ(c_.flags, 0);
}

TEST_F(ControlTest, JoystickUsesTheMappingAndAtMost32Buttons)
{
    for (int i = 0; i < 32; i++)
        gamepad.b[i] = 0;
    gamepad.up = CTRL_LEFT; // a direction may map to another
    gamepad.down = CTRL_DOWN;
    gamepad.left = 0;
    gamepad.right = CTRL_RIGHT;
    gamepad.b[0] = CTRL_JUMP;
    gamepad.b[31] = 0x100 | CTRL_ENTER; // only the low eight bits count

    // Forty buttons are reported, more than the 32 the mapping covers.
    fake_joystick(40);
    joy[0].stick[0].axis[1].d1 = 1; // up
    joy[0].stick[0].axis[0].d1 = 1; // left: mapped to nothing
    joy[0].button[0].b = 1;
    joy[0].button[31].b = 1;

    c_.use_joy = 1;
    poll_control(&c_, 1);
    // Up gives CTRL_LEFT through its mapping and left gives nothing. Button 0 gives JUMP, and
    // button 31 gives ENTER once bit 0x100 is dropped.
    EXPECT_EQ(c_.flags, CTRL_LEFT | CTRL_JUMP | CTRL_ENTER);

    c_.use_joy = 0;
    // Without use_joy, the same held inputs give nothing.
    poll_control(&c_, 1);
    EXPECT_EQ(c_.flags, 0);
}

TEST_F(ControlTest, StoredBlockIs36LittleEndianBytesAndRoundTrips)
{
    c_.use_joy = 1;
    c_.key_left = 0x01020304;
    c_.key_pause = -2;
    c_.flags = 0x91;
    c_.pad[0] = 0xAA; // bytes read from a file are carried through
    c_.pad[1] = 0xBB;
    c_.pad[2] = 0xCC;

    FILE *f = tmpfile();
    ASSERT_NE(f, nullptr);
    // The block is 36 bytes. use_joy sits at offset 0, key_left at 4 and key_pause at 28, each a
    // little-endian int, so -2 is stored as FE FF FF FF. The flags byte follows at 32, then three
    // pad bytes. Loading the block back yields a byte-identical set.
    EXPECT_EQ(save_control(&c_, f), 1);
    EXPECT_EQ(ftell(f), 36);
    rewind(f);
    unsigned char raw[40];
    ASSERT_EQ(fread(raw, 1, sizeof raw, f), 36u);
    const unsigned char head[] = {1, 0, 0, 0, 4, 3, 2, 1};
    EXPECT_EQ(std::memcmp(raw, head, sizeof head), 0);
    const unsigned char tail[] = {0xFE, 0xFF, 0xFF, 0xFF, 0x91, 0xAA, 0xBB, 0xCC};
    EXPECT_EQ(std::memcmp(raw + 28, tail, sizeof tail), 0);

    rewind(f);
    Tcontrol back;
    init_control(&back);
    EXPECT_EQ(load_control(&back, f), 1);
    EXPECT_EQ(std::memcmp(&back, &c_, sizeof back), 0);
    fclose(f);

    // A fresh set stores zero padding.
    Tcontrol fresh;
    init_control(&fresh);
    unsigned char block[CONTROL_BLOCK_SIZE];
    control_to_block(&fresh, block);
    // block[33] to block[35] are the pad bytes of that layout.
    EXPECT_EQ(block[33] | block[34] | block[35], 0);
}

TEST_F(ControlTest, ShortBlockLeavesTheSetUnchanged)
{
    // Thirty-five bytes is one short of a block, so load_control returns 0 and must leave every
    // byte of the set as it was.
    FILE *f = tmpfile();
    ASSERT_NE(f, nullptr);
    unsigned char junk[35];
    std::memset(junk, 0x55, sizeof junk);
    fwrite(junk, 1, sizeof junk, f);
    rewind(f);
    Tcontrol before = c_;
    EXPECT_EQ(load_control(&c_, f), 0);
    EXPECT_EQ(std::memcmp(&before, &c_, sizeof c_), 0);
    fclose(f);
}

// "gamepad.txt" is read from the working folder.
class GamepadFile : public ControlTest {
protected:
    // Each test runs in a fresh temporary folder made by mkdtemp and entered as the working
    // folder. gamepad is filled with 0x7F bytes so that any field the read leaves alone stands
    // out.
    void SetUp() override
    {
        ControlTest::SetUp();
        char tmpl[] = "/tmp/vorlaken-pad-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_NE(getcwd(old_, sizeof old_), nullptr);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        std::memset(&gamepad, 0x7F, sizeof gamepad);
    }
    void TearDown() override
    {
        // The old folder is entered again before the temporary one is deleted.
        ASSERT_EQ(chdir(old_), 0);
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
        ControlTest::TearDown();
    }
    static void write(const char *name, const std::string &text)
    {
        std::ofstream(name) << text;
    }
    static std::string read(const char *name)
    {
        std::ifstream f(name);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    std::string dir_;
    char old_[4096];
};

TEST_F(GamepadFile, MissingFileGivesDirectionsAndEveryButtonJumps)
{
    // With no gamepad.txt, each direction gets its own bit, all 32 buttons get jump (16), and the
    // log says the defaults were set.
    read_gamepad_mapping();
    EXPECT_EQ(gamepad.up, 4);
    EXPECT_EQ(gamepad.down, 8);
    EXPECT_EQ(gamepad.left, 1);
    EXPECT_EQ(gamepad.right, 2);
    for (int i = 0; i < 32; i++)
        EXPECT_EQ(gamepad.b[i], 16) << i;
    EXPECT_NE(read("log.txt").find(" gamepad.txt is missing, setting defaults"), std::string::npos);
}

// A FIFO at the file's name never holds the start: it counts as missing.
TEST_F(GamepadFile, FifoCountsAsMissingWithoutBlocking)
{
    alarm(10);   // a blocked open ends the run rather than holding it
    // An open of a FIFO for reading waits for a writer that never comes. The defaults must still
    // be set and logged.
    ASSERT_EQ(mkfifo("gamepad.txt", 0600), 0);
    read_gamepad_mapping();
    alarm(0);
    EXPECT_EQ(gamepad.up, 4);
    EXPECT_EQ(gamepad.b[0], 16);
    EXPECT_NE(read("log.txt").find(" gamepad.txt is missing, setting defaults"), std::string::npos);
}

TEST_F(GamepadFile, WordsAreMatchedWithoutCaseAndAnythingElseIsNothing)
{
    // Case is ignored: JUMP gives 16, left 1, Right 2 and down 8. Fire, pause and enter give 0.
    // b32 sets the last of the 32 buttons, b33 sets none, and keys under [other] are not read.
    const std::string text =
        "b1 = JUMP\n"
        "up = Fire\n"
        "down = left\n"
        "left = Right\n"
        "b2 = pause\n"
        "b3 = enter\n"
        "b32 = down\n"
        "b33 = jump\n"
        "[other]\n"
        "right = up\n"; // not in the global section
    write("gamepad.txt", text);
    // The caller's configuration stays selected and the player's file is never rewritten.
    write("mine.cfg", "answer = 42\n");
    // mine.cfg is selected first so the test can check afterwards that it is still the selected
    // configuration.
    set_config_file("mine.cfg");

    read_gamepad_mapping();

    EXPECT_EQ(gamepad.b[0], 16);
    EXPECT_EQ(gamepad.up, 0);
    EXPECT_EQ(gamepad.down, 1);
    EXPECT_EQ(gamepad.left, 2);
    EXPECT_EQ(gamepad.right, 0); // missing key
    EXPECT_EQ(gamepad.b[1], 0);
    EXPECT_EQ(gamepad.b[2], 0);
    EXPECT_EQ(gamepad.b[31], 8);
    for (int i = 3; i < 31; i++)
        EXPECT_EQ(gamepad.b[i], 0) << i;
    EXPECT_EQ(get_config_int(nullptr, "answer", 0), 42);
    set_config_file("mine.cfg"); // flush whatever the library might write
    EXPECT_EQ(read("gamepad.txt"), text);
    EXPECT_NE(read("log.txt").find(" getting values from gamepad.txt"), std::string::npos);
    set_config_data("", 0); // detach from the folder about to be removed
}

// Comment lines of n bytes in all (n >= 2).
std::string filler(size_t n)
{
    std::string s;
    // Lines are 64 bytes ('#', 62 x's and a newline) while at least 66 bytes remain, so the final
    // line gets between 2 and 65 bytes. For n = 130 this gives two 64-byte lines, then a 2-byte
    // line of # and a newline.
    while (n - s.size() >= 66)
        s += "#" + std::string(62, 'x') + "\n";
    s += "#" + std::string(n - s.size() - 2, 'x') + "\n";
    return s;
}

// 65536 bytes.
const size_t kLimit = 64 * 1024;
const char *const kCutLine = " gamepad.txt is over 64 KiB, only its start is read";

// Only the first 64 KiB are read, as the library reads a configuration file; a line the limit
// cuts through is left out whole.
TEST_F(GamepadFile, OnlyTheFirst64KiBAreRead)
{
    const std::string head = "up = up\n";
    // Each text is the 8-byte head, then filler up to tail_from, then the tail. The ASSERT below
    // checks that b2 begins exactly at tail_from.
    struct Case {
        const char *what;
        std::string tail;    // after the head and filler that end before it
        size_t tail_from;    // where the tail starts
        int b2, b3;
        bool cut;
    } cases[] = {
        {"a last line ending at the limit", "b2 = jump\n", kLimit - 10, 16, 0, false},
        {"a line whose end is the limit, its newline past it", "b2 = jump\nb3 = jump\n", kLimit - 9, 16, 0, true},
        {"a carriage return past the limit", "b2 = jump\r\nb3 = jump\n", kLimit - 9, 16, 0, true},
        {"a word the limit cuts", "b2 = leftover\nb3 = jump\n", kLimit - 9, 0, 0, true},
        {"a key past the limit", "b2 = down\nb3 = jump\n", kLimit - 10, 8, 0, true},
        {"the first of two keys counts", "b2 = down\nb2 = jump\nb3 = right\n", kLimit - 40, 8, 2, false},
    };
    // At kLimit - 9, the bytes before the limit read b2 = jump, whose line still counts though its
    // newline lies past the limit. b2 = leftover, cut there to b2 = left, would give 1, yet it
    // gives 0 because the cut line is dropped whole. The first case ends exactly at the limit and
    // the last ends before it, so neither logs a cut.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = head + filler(c.tail_from - head.size()) + c.tail;
        ASSERT_EQ(text.find("b2"), c.tail_from);
        write("gamepad.txt", text);
        // Removing log.txt keeps each case's log check to this one read.
        unlink("log.txt");
        read_gamepad_mapping();
        EXPECT_EQ(gamepad.up, 4);
        EXPECT_EQ(gamepad.b[1], c.b2);
        EXPECT_EQ(gamepad.b[2], c.b3);
        EXPECT_EQ(read("log.txt").find(kCutLine) != std::string::npos, c.cut) << read("log.txt");
    }
}

// A 60 MB file: the mapping comes from its start without the file held in memory.
TEST_F(GamepadFile, AHugeFileIsReadWithinBoundedMemory)
{
    {
        std::ofstream f("gamepad.txt", std::ios::binary);
        f << "b1 = jump\nleft = right\n";
        // One filler block is 1 MiB, so sixty of them make a file of about 60 MiB. The up = jump
        // line lies only at its end and must not be read.
        const std::string block = filler(1 << 20);
        for (int i = 0; i < 60; i++)
            f << block;
        f << "up = jump\n";
    }
    // The read runs under peakmem::in_child. The lambda reports whether the start's mapping (b1
    // jump, left right) was taken and the later up = jump was not.
    peakmem::Result r = peakmem::in_child([] {
        read_gamepad_mapping();
        return gamepad.b[0] == 16 && gamepad.left == 2 && gamepad.up == 0;
    });
    EXPECT_TRUE(r.ok) << "the mapping of the file's start was not read";
    // Memory growth must stay under 8 * 1024 kB, far below the file's size.
    EXPECT_LT(r.grown_kb, 8 * 1024) << "reading a 60 MB gamepad.txt took " << r.grown_kb << " kB";
    EXPECT_NE(read("log.txt").find(kCutLine), std::string::npos);
}

} // namespace
