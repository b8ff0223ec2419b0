// Floors reached, combos, jump runs, score, death, the fall and the celebrations.
#include "replay/game_data.h"
#include "game_fixture.h"
#include "sim/combo.h"

class ComboTest : public GameFixture {
protected:
    Tplay_state &s = game.ps;
    Tgame_data *gd = nullptr;
    void SetUp() override
    {
        GameFixture::SetUp();
        s = Tplay_state();
        s.next_aight = 50;
        reset_map(&g.map);
        player.y = 303.0;
        gd = create_game_data();
        gd->replay = demo;
        g.jumpSequence = {0, 0, 0};
        g.gdLastJumpDiff = 0;
        g.gdComboStart = 0;
        g.reward_time = 0;
        reset_particles(stars);
    }
    void TearDown() override
    {
        destroy_game_data(gd);
        GameFixture::TearDown();
    }
    // A step's events start empty and go into the game record, as the loop does.
    void begin_step()
    {
        events = 0;
        g.sequence_count = 0;
    }
    void end_step() { record_game_events(gd, events, g); }
    // The steps of one pass after the collision, standing on floor f.
    void pass_on(int f)
    {
        begin_step();
        int k = map_row_of((int)player.y);
        g.map.room[k].level = 5 * f + 1;
        combo_timer_step(g, &events);
        player.status = 0;
        floor_reached_step(g, &events);
        death_step(g, &events);
        fall_step(g, &events);
        celebration_step(g, &events);
        end_step();
    }
    void stay(int f, int passes) { for (int i = 0; i < passes; i++) pass_on(f); }
    int die()
    {
        begin_step();
        player.y = 541.0;
        const int died = death_step(g, &events);
        end_step();
        return died;
    }
};

TEST_F(ComboTest, TwoThenOneIsCutWithoutPoints)
{
    pass_on(2);
    EXPECT_EQ(player.in_combo, 100);
    pass_on(3);
    EXPECT_EQ(player.in_combo, 1);
    int combos = 0;
    for (int i = 0; i < 150; i++) {
        pass_on(3);
        combos += (events & EV_COMBO) != 0;
    }
    EXPECT_EQ(combos, 0);
    EXPECT_EQ(player.score, 0);
    EXPECT_EQ(g.reward_time, 0);
    EXPECT_EQ(gd->comboPosts, 0);
    EXPECT_EQ(game_score(player), 30);
}

TEST_F(ComboTest, TwoAndThreeMakeAFiveFloorCombo)
{
    stay(4, 1);   // a combo of two from floor 0... start at floor 4 by a plain walk first
    player.level = 4; player.in_combo = 0; player.acc_level = 0; player.acc_jumps = 0;
    g.gdComboStart = 4;
    player.score = 0;
    pass_on(6);
    stay(6, 40);
    pass_on(9);
    for (int i = 0; i < 99; i++) pass_on(9);
    EXPECT_EQ(player.score, 0);   // still open after 99 passes
    EXPECT_EQ(events & EV_COMBO, 0u);
    pass_on(9);
    EXPECT_EQ(player.score, 25);
    EXPECT_NE(events & EV_COMBO, 0u);
    EXPECT_EQ(g.combo_tier, 0);
    EXPECT_EQ(g.reward_time, 80);
    EXPECT_EQ(player.best_combo, 5);
    EXPECT_EQ(player.latest_combo, 5);
    EXPECT_EQ(g.combo.start, 4);
    EXPECT_EQ(g.combo.end, 9);
    EXPECT_EQ(g.combo.length, 5);
    ASSERT_EQ(gd->comboPosts, 1);
    EXPECT_EQ(gd->combos[0].start, 4);
    EXPECT_EQ(gd->combos[0].end, 9);
    EXPECT_EQ(gd->combos[0].length, 5);
    EXPECT_EQ(s.numComboJumps, 1);
    EXPECT_EQ(s.totComboFloors, 5);
    EXPECT_EQ(game_score(player), 115);
}

TEST_F(ComboTest, LandingLowerEndsTheComboWithItsPoints)
{
    pass_on(2);
    pass_on(5);
    pass_on(4);
    EXPECT_EQ(player.in_combo, 1);
    pass_on(4);
    EXPECT_EQ(player.score, 25);
    EXPECT_NE(events & EV_COMBO, 0u);
    EXPECT_EQ(gd->combos[0].start, 0);
    EXPECT_EQ(gd->combos[0].end, 5);
}

TEST_F(ComboTest, DeathLosesTheOpenCombo)
{
    pass_on(2); pass_on(4); pass_on(7);      // 7 floors in three jumps
    EXPECT_EQ(die(), 1);
    EXPECT_NE(events & EV_FALLING, 0u);      // the falling cry
    EXPECT_EQ(events & EV_COMBO, 0u);
    EXPECT_EQ(player.dead, 1);
    EXPECT_EQ(player.biggest_lost_combo, 7);
    EXPECT_EQ(player.in_combo, 0);
    EXPECT_EQ(player.score, 0);
    // dead already: no second death
    begin_step();
    EXPECT_EQ(death_step(g, &events), 0);
    EXPECT_EQ(events, 0u);
    // the value is replaced, not compared
    player.dead = 0;
    player.biggest_lost_combo = 50;
    player.y = 303.0;
    pass_on(9); pass_on(11);
    die();
    EXPECT_EQ(player.biggest_lost_combo, 4);
    // a death closes the jump sequence
    EXPECT_GT(gd->jumpPosts, 0);
}

TEST_F(ComboTest, JumpRuns)
{
    pass_on(2); pass_on(4); pass_on(6);    // three double jumps
    EXPECT_EQ(player.jc[1], 3);
    pass_on(9);                            // a triple
    EXPECT_EQ(player.jcTop[1], 3);
    EXPECT_EQ(player.jc[1], 0);
    EXPECT_EQ(player.jc[2], 1);

    stay(9, 200);
    pass_on(10); pass_on(11);              // two singles
    pass_on(17);                           // six floors: breaks, counts nowhere
    EXPECT_EQ(player.jcTop[0], 2);
    for (int i = 0; i < 5; i++) EXPECT_EQ(player.jc[i], 0);
    pass_on(23);
    for (int i = 0; i < 5; i++) EXPECT_EQ(player.jc[i], 0);
    // walking on the same floor does not break a run
    pass_on(24);
    stay(24, 10);
    pass_on(25);
    EXPECT_EQ(player.jc[0], 2);
}

TEST_F(ComboTest, JumpSequencesForTheRecord)
{
    pass_on(1); pass_on(2); pass_on(3);   // three +1
    pass_on(1);                           // a fall of 2
    EXPECT_NE(events & EV_JUMP_SEQUENCE, 0u);
    ASSERT_EQ(g.sequence_count, 1);
    EXPECT_EQ(g.sequences[0].start, 0);
    EXPECT_EQ(g.sequences[0].dist, 1);
    EXPECT_EQ(g.sequences[0].num, 3);
    pass_on(3);                           // +2
    die();
    ASSERT_EQ(gd->jumpPosts, 3);
    EXPECT_EQ(gd->jumps[0].start, 0);
    EXPECT_EQ(gd->jumps[0].dist, 1);
    EXPECT_EQ(gd->jumps[0].num, 3);
    EXPECT_EQ(gd->jumps[1].start, 3);
    EXPECT_EQ(gd->jumps[1].dist, -2);
    EXPECT_EQ(gd->jumps[1].num, 1);
    EXPECT_EQ(gd->jumps[2].start, 1);
    EXPECT_EQ(gd->jumps[2].dist, 2);
    EXPECT_EQ(gd->jumps[2].num, 1);
}

// One pass can close two runs: one on the floor it reaches, one on the death. No played
// step reaches both (a standing player never gets below the screen), so the state is built;
// the record keeps both, in order.
TEST_F(ComboTest, TwoSequencesClosedInOnePassAreBothRecorded)
{
    pass_on(1); pass_on(2);               // two +1
    begin_step();
    player.status = 0;
    player.y = 541.0;                     // below the map: floor 0, and dead
    floor_reached_step(g, &events);
    death_step(g, &events);
    end_step();
    EXPECT_NE(events & EV_JUMP_SEQUENCE, 0u);
    ASSERT_EQ(g.sequence_count, 2);
    ASSERT_EQ(gd->jumpPosts, 2);
    EXPECT_EQ(gd->jumps[0].start, 0);
    EXPECT_EQ(gd->jumps[0].dist, 1);
    EXPECT_EQ(gd->jumps[0].num, 2);
    EXPECT_EQ(gd->jumps[1].start, 2);
    EXPECT_EQ(gd->jumps[1].dist, -2);
    EXPECT_EQ(gd->jumps[1].num, 1);
}

TEST_F(ComboTest, FallFromFortyToTwelve)
{
    for (int f = 1; f <= 40; f++) pass_on(f);
    pass_on(12);
    EXPECT_EQ(game_score(player), 120);
    EXPECT_EQ(player.no_combo_top_floor, 40);
}

TEST_F(ComboTest, NoComboTopFloorStopsAtTheFirstScoredCombo)
{
    for (int f = 1; f <= 10; f++) pass_on(f);
    pass_on(12);                          // opens a combo at floor 10
    EXPECT_EQ(player.no_combo_top_floor, 10);
    pass_on(14);
    stay(14, 100);                        // scored
    EXPECT_EQ(s.numComboJumps, 1);
    for (int f = 15; f <= 30; f++) pass_on(f);
    EXPECT_EQ(player.no_combo_top_floor, 10);
}

TEST_F(ComboTest, ThudAfterTheFall)
{
    struct Case { int floor; int passes_after_death; };
    const Case cases[] = {{0, 0}, {10, 49}, {60, 249}, {200, 249}};
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        player.level = c.floor;
        die();
        begin_step();
        fall_step(g, &events);
        int n = 0;
        while (player.shake == 0 && n < 400) {
            EXPECT_EQ(events & EV_THUD, 0u) << c.floor;
            n++;
            begin_step();
            fall_step(g, &events);
        }
        EXPECT_EQ(n, c.passes_after_death) << c.floor;
        EXPECT_NE(events & EV_THUD, 0u) << c.floor;
        EXPECT_EQ(player.shake, 24);
        EXPECT_EQ(s.falling, 0);
    }
}

TEST_F(ComboTest, GameOverCallOnce)
{
    player.y = 901.0;
    player.dead = 9;
    int calls = 0;
    for (int i = 0; i < 2; i++) {
        begin_step();
        fall_step(g, &events);
        calls += (events & EV_GAME_OVER) != 0;
    }
    EXPECT_EQ(s.game_over, 2);
    EXPECT_EQ(calls, 1);
}

TEST_F(ComboTest, Celebrations)
{
    std::vector<int> marks;
    for (int f = 1; f <= 2100; f++) {
        int before = s.next_aight;
        player.level = f;
        begin_step();
        celebration_step(g, &events);
        if (s.next_aight != before) {
            marks.push_back(f);
            EXPECT_EQ(events, (unsigned)EV_CELEBRATION) << f;
            EXPECT_EQ(g.celebrated_floor, before) << f;
        } else {
            EXPECT_EQ(events, 0u) << f;
        }
    }
    ASSERT_EQ(marks.size(), 20u + 2u);
    EXPECT_EQ(marks[0], 50);
    EXPECT_EQ(marks[19], 1000);
    EXPECT_EQ(marks[20], 1500);
    EXPECT_EQ(marks[21], 2000);

    // eye candy "Lots" throws next_aight / 2 sparks, "Some" none
    s.next_aight = 100;
    player.level = 100;
    reset_particles(stars);
    begin_step();
    celebration_step(g, &events);
    spark_events(stars, events, g);
    int live = 0;
    for (auto &p : stars) live += p.intensity != 0;
    EXPECT_EQ(live, 50);
    options.flash = 1;
    reset_particles(stars);
    s.next_aight = 100;
    begin_step();
    celebration_step(g, &events);
    spark_events(stars, events, g);
    live = 0;
    for (auto &p : stars) live += p.intensity != 0;
    EXPECT_EQ(live, 0);
    EXPECT_EQ(s.next_aight, 150);
}

// Each finished combo tells its tier: the reward's picture, sound and profile counter.
TEST_F(ComboTest, CombosTellTheirTier)
{
    std::vector<int> tiers;
    auto note = [&] { if (events & EV_COMBO) tiers.push_back(g.combo_tier); };
    pass_on(2); note(); pass_on(4); note();
    for (int i = 0; i < 100; i++) { pass_on(4); note(); }
    pass_on(11); note(); pass_on(19); note();   // 15 floors: tier 2
    for (int i = 0; i < 100; i++) { pass_on(19); note(); }
    EXPECT_EQ(tiers, (std::vector<int>{0, 2}));
    EXPECT_EQ(g.reward_shown, 2);
}

// The loop counts a finished combo's tier into the profile, only for a recorded classic game.
TEST_F(ComboTest, RewardsCountIntoTheProfileOfARecordedClassicGame)
{
    struct Case { int recording; int custom; int floors; int tier; int counted; };
    const Case cases[] = {{1, 0, 4, 0, 1}, {1, 0, 15, 2, 1}, {1, 1, 4, 0, 0}, {0, 0, 15, 2, 0}};
    for (const Case &c : cases) {
        Tprofile prof{};
        profile = &prof;
        destroy_replay(demo);
        demo = nullptr;
        is_playing_custom_game = 0;
        ASSERT_EQ(new_game(), 1);
        play_begin();
        ASSERT_TRUE(play_pass());
        recorder.recording = c.recording;
        is_playing_custom_game = c.custom;
        // the combo ends in the next step
        player.in_combo = 1;
        player.acc_jumps = 2;
        player.acc_level = c.floors;
        ASSERT_TRUE(play_pass());
        for (int t = 0; t < 10; t++)
            EXPECT_EQ(prof.rewards[t], t == c.tier ? c.counted : 0) << c.floors << " " << c.custom;
        ASSERT_EQ(gameData->comboPosts, 1);   // the check report lists it either way
        EXPECT_EQ(gameData->combos[0].length, c.floors);
        profile = nullptr;
    }
    is_playing_custom_game = 0;
}
