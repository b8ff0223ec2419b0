// A fresh headless game for the tests: player slot, a replay with the classic settings,
// no hooks, no profile.
#pragma once
#include <gtest/gtest.h>

#include "app/calls.h"
#include "sim/game.h"
#include "app/globals.h"
#include "sim/map.h"
#include "records/options.h"
#include "sim/particle.h"
#include "sim/player.h"
#include "records/profile.h"
#include "replay/replay.h"

class GameFixture : public ::testing::Test {
protected:
    Tplayer player{};
    Tprofile *saved_profile = nullptr;
    Treplay *saved_demo = nullptr;

    void SetUp() override
    {
        saved_profile = profile;
        saved_demo = demo;
        profile = nullptr;
        player_id = 7;
        ply[player_id] = &player;
        use_null_platform();
        set_check_mode(0);
        options.flash = 0;
        options.jump_hold = 0;
        demo = create_replay(1000);
        set_settings(1, 1, 5, 1, 1);
        recording = 0;
        rec_pos = 0;
        rejump = 0;
        rec_closed = 0;
        rec_passes_without_keys = 0;
        reset_player(&player);
    }
    void TearDown() override
    {
        destroy_replay(demo);
        demo = saved_demo;
        profile = saved_profile;
        ply[player_id] = nullptr;
        use_null_platform();
        set_check_mode(0);
        recording = 0;
    }
    void set_settings(int shrink, int size, int speed, int increase, int gravity)
    {
        demo->floor_shrink = shrink;
        demo->floor_size = size;
        demo->start_speed = speed;
        demo->speed_increase = increase;
        demo->gravity = gravity;
    }
};

// The reference answers of the classic C generator after srand(1).
static const int kRandFromSeed1[10] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};
