// Pause screens and playback keys. A pause runs inside one pass of play: no logic, no
// tick and no drawing happen while it is open. Every wait rests between polls and gives
// way to the window's close button, so a closed window never hangs in a pause.
#include "ui/pause.h"

#include <ctime>

#include "platform/clock.h"
#include "platform/control.h"
#include "platform/input.h"
#include "characters/custom.h"
#include "data/datafile_ids.h"
#include "platform/directories.h"
#include "replay/game_run.h"
#include "sim/state.h"
#include "replay/recorder.h"
#include "app/globals.h"
#include "sim/player.h"
#include "records/profile.h"
#include "replay/replay.h"
#include "draw/screen.h"
#include "ui/game_sound.h"
#include "platform/timer.h"

static int closed() { return closeButtonClicked.load() != 0; }

static void poll_keys()
{
    if (keyboard_needs_poll()) poll_keyboard();
}

// One wait step: a rest, then fresh key states and controls.
static void wait_step()
{
    clock_driver.rest(2);
    poll_keys();
    input_driver.poll_controls(&ctrl);
}

// What both pause screens keep and put back.
struct Tpause {
    time_t pauseTime;
    int fall_count;
    int clock_angle;
};

static Tpause begin_pause(const char *log_line)
{
    Tpause p;
    p.pauseTime = clock_driver.time_now();
    p.fall_count = game.fall_count;
    p.clock_angle = game.clock_angle;
    log2file("%s", log_line);
    return p;
}

static void show_pause_screen(const char *title, const char *second_line)
{
    darken_grid(swap_screen);
    if (data) {
        FONT *big = (FONT *)data[DATA_FONT_BIG].dat;
        FONT *text = (FONT *)data[DATA_FONT_TEXT].dat;
        textout_centre_ex(swap_screen, big, title, 320, 160, -1, -1);
        textout_centre_ex(swap_screen, text, "Press any key to resume", 320, 210, -1, -1);
        if (second_line) textout_centre_ex(swap_screen, text, second_line, 320, 240, -1, -1);
    }
    blit_to_screen(swap_screen);
    const Tplayer *p = get_player();
    play_sound(custom.wazup, 0, 1, p ? p->x : 320);
}

static void end_pause(Tgame_run *s, const Tpause &p)
{
    input_driver.clear_keybuf();
    game.fall_count = p.fall_count;
    game.clock_angle = p.clock_angle;
    log2file("  game unpaused");
    const time_t paused = clock_driver.time_now() - p.pauseTime;
    if (paused > 0) s->startTime += paused;
    restart_timing_count(s->timing);
}

static int action_held() { return is_any(&ctrl) || is_pause(&ctrl); }

// A press that ends the game acts once: the screen after it must not read it again.
static void wait_for_escape_release()
{
    poll_keys();
    while (!closed() && key[KEY_ESC]) wait_step();
    input_driver.clear_keybuf();
}

void escape_pause_screen(Tgame_run *s)
{
    const Tpause p = begin_pause("  game paused with esc");
    show_pause_screen("DO YOU REALLY WANT TO EXIT?", "Press ESC to exit");

    poll_keys();
    input_driver.poll_controls(&ctrl);
    while (!closed() && (action_held() || key[KEY_ESC])) wait_step();

    input_driver.clear_keybuf();
    while (!closed() && !input_driver.keypressed() && !action_held() && !key[KEY_ESC]) wait_step();

    while (!closed() && is_pause(&ctrl)) wait_step();

    if (key[KEY_ESC]) {
        log2file("  game quit from esc pause");
        if (profile) profile->games_quit++;
        s->endTime = clock_driver.time_now();
        s->quit = 1;
        s->playing = 0;
        wait_for_escape_release();
    }
    end_pause(s, p);
}

void pause_key_screen(Tgame_run *s)
{
    const Tpause p = begin_pause("  game paused with pause key");
    show_pause_screen("Game Paused", nullptr);

    poll_keys();
    input_driver.poll_controls(&ctrl);
    while (!closed() && action_held()) wait_step();

    input_driver.clear_keybuf();
    while (!closed() && !input_driver.keypressed() && !action_held() && !key[KEY_ESC]) wait_step();

    poll_keys();
    input_driver.poll_controls(&ctrl);
    while (!closed() && (is_pause(&ctrl) || key[KEY_ESC])) wait_step();

    // Escape only resumes here.
    end_pause(s, p);
}

void recording_keys(Tgame_run *s)
{
    Tplayer *pl = get_player();
    poll_keys();
    if (key[KEY_ESC]) {
        if (pl->dead != 0) {
            log2file("  player quit after dying");
            s->playing = 0;
            wait_for_escape_release();
        } else {
            escape_pause_screen(s);
        }
    }
    if (is_pause(&ctrl) && pl->dead == 0) pause_key_screen(s);
}

int fast_fast_forward_target(int level, int final_floor)
{
    if (level >= final_floor - 10) return -1;
    int target = (level + 100) / 100 * 100;
    if (target > final_floor - 10) target = final_floor - 10;
    return target;
}

static void pause_replay(Tgame_run *s)
{
    log2file("  replay paused");
    while (!closed() && key[KEY_SPACE]) wait_step();
    while (!closed() && !key[KEY_SPACE] && !key[KEY_RIGHT] && !key[KEY_ESC] && !key[KEY_UP]) {
        if (key[KEY_F1]) take_screenshot(swap_screen); // waits for F1's release
        wait_step();
    }
    while (!closed() && key[KEY_SPACE]) wait_step();
    s->fast_forward = 0;
    s->fast_fast_forward = 0;
    log2file("  replay unpaused");
}

void playback_keys(Tgame_run *s)
{
    Tplayer *pl = get_player();
    poll_keys();
    if (pl->dead != 0) {
        log2file("  replay ended after death");
        s->playing = 0;
    }
    if (key[KEY_ESC]) {
        log2file("  quit from replay");
        s->quit = 1;
        s->playing = 0;
        wait_for_escape_release();
    }
    if (key[KEY_SPACE] && pl->dead == 0) pause_replay(s);

    if (key[KEY_RIGHT]) {
        s->fast_forward++;
        s->fast_fast_forward = 0;
    } else {
        s->fast_forward = 0;
    }

    if (key[KEY_UP]) {
        const int target = pl->dead == 0 && demo ? fast_fast_forward_target(pl->level, demo->floor) : -1;
        if (target >= 0) {
            s->fast_fast_forward++;
            s->fast_forward = 0;
            s->next_floor = target;
        } else {
            s->fast_fast_forward = 0;
            s->next_floor = -1;
        }
    } else if (!(pl->dead == 0 && pl->level < s->next_floor)) {
        s->fast_fast_forward = 0;
        s->next_floor = -1;
    }
    set_sound_playback_speed(s->fast_forward, s->fast_fast_forward);
}
