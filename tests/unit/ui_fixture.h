// Screens run headless: memory bitmaps as screen and back buffer, a stand-in data
// file whose every picture is one flat colour, and the platform table replaced by
// doubles that count ticks and rests, run the test's key script and record volumes.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

#include "platform/drivers.h"
#include "app/globals.h"
#include "data/datafile_ids.h"
#include "draw/screen.h"
#include "platform/control.h"
#include "platform/timer.h"
#include "ui/menu.h"
#include "scripted_platform.h"

namespace ui_test {

// The red channel follows the object number, so a test can read one pixel to tell which picture
// was drawn; for example, object 3 fills with makecol(3, 200, 100).
inline int object_colour(int n) { return makecol(n, 200, 100); }

// Every picture is 16x16 except the panel, the full-screen backgrounds, the logo and the buttons,
// so layout code that reads picture sizes gets those dimensions.
inline void object_size(int n, int *w, int *h)
{
    *w = 16, *h = 16;
    if (n == DATA_PANEL_MESSAGE) *w = 434, *h = 120;
    else if (n == DATA_MENU_BACKGROUND || n == DATA_INSTRUCTIONS) *w = 640, *h = 480;
    else if (n == DATA_LOGO_OVERLAY) *w = 301, *h = 90;
    else if (n >= DATA_BUTTON_RIGHT && n <= DATA_BUTTON_LEFT_SEL) *w = 40, *h = 20;
}

struct State {
    int ticks = 0;
    int rests = 0;
    int vsyncs = 0;
    std::deque<int> keybuf;
    std::function<void(int)> on_tick; // called with the tick number, from 1
    std::function<void(int)> on_rest; // called with the rest number, from 1
    std::vector<int> volumes;         // every volume given to a playing sample
};
// This is set only between SetUp and TearDown, and the driver doubles below read it.
inline State *state = nullptr;

inline void clear_keys()
{
    for (int i = 0; i < KEY_MAX; i++) key[i] = 0;
}

// A test that hangs would rather fail: past these counts the window closes.
const int MAX_TICKS = 20000;
const int MAX_RESTS = 200000;

// The count is raised before the callback runs, so on_tick sees 1 on the first tick.
inline void tick()
{
    state->ticks++;
    if (state->on_tick) state->on_tick(state->ticks);
    // Setting closeButtonClicked lets a screen loop that never ends by itself stop after MAX_TICKS
    // ticks.
    if (state->ticks > MAX_TICKS) closeButtonClicked = 1;
}
inline void rest_ms(int)
{
    state->rests++;
    // Each rest also advances the scripted platform before on_rest runs.
    pass_scripted_tick();
    if (state->on_rest) state->on_rest(state->rests);
    if (state->rests > MAX_RESTS) closeButtonClicked = 1;
}
inline void vsync() { state->vsyncs++; }
// A nonzero result means a key is waiting.
inline int keypressed_double() { return state->keybuf.empty() ? 0 : -1; }
inline int readkey_double()
{
    if (state->keybuf.empty()) return 0;
    int k = state->keybuf.front();
    state->keybuf.pop_front();
    return k;
}
inline void clear_keybuf_double() { state->keybuf.clear(); }
// Only the volume is kept, one entry per call, in call order.
inline void adjust_double(const SAMPLE *, int vol, int, int, int) { state->volumes.push_back(vol); }

class UiScreen : public ::testing::Test {
protected:
    State st;
    std::vector<DATAFILE> objects;
    BITMAP *old_screen = nullptr, *old_swap = nullptr;
    DATAFILE *old_data = nullptr;
    Tcontrol old_menu_ctrl{};
    int old_depth = 8;

    void SetUp() override
    {
        old_depth = get_color_depth();
        set_color_depth(32);
        // The extra slot holds the DAT_END terminator that ends the object array.
        objects.assign(DATA_OBJECT_COUNT + 1, DATAFILE());
        for (int n = 0; n < DATA_OBJECT_COUNT; n++) {
            DATAFILE &d = objects[n];
            d.type = data_dat_object_type(n);
            if (d.type == DAT_FONT) {
                // Font objects share the global font, so TearDown destroys only the bitmap
                // objects.
                d.dat = font;
            } else if (d.type == DAT_BITMAP) {
                int w, h;
                object_size(n, &w, &h);
                BITMAP *b = create_bitmap(w, h);
                clear_to_color(b, object_colour(n));
                d.dat = b;
            }
        }
        objects.back().type = DAT_END;
        old_data = data;
        data = objects.data();
        old_screen = screen;
        old_swap = swap_screen;
        screen = create_bitmap(640, 480);
        swap_screen = create_bitmap(640, 480);
        clear_bitmap(screen);
        clear_bitmap(swap_screen);

        // state is set before the doubles are installed, so each double has a State to write to.
        state = &st;
        // The null platform goes in first and the doubles are written over it, so the assignments
        // made later win over those made by the calls before them.
        use_null_platform();
        read_scripted_keys_and_close();
        clock_driver.wait_for_tick = tick;
        clock_driver.rest = rest_ms;
        count_scripted_ticks();
        window_driver.vsync = vsync;
        input_driver.keypressed = keypressed_double;
        input_driver.readkey = readkey_double;
        input_driver.clear_keybuf = clear_keybuf_double;
        audio_driver.adjust_sample = adjust_double;

        clear_keys();
        closeButtonClicked = 0;
        init_control(&ctrl);
        // The menu's control is saved here and put back in TearDown, so one test's settings don't
        // reach the next.
        old_menu_ctrl = menu_params.ctrl;
        init_control(&menu_params.ctrl);
    }

    void TearDown() override
    {
        use_null_platform();
        read_scripted_keys_and_close();
            // state is cleared only after the null platform is back in place, so no installed
            // driver still uses it.
            state = nullptr;
        clear_keys();
        closeButtonClicked = 0;
        menu_params.ctrl = old_menu_ctrl;
        destroy_bitmap(screen);
        destroy_bitmap(swap_screen);
        screen = old_screen;
        swap_screen = old_swap;
        for (int n = 0; n < DATA_OBJECT_COUNT; n++)
            if (objects[n].type == DAT_BITMAP) destroy_bitmap((BITMAP *)objects[n].dat);
        data = old_data;
        set_color_depth(old_depth);
    }
};

} // namespace ui_test
