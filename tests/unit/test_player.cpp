// Player physics, the jump latch and the run-length recording and playback of the controls.
#include <cmath>
#include <vector>

#include "platform/drivers.h"
#include "platform/control.h"
#include "game_fixture.h"

typedef long double ext;

namespace {
std::vector<unsigned char> g_script;
size_t g_step = 0;
void scripted_poll(Tcontrol *c)
{
    c->flags = g_step < g_script.size() ? g_script[g_step] : 0;
    g_step++;
}
}  // namespace

class PlayerTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        input_driver.poll_controls = scripted_poll;
        g_script.clear();
        g_step = 0;
        player.x = 200.0;
        player.y = 431.0;
        player.sx = 0.001;
    }
    // One step's controls as the loop gives them: through the recorder, then to the player.
    unsigned char step(unsigned char polled)
    {
        const unsigned char flags = recorder_step(recorder, demo, polled, player.dead);
        handle_player_input(g, flags, settings, &events);
        return flags;
    }
    void record(const std::vector<unsigned char> &script)
    {
        recorder.recording = 1;
        for (unsigned char f : script) step(f);
    }
};

TEST_F(PlayerTest, JumpSpeedBySideSpeed)
{
    struct Case { double sx; double sy; int rotate; };
    const Case cases[] = {{0.0, -12.2, 0}, {6.1, -12.2, 0}, {-6.1, -12.2, 0}, {8.0, -16.0, 0},
                          {-11.5, -23.0, 1}, {12.2, -24.4, 1}, {11.0, -22.0, 0}};
    for (const Case &k : cases) {
        Tplayer p{};
        reset_player(&p);
        p.sx = k.sx;
        p.angle = 123;
        EXPECT_EQ(jump_player(&p), -1);
        EXPECT_EQ(p.sy, k.sy) << k.sx;
        EXPECT_EQ(p.rotate, k.rotate) << k.sx;
        EXPECT_EQ(p.status, 1);
        EXPECT_EQ(p.angle, 0);
        EXPECT_EQ(jump_player(&p), 0);   // already in the air
    }
}

// The jump's event tells its height (the sound it makes) and where he left from (its pan).
TEST_F(PlayerTest, JumpEventByHeight)
{
    const unsigned char J = CTRL_JUMP, L = CTRL_LEFT, R = CTRL_RIGHT;
    struct Case { double sx; unsigned char flags; unsigned ev; };
    // the side speed is braked by 0.9, or moves 0.3, before the jump takes it
    const Case cases[] = {{0.0, J, EV_JUMP_LOW},           {8.3, J, EV_JUMP_LOW},
                          {8.4, J, EV_JUMP_MEDIUM},        {-8.4, J, EV_JUMP_MEDIUM},
                          {10.6, J | R, EV_JUMP_MEDIUM},   {10.8, J | R, EV_JUMP_HIGH},
                          {-10.8, J | L, EV_JUMP_HIGH},    {12.2, J, EV_JUMP_MEDIUM}};
    for (const Case &k : cases) {
        reset_player(&player);
        player.jump_key = 0;
        player.x = 321.5;
        player.sx = k.sx;
        events = 0;
        handle_player_input(g, k.flags, settings, &events);
        EXPECT_EQ(events, k.ev) << k.sx;
        EXPECT_EQ(g.jump_x, 321.5) << k.sx;
    }
    // no jump, no event
    events = 0;
    handle_player_input(g, J, settings, &events);
    EXPECT_EQ(events, 0u);
}

TEST_F(PlayerTest, WallsLimitsAndFloorOfTheWorld)
{
    player.x = 550; player.sx = 10; player.status = 0;
    update_player(&player, settings);
    EXPECT_EQ(player.x, 555.0);
    EXPECT_EQ(player.sx, -9.0);

    player.x = 90; player.sx = -12.2;
    update_player(&player, settings);
    EXPECT_EQ(player.x, 85.0);
    EXPECT_EQ(player.sx, (double)((ext)-0.9 * -12.2));

    player.sx = 30; player.x = 300;
    update_player(&player, settings);
    EXPECT_EQ(player.sx, 12.2);
    EXPECT_EQ(player.x, 312.2);

    player.status = 2; player.y = 995; player.sy = 500;
    update_player(&player, settings);
    EXPECT_EQ(player.y, 1000.0);
    player.sy = -300;
    update_player(&player, settings);
    EXPECT_GE(player.sy, -100.0 + 0.8);
}

TEST_F(PlayerTest, RisingUnderEachGravity)
{
    struct Case { int gravity; ext loss; };
    const Case cases[] = {{0, 0.6L}, {1, 0.8L}, {2, 1.0L}};
    for (const Case &k : cases) {
        set_settings(1, 1, 5, 1, k.gravity);
        Tplayer p{};
        reset_player(&p);
        p.x = 300; p.y = 400;
        jump_player(&p);
        int steps = 0;
        while (p.status == 1 && steps < 100) {
            double before = p.sy;
            update_player(&p, settings);
            steps++;
            EXPECT_NEAR((double)(p.sy - before), (double)k.loss, 1e-9);
            if (p.status == 1) {
                EXPECT_LE(p.sy, 0.0);
            } else {
                EXPECT_GT(p.sy, 0.0);   // turns to 2 on the step sy becomes positive
            }
        }
        EXPECT_EQ(p.status, 2);
        EXPECT_EQ(steps, (int)std::ceil(12.2L / k.loss + 1e-12L)) << k.gravity;
    }
}

// The gravity step in extended precision differs from a pure double evaluation.
TEST_F(PlayerTest, GravityIsCarriedInExtendedPrecision)
{
    for (int gr : {0, 2}) {
        set_settings(1, 1, 5, 1, gr);
        Tplayer p{};
        reset_player(&p);
        p.x = 300; p.y = 0;
        p.status = 2;
        p.sy = -12.2;
        int differs = 0;
        for (int i = 0; i < 200; i++) {
            if (p.sy >= 12.0) p.sy = -12.2 + i * 0.001;   // stay below the speed limit
            ext ref = ((ext)0.8 + gravity_modifier[gr]) + (ext)p.sy;
            double d = (0.8 + gravity_modifier[gr]) + p.sy;
            update_player(&p, settings);
            EXPECT_EQ(p.sy, (double)ref);
            if (d != p.sy) differs++;
        }
        EXPECT_TRUE(differs) << "gravity " << gr;
    }
}

TEST_F(PlayerTest, SideSpeedFormulas)
{
    recorder.recording = 0;
    demo->size = 0;   // playback past the end: no flags, so the speed decays
    player.sx = 0.001;
    step(0);
    EXPECT_EQ(player.sx, (double)((ext)0.001 * 0.9));

    // left while moving right brakes with 0.7 first
    demo->size = 3;
    demo->data[0] = {0, 0};
    demo->data[1] = {1, 0};
    demo->data[2] = {2, 0};
    recorder.rec_pos = 0;
    player.sx = 5.0;
    step(0);
    EXPECT_EQ(player.sx, (double)((ext)5.0 * 0.7 - 0.3));
    player.sx = -5.0;
    step(0);
    EXPECT_EQ(player.sx, (double)((ext)-5.0 * 0.7 + 0.3));
}

TEST_F(PlayerTest, JumpLatchAndRejump)
{
    const unsigned char J = 16;
    // held from the start: nothing until released
    record({J, J, J});
    EXPECT_EQ(player.status, 0);
    record({0, J});
    EXPECT_EQ(player.status, 1);
    EXPECT_EQ(player.jump_key, -1);

    // pressed in the air and held: jumps on the first step on a platform
    reset_player(&player);
    player.status = 2;
    record({0, J, J});
    EXPECT_EQ(player.status, 2);
    player.status = 0;
    record({J});
    EXPECT_EQ(player.status, 1);

    // rejump: held key jumps on every standing step, whatever the latch
    reset_player(&player);
    set_rejump(1);
    record({J});
    EXPECT_EQ(player.status, 1);
    EXPECT_EQ(player.jump_key, 1);
}

TEST_F(PlayerTest, OneJumpEventPerJump)
{
    int jumps = 0;
    recorder.recording = 1;
    for (unsigned char f : {0, 16, 0, 16}) {
        events = 0;
        step(f);
        jumps += (events & EV_JUMP) != 0;
    }
    EXPECT_EQ(jumps, 1);   // the second press finds him in the air
}

// The loop polls the controls, records them and counts the jumps into the profile.
TEST_F(PlayerTest, JumpsCountIntoTheProfile)
{
    Tprofile prof{};
    profile = &prof;
    destroy_replay(demo);
    demo = nullptr;
    ASSERT_EQ(new_game(), 1);
    play_begin();
    g_script = {0, 16, 0, 16};
    g_step = 0;
    for (int i = 0; i < 4; i++) ASSERT_TRUE(play_pass());
    EXPECT_EQ(prof.total_jumps, 1);   // the second press finds him in the air
    EXPECT_EQ(recorder.rec_pos, 3);
    EXPECT_EQ(demo->data[0].cycle_count, 1);
    EXPECT_EQ(demo->data[1].key_flags, 16);
    EXPECT_EQ(demo->data[2].key_flags, 0);
    EXPECT_EQ(demo->data[3].key_flags, 16);
    profile = nullptr;
}

TEST_F(PlayerTest, RecordsAndAlignedPlayback)
{
    const unsigned char J = 16, L = 1;
    record({0, 0, 0, J, J, L, L, L});
    EXPECT_EQ(recorder.rec_pos, 2);
    EXPECT_EQ(demo->data[0].key_flags, 0);
    EXPECT_EQ(demo->data[0].cycle_count, 3);
    EXPECT_EQ(demo->data[1].key_flags, J);
    EXPECT_EQ(demo->data[1].cycle_count, 1);
    EXPECT_EQ(demo->data[2].key_flags, L);
    EXPECT_EQ(demo->data[2].cycle_count, 2);

    // playback gives each pass the flags recorded for it, then nothing
    demo->size = recorder.rec_pos + 1;
    recorder.recording = 0;
    recorder.rec_pos = 0;
    std::vector<int> seen;
    for (int i = 0; i < 10; i++) seen.push_back(step(0));
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 0, J, J, L, L, L, 0, 0}));
    EXPECT_EQ(recorder.rec_passes_without_keys, 2);
}

TEST_F(PlayerTest, KeysOnTheFirstPass)
{
    record({2, 2, 0});
    EXPECT_EQ(demo->data[0].cycle_count, 0);
    EXPECT_EQ(demo->data[1].key_flags, 2);
    EXPECT_EQ(demo->data[1].cycle_count, 1);
    demo->size = 3;
    recorder.recording = 0;
    recorder.rec_pos = 0;
    std::vector<int> seen;
    for (int i = 0; i < 3; i++) seen.push_back(step(0));
    EXPECT_EQ(seen, (std::vector<int>{2, 2, 0}));
}

TEST_F(PlayerTest, EndMarkAfterDeath)
{
    record({1, 2});
    player.dead = 1;
    record({16, 1, 2});
    EXPECT_EQ(recorder.rec_pos, 2);
    EXPECT_EQ(demo->data[3].key_flags, 128);
    EXPECT_EQ(demo->data[3].cycle_count, 0);
    EXPECT_EQ(demo->data[4].key_flags, 0);
    EXPECT_EQ(demo->data[4].cycle_count, 0);
}

// The recorder never writes past its records: at the limit the recording closes with the
// end mark, and later controls are not applied (as a playback past its records).
TEST_F(PlayerTest, RecordLimitClosesTheRecording)
{
    destroy_replay(demo);
    demo = create_replay(10);
    set_settings(1, 1, 5, 1, 1);
    std::vector<unsigned char> alternating;
    for (int i = 0; i < 20; i++) alternating.push_back(i % 2 ? 1 : 2);
    record(alternating);
    EXPECT_EQ(recorder.rec_closed, 1);
    EXPECT_LE(recorder.rec_pos + 2, demo->size - 1);
    EXPECT_EQ(demo->data[recorder.rec_pos + 1].key_flags, 128);
    EXPECT_EQ(demo->data[recorder.rec_pos + 2].key_flags, 0);
    EXPECT_GT(recorder.rec_passes_without_keys, 0);
    // no control reaches the player any more
    double sx = player.sx;
    const unsigned char flags = step(1);
    EXPECT_EQ(flags & 0x93, 0);
    EXPECT_EQ(player.sx, (double)((ext)sx * 0.9));
}
