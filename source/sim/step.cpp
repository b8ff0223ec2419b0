// A new game and the step of play, in its fixed order. Recording, playback and the check
// mode all run this same step; they differ only in where its flags come from.
#include "sim/step.h"

#include "sim/collision.h"
#include "sim/combo.h"
#include "sim/map.h"
#include "sim/player.h"
#include "sim/state.h"
#include "sim/tower_scroll.h"

// Holds the game the screens draw and runs the simulation on any Tgame_state passed in:
// sim_new_game resets the state and builds its first rows from the seed, sim_begin prepares play,
// and sim_step runs the pieces of each step in a fixed order and answers their event bits.
// sim_update_frame ends both sim_begin and every step. The map draws only from the generator kept
// in g.rand_state.
Tgame_state game;

void sim_new_game(Tgame_state &g, uint32_t seed, const Tgame_settings &s)
{
    // Value-initialising clears every field before the few non-zero starting values are set.
    g = Tgame_state();
    g.collision_type = 2;
    g.hurry_y = 480;
    g.reward_shown = -1;
    g.rand_state = seed;
    reset_map(&g.map);
    // Each call shifts the rows down and generates room[31]; the first has row counter 0, a
    // full-width ground floor, so 30 calls leave rows 1 to 30 in room[2..31].
    for (int i = 0; i < 30; i++) add_floor(&g.map, &g.rand_state, s);

    Tplayer *p = &g.player;
    reset_player(p);
    p->x = 200.0;
    p->y = 431.0;
    p->status = 0;
    p->sx = 0.001;
}

void sim_begin(Tgame_state &g)
{
    g.ps = Tplay_state();
    for (int i = 0; i < 9; i++) g.ps.speeds[i] = hurry_thresholds[i];
    g.fall_count = 0;
    g.clock_angle = 0;
    g.map.offset = 0;
    sim_update_frame(g);
    g.ps.scroll = -1;
    g.ps.next_speed = 0;
    g.ps.next_aight = 50;
}

static void run_collision(Tgame_state &g, unsigned *events)
{
    switch (g.collision_type) {
    case 2:
        handle_player_collision_vector(g, g.ps.old_x, g.ps.old_y, events);
        break;
    default:
        break;   // variants the game never selects
    }
}

unsigned sim_step(Tgame_state &g, unsigned char flags, const Tgame_settings &s)
{
    unsigned events = 0;
    Tplayer *p = &g.player;
    g.sequence_count = 0;
    g.ps.step_count++;
    g.fall_count++;

    // Truncated before the player moves, so the collision test can compare the old and new
    // positions.
    g.ps.old_x = (int)p->x;
    g.ps.old_y = (int)p->y;

    handle_player_input(g, flags, s, &events);
    update_player(p, s);
    if (p->rotate && p->in_combo) {
        events |= EV_SPARK;
        g.spark_x = (int)p->x;
        g.spark_y = (int)p->y - 16;
    }

    scroll_step(g, s, &events);
    run_collision(g, &events);
    // 0x80000 is 8 in 16.16, so a spin takes 32 steps per turn; adding unsigned wraps without
    // signed overflow.
    if (p->rotate) p->angle = (int32_t)((uint32_t)p->angle + 0x80000u);
    combo_timer_step(g, &events);
    if (p->status == 0) floor_reached_step(g, &events);
    death_step(g, &events);
    fall_step(g, &events);
    celebration_step(g, &events);

    if (p->edge == 0) p->edge_drawn = 0;
    // edge_drawn restarts at 50, so a player who stays on an edge hears EV_EDGE again every 50
    // steps.
    if (p->edge_drawn == 11 && p->status == 0) events |= EV_EDGE;
    if (p->edge_drawn == 50) p->edge_drawn = 0;

    // what a recorded game waits for, taken before the frame counters move on
    if (p->dead > 100) events |= EV_FALL_ENDED;

    if (p->shake) p->shake--;
    sim_update_frame(g);
    return events;
}

void sim_update_frame(Tgame_state &g)
{
    if (g.reward_time != 0) {
        if (g.reward_time > 60)
            g.reward_scale += 3277;
        else if (g.reward_time <= 9)
            g.reward_scale -= 6554;
        g.reward_time--;
    }
    Tplayer *p = &g.player;
    // The dead counter rises by 8 per call until it exceeds 299.
    if (p->dead != 0 && p->dead <= 299) p->dead += 8;
    if (p->edge != 0) p->edge_drawn++;
}

void animate_walk(Tplayer &p, int logic_steps)
{
    // The walk frame advances once every ten logic steps.
    if (logic_steps % 10 == 0) p.frame++;
}
