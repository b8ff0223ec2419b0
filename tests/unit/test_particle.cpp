// Reward tiers, the reward's zoom, the spark pool and the per-step counters.
#include <cstring>
#include <vector>
#include <allegro.h>

#include "game_fixture.h"
#include "sim/combo.h"
#include "platform/timer.h"
#include "sim/rand.h"

class ParticleTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // The pool, the reward timer and the random seed start the same in every test, so spark
        // counts and their random draws repeat from run to run.
        reset_particles(stars);
        g.reward_time = 0;
        new_srand(1000.0);
    }
    void TearDown() override
    {
        // Check mode is turned off here as well as in the test that sets it, so a failed assertion
        // cannot leave it on for later tests.
        set_check_mode(0);
        GameFixture::TearDown();
    }
    int live() const
    {
        int n = 0;
        // A spark whose intensity is 0 counts as a free slot, not a live spark.
        for (const Tparticle &p : stars) n += p.intensity != 0;
        return n;
    }
    // A combo of this many floors that ends on the next step.
    void combo_ends_next(int floors)
    {
        player.in_combo = 1;
        player.acc_jumps = 2;
        player.acc_level = floors;
    }
    // The reward of a combo of this many floors, as the step starts it.
    unsigned finish_combo(int floors)
    {
        combo_ends_next(floors);
        // Events are cleared first, so the value returned holds only what this one step reported.
        events = 0;
        combo_timer_step(g, &events);
        return events;
    }
};

TEST_F(ParticleTest, TiersByFloors)
{
    struct Case { int floors, tier; };
    // Each pair of entries is the last floor count of one tier and the first of the next: 6 gives
    // tier 0 and 7 gives tier 1. The 5000 entry shows that tier 9 is the top.
    const Case cases[] = {{2, 0}, {6, 0}, {7, 1}, {14, 1}, {15, 2}, {24, 2}, {25, 3}, {34, 3}, {35, 4},
                          {49, 4}, {50, 5}, {69, 5}, {70, 6}, {99, 6}, {100, 7}, {139, 7}, {140, 8},
                          {199, 8}, {200, 9}, {5000, 9}};
    for (const Case &c : cases) EXPECT_EQ(reward_tier(c.floors), c.tier) << c.floors;
}

TEST_F(ParticleTest, RewardStartsWithTheCombo)
{
    for (int floors : {3, 25, 200}) {
        // Scale starts at a nonzero value, so the check below shows that starting the reward
        // resets it to 0.
        g.reward_scale = 1234;
        EXPECT_EQ(finish_combo(floors), (unsigned)EV_COMBO);
        EXPECT_EQ(g.combo_tier, reward_tier(floors));
        EXPECT_EQ(g.reward_shown, reward_tier(floors));
        EXPECT_EQ(g.reward_time, 80);
        EXPECT_EQ(g.reward_scale, 0);
    }
}

// Sparks of a reward, through the loop: by tier, none without eye candy or in check mode.
TEST_F(ParticleTest, SparksByTierAndEyeCandy)
{
    struct Case { int floors; int flash; int check; int sparks; };
    // The expected counts fit 16 sparks per tier above 2: 25 floors (tier 3) gives 16, and 200
    // floors (tier 9) gives 7 × 16 = 112.
    const Case cases[] = {{24, 0, 0, 0}, {25, 0, 0, 16}, {200, 0, 0, 112}, {200, 1, 0, 0},
                          {200, 2, 0, 0}, {200, 0, 1, 0}};
    for (const Case &c : cases) {
        set_check_mode(c.check);
        ASSERT_EQ(new_game(), 1);   // plays back the fixture's replay
        play_begin();
        // The pool is cleared after play_begin, so the count holds only the reward's sparks.
        reset_particles(stars);
        options.flash = c.flash;
        combo_ends_next(c.floors);
        play_pass();
        EXPECT_EQ(g.combo_tier, reward_tier(c.floors));
        EXPECT_EQ(live(), c.sparks) << c.floors << " " << c.flash << " " << c.check;
    }
    set_check_mode(0);
}

TEST_F(ParticleTest, FullPoolChangesNoLiveSpark)
{
    for (int i = 0; i < 500; i++) ASSERT_EQ(create_particle(stars, 10, 10), i);
    // what the step's own movement makes of the 500, from the same cosmetic draws
    const double seed_before = seed;
    Tparticle moved[MAX_PARTICLES];
    memcpy(moved, stars, sizeof moved);
    update_particles(moved);
    // With the seed put back, spark_events moves the 500 sparks with the same draws the copy used,
    // so they can be compared byte by byte.
    seed = seed_before;
    finish_combo(250);
    spark_events(stars, events, g);
    // Only 12 of the 112 sparks fit beside the 500, which fills the pool. The next create_particle
    // then has no slot and returns -1.
    EXPECT_EQ(live(), 512);
    EXPECT_EQ(memcmp(moved, stars, 500 * sizeof(Tparticle)), 0);
    EXPECT_EQ(create_particle(stars, 1, 1), -1);
}

TEST_F(ParticleTest, SparkMotionAndLife)
{
    int n = create_particle(stars, 100, 200);
    Tparticle &p = stars[n];
    // Positions and speeds are 16.16 fixed point, so pixel 100 is 100 × 65536.
    EXPECT_EQ(p.x, 100 * 65536);
    EXPECT_EQ(p.y, 200 * 65536);
    EXPECT_GE(p.sx, -25 * 65536 / 10);
    EXPECT_LE(p.sx, 24 * 65536 / 10);
    EXPECT_GE(p.sy, -25 * 65536 / 50);
    EXPECT_LE(p.sy, 24 * 65536 / 50);
    EXPECT_EQ(p.intensity, 255);
    fixed sx = p.sx, sy = p.sy, x = p.x, y = p.y;
    update_particle(&p);
    EXPECT_EQ(p.x, x + sx);
    EXPECT_EQ(p.y, y + sy);
    // Gravity adds 19661 / 65536, about 0.3 pixel per step, to the vertical speed.
    EXPECT_EQ(p.sy, sy + 19661);
    // Intensity drops by one per update, so 255 updates in all bring it from 255 to 0.
    for (int i = 1; i < 255; i++) update_particle(&p);
    EXPECT_EQ(p.intensity, 0);
    EXPECT_GE(p.color, 0);
    EXPECT_LE(p.color, 7);
}

TEST_F(ParticleTest, RewardZoomAndCounters)
{
    finish_combo(3);
    int steps = 0;
    int after20 = 0;
    while (g.reward_time) {
        sim_update_frame(g);
        if (++steps == 20) after20 = g.reward_scale;
        if (g.reward_time == 0) break;
    }
    EXPECT_EQ(steps, 80);
    // 65540 is just above 1.0 in 16.16, and the final 6554 is about 0.1.
    EXPECT_EQ(after20, 65540);
    EXPECT_EQ(g.reward_scale, 6554);

    player.dead = 1;
    std::vector<int> dead;
    for (int i = 0; i < 40; i++) {
        dead.push_back(player.dead);
        sim_update_frame(g);
    }
    // The counter goes up by 8 per step, 1 + 8 × 38 = 305, and then stays at 305.
    EXPECT_EQ(dead[1], 9);
    EXPECT_EQ(dead[2], 17);
    EXPECT_EQ(dead[37], 297);
    EXPECT_EQ(dead[38], 305);
    EXPECT_EQ(dead[39], 305);

    player.edge = 1;
    player.edge_drawn = 0;
    sim_update_frame(g);
    sim_update_frame(g);
    // Two steps with the edge set leave edge_drawn at 2, one per step.
    EXPECT_EQ(player.edge_drawn, 2);
}
