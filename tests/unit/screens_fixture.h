// Shared by the profile-screen and high-score-viewer tests: the real main data file,
// memory bitmaps for the screen and the back buffer, and a scripted platform: each tick
// (and each 2 ms rest) runs the script, which sets key[], feeds the key buffer or clicks
// the close button. Sounds go to a recorder.
#pragma once
#include "draw/screen.h"
#include "records_test_util.h"

#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "platform/drivers.h"
#include "app/globals.h"
#include "data/datafile_ids.h"
#include "data/password.h"
#include "platform/control.h"
#include "ui/game_sound.h"
#include "platform/timer.h"
#include "records/options.h"
#include "build_config.h"
#include "scripted_platform.h"

namespace screens_test {

// Shared between the scripted entries and the test. Ticks and rests are counted separately, and
// each callback gets the number of its own count.
struct Script {
    int ticks = 0;
    int rests = 0;
    std::deque<int> buffer;   // readkey() values
    // A scancode moves into `buffer` as scancode << 8 with no ASCII byte. For example, feed
    // {KEY_ENTER} puts KEY_ENTER << 8 into the buffer on tick 1.
    std::deque<int> feed;     // scancodes, one moved into the buffer per tick
    std::function<void(int tick)> on_tick;
    std::function<void(int rest)> on_rest;
    // Play counts keyed by sample address.
    std::map<const void *, int> plays;
};
inline Script *script = nullptr;

// A tick does four things in order: it moves one fed key into the buffer, runs on_tick with the
// 1-based tick number, checks the guard, and advances the clock count. The callback therefore sees
// the fed key already in the buffer.
inline void scripted_tick()
{
    Script &s = *script;
    s.ticks++;
    if (!s.feed.empty()) {
        s.buffer.push_back(s.feed.front() << 8);
        s.feed.pop_front();
    }
    if (s.on_tick)
        s.on_tick(s.ticks);
    if (s.ticks > 20000)   // a screen that never ends fails instead of hanging
        closeButtonClicked = 1;
    pass_scripted_tick();
}
// The requested time is ignored, keys are not fed, and the clock does not advance. Only the
// callback and the guard run.
inline void scripted_rest(int)
{
    script->rests++;
    if (script->on_rest)
        script->on_rest(script->rests);
    if (script->rests > 20000)
        closeButtonClicked = 1;
}
inline int scripted_keypressed() { return !script->buffer.empty(); }
// Returns 0 on an empty buffer rather than blocking.
inline int scripted_readkey()
{
    if (script->buffer.empty())
        return 0;
    int k = script->buffer.front();
    script->buffer.pop_front();
    return k;
}
inline void scripted_clear_keybuf() { script->buffer.clear(); }

inline int rec_play(const SAMPLE *s, int, int, int, int)
{
    script->plays[s]++;
    return 0;
}

// The key is garbled in place, set as the pack-file password only for this load, and cleared
// afterwards so later pack files open without it. It returns null when the file cannot be loaded.
inline DATAFILE *load_main_data()
{
    char key[] = VORLAKEN_DATA_KEY;
    pwd_garble_string(key, DATA_PASSWORD_KEY);
    packfile_password(key);
    DATAFILE *df = load_datafile((std::string(TEST_RUN_DIR) + "/data/data.dat").c_str());
    packfile_password(nullptr);
    return df;
}

class ScreensTest : public records_test::RecordsDir {
protected:
    // Depth 32 and total colour conversion are set before the data file loads, so its bitmaps
    // arrive as 32-bit. The screen is filled with a known colour so that unpainted areas can be
    // recognised. Every global that gets replaced is saved first and restored in TearDown.
    void SetUp() override
    {
        RecordsDir::SetUp();
        old_depth_ = get_color_depth();
        old_conv_ = get_color_conversion();
        set_color_depth(32);
        set_color_conversion(COLORCONV_TOTAL);
        df_ = load_main_data();
        ASSERT_NE(df_, nullptr);
        old_data_ = data;
        data = df_;
        old_screen_ = screen;
        old_swap_ = swap_screen;
        old_font_ = font;
        screen = create_bitmap(640, 480);
        swap_screen = create_bitmap(640, 480);
        clear_to_color(screen, makecol(40, 90, 160));
        script = &script_;
        // Key, mouse and close reading and the screen entries go in first. The clock and
        // key-buffer entries set after them use `script`.
        read_scripted_keys_and_close();
        clock_driver.wait_for_tick = scripted_tick;
        clock_driver.rest = scripted_rest;
        // Restarts the scripted clock at 0 for each test.
        count_scripted_ticks();
        input_driver.keypressed = scripted_keypressed;
        input_driver.readkey = scripted_readkey;
        input_driver.clear_keybuf = scripted_clear_keybuf;
        audio_driver.play_sample = rec_play;
        // The whole options struct is copied and then reset, so no option set by one test reaches
        // the next.
        old_options_ = options;
        reset_options(&options);
        options.snd_volume = 200;
        old_menu_sounds_[0] = menu_sounds[0];
        old_menu_sounds_[1] = menu_sounds[1];
        // 16-bit mono samples at 22050 Hz, 16 samples long, owned by this test.
        menu_sounds[0] = select_ = create_sample(16, 0, 22050, 16);
        menu_sounds[1] = move_ = create_sample(16, 0, 22050, 16);
        init_control(&ctrl);
        // The joystick is off, so only the scripted keys drive the screen.
        ctrl.use_joy = 0;
        clear_keys();
        // Cleared so that a close left over from an earlier test, such as the guard's, cannot end
        // a screen at once.
        closeButtonClicked = 0;
        hasFocus = 1;
        lastFocus = 1;
    }
    // The drivers are replaced first, so no scripted entry runs after `script` is cleared. The key
    // and close readers are installed again because they use only library globals. The data file
    // is unloaded only after `data` stops pointing at it.
    void TearDown() override
    {
        use_null_platform();
        read_scripted_keys_and_close();
            script = nullptr;
        clear_keys();
        closeButtonClicked = 0;
        menu_sounds[0] = old_menu_sounds_[0];
        menu_sounds[1] = old_menu_sounds_[1];
        destroy_sample(select_);
        destroy_sample(move_);
        options = old_options_;
        destroy_bitmap(screen);
        destroy_bitmap(swap_screen);
        screen = old_screen_;
        swap_screen = old_swap_;
        font = old_font_;
        data = old_data_;
        unload_datafile(df_);
        set_color_conversion(old_conv_);
        set_color_depth(old_depth_);
        RecordsDir::TearDown();
    }
    static void clear_keys()
    {
        for (int i = 0; i < KEY_MAX; i++)
            key[i] = 0;
    }
    // std::map's operator[] gives 0 for a sample that never played.
    int selects() { return script_.plays[select_]; }
    int moves() { return script_.plays[move_]; }

    Script script_;
    DATAFILE *df_ = nullptr, *old_data_ = nullptr;
    BITMAP *old_screen_ = nullptr, *old_swap_ = nullptr;
    FONT *old_font_ = nullptr;
    SAMPLE *old_menu_sounds_[2] = {nullptr, nullptr};
    SAMPLE *select_ = nullptr, *move_ = nullptr;
    Toptions old_options_;
    int old_depth_ = 8, old_conv_ = 0;
};

// Rows of bmp inside [x0, x1) holding a pixel of colour (r, g, b): first and last, or -1.
struct Ink {
    int first, last;
};
// Scans rows y0 to y1, clipped to the bitmap, and stops each row at its first matching pixel. The
// colour must match makecol exactly at the current depth. For example, ink on rows 10 to 12 gives
// {10, 12}, and no ink gives {-1, -1}.
inline Ink ink_rows(BITMAP *bmp, int x0, int x1, int y0, int y1, int r, int g, int b)
{
    int first = -1, last = -1;
    const int want = makecol(r, g, b);
    for (int y = y0; y < y1 && y < bmp->h; y++)
        for (int x = x0; x < x1 && x < bmp->w; x++)
            if (getpixel(bmp, x, y) == want) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first, last};
}

// Saves a picture for looking at when VORLAKEN_SHOTS names a folder.
inline void keep(BITMAP *bmp, const std::string &name)
{
    // Does nothing when the variable is unset or empty.
    const char *dir = getenv("VORLAKEN_SHOTS");
    if (!dir || !*dir)
        return;
    // The picture is copied to 24 bits before it is saved, and the copy is freed afterwards.
    BITMAP *rgb = create_bitmap_ex(24, bmp->w, bmp->h);
    blit(bmp, rgb, 0, 0, 0, 0, bmp->w, bmp->h);
    save_bitmap((std::string(dir) + "/" + name).c_str(), rgb, nullptr);
    destroy_bitmap(rgb);
}

}  // namespace screens_test
