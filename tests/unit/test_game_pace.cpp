// The game's pace in a window: each pass starts the tick count over and waits for the next
// tick, so the game runs at the tick's rate on any machine. Timed on a scripted clock, never
// the wall clock.
#include <allegro.h>

#include "draw/screen.h"
#include "game_fixture.h"
#include "platform/timer.h"

namespace {
const int TICK_MS = 20;

// Scripted milliseconds: only rests pass time, and the tick count grows at each 20 ms
// boundary they cross, as the library's timer does; a restart only starts the count over.
int scripted_ms = 0;
int tick_count = 0;

void pass_ms(int ms)
{
    for (int i = 0; i < ms; i++)
        if (++scripted_ms % TICK_MS == 0) tick_count++;
}

void use_scripted_ms_clock()
{
    scripted_ms = 0;
    tick_count = 0;
    clock_driver.restart_tick = [] { tick_count = 0; };
    clock_driver.ticks = [] { return tick_count; };
    clock_driver.rest = pass_ms;
    clock_driver.wait_for_tick = [] {
        while (tick_count == 0) pass_ms(2);
    };
}
}  // namespace

// A game in a window on memory bitmaps standing in for the screen and the back buffer.
class GamePace : public GameFixture {
protected:
    BITMAP *old_screen = nullptr, *old_swap = nullptr;
    int old_depth = 0;

    void SetUp() override
    {
        GameFixture::SetUp();
        closeButtonClicked = 0;
        is_playing_custom_game = 0;
        old_screen = screen;
        old_swap = swap_screen;
        old_depth = get_color_depth();
        set_color_depth(32);   // the fade's blender works on true colour
        screen = create_bitmap(640, 480);
        swap_screen = create_bitmap(640, 480);
        use_scripted_ms_clock();
        game_windowed = 1;
    }
    void TearDown() override
    {
        stop_game_sounds();
        game_windowed = 0;
        destroy_bitmap(screen);
        destroy_bitmap(swap_screen);
        screen = old_screen;
        swap_screen = old_swap;
        set_color_depth(old_depth);
        GameFixture::TearDown();
    }
};

// N passes take N ticks of scripted time: a pass that does not start the count over finds
// the last pass's tick still counted, waits for nothing and runs ahead of the clock.
TEST_F(GamePace, EveryPassInAWindowTakesOneTick)
{
    const struct Case {
        const char *way;
        bool recorded;
    } cases[] = {{"a recorded game", true}, {"a playback", false}};
    const int passes = 50;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.way);
        destroy_replay(demo);
        demo = c.recorded ? nullptr : create_replay(1000);   // none: a new one is recorded
        ASSERT_EQ(new_game(), 1);
        ASSERT_EQ(recorder.recording, c.recorded ? 1 : 0);
        play_begin();
        const int start = scripted_ms;
        for (int i = 0; i < passes; i++) ASSERT_TRUE(play_pass()) << "pass " << i;
        const int ticks_passed = (scripted_ms - start) / TICK_MS;
        EXPECT_GE(ticks_passed, passes - 1);
        EXPECT_LE(ticks_passed, passes + 1);
        stop_game_sounds();
    }
}
