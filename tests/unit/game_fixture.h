// A fresh headless game for the tests: one game state, a replay with the classic settings,
// the null platform, no profile.
#pragma once
#include <gtest/gtest.h>

#include "app/game.h"
#include "app/globals.h"
#include "platform/drivers.h"
#include "draw/particle.h"
#include "records/options.h"
#include "records/profile.h"
#include "replay/game_run.h"
#include "replay/recorder.h"
#include "replay/replay.h"
#include "sim/map.h"
#include "sim/player.h"
#include "sim/state.h"
#include "sim/step.h"
#include "scripted_platform.h"

class GameFixture : public ::testing::Test {
protected:
    // The game the loop and the screens use; the pure steps are given it explicitly.
    Tgame_state &g = game;
    Tplayer &player = game.player;
    Tgame_settings settings = classic_settings();
    unsigned events = 0;
    Tprofile *saved_profile = nullptr;
    Treplay *saved_demo = nullptr;

    void SetUp() override
    {
        saved_profile = profile;
        saved_demo = demo;
        profile = nullptr;
        use_null_platform();
        read_scripted_keys_and_close();
        set_check_mode(0);
        options.flash = 0;
        options.jump_hold = 0;
        demo = create_replay(1000);
        game = Tgame_state();
        game.hurry_y = 480;
        game.reward_shown = -1;
        game.collision_type = 2;
        game_run = Tgame_run();
        recorder = Trecorder();
        set_settings(1, 1, 5, 1, 1);
        reset_player(&player);
    }
    void TearDown() override
    {
        destroy_replay(demo);
        demo = saved_demo;
        profile = saved_profile;
        use_null_platform();
        read_scripted_keys_and_close();
        set_check_mode(0);
        recorder = Trecorder();
    }
    void set_settings(int shrink, int size, int speed, int increase, int gravity)
    {
        demo->floor_shrink = shrink;
        demo->floor_size = size;
        demo->start_speed = speed;
        demo->speed_increase = increase;
        demo->gravity = gravity;
        const int rejump = settings.rejump;
        settings = replay_settings(demo);
        settings.rejump = rejump;
        game_run.settings = settings;
    }
    void set_rejump(int on)
    {
        settings.rejump = on;
        game_run.settings = settings;
    }
};

// The reference answers of the classic C generator after srand(1).
static const int kRandFromSeed1[10] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};
