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
#include "sim/player.h"
#include "records/profile.h"
#include "replay/replay.h"
#include "draw/screen.h"
#include "ui/game_sound.h"
#include "ui/screen_pass.h"
#include "platform/timer.h"
#include "platform/window.h"


static void poll_keys()
{
    input_driver.poll_keys();
}

Tpass_keys pass_keys(Tcontrol *c)
{
    Tpass_keys k;
    // the state before the count: the press a reading sees down is always in its count
    k.escape = input_driver.key_down(KEY_ESC) != 0;
    k.escapes = input_driver.key_presses(KEY_ESC);
    k.action = is_any(c) || is_pause(c);
    k.pause = is_pause(c) != 0;
    return k;
}

// Fresh key states and controls, and their one reading.
static Tpass_keys poll_now()
{
    poll_keys();
    input_driver.poll_controls(&ctrl);
    return pass_keys(&ctrl);
}

// One wait step: a rest, then the step's one reading.
static Tpass_keys next_step()
{
    clock_driver.rest(2);
    return poll_now();
}

// One wait step, for the loops below that read the keys themselves.
static void wait_step() { next_step(); }

// What both pause screens keep and put back.
struct Tpause {
    time_t pauseTime;
    int fall_count;
    int clock_angle;
};

static Tpause begin_pause()
{
    Tpause p;
    p.pauseTime = (time_t)clock_driver.monotonic_seconds();
    p.fall_count = game.fall_count;
    p.clock_angle = game.clock_angle;
    return p;
}

// The pause screen over the game's last frame; its line once it is on the screen.
static void show_pause_screen(const char *log_line, const char *title, const char *second_line)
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
    log2file("%s", log_line);
    const Tplayer *p = get_player();
    play_sound(custom.wazup, 0, 1, p ? p->x : 320);
}

static void end_pause(Tgame_run *s, const Tpause &p)
{
    input_driver.clear_keybuf();
    game.fall_count = p.fall_count;
    game.clock_angle = p.clock_angle;
    log2file("  game unpaused");
    const time_t paused = (time_t)clock_driver.monotonic_seconds() - p.pauseTime;
    if (paused > 0) s->startTime += paused;
    restart_timing_count(s->timing);
}

// A press that ends the game acts once: the screen after it must not read it again.
static void wait_for_escape_release()
{
    poll_keys();
    while (!screen_closed() && input_driver.key_down(KEY_ESC)) wait_step();
    input_driver.clear_keybuf();
}

// Empties the key buffer; true when a press of Escape was in it.
static bool buffer_held_escape()
{
    bool escape = false;
    while (input_driver.keypressed())
        if ((input_driver.readkey() >> 8) == KEY_ESC) escape = true;
    return escape;
}

void escape_pause_screen(Tgame_run *s, const Tpass_keys &opening)
{
    const Tpause p = begin_pause();
    show_pause_screen("  game paused with esc", "DO YOU REALLY WANT TO EXIT?", "Press ESC to exit");

    // Every step acts on its one reading. A fresh press of Escape after the pass's
    // reading quits, even one that starts while the screen is shown or comes and goes
    // between two readings; the opening press and held controls wait to be let go.
    Tpass_keys k = poll_now();
    bool quit = false;
    while (!screen_closed() && !quit && (k.escape || k.action)) {
        quit = k.escapes != opening.escapes;
        if (!quit) k = next_step();
    }
    input_driver.clear_keybuf();
    while (!screen_closed() && !quit) {
        quit = k.escapes != opening.escapes || k.escape;
        if (quit) break;
        if (input_driver.keypressed()) {
            quit = buffer_held_escape();
            // the pause key resumes here: held on, the next pass would pause again
            if (!quit) {
                k = poll_now();
                while (!screen_closed() && k.pause) k = next_step();
            }
            break;
        }
        if (k.action) {
            while (!screen_closed() && k.pause) k = next_step();
            break;
        }
        k = next_step();
    }
    // the window closed while Escape was down: the game is left as quit
    if (screen_closed() && k.escape) quit = true;

    if (quit) {
        log2file("  game quit from esc pause");
        if (profile) profile_count(&profile->games_quit);
        s->endTime = (time_t)clock_driver.monotonic_seconds();
        s->quit = 1;
        s->playing = 0;
        wait_for_escape_release();
    }
    end_pause(s, p);
}

void pause_key_screen(Tgame_run *s)
{
    const Tpause p = begin_pause();
    show_pause_screen("  game paused with pause key", "Game Paused", nullptr);

    Tpass_keys k = poll_now();
    while (!screen_closed() && k.action) k = next_step();

    input_driver.clear_keybuf();
    const unsigned escapes = k.escapes;
    while (!screen_closed() && !input_driver.keypressed() && !k.action && !k.escape && k.escapes == escapes)
        k = next_step();

    while (!screen_closed() && (k.pause || k.escape)) k = next_step();

    // Escape only resumes here.
    end_pause(s, p);
}

void recording_keys(Tgame_run *s, const Tpass_keys &k)
{
    Tplayer *pl = get_player();
    if (k.escape) {
        if (pl->dead != 0) {
            log2file("  player quit after dying");
            s->playing = 0;
            wait_for_escape_release();
        } else {
            escape_pause_screen(s, k);
        }
    } else if (k.pause && pl->dead == 0) {
        pause_key_screen(s);
    }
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
    while (!screen_closed() && input_driver.key_down(KEY_SPACE)) wait_step();
    while (!screen_closed() && !input_driver.key_down(KEY_SPACE) && !input_driver.key_down(KEY_RIGHT) &&
           !input_driver.key_down(KEY_ESC) && !input_driver.key_down(KEY_UP)) {
        if (input_driver.key_down(KEY_F1)) take_screenshot(swap_screen); // waits for F1's release
        wait_step();
    }
    while (!screen_closed() && input_driver.key_down(KEY_SPACE)) wait_step();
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
    if (input_driver.key_down(KEY_ESC)) {
        log2file("  quit from replay");
        s->quit = 1;
        s->playing = 0;
        wait_for_escape_release();
    }
    if (input_driver.key_down(KEY_SPACE) && pl->dead == 0) pause_replay(s);

    if (input_driver.key_down(KEY_RIGHT)) {
        if (s->fast_forward == 0) log2file("  replay fast forward");
        s->fast_forward++;
        s->fast_fast_forward = 0;
    } else {
        s->fast_forward = 0;
    }

    if (input_driver.key_down(KEY_UP)) {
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
