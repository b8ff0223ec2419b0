// Shared pieces of the replay-screen tests: replay files made with save_replay, a scripted
// key buffer and file selector, scripted boxes, and a sound recorder.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/drivers.h"
#include "platform/drivers.h"
#include "app/globals.h"
#include "data/datafile_ids.h"
#include "draw/screen.h"
#include "ui/game_sound.h"
#include "records/options.h"
#include "replay/replay.h"
#include "ui/replay_browser.h"
#include "ui/dialogs.h"
#include "ui/services.h"

namespace screens {

// Builds a replay of `records` entries with fixed settings and seed 4242, so the replays a test
// writes differ only in score, floor and combo. `records` must be at least 1, because entry
// records - 1 is written. With the default 12, entries 0 to 10 alternate jump (even) and left
// (odd) with cycle counts 0, 3, …, 30, and entry 11 becomes the end marker.
inline Treplay *make_replay(int score, int floor, int combo, int records = 12)
{
    Treplay *r = create_replay(records);
    strcpy(r->name, "Tester");
    r->score = score;
    r->floor = floor;
    r->combo = combo;
    r->floor_shrink = 1;
    r->floor_size = 1;
    r->start_speed = 5;
    r->speed_increase = 1;
    r->gravity = 1;
    r->random_seed = 4242;
    for (int l = 0; l < records; l++) {
        // Odd entries press left and even entries jump, so the keys change from entry to entry.
        r->data[l].key_flags = (uint8_t)(l % 2 ? CTRL_LEFT : CTRL_JUMP);
        r->data[l].cycle_count = l * 3;
    }
    // The end marker replaces the last key but keeps that entry's cycle count, (records - 1) * 3,
    // which is 33 for 12 entries.
    r->data[records - 1].key_flags = CTRL_END_OF_RECORDING;
    return r;
}

// dir ends with a separator.
inline void write_replay(const std::string &dir, const std::string &file, int score, int floor, int combo)
{
    // Uses the default 12 entries and passes the replay's own size. A save that does not return 0
    // fails the test and ends this helper at once.
    Treplay *r = make_replay(score, floor, combo);
    ASSERT_EQ(save_replay(dir.c_str(), file.c_str(), r, r->size, 1), 0);
    destroy_replay(r);
}

// Reads the whole file as a string, binary intact. A file that cannot be opened gives an empty
// string.
inline std::string read_bytes(const std::string &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Truncates first, so the file ends up holding exactly `b`.
inline void write_bytes(const std::string &p, const std::string &b)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << b;
}

// True for a folder as well as a file, since only stat's success is checked.
inline bool exists(const std::string &p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

// Fails the test, printing the path, when mkdir fails, and that includes a folder that already
// exists.
inline void make_dir(const std::string &p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0) << p; }

// The key buffer, the file selector and the boxes, scripted.
struct Script {
    std::deque<int> keys;             // scancode << 8 | ASCII
    std::string selector_leaves;      // the path the file selector leaves ("" keeps it)
    // Each call is recorded as "message|ext|size|WxH|path", with the path as it was before the
    // selector changed it.
    std::vector<std::string> selector_calls;
    std::deque<int> alert_answers;    // -1 left, 0 right; empty: 0
    std::vector<std::string> alerts;  // "title|text|choice|hint"
    std::vector<int> sounds;          // 0 select, 1 move
};
// Set to the fixture's Script from SetUp until TearDown. The scripted entries dereference it
// unchecked, so they may run only while a fixture is live.
inline Script *script = nullptr;

inline int keypressed() { return !script->keys.empty(); }
// Takes the oldest scripted key. It must run only while `keys` holds one, because front() on an
// empty deque is undefined.
inline int readkey()
{
    int k = script->keys.front();
    script->keys.pop_front();
    return k;
}
inline void clear_keybuf() { script->keys.clear(); }
inline void simulate_keypress(int k) { script->keys.push_back(k); }
// Records the call and then, when a path is scripted, copies it into `path`, cut to `size` by
// snprintf. It always returns 1. Records longer than the 200-character buffer are cut.
inline int file_select(const char *message, char *path, const char *ext, int size, int w, int h)
{
    char buf[200];
    snprintf(buf, sizeof buf, "%s|%s|%d|%dx%d", message, ext, size, w, h);
    script->selector_calls.push_back(std::string(buf) + "|" + path);
    if (!script->selector_leaves.empty()) snprintf(path, size, "%s", script->selector_leaves.c_str());
    return 1;
}
// A null text is recorded as empty. Scripted answers are used up in order, and 0 is returned once
// none are left.
inline int alert(const char *func, const char *txt, int choice, int hint)
{
    script->alerts.push_back(std::string(func) + "|" + (txt ? txt : "") + "|" + std::to_string(choice) +
                             "|" + std::to_string(hint));
    if (script->alert_answers.empty()) return 0;
    int a = script->alert_answers.front();
    script->alert_answers.pop_front();
    return a;
}

// Created on the first SetUp and kept for the whole run. Only their addresses matter, to tell the
// two menu sounds apart.
inline SAMPLE *select_sample = nullptr, *move_sample = nullptr;
inline int rec_play(const SAMPLE *s, int, int, int, int)
{
    // Any sample other than the two menu sounds is recorded as 9, so a stray sound shows up in
    // `sounds`.
    script->sounds.push_back(s == select_sample ? 0 : (s == move_sample ? 1 : 9));
    return 0;
}

// A temporary folder with the scripted platform in place; dir ends with a separator.
class ScreenFixture : public ::testing::Test {
protected:
    Script s;
    std::string dir;
    char old_cwd[4096];
    SAMPLE *saved_menu_sounds[2];
    int saved_volume = 0;

    // Order matters here. The folder is entered before anything logs, `script` is set before the
    // scripted entries are installed, and the null platform goes in first so the entries set after
    // it replace its own.
    void SetUp() override
    {
        char tmpl[] = "/tmp/vk_screens_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = std::string(tmpl) + "/";
        ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
        ASSERT_EQ(chdir(tmpl), 0);   // the log lands here
        script = &s;
        use_null_platform();
            input_driver.keypressed = keypressed;
        input_driver.readkey = readkey;
        input_driver.clear_keybuf = clear_keybuf;
        input_driver.simulate_keypress = simulate_keypress;
        window_driver.file_select = file_select;
        // Nothing waits here, so fades and menu loops run at full speed and end only through
        // scripted keys.
        clock_driver.wait_for_tick = [] {};   // no timer here: fades and loops run on
        // Starts from default services so that only `alert` is scripted.
        Tui_services services = Tui_services();
        services.alert = alert;
        set_ui_services(services);
        // 8-bit mono samples at 11025 Hz, 4 samples long, made once per process.
        if (!select_sample) select_sample = create_sample(8, 0, 11025, 4);
        if (!move_sample) move_sample = create_sample(8, 0, 11025, 4);
        // The menu sounds and the volume are saved here and put back in TearDown.
        saved_menu_sounds[0] = menu_sounds[0];
        saved_menu_sounds[1] = menu_sounds[1];
        menu_sounds[0] = select_sample;
        menu_sounds[1] = move_sample;
        saved_volume = options.snd_volume;
        options.snd_volume = 200;
        audio_driver.play_sample = rec_play;
        set_check_mode(0);
        // Set here and again in TearDown, so every test starts and leaves with sort method 1.
        options.sort_method = 1;
    }
    // Undoes SetUp in reverse. `script` is cleared only after the null platform has replaced the
    // scripted entries that read it.
    void TearDown() override
    {
        options.snd_volume = saved_volume;
        menu_sounds[0] = saved_menu_sounds[0];
        menu_sounds[1] = saved_menu_sounds[1];
        set_ui_services(Tui_services());
        use_null_platform();
            script = nullptr;
        options.sort_method = 1;
        ASSERT_EQ(chdir(old_cwd), 0);
        // Write permission is restored first so that folders a test made read-only can be removed.
        // Errors from chmod are silenced.
        std::string cmd = "chmod -R u+w '" + dir + "' 2>/dev/null; rm -rf '" + dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
};

} // namespace screens

namespace screens {

// A stand-in main data file (every picture an 8x8 bitmap of its own colour, every font the
// library's) with a 32-bit back buffer and screen.
struct StandInScreen {
    // DATA_OBJECT_COUNT entries, plus one DAT_END entry that ends the table.
    std::vector<DATAFILE> objects;
    DATAFILE *old_data = nullptr;
    BITMAP *back = nullptr, *fake_screen = nullptr, *old_screen = nullptr, *old_swap = nullptr;
    int old_depth = 8;

    // The object's index goes into the red channel, so each picture can be told from the others by
    // its colour.
    static int colour(int n) { return makecol(n, 200, 100); }

    // The depth is set to 32 before any bitmap is made, so every bitmap here is 32-bit. Fonts
    // point at the library's font, and any other object type keeps a null `dat`. Call remove()
    // once after each install(), because `objects` is reassigned.
    void install()
    {
        old_depth = get_color_depth();
        set_color_depth(32);
        objects.assign(DATA_OBJECT_COUNT + 1, DATAFILE());
        for (int n = 0; n < DATA_OBJECT_COUNT; n++) {
            objects[n].type = data_dat_object_type(n);
            if (objects[n].type == DAT_FONT) {
                objects[n].dat = font;
            } else if (objects[n].type == DAT_BITMAP) {
                BITMAP *b = create_bitmap(8, 8);
                clear_to_color(b, colour(n));
                objects[n].dat = b;
            }
        }
        // The DAT_END entry ends the table, as a loaded data file does.
        objects.back().type = DAT_END;
        old_data = data;
        data = objects.data();
        back = create_bitmap(640, 480);
        fake_screen = create_bitmap(640, 480);
        old_swap = swap_screen;
        old_screen = screen;
        swap_screen = back;
        screen = fake_screen;
    }
    // The screen pointers are restored before the bitmaps behind them are destroyed. Only bitmaps
    // are freed, since the fonts belong to the library.
    void remove()
    {
        screen = old_screen;
        swap_screen = old_swap;
        destroy_bitmap(back);
        destroy_bitmap(fake_screen);
        for (int n = 0; n < DATA_OBJECT_COUNT; n++)
            if (objects[n].type == DAT_BITMAP) destroy_bitmap((BITMAP *)objects[n].dat);
        data = old_data;
        set_color_depth(old_depth);
    }
};

} // namespace screens
