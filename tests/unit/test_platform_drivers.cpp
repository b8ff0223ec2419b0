// The platform tables' null drivers answer every entry with its neutral value, so no caller
// tests an entry; the real driver fills every entry too.
#include <gtest/gtest.h>
#include <allegro.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/control.h"
#include "platform/drivers.h"
#include "platform/timer.h"
#include "scripted_platform.h"

namespace {

typedef void (*Tentry)();

// The tables hold nothing but function pointers: true when none of them is null.
template <class T> bool every_entry_set(const T &table)
{
    // Only the table's total size is checked; reading every slot as a pointer also relies on each
    // table being declared as nothing but function pointers of one size.
    static_assert(sizeof(T) % sizeof(Tentry) == 0, "a table holds only function pointers");
    // Example: a table of four entries with 8-byte pointers is 32 bytes, which gives an array of 4
    // slots.
    Tentry entries[sizeof(T) / sizeof(Tentry)];
    // Copying the raw bytes lets every slot be tested for null as a plain Tentry, whatever
    // signature the table declares for it.
    std::memcpy(entries, &table, sizeof table);
    for (Tentry e : entries)
        if (!e) return false;
    return true;
}

// One row per driver table. It binds the table's name to lambdas that empty it, install its null
// driver and check it, so a test can loop over all four tables the same way.
struct Table {
    const char *name;
    std::function<void()> clear;     // every entry null
    std::function<void()> use_null;  // that table's own null driver
    std::function<bool()> complete;
};

// clear zeroes the table's bytes so that complete() reports false until a driver fills the table
// again.
const Table tables[] = {
    {"audio", [] { std::memset(&audio_driver, 0, sizeof audio_driver); }, use_null_audio,
     [] { return every_entry_set(audio_driver); }},
    {"window", [] { std::memset(&window_driver, 0, sizeof window_driver); }, use_null_window,
     [] { return every_entry_set(window_driver); }},
    {"input", [] { std::memset(&input_driver, 0, sizeof input_driver); }, use_null_input,
     [] { return every_entry_set(input_driver); }},
    {"clock", [] { std::memset(&clock_driver, 0, sizeof clock_driver); }, use_null_clock,
     [] { return every_entry_set(clock_driver); }},
};

// Monotonic time in microseconds, cut to 32 bits so that it wraps the way a 1 MHz 32-bit counter
// does. Example: 5 s and 2500 ns gives 5000002.
uint32_t monotonic_us()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)((uint64_t)t.tv_sec * 1000000u + (uint64_t)t.tv_nsec / 1000u);
}

// Each test gets its own 64x48 32-bit screen in one known colour, a second picture and a sample.
// Every table is emptied and then refilled by use_null_platform, so no entry from an earlier test
// stays behind.
class NullDrivers : public ::testing::Test {
protected:
    BITMAP *old_screen = nullptr;
    BITMAP *picture = nullptr;
    SAMPLE *sample = nullptr;

    void SetUp() override
    {
        // Kept so that TearDown can put back the library's screen after destroying this one.
        old_screen = screen;
        screen = create_bitmap_ex(32, 64, 48);
        // This colour is the value screen_pixel is compared with to show that a driver call drew
        // nothing.
        clear_to_color(screen, makecol32(10, 20, 30));
        picture = create_bitmap_ex(32, 64, 48);
        clear_to_color(picture, makecol32(200, 100, 50));
        // 16-bit mono sample at 22050 Hz, 16 samples long: only its bytes are looked at, never its
        // sound.
        sample = create_sample(16, 0, 22050, 16);
        // Emptying first means a table is complete only if use_null_platform filled it.
        for (const Table &t : tables) t.clear();
        use_null_platform();
    }
    void TearDown() override
    {
        // Resets every library global the tests write, so that a held key or a set flag cannot
        // carry into the next test.
        for (int i = 0; i < KEY_MAX; i++) key[i] = 0;
        closeButtonClicked = 0;
        hasFocus = 1;
        lastFocus = 1;
        cycle_count = 0;
        logic_count = 0;
        destroy_sample(sample);
        destroy_bitmap(picture);
        // The private screen is destroyed before the saved one is put back, so the saved one is
        // never freed.
        destroy_bitmap(screen);
        screen = old_screen;
        // Undoes any install_real_* a test made, leaving the null drivers in place.
        use_null_platform();
    }
    // (5,5) lies inside the 64x48 bitmaps; a change there means the call drew.
    int screen_pixel() { return getpixel(screen, 5, 5); }
};

TEST_F(NullDrivers, UseNullPlatformFillsEveryEntryOfEveryTable)
{
    for (const Table &t : tables) {
        SCOPED_TRACE(t.name);
        EXPECT_TRUE(t.complete());
    }
}

TEST_F(NullDrivers, EachTableHasItsOwnNullDriver)
{
    for (const Table &t : tables) {
        SCOPED_TRACE(t.name);
        // Checking the emptied state first shows that complete() really detects null entries.
        t.clear();
        EXPECT_FALSE(t.complete());
        // Only this table's null driver is installed, so filling it proves that each table has its
        // own.
        t.use_null();
        EXPECT_TRUE(t.complete());
    }
}

TEST_F(NullDrivers, EveryEntryAnswersItsNeutralValue)
{
    // The colour SetUp painted; every window check expects the screen to still hold it.
    const int before = makecol32(10, 20, 30);
    struct Entry {
        const char *name;
        std::function<void()> check;
    } entries[] = {
        // silent
        {"audio.play_sample", [&] { EXPECT_EQ(audio_driver.play_sample(sample, 255, 128, 1000, 1), -1); }},
        {"audio.stop_sample", [&] {
             // A byte snapshot of the sample shows that stop_sample leaves it untouched.
             unsigned char was[sizeof(SAMPLE)];
             std::memcpy(was, sample, sizeof was);
             audio_driver.stop_sample(sample);
             EXPECT_EQ(std::memcmp(was, sample, sizeof was), 0);
             EXPECT_EQ(audio_driver.play_sample(sample, 255, 128, 1000, 1), -1);
         }},
        {"audio.voice_stop", [] {
             audio_driver.voice_stop(0);
             EXPECT_EQ(audio_driver.voice_position(0), 0);
         }},
        {"audio.voice_position", [] {
             EXPECT_EQ(audio_driver.voice_position(0), 0);
             EXPECT_EQ(audio_driver.voice_position(-1), 0);
         }},
        {"audio.play_midi", [] { EXPECT_EQ(audio_driver.play_midi(nullptr, 1), 0); }},
        {"audio.stop_midi", [] {
             // The position is saved and a marker of 123 is set, so a reset by stop_midi would
             // show; the old value is put back afterwards.
             const long pos = midi_pos;
             midi_pos = 123;   // the library's player is left as it is
             audio_driver.stop_midi();
             EXPECT_EQ(midi_pos, 123);
             midi_pos = pos;
         }},
        {"audio.set_midi_volume", [] {
             // The starting values -2 and -3 differ, so an output that get_volume did not write
             // would show as a mismatch.
             int digi = -2, midi = -2, digi_after = -3, midi_after = -3;
             get_volume(&digi, &midi);
             // Asks for 100, or 101 if the digital volume already is 100, so that the request
             // differs from that volume.
             audio_driver.set_midi_volume(digi == 100 ? 101 : 100);
             get_volume(&digi_after, &midi_after);
             EXPECT_EQ(digi_after, digi);
             EXPECT_EQ(midi_after, midi);
         }},
        {"audio.adjust_sample", [&] {
             unsigned char was[sizeof(SAMPLE)];
             std::memcpy(was, sample, sizeof was);
             audio_driver.adjust_sample(sample, 10, 128, 1000, 1);
             EXPECT_EQ(std::memcmp(was, sample, sizeof was), 0);
             EXPECT_EQ(audio_driver.voice_position(0), 0);
         }},
        // nothing shown, the focus kept, never closed
        {"window.present_frame", [&] {
             // Called with two different second arguments; the screen must keep its colour after
             // both.
             window_driver.present_frame(picture, 0);
             window_driver.present_frame(picture, 3);
             EXPECT_EQ(screen_pixel(), before);
         }},
        {"window.clear_screen", [&] {
             window_driver.clear_screen();
             EXPECT_EQ(screen_pixel(), before);
         }},
        {"window.read_screen", [&] {
             window_driver.read_screen(picture);   // black, not what the library's screen holds
             // Both corners of the picture, (5,5) and the last pixel (63,47), read 0.
             EXPECT_EQ(getpixel(picture, 5, 5), 0);
             EXPECT_EQ(getpixel(picture, 63, 47), 0);
             EXPECT_EQ(screen_pixel(), before);
         }},
        {"window.vsync", [&] {
             // An unchanged retrace_count shows that the null vsync waits for no retrace.
             const int retraces = retrace_count;
             window_driver.vsync();
             EXPECT_EQ(retrace_count, retraces);
             EXPECT_EQ(screen_pixel(), before);
         }},
        {"window.take_focus_change", [] {
             // The library's focus flags are set apart on purpose; the null driver still answers
             // -1 and does not update lastFocus.
             hasFocus = 0;
             lastFocus = 1;
             EXPECT_EQ(window_driver.take_focus_change(), -1);
             EXPECT_EQ(lastFocus, 1);
         }},
        {"window.close_requested", [] {
             closeButtonClicked = 1;
             EXPECT_EQ(window_driver.close_requested(), 0);
         }},
        {"window.close_signalled", [] {
             // Reset straight away so that later checks start without a pending signal.
             closeSignalled = 1;
             EXPECT_EQ(window_driver.close_signalled(), 0);
             closeSignalled = 0;
         }},
        {"window.clear_close_request", [] {
             closeButtonClicked = 1;
             window_driver.clear_close_request();
             EXPECT_EQ(closeButtonClicked.load(), 1);   // the library's flag is not its own
             EXPECT_EQ(window_driver.close_requested(), 0);
         }},
        {"window.file_select", [] {
             // The buffer starts with a path in it, so the test can show that the null dialog
             // leaves it unchanged.
             char path[32] = "replays/";
             EXPECT_EQ(window_driver.file_select("Pick", path, "vkr", sizeof path, 400, 400), 0);
             EXPECT_STREQ(path, "replays/");
         }},
        // no key pressed
        {"input.poll_controls", [] {
             Tcontrol c;
             init_control(&c);
             key[KEY_SPACE] = key[KEY_LEFT] = 1;
             // Preset to all bits so that the null poll has to write 0 rather than leave the field
             // as it was.
             c.flags = 0xff;
             input_driver.poll_controls(&c);
             EXPECT_EQ(c.flags, 0);
         }},
        {"input.simulate_keypress", [] {
             // The key is packed as scancode in the high byte and ASCII in the low byte, the form
             // readkey returns.
             input_driver.simulate_keypress(KEY_A << 8 | 'a');
             EXPECT_EQ(input_driver.keypressed(), 0);
         }},
        {"input.keypressed", [] { EXPECT_EQ(input_driver.keypressed(), 0); }},
        {"input.readkey", [] { EXPECT_EQ(input_driver.readkey(), 0); }},
        {"input.clear_keybuf", [] {
             key[KEY_A] = 1;   // the key states are not the buffer's
             input_driver.clear_keybuf();
             EXPECT_EQ(key[KEY_A], 1);
             EXPECT_EQ(input_driver.keypressed(), 0);
             EXPECT_EQ(input_driver.readkey(), 0);
         }},
        {"input.key_presses", [] {
             // The key is held in the library's key[], yet the null driver counts no presses.
             key[KEY_ESC] = 1;
             EXPECT_EQ(input_driver.key_presses(KEY_ESC), 0u);
         }},
        {"input.poll_keys", [] {
             key[KEY_ENTER] = 1;
             input_driver.poll_keys();
             EXPECT_EQ(key[KEY_ENTER], 1);
             EXPECT_EQ(input_driver.key_down(KEY_ENTER), 0);
         }},
        {"input.key_down", [] {
             key[KEY_ESC] = key[KEY_F1] = 1;
             // Checks two held keys, one free key and both ends of the index range, 0 and
             // KEY_MAX-1.
             for (int k : {(int)KEY_ESC, (int)KEY_F1, (int)KEY_SPACE, 0, (int)KEY_MAX - 1})
                 EXPECT_EQ(input_driver.key_down(k), 0) << k;
         }},
        {"input.forget_keys", [] {
             key[KEY_TAB] = 1;
             input_driver.forget_keys();   // the library's key[] is not its own
             EXPECT_EQ(key[KEY_TAB], 1);
         }},
        {"input.read_mouse", [] {
             // The library's mouse is set to non-zero values, and b starts at 7, so every output
             // the null driver writes shows.
             mouse_x = 100;
             mouse_y = 50;
             mouse_b = 1;
             int x = 0, y = 0, b = 7;
             input_driver.read_mouse(&x, &y, &b);
             EXPECT_EQ(x, -1);
             EXPECT_EQ(y, -1);
             EXPECT_EQ(b, 0);
             mouse_x = mouse_y = mouse_b = 0;
         }},
        // the system clocks, no wait, a step counter of its own
        {"clock.time_now", [] {
             // The result must fall between two readings of time() taken just before and just
             // after the call.
             const time_t a = time(nullptr);
             const time_t t = clock_driver.time_now();
             EXPECT_GE(t, a);
             EXPECT_LE(t, time(nullptr));
         }},
        {"clock.monotonic_seconds", [] {
             // The same bracketing as for time_now, here with the monotonic clock's whole seconds.
             struct timespec a, b;
             clock_gettime(CLOCK_MONOTONIC, &a);
             const int64_t t = clock_driver.monotonic_seconds();
             clock_gettime(CLOCK_MONOTONIC, &b);
             EXPECT_GE(t, (int64_t)a.tv_sec);
             EXPECT_LE(t, (int64_t)b.tv_sec);
         }},
        {"clock.cpu_clock", [] {
             const clock_t a = clock();
             const clock_t t = clock_driver.cpu_clock();
             EXPECT_GE(t, a);
             EXPECT_LE(t, clock());
         }},
        {"clock.performance_counter", [] {
             // Unsigned subtraction measures distance from a modulo 2^32. Example: a=0xFFFFFFF0,
             // t=0x10, b=0x20 gives t-a=0x20 and b-a=0x30, so the check passes across the wrap.
             const uint32_t a = monotonic_us();
             const uint32_t t = clock_driver.performance_counter();
             const uint32_t b = monotonic_us();
             EXPECT_LE(t - a, b - a);   // in between, across a wrap too
         }},
        {"clock.performance_frequency", [] { EXPECT_EQ(clock_driver.performance_frequency(), 1000000u); }},
        {"clock.seed_source", [] {
             // The seed must fall between two readings of time(), taken as unsigned values.
             const unsigned a = (unsigned)time(nullptr);
             const unsigned s = clock_driver.seed_source();
             EXPECT_GE(s, a);
             EXPECT_LE(s, (unsigned)time(nullptr));
         }},
        {"clock.restart_tick", [] {
             // Both the library's cycle_count and the driver's own counter are non-zero before the
             // restart. Only the driver's counter drops to 0.
             cycle_count = 7;
             clock_driver.wait_for_tick();
             clock_driver.restart_tick();
             EXPECT_EQ(clock_driver.ticks(), 0);
             EXPECT_EQ(cycle_count.load(), 7);
         }},
        // a screen that counts ticks ends on the null clock: each wait passes one at once
        {"clock.ticks", [] {
             // The expected 4 is three waits plus one for the rest. The library's 7 in cycle_count
             // plays no part.
             cycle_count = 7;
             clock_driver.restart_tick();
             for (int i = 0; i < 3; i++) clock_driver.wait_for_tick();
             clock_driver.rest(2);
             EXPECT_EQ(clock_driver.ticks(), 4);
             EXPECT_EQ(cycle_count.load(), 7);
         }},
        {"clock.wait_for_tick", [] {
             cycle_count = 0;   // no timer runs: a real wait would never end
             clock_driver.wait_for_tick();
             EXPECT_EQ(cycle_count.load(), 0);
         }},
        {"clock.rest", [] {
             // A rest moves neither the library's tick counter nor the driver's logic-step count.
             cycle_count = 0;
             clock_driver.rest(2);
             EXPECT_EQ(cycle_count.load(), 0);
             EXPECT_EQ(clock_driver.logic_steps(), 0);
         }},
        {"clock.logic_steps", [] { EXPECT_EQ(clock_driver.logic_steps(), 0); }},
        {"clock.count_logic_step", [] {
             // Three steps count 3 in the driver's own counter while the library's logic_count
             // keeps 5. Reinstalling the null clock resets the count to 0.
             logic_count = 5;
             for (int i = 0; i < 3; i++) clock_driver.count_logic_step();
             EXPECT_EQ(clock_driver.logic_steps(), 3);
             EXPECT_EQ(logic_count.load(), 5);
             use_null_clock();
             EXPECT_EQ(clock_driver.logic_steps(), 0);
         }},
    };
    // Adds up the pointer slots of all four table types; an entry added to a table without a row
    // here fails the check below.
    size_t entry_count = 0;
    entry_count += sizeof(Taudio_driver) / sizeof(Tentry);
    entry_count += sizeof(Twindow_driver) / sizeof(Tentry);
    entry_count += sizeof(Tinput_driver) / sizeof(Tentry);
    entry_count += sizeof(Tclock_driver) / sizeof(Tentry);
    EXPECT_EQ(sizeof entries / sizeof entries[0], entry_count) << "an entry without its check";
    for (const Entry &e : entries) {
        SCOPED_TRACE(e.name);
        e.check();
    }
}

// The real entries read and clear the library's own key states, mouse and close flag.
TEST_F(NullDrivers, RealDriverReadsTheLibrarysKeysMouseAndCloseFlag)
{
    // Only the real window and input are installed, while audio and clock stay null.
    install_real_window();
    install_real_input();
    key[KEY_ESC] = key[KEY_F5] = 1;
    EXPECT_NE(input_driver.key_down(KEY_ESC), 0);
    EXPECT_NE(input_driver.key_down(KEY_F5), 0);
    EXPECT_EQ(input_driver.key_down(KEY_SPACE), 0);
    EXPECT_EQ(input_driver.key_down(0), 0);       // outside key[]: up
    // KEY_MAX and -1 lie outside key[] and read as up.
    EXPECT_EQ(input_driver.key_down(KEY_MAX), 0);
    EXPECT_EQ(input_driver.key_down(-1), 0);
    input_driver.poll_keys();                     // no polling keyboard: the states stay
    EXPECT_NE(input_driver.key_down(KEY_ESC), 0);
    // The real forget_keys clears the library's key[]. ASSERT stops at the first key still down
    // instead of reporting every index.
    input_driver.forget_keys();
    for (int k = 1; k < KEY_MAX; k++) ASSERT_EQ(input_driver.key_down(k), 0) << k;

    mouse_x = 300;
    mouse_y = 40;
    mouse_b = 3;
    int x = 0, y = 0, b = 0;
    // The real driver passes the library's mouse position and buttons through unchanged.
    input_driver.read_mouse(&x, &y, &b);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(b, 3);
    mouse_x = mouse_y = mouse_b = 0;

    // Unlike the null driver, the real clear resets the library's flag.
    closeButtonClicked = 1;
    EXPECT_EQ(window_driver.close_requested(), 1);
    window_driver.clear_close_request();
    EXPECT_EQ(closeButtonClicked.load(), 0);
    EXPECT_EQ(window_driver.close_requested(), 0);

    // The picture is painted another colour first, so a copy of the screen shows; both corners
    // then hold the screen's colour.
    clear_to_color(picture, makecol32(1, 2, 3));
    window_driver.read_screen(picture);
    EXPECT_EQ(getpixel(picture, 5, 5), makecol32(10, 20, 30));
    EXPECT_EQ(getpixel(picture, 63, 47), makecol32(10, 20, 30));
    use_null_platform();
}

TEST_F(NullDrivers, RealDriverFillsEveryEntry)
{
    // All four tables are filled by the real platform. Each table is put back to null as soon as
    // it has been checked.
    install_real_platform();
    for (const Table &t : tables) {
        SCOPED_TRACE(t.name);
        EXPECT_TRUE(t.complete());
        t.use_null();
    }
}

// The library reports each key's presses and releases (bit 7) from its keyboard thread; a
// held key repeats as presses without releases.
TEST_F(NullDrivers, RealDriverCountsFreshPressesNotRepeats)
{
    install_real_input();
    // The real input must hook the library's low-level keyboard callback. ASSERT stops the test
    // before a null callback could be called.
    ASSERT_NE(keyboard_lowlevel_callback, nullptr);
    // The counts may not start at 0, so each case adds its expected presses to these baselines.
    const unsigned esc = input_driver.key_presses(KEY_ESC), enter = input_driver.key_presses(KEY_ENTER);
    struct Case {
        const char *what;
        std::vector<int> events;
        unsigned escapes, enters;
    } cases[] = {
        {"a press and its release", {KEY_ESC, KEY_ESC | 0x80}, 1, 0},
        {"a press held with repeats", {KEY_ESC, KEY_ESC, KEY_ESC, KEY_ESC | 0x80}, 1, 0},
        {"two presses", {KEY_ESC, KEY_ESC | 0x80, KEY_ESC, KEY_ESC | 0x80}, 2, 0},
        {"another key between", {KEY_ESC, KEY_ENTER, KEY_ESC, KEY_ENTER | 0x80, KEY_ESC | 0x80}, 1, 1},
        {"a release alone", {KEY_ESC | 0x80}, 0, 0},
    };
    // The cases share one running total. Example: "two presses" adds 2 to the ESC count, and "a
    // release alone" then adds 0.
    unsigned escapes = esc, enters = enter;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int e : c.events) keyboard_lowlevel_callback(e);
        escapes += c.escapes;
        enters += c.enters;
        EXPECT_EQ(input_driver.key_presses(KEY_ESC), escapes);
        EXPECT_EQ(input_driver.key_presses(KEY_ENTER), enters);
    }
    // Scancodes outside the table count no presses.
    EXPECT_EQ(input_driver.key_presses(0), 0u);
    EXPECT_EQ(input_driver.key_presses(KEY_MAX), 0u);
    // The callback is unhooked, so nothing can call into this test's state after it ends.
    keyboard_lowlevel_callback = nullptr;
    use_null_input();
}

// A signal stays unanswered until a screen that outlives the close answers it; answering
// covers every signal so far and lets go of the button, and the next one is unanswered again.
class CloseSignals : public ::testing::Test {
protected:
    void TearDown() override
    {
        closeSignalled = 0;
        signalsAnswered = 0;
        closeButtonClicked = 0;
        use_null_platform();
    }
    // what the handler does
    static void signal_comes()
    {
        // Repeated calls raise the count, but the button flag stays 1 whatever the count.
        closeSignalled++;
        closeButtonClicked = 1;
    }
};

TEST_F(CloseSignals, AnUnansweredSignalLastsUntilTheCloseIsAnswered)
{
    // unanswered and button give the values expected after act has run.
    struct Step {
        const char *what;
        std::function<void()> act;
        int unanswered, button;
    };
    const std::vector<Step> steps = {
        {"no signal", [] {}, 0, 0},
        {"a signal", signal_comes, 1, 1},
        {"answered", [] { window_driver.clear_close_request(); }, 0, 0},
        {"a second signal after the answer", signal_comes, 1, 1},
        {"two more before an answer", [] { signal_comes(), signal_comes(); }, 1, 1},
        {"one answer covers them all", [] { window_driver.clear_close_request(); }, 0, 0},
        {"the close button alone", [] { closeButtonClicked = 1; }, 0, 1},
        {"answered without a signal", [] { window_driver.clear_close_request(); }, 0, 0},
    };
    // The same steps run against both windows, so the scripted one must answer close signals as
    // the real one does.
    const struct {
        const char *name;
        void (*install)();
    } windows[] = {{"real window", install_real_window}, {"scripted stand-in", read_scripted_keys_and_close}};
    for (const auto &w : windows) {
        // Every step expects counters that started at zero for this window.
        closeSignalled = signalsAnswered = closeButtonClicked = 0;
        w.install();
        for (const Step &s : steps) {
            SCOPED_TRACE(std::string(w.name) + ": " + s.what);
            s.act();
            // "two more before an answer" still expects 1, so close_signalled reports whether any
            // signal is unanswered, not how many.
            EXPECT_EQ(window_driver.close_signalled(), s.unanswered);
            EXPECT_EQ(window_driver.close_requested(), s.button);
            EXPECT_EQ(closeButtonClicked.load(), s.button);
        }
        use_null_platform();
    }
}

// The handlers count each signal: answering the first leaves the second unanswered. In a
// child process, since the handlers stay for the rest of the process.
TEST_F(CloseSignals, TheHandlersCountEverySignal)
{
    // In the child: two signals, with one answer between them, give closeSignalled 2 and one
    // unanswered signal, and the button stays set. So the exit code is 2*100 + 1*10 + 1 = 211.
    EXPECT_EXIT(
        {
            signal(SIGTERM, SIG_DFL); // as if the program was not started with it ignored
            sigset_t term;
            sigemptyset(&term);
            sigaddset(&term, SIGTERM);
            sigprocmask(SIG_UNBLOCK, &term, nullptr);
            install_close_signals();
            raise(SIGTERM);
            answer_close();
            raise(SIGTERM);
            exit(closeSignalled.load() * 100 + signal_unanswered() * 10 + closeButtonClicked.load());
        },
        ::testing::ExitedWithCode(211), "");
}

// The between-passes hook: every wait and rest of either clock starts with it, and the real
// wait runs it again after each slice until the tick comes.
std::vector<bool> hook_calls;
int tick_on_call = 0; // the hook call at which the real clock's tick comes; 0: never
// Records each call's argument. When the number of calls reaches tick_on_call, it sets cycle_count
// so that the real wait sees its tick; with 0 that never happens, since the count is at least 1.
void record_hook(bool starting)
{
    hook_calls.push_back(starting);
    if ((int)hook_calls.size() == tick_on_call) cycle_count = 1;
}

class BetweenPasses : public ::testing::Test {
protected:
    void SetUp() override
    {
        hook_calls.clear();
        tick_on_call = 0;
        // Each test starts with the recording hook installed; TearDown removes it before
        // reinstalling the null drivers.
        set_between_passes(record_hook);
    }
    void TearDown() override
    {
        set_between_passes(nullptr);
        cycle_count = 0;
        use_null_platform();
    }
};

TEST_F(BetweenPasses, EveryWaitAndRestOfEitherClockRunsTheHook)
{
    struct Case {
        const char *what;
        void (*install)();
        int tick_before, tick_on_call;
        std::function<void()> wait;
        std::vector<bool> calls;
    };
    const std::vector<Case> cases = {
        {"null wait", use_null_clock, 0, 0, [] { clock_driver.wait_for_tick(); }, {true}},
        {"null rest", use_null_clock, 0, 0, [] { clock_driver.rest(2); }, {true}},
        {"real wait, the tick already there", install_real_clock, 1, 0, [] { clock_driver.wait_for_tick(); }, {true}},
        {"real wait over two slices", install_real_clock, 0, 3, [] { clock_driver.wait_for_tick(); },
         {true, false, false}},
        {"real rest", install_real_clock, 0, 0, [] { clock_driver.rest(1); }, {true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.install();
        hook_calls.clear();
        // A tick_before of 1 means the tick is already due, so the real wait runs the hook only
        // once.
        cycle_count = c.tick_before;
        // For "over two slices": call 1 starts the wait, and calls 2 and 3 follow the slices. Call
        // 3 brings the tick, giving {true, false, false}.
        tick_on_call = c.tick_on_call;
        c.wait();
        EXPECT_EQ(hook_calls, c.calls);
        // The null clock is put back so that the next case starts from a known clock.
        use_null_clock();
    }
    // no hook: the waits go on as before
    set_between_passes(nullptr);
    // With no hook, the null clock still counts one wait plus one rest, 2 in all, and records
    // nothing.
    hook_calls.clear();
    clock_driver.restart_tick();
    clock_driver.wait_for_tick();
    clock_driver.rest(2);
    EXPECT_EQ(clock_driver.ticks(), 2);
    EXPECT_TRUE(hook_calls.empty());
}

} // namespace
