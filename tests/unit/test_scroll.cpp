// The push-up of the view, the scroll speeds, the speed-ups and the clock.
#include <vector>

#include "game_fixture.h"
#include "sim/tower_scroll.h"

// Each test starts from a still tower (scroll -1), with the nine speeds copied from
// hurry_thresholds, an empty map, fall_count and the clock at 0, the hurry sign at 480 and the
// player at y 300.
class ScrollTest : public GameFixture {
protected:
    // s is a reference to game.ps, so assigning a fresh Tplay_state in SetUp resets the state that
    // scroll_step reads.
    Tplay_state &s = game.ps;
    void SetUp() override
    {
        GameFixture::SetUp();
        s = Tplay_state();
        for (int i = 0; i < 9; i++) s.speeds[i] = hurry_thresholds[i];
        s.scroll = -1;
        reset_map(&g.map);
        g.fall_count = 0;
        g.clock_angle = 0;
        g.hurry_y = 480;
        player.y = 300.0;
    }
    // One pass as play runs it: the counters, then the step; the player is held at y 300.
    void pass()
    {
        // The counters go up before the step. Holding y and old_y at 300 keeps the height push-up
        // out of play, so only the scroll speed moves the view.
        s.step_count++;
        g.fall_count++;
        player.y = 300.0;
        s.old_y = 300;
        // events is cleared so that each pass's flags are its own.
        events = 0;
        scroll_step(g, settings, &events);
    }
};

TEST_F(ScrollTest, PushUpByHeight)
{
    struct Case { double y; int n; };
    // From 160 down, each 20 pixels higher adds one more row, up to 6 at y 40. Then it is 8 at 20
    // and 10 at 0, and anything above 0 is capped at 13. For example, y 100 gives 3: the offset
    // goes to 3, player.y to 103 and old_y to 103.
    const Case cases[] = {{160.0, 0}, {159.9, 1}, {140.0, 1}, {139.99, 2}, {120.0, 2}, {100.0, 3},
                          {80.0, 4}, {60.0, 5}, {40.0, 6}, {20.0, 8}, {0.0, 10}, {-0.5, 13}, {-300.0, 13}};
    for (const Case &c : cases) {
        // The offset is reset for each case, so the push-up is read on its own.
        g.map.offset = 0;
        player.y = c.y;
        s.old_y = (int)c.y;
        scroll_step(g, settings, &events);
        EXPECT_EQ(g.map.offset, c.n) << c.y;
        EXPECT_EQ(player.y, c.y + c.n) << c.y;
        EXPECT_EQ(s.old_y, (int)c.y + c.n) << c.y;
        // The push-up moves the view without starting the tower.
        EXPECT_EQ(s.scroll, -1);
    }
}

TEST_F(ScrollTest, StillTowerKeepsTheClockAtZero)
{
    g.map.offset = 100;
    // At offset 100 the tower never starts, while the other tests start it at 101. fall_count ends
    // at 0 even though each pass adds 1 to it.
    for (int i = 0; i < 5000; i++) pass();
    EXPECT_EQ(g.map.offset, 100);
    EXPECT_EQ(g.clock_angle, 0);
    EXPECT_EQ(g.fall_count, 0);
    EXPECT_EQ(s.scroll, -1);
}

TEST_F(ScrollTest, ClassicStartMovesOnOddPassesOnly)
{
    g.map.offset = 101;
    // The pass that makes step_count 2 starts the tower at speed 0 without moving it. The pass
    // that makes it 3 moves it one pixel and pushes the player down by the same amount.
    s.step_count = 1;   // the next pass is even
    pass();
    EXPECT_EQ(s.scroll, 0);
    EXPECT_EQ(g.map.offset, 101);
    pass();
    EXPECT_EQ(g.map.offset, 102);
    EXPECT_EQ(player.y, 301.0);
}

TEST_F(ScrollTest, ClassicSpeedUps)
{
    g.map.offset = 101;
    std::vector<int> at;   // fall_count at each speed-up
    int last = 0;
    // The loop stops at the fifth speed-up or after 9000 passes, whichever comes first.
    for (int i = 0; i < 9000 && s.next_speed < 5; i++) {
        // The level is set before each pass. A speed-up on pass i+1 therefore stores level i: the
        // first, at fall_count 1501, stores 1500.
        player.level = i;
        pass();
        if (s.next_speed != last) {
            at.push_back(i + 1);
            last = s.next_speed;
            // Each speed-up puts the sign back so that it reads 479 after its pass.
            EXPECT_EQ(g.hurry_y, 479);
            EXPECT_EQ(events, (unsigned)(EV_HURRY | EV_SPEED_UP)) << i;
        } else {
            EXPECT_EQ(events, 0u) << i;
        }
    }
    EXPECT_EQ(at, (std::vector<int>{1501, 3001, 4501, 6001, 7501}));
    EXPECT_EQ(s.scroll, 5);
    for (int k = 0; k < 5; k++) EXPECT_EQ(player.ccc[k], at[k] - 1);
    // at top speed the timer and the clock run backwards by 44 a pass
    int c0 = g.clock_angle, f0 = g.fall_count;
    pass();
    EXPECT_EQ(g.clock_angle, c0 - 44);
    EXPECT_EQ(g.fall_count, f0 - 44);
    for (int i = 0; i < 100; i++) pass();
    // There is no sixth speed-up.
    EXPECT_EQ(s.next_speed, 5);
}

TEST_F(ScrollTest, InsaneAndFastStarts)
{
    // "Insane" starts at speed 5 on its first pass: the offset goes 101 to 106 and the clock 1 -
    // 45. It never speeds up, and ccc stays untouched.
    set_settings(1, 1, 0, 1, 1);   // "Insane"
    g.map.offset = 101;
    pass();
    EXPECT_EQ(s.scroll, 5);
    EXPECT_EQ(g.map.offset, 106);
    EXPECT_EQ(g.clock_angle, 1 - 45);
    for (int i = 0; i < 9000; i++) pass();
    EXPECT_EQ(s.next_speed, 0);
    for (int k = 0; k < 5; k++) EXPECT_EQ(player.ccc[k], 0);

    // TearDown and SetUp give each setting a fresh state.
    TearDown();
    SetUp();
    set_settings(1, 1, 3, 1, 1);   // "Fast": 2, then three speed-ups
    g.map.offset = 101;
    for (int i = 0; i < 9000; i++) {
        player.level = 1000 + i;
        pass();
    }
    EXPECT_EQ(s.scroll, 5);
    // The three speed-ups come at the same 1500-pass spacing as in classic, and ccc[3] stays 0.
    EXPECT_EQ(s.next_speed, 3);
    EXPECT_EQ(player.ccc[0], 1000 + 1500);
    EXPECT_EQ(player.ccc[1], 1000 + 3000);
    EXPECT_EQ(player.ccc[2], 1000 + 4500);
    EXPECT_EQ(player.ccc[3], 0);

    TearDown();
    SetUp();
    set_settings(1, 1, 5, 0, 1);   // speed-ups off
    g.map.offset = 101;
    for (int i = 0; i < 9000; i++) pass();
    // With speed-ups off, the tower stays at speed 0 through all 9000 passes.
    EXPECT_EQ(s.scroll, 0);
}

TEST_F(ScrollTest, DeadPlayerStopsTheTowerAndTheClock)
{
    g.map.offset = 200;
    s.scroll = 3;
    player.dead = 1;
    g.clock_angle = 77;
    pass();
    EXPECT_EQ(g.map.offset, 200);
    EXPECT_EQ(g.clock_angle, 77);
}

TEST_F(ScrollTest, OneRowEvenAcrossTwoBoundaries)
{
    g.rand_state = 3;
    for (int i = 0; i < 30; i++) add_floor(&g.map, &g.rand_state, settings);
    // The offset is 174, 14 pixels into row 10. Speed 5 plus a push-up of 13 (for y -5) moves it
    // 18, to 192, past the boundaries at 176 and 192, yet room[31] gains only one level.
    g.map.offset = 16 * 10 + 14;
    s.scroll = 5;
    player.y = -5.0;
    s.old_y = -5;
    int top = g.map.room[31].level;
    scroll_step(g, settings, &events);
    EXPECT_EQ(g.map.offset, 16 * 10 + 14 + 18);
    EXPECT_EQ(g.map.room[31].level, top + 1);
    // a plain row boundary adds one row as well
    player.y = 300.0;
    s.scroll = 1;
    // From 335 the next pixel crosses into row 21, which adds one level; a second step from there
    // adds none.
    g.map.offset = 16 * 20 + 15;
    scroll_step(g, settings, &events);
    EXPECT_EQ(g.map.room[31].level, top + 2);
    scroll_step(g, settings, &events);
    EXPECT_EQ(g.map.room[31].level, top + 2);
}

TEST_F(ScrollTest, HurrySignRises)
{
    // The sign rises 2 a pass and stops once it has reached -101.
    g.hurry_y = 479;
    pass();
    EXPECT_EQ(g.hurry_y, 477);
    g.hurry_y = -99;
    pass();
    EXPECT_EQ(g.hurry_y, -101);
    pass();
    EXPECT_EQ(g.hurry_y, -101);
}
