// Floors reached, combos, jump runs, score, death, the fall and the celebrations.
#include "app/calls.h"
#include "replay/game_data.h"
#include "game_fixture.h"
#include "sim/play_steps.h"

namespace {
std::vector<SAMPLE *> g_sounds;
void note_sound(SAMPLE *s, int, int) { g_sounds.push_back(s); }
}  // namespace

class ComboTest : public GameFixture {
protected:
    Tplay_state s{};
    Tgame_data *gd = nullptr;
    void SetUp() override
    {
        GameFixture::SetUp();
        s = Tplay_state();
        s.next_aight = 50;
        reset_map(&map);
        player.y = 303.0;
        gd = create_game_data();
        gd->replay = demo;
        gameData = gd;
        jumpSequence = {0, 0, 0};
        gdLastJumpDiff = 0;
        gdComboStart = 0;
        reward_time = 0;
        g_sounds.clear();
        platform_calls.play_sound = note_sound;
        reset_particles(stars);
    }
    void TearDown() override
    {
        destroy_game_data(gd);
        gameData = nullptr;
        GameFixture::TearDown();
    }
    // The steps of one pass after the collision, standing on floor f.
    void pass_on(int f)
    {
        int k = map_row_of((int)player.y);
        map.room[k].level = 5 * f + 1;
        combo_timer_step(&s, &player);
        player.status = 0;
        floor_reached_step(&s, &player);
        death_step(&s, &player);
        fall_step(&s, &player);
        celebration_step(&s, &player);
    }
    void stay(int f, int passes) { for (int i = 0; i < passes; i++) pass_on(f); }
};

TEST_F(ComboTest, TwoThenOneIsCutWithoutPoints)
{
    pass_on(2);
    EXPECT_EQ(player.in_combo, 100);
    pass_on(3);
    EXPECT_EQ(player.in_combo, 1);
    stay(3, 150);
    EXPECT_EQ(player.score, 0);
    EXPECT_EQ(reward_time, 0);
    EXPECT_EQ(gd->comboPosts, 0);
    EXPECT_EQ(10 * player.level + player.score, 30);
}

TEST_F(ComboTest, TwoAndThreeMakeAFiveFloorCombo)
{
    stay(4, 1);   // a combo of two from floor 0... start at floor 4 by a plain walk first
    player.level = 4; player.in_combo = 0; player.acc_level = 0; player.acc_jumps = 0;
    gdComboStart = 4;
    player.score = 0;
    pass_on(6);
    stay(6, 40);
    pass_on(9);
    for (int i = 0; i < 99; i++) pass_on(9);
    EXPECT_EQ(player.score, 0);   // still open after 99 passes
    pass_on(9);
    EXPECT_EQ(player.score, 25);
    EXPECT_EQ(reward_time, 80);
    EXPECT_EQ(player.best_combo, 5);
    EXPECT_EQ(player.latest_combo, 5);
    ASSERT_EQ(gd->comboPosts, 1);
    EXPECT_EQ(gd->combos[0].start, 4);
    EXPECT_EQ(gd->combos[0].end, 9);
    EXPECT_EQ(gd->combos[0].length, 5);
    EXPECT_EQ(s.numComboJumps, 1);
    EXPECT_EQ(s.totComboFloors, 5);
    EXPECT_EQ(10 * player.level + player.score, 115);
}

TEST_F(ComboTest, LandingLowerEndsTheComboWithItsPoints)
{
    pass_on(2);
    pass_on(5);
    pass_on(4);
    EXPECT_EQ(player.in_combo, 1);
    pass_on(4);
    EXPECT_EQ(player.score, 25);
    EXPECT_EQ(gd->combos[0].start, 0);
    EXPECT_EQ(gd->combos[0].end, 5);
}

TEST_F(ComboTest, DeathLosesTheOpenCombo)
{
    pass_on(2); pass_on(4); pass_on(7);      // 7 floors in three jumps
    player.y = 541.0;
    death_step(&s, &player);
    EXPECT_EQ(player.dead, 1);
    EXPECT_EQ(player.biggest_lost_combo, 7);
    EXPECT_EQ(player.in_combo, 0);
    EXPECT_EQ(player.score, 0);
    // the value is replaced, not compared
    player.dead = 0;
    player.biggest_lost_combo = 50;
    player.y = 303.0;
    pass_on(9); pass_on(11);
    player.y = 541.0;
    death_step(&s, &player);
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
    pass_on(3);                           // +2
    player.y = 541.0;
    death_step(&s, &player);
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

TEST_F(ComboTest, FallFromFortyToTwelve)
{
    for (int f = 1; f <= 40; f++) pass_on(f);
    pass_on(12);
    EXPECT_EQ(10 * player.level + player.score, 120);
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
        player.y = 541.0;
        death_step(&s, &player);
        fall_step(&s, &player);
        int n = 0;
        while (player.shake == 0 && n < 400) {
            n++;
            fall_step(&s, &player);
        }
        EXPECT_EQ(n, c.passes_after_death) << c.floor;
        EXPECT_EQ(player.shake, 24);
        EXPECT_EQ(s.falling, 0);
    }
}

TEST_F(ComboTest, GameOverCallOnce)
{
    player.y = 901.0;
    player.dead = 9;
    fall_step(&s, &player);
    fall_step(&s, &player);
    EXPECT_EQ(s.game_over, 2);
    int calls = 0;
    for (SAMPLE *x : g_sounds) calls += x == speaker[1];
    EXPECT_EQ(calls, speaker[1] ? 1 : (int)g_sounds.size());
}

TEST_F(ComboTest, Celebrations)
{
    std::vector<int> marks;
    for (int f = 1; f <= 2100; f++) {
        int before = s.next_aight;
        player.level = f;
        celebration_step(&s, &player);
        if (s.next_aight != before) marks.push_back(f);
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
    celebration_step(&s, &player);
    int live = 0;
    for (auto &p : stars) live += p.intensity != 0;
    EXPECT_EQ(live, 50);
    options.flash = 1;
    reset_particles(stars);
    s.next_aight = 100;
    celebration_step(&s, &player);
    live = 0;
    for (auto &p : stars) live += p.intensity != 0;
    EXPECT_EQ(live, 0);
    EXPECT_EQ(s.next_aight, 150);
}

TEST_F(ComboTest, RewardsCountIntoTheProfileOfARecordedClassicGame)
{
    Tprofile prof{};
    profile = &prof;
    recording = 1;
    is_playing_custom_game = 0;
    pass_on(2); pass_on(4); stay(4, 100);
    pass_on(11); pass_on(19); stay(19, 100);   // 15 floors: tier 2
    EXPECT_EQ(prof.rewards[0], 1);
    EXPECT_EQ(prof.rewards[2], 1);
    is_playing_custom_game = 1;
    pass_on(21); pass_on(23); stay(23, 100);
    EXPECT_EQ(prof.rewards[0], 1);
    is_playing_custom_game = 0;
    profile = nullptr;
}
