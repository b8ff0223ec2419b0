// One recorded game played by the headless player through the same passes as live play.
#pragma once
#include <cstdint>

#include "platform/drivers.h"
#include "bot_brain.h"
#include "platform/control.h"
#include "app/game.h"
#include "app/globals.h"
#include "records/options.h"
#include "replay/game_run.h"
#include "replay/recorder.h"
#include "replay/replay.h"
#include "sim/state.h"
#include "sim/step.h"

struct BotSettings {
    int custom = 0;   // 0: classic settings
    int floor_shrink = 1, floor_size = 1, start_speed = 5, speed_increase = 1, gravity = 1;
    int jump_hold = 0;
};

struct BotResult {
    int passes = 0;
    int died = 0;
    int closed = 0;    // the recording was closed before death (record limit or pass cap)
    int records = 0;   // records kept in the replay
};

namespace bot_detail {
inline BotBrain *g_brain = nullptr;
inline unsigned g_seed = 0;
inline void poll(Tcontrol *c) { c->flags = g_brain->decide(&game.player, &game.map); }
inline unsigned seed_source() { return g_seed; }
}  // namespace bot_detail

// Plays one game; the replay is left in demo with its claims written. A game that has not
// ended by max_passes has its recording closed there and then runs on without keys until
// death or the check mode's bound, as the check mode will re-simulate it.
inline BotResult bot_play_game(BotBrain &brain, const BotSettings &s, unsigned seed, int max_passes)
{
    BotResult res;
    options.floor_shrink = s.floor_shrink;
    options.floor_size = s.floor_size;
    options.start_speed = s.start_speed;
    options.speed_increase = s.speed_increase;
    options.gravity = s.gravity;
    options.jump_hold = s.jump_hold;
    is_playing_custom_game = s.custom;
    destroy_replay(demo);
    demo = nullptr;
    bot_detail::g_brain = &brain;
    bot_detail::g_seed = seed;
    input_driver.poll_controls = bot_detail::poll;
    clock_driver.seed_source = bot_detail::seed_source;

    if (!new_game()) return res;
    play_begin();
    Tplayer *p = get_player();
    for (;;) {
        int goes_on = play_pass();
        res.passes++;
        if (!goes_on) break;
        if (p->dead == 0 && recorder.rec_passes_without_keys >= CHECK_PASSES_AFTER_KEYS) break;
        if (!recorder.rec_closed && p->dead == 0 && res.passes >= max_passes) close_recording(recorder, demo);
    }
    res.died = p->dead != 0;
    res.closed = recorder.rec_closed;
    write_results_into_replay(demo, p, options.jump_hold);
    res.records = recorder.rec_pos + 2;
    input_driver.poll_controls = nullptr;
    clock_driver.seed_source = nullptr;
    return res;
}
