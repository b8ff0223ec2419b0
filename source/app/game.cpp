// One game: its set-up, the loop of passes around the simulation's step, and its end.
// Recording and playback run through the same passes; check mode has its own short loop
// over the same step.
#include "app/game.h"

#include <cstring>
#include <ctime>
#include <string>
#include <strings.h>

#include "platform/drivers.h"
#include "app/globals.h"
#include "characters/character_sounds.h"
#include "characters/characters.h"
#include "characters/custom.h"
#include "data/datafile_ids.h"
#include "draw/frame.h"
#include "draw/particle.h"
#include "draw/screen.h"
#include "platform/atomic_file.h"
#include "platform/control.h"
#include "platform/directories.h"
#include "ui/game_sound.h"
#include "platform/timer.h"
#include "records/game_end.h"
#include "records/hisc.h"
#include "records/options.h"
#include "records/profile.h"
#include "records/results_view.h"
#include "records/session_copy.h"
#include "records/stats.h"
#include "replay/game_data.h"
#include "replay/game_run.h"
#include "replay/recorder.h"
#include "replay/replay.h"
#include "sim/combo.h"
#include "sim/rand.h"
#include "sim/step.h"
#include "ui/dialogs.h"
#include "ui/menu.h"
#include "ui/menu_tables.h"
#include "ui/pause.h"
#include "ui/post_game.h"
#include "ui/results.h"

int game_windowed = 0;
Tgame_data *gameData = nullptr;

static int character_loaded = 0;
static int someCounter = 0;   // passes counted across games; picks the passes that draw

// ---- the platform around the game ------------------------------------------------

static time_t time_now() { return clock_driver.time_now(); }
// play time: a clock that a step of the time of day leaves alone
static time_t play_clock() { return (time_t)clock_driver.monotonic_seconds(); }
static int close_requested() { return window_driver.close_requested(); }
static void restart_tick() { clock_driver.restart_tick(); }
static int logic_steps() { return clock_driver.logic_steps(); }

static int load_chosen_character()
{
    // tools that run without characters (the headless player) play without one
    if (!characters || num_chars <= 0 || curr_char < 0 || curr_char >= num_chars) return 1;
    log2file(" loading custom character: %s", characters[curr_char].name);
    init_custom(&custom, characters[curr_char].name, characters[curr_char].uses_datafile);
    if (!load_frames(&custom)) return 0;
    load_sounds(&custom);
    log2file(" cc done");
    return 1;
}

// ---- sounds -------------------------------------------------------------------------

static void start_timing_voice()
{
    Ttiming &t = game_run.timing;
    if (bg_beat) t.voice = audio_driver.play_sample(bg_beat, 0, 128, 1000, 1);
}

static void stop_timing_voice()
{
    Ttiming &t = game_run.timing;
    if (t.voice >= 0) audio_driver.voice_stop(t.voice);
    t.voice = -1;
}

void stop_game_sounds()
{
    if (game_windowed) stopGameMusic();
    stop_timing_voice();
}

static void sound(SAMPLE *s, int pitch, int please_pan)
{
    if (game_windowed) play_sound(s, pitch, please_pan, game.player.x);
}

// ---- set-up -------------------------------------------------------------------------

// A new recording: the replay, its player's name, the settings chosen in the menus and a
// fresh seed. 0 when there is no memory for it.
static int prepare_recording(Tgame_context &ctx, Tgame_settings &settings, int &seed)
{
    log2file(" setting up for replay recording");
    ctx.recorder.recording = 1;
    Treplay *r = create_replay(RECORD_CAPACITY);
    ctx.demo = r;
    if (!r) {
        log2file(" *** failed to create the replay");
        return 0;
    }
    ctx.data->replay = r;
    if (profile) {
        strncpy(r->name, profile->handle, sizeof r->name - 1);
        r->name[sizeof r->name - 1] = 0;
    }
    Tgame_settings chosen = classic_settings();
    if (is_playing_custom_game) {
        chosen.floor_shrink = options.floor_shrink;
        chosen.floor_size = options.floor_size;
        chosen.start_speed = options.start_speed;
        chosen.speed_increase = options.speed_increase;
        chosen.gravity = options.gravity;
    }
    r->floor_shrink = chosen.floor_shrink;
    r->floor_size = chosen.floor_size;
    r->start_speed = chosen.start_speed;
    r->speed_increase = chosen.speed_increase;
    r->gravity = chosen.gravity;
    game_srand(clock_driver.seed_source());
    seed = game_rand();
    r->random_seed = seed;
    settings = replay_settings(r);
    settings.rejump = options.jump_hold;
    return 1;
}

// The replay to play back: its settings and its seed.
static void prepare_playback(Tgame_context &ctx, Tgame_settings &settings, int &seed)
{
    const Treplay *r = ctx.demo;
    log2file(" preparing to show replay");
    ctx.recorder.recording = 0;
    settings = replay_settings(r);
    seed = r->random_seed;
    is_playing_custom_game = is_custom_replay(r);
}

// The game record, the replay to record or play, the settings and the tower: what a
// check needs too.
static int set_up_game(Tgame_context &ctx)
{
    log2file(" init new game");
    new_srand((double)(game_rand() % 102392));
    ctx.recorder = Trecorder();
    ctx.run.check_passes = 0;

    destroy_game_data(ctx.data);
    ctx.data = create_game_data();
    if (!ctx.data) {
        log2file(" *** failed to create the game record");
        return 0;
    }
    ctx.data->replay = ctx.demo;

    int seed = 0;
    Tgame_settings settings;
    if (ctx.demo)
        prepare_playback(ctx, settings, seed);
    else if (!prepare_recording(ctx, settings, seed))
        return 0;
    ctx.run.settings = settings;
    clear_personal_bests();

    log2file(" creating map layout");
    sim_new_game(ctx.game, (uint32_t)seed, settings);
    return 1;
}

// What a played game adds: the picture's backdrop and the sparks, the character where a
// window shows it, the joystick.
static int set_up_play()
{
    reset_frame_backdrop();
    reset_particles(stars);
    if (game_windowed) {
        if (!load_chosen_character()) return 0;
        character_loaded = 1;
    }
    if (got_joystick) get_controls()->use_joy = 1;
    return 1;
}

int new_game()
{
    if (!set_up_game(game_context())) return 0;
    return vkrcheck ? 1 : set_up_play();
}

int end_game()
{
    log2file(" freeing custom data");
    if (!character_loaded) return 0;
    character_loaded = 0;
    return destroy_custom_data(&custom);
}

// ---- the passes -----------------------------------------------------------------------
// A pass is its input, the step with its events, and its presentation. Each way of playing
// takes its own path once, at the pass's start: a window (recorded or played back), no
// window (the tools and tests that drive the passes), and check mode.

Tgame_context &game_context()
{
    static Tgame_context ctx{game, game_run, recorder, demo, gameData};
    return ctx;
}

// The run's reset at play's start; the settings new_game chose stay.
static void reset_run(Tgame_run &run)
{
    const Tgame_settings settings = run.settings;
    run = Tgame_run();
    run.settings = settings;
}

static void begin_play(Tgame_context &ctx)
{
    Tgame_run &run = ctx.run;
    reset_run(run);
    if (profile) {
        run.oldUnlockedFloors = profile->best_floor / 100;
        run.current_rank_id = get_rank_id(profile);
    }
    timing_begin(run.timing, ctx.demo, ctx.recorder.recording);
    log2file(" setting up play data");
    sim_begin(ctx.game);
    animate_walk(ctx.game.player, logic_steps());
    set_sound_playback_speed(0, 0);
}

static void open_window_play()
{
    draw_frame(swap_screen);
    fadeIn(swap_screen, 16);
    sound(character_sound(CHARACTER_GREETING), 0, 0);
    startGameMusic();
    start_timing_voice();
}

static void start_play_clocks(Tgame_run &run)
{
    restart_tick();
    log2file(" play started");
    run.startTime = play_clock();
    run.timing.qpc_start = clock_driver.performance_counter();
    run.timing.clockTimeStart = clock_driver.cpu_clock();
    run.timing.timeTimeStart = time_now();
    run.playing = 1;
    run.next_floor = -1;
}

static void check_begin(Tgame_context &ctx)
{
    reset_run(ctx.run);
    ctx.run.timing.voice = -1;   // no timing voice
    sim_begin(ctx.game);
    ctx.run.playing = 1;
    ctx.run.next_floor = -1;
}

void play_begin()
{
    Tgame_context &ctx = game_context();
    if (vkrcheck) {
        check_begin(ctx);
        return;
    }
    begin_play(ctx);
    if (game_windowed) open_window_play();
    start_play_clocks(ctx.run);
}

static void follow_focus_change(Tgame_run &run)
{
    const int focus = window_driver.take_focus_change();
    if (focus < 0) return;
    if (focus) {
        start_timing_voice();
        startGameMusic();
        run.timing.totMusics = 0;
        run.timing.accMusics = 0;
        run.timing.musicCounter = 0;
    } else {
        stop_timing_voice();
        stopGameMusic();
    }
}

// ---- input

// What steers one step, and in a recorded game the pass's one reading of the keys that
// steer the game.
struct Tpass_input {
    unsigned char flags = 0;
    Tpass_keys keys;
};

static void begin_pass(Tgame_run &run)
{
    restart_tick();
    clock_driver.count_logic_step();
    run.timing.time_cheat_count++;
    run.timing.musicCounter++;
}

// A recorded game: a timing sample now and then, the keys polled once and recorded.
static Tpass_input recorded_input(Tgame_context &ctx)
{
    Tplayer &p = ctx.game.player;
    Ttiming &t = ctx.run.timing;
    if (ctx.demo && ctx.game.map.offset > 100 && p.dead == 0 && t.time_cheat_count == 1000)
        take_timing_sample(t, ctx.demo, &p);
    Tcontrol *c = get_controls();
    input_driver.poll_controls(c);
    Tpass_input in;
    in.keys = pass_keys(c);
    in.flags = recorder_step(ctx.recorder, ctx.demo, c->flags, p.dead);
    c->flags = in.flags;
    return in;
}

// A playback or a check: the replay's records steer the step.
static Tpass_input replayed_input(Tgame_context &ctx)
{
    Tpass_input in;
    in.flags = recorder_step(ctx.recorder, ctx.demo, 0, ctx.game.player.dead);
    get_controls()->flags = in.flags;
    return in;
}

// ---- the step with its events

// The profile's counters and the check report's lists from one step.
static void count_step_events(Tgame_context &ctx, unsigned ev)
{
    const Tgame_state &g = ctx.game;
    if ((ev & EV_JUMP) && profile) profile_count(&profile->total_jumps);
    if ((ev & EV_COMBO) && ctx.recorder.recording && !is_playing_custom_game && profile)
        profile_count(&profile->rewards[g.combo_tier]);
    if (ev & EV_FALLING) {
        ctx.run.endTime = play_clock();
        log2file("  player falls");
        log2file("  falls from floor %d with score %d after %d steps", g.player.level, game_score(g.player),
                 g.ps.step_count);
    }
    record_game_events(ctx.data, ev, g);
}

// The pictures of a step's events: the sparks and the walk's frame.
static void show_step_events(Tgame_context &ctx, unsigned ev)
{
    spark_events(stars, ev, ctx.game);
    animate_walk(ctx.game.player, logic_steps());
}

// ---- what a recorded game and a playback do differently, chosen once a pass

struct Tplay_way {
    Tpass_input (*input)(Tgame_context &ctx);
    unsigned ending_events;                                  // the step's events that end play
    void (*window_keys)(Tgame_run &run, const Tpass_keys &keys); // in a window
    void (*headless_end)(Tgame_context &ctx);                // without one
};

static void recorded_keys(Tgame_run &run, const Tpass_keys &keys) { recording_keys(&run, keys); }
static void replay_keys(Tgame_run &run, const Tpass_keys &) { playback_keys(&run); }
static void no_end(Tgame_context &) {}
static void end_at_death(Tgame_context &ctx)
{
    if (!ctx.game.player.dead) return;
    log2file("  replay ended after death");
    ctx.run.playing = 0;
}

// A recorded game ends once the fall is over; a playback without a window at the death.
static const Tplay_way recorded_way = {recorded_input, EV_FALL_ENDED, recorded_keys, no_end};
static const Tplay_way replayed_way = {replayed_input, 0, replay_keys, end_at_death};

// A played game (not a check): the step, its sounds (where heard), the counters and the
// pictures, in the step's order.
static void play_step(Tgame_context &ctx, const Tplay_way &way, const Tpass_input &in,
                      void (*hear)(unsigned ev, const Tgame_state &g))
{
    const unsigned ev = sim_step(ctx.game, in.flags, ctx.run.settings);
    hear(ev, ctx.game);
    count_step_events(ctx, ev);
    show_step_events(ctx, ev);
    if (ev & way.ending_events) ctx.run.playing = 0;
}

static void heard_nowhere(unsigned, const Tgame_state &) {}

// ---- presentation

static void screenshot_pass(Tgame_run &run)
{
    time_t before = play_clock();
    if (screenshot_on_f1(swap_screen)) {
        // the time spent on the screenshot is not playing time
        time_t spent = play_clock() - before;
        if (spent > 0) run.startTime += spent;
        restart_timing_count(run.timing);
    }
}

// The shake and the close button.
static void follow_pass(Tgame_context &ctx)
{
    Tgame_run &run = ctx.run;
    if (ctx.game.player.shake) run.shake_offset = new_rand() % 8;
    if (close_requested()) {
        run.quit = 1;
        run.playing = 0;
    }
}

// The count of passes that picks the passes drawn, and fast forward's step.
static void count_drawn_pass(Tgame_run &run)
{
    someCounter++;
    run.ffstep = 1;
    if (run.fast_forward) run.ffstep = 4;
    if (run.fast_fast_forward) run.ffstep = 32;
}

static void draw_pass(Tgame_context &ctx)
{
    Tgame_run &run = ctx.run;
    count_drawn_pass(run);
    if (run.quit == 0 && someCounter % run.ffstep == 0) {
        draw_frame(swap_screen);
        window_driver.present_frame(swap_screen, ctx.game.player.shake ? run.shake_offset : 0);
        clock_driver.wait_for_tick();
    }
    clock_driver.rest(2);
}

// ---- the three paths

// A game in a window: heard, shown, the pause screens of a recorded game or the playback
// keys of a replay.
static int window_pass(Tgame_context &ctx, const Tplay_way &way)
{
    Tgame_run &run = ctx.run;
    begin_pass(run);
    follow_focus_change(run);
    measure_against_sound(run.timing);
    const Tpass_input in = way.input(ctx);
    play_step(ctx, way, in, play_step_sounds);
    screenshot_pass(run);
    follow_pass(ctx);
    way.window_keys(run, in.keys);
    draw_pass(ctx);
    return run.playing && !close_requested();
}

// A game without a window, driven by a tool or a test: nothing heard or drawn; a playback
// ends at the death.
static int headless_pass(Tgame_context &ctx, const Tplay_way &way)
{
    Tgame_run &run = ctx.run;
    begin_pass(run);
    const Tpass_input in = way.input(ctx);
    play_step(ctx, way, in, heard_nowhere);
    follow_pass(ctx);
    way.headless_end(ctx);
    count_drawn_pass(run);
    return run.playing && !close_requested();
}

// Check mode: the replay's flags, the step and the report's lists, the check's own ends.
// Nothing heard or drawn, no keys, no clock.
static int check_pass(Tgame_context &ctx)
{
    Tgame_run &run = ctx.run;
    const Tpass_input in = replayed_input(ctx);
    const unsigned ev = sim_step(ctx.game, in.flags, run.settings);
    count_step_events(ctx, ev);
    if (ev & EV_FALLING) run.playing = 0;
    // a replay whose records are used up ends once the player has not died for long
    if (ctx.game.player.dead == 0 && ctx.recorder.rec_passes_without_keys >= CHECK_PASSES_AFTER_KEYS)
        run.playing = 0;
    if (++run.check_passes >= CHECK_PASS_LIMIT) run.playing = 0;
    return run.playing;
}

int play_pass()
{
    Tgame_context &ctx = game_context();
    if (vkrcheck) return check_pass(ctx);
    const Tplay_way &way = ctx.recorder.recording ? recorded_way : replayed_way;
    return game_windowed ? window_pass(ctx, way) : headless_pass(ctx, way);
}

// ---- the end --------------------------------------------------------------------------

void unsaved_box_texts(int unsaved, std::string &title, std::string &text, const std::string &reason)
{
    static const struct {
        int bit;
        const char *name;
    } items[] = {
        {UNSAVED_LAST_GAME, "last_game.vkr"},
        {UNSAVED_BEST_REPLAYS, "best replays"},
        {UNSAVED_PROFILE, "profile"},
        {UNSAVED_SETTINGS, "settings and high scores"},
    };
    std::string list;
    for (const auto &item : items) {
        if (!(unsaved & item.bit)) continue;
        if (!list.empty()) list += ", ";
        list += item.name;
    }
    const bool only_replays = (unsaved & ~(UNSAVED_LAST_GAME | UNSAVED_BEST_REPLAYS)) == 0;
    title = only_replays ? "Failed to save replay." : "Could not save:";
    text = only_replays ? "(" + list + ")" : list;
    if (!reason.empty()) text += "\n" + reason;
}

// One box for everything this game end could not store, once every save was tried; only
// the log's line when the window is closing.
static void tell_unsaved(int unsaved, bool closing = false)
{
    if (!unsaved) return;
    std::string title, list, text;
    unsaved_box_texts(unsaved, title, list);
    const std::string reason = save_failure_reason();
    unsaved_box_texts(unsaved, title, text, reason);
    log2file(" *** not saved: %s", list.c_str());
    if (!reason.empty()) log2file(" *** because: %s", reason.c_str());
    if (game_windowed && !closing && !close_requested()) my_alert(title.c_str(), text.c_str(), 0, 1);
}

// Saves the current profile, if there is one: UNSAVED_PROFILE when it failed.
static int save_profile_of_game()
{
    return profile && save_current_profile() != 0 ? UNSAVED_PROFILE : 0;
}

static Tgame_end leave_play_as(int recorded, Tgame_end result)
{
    if (recorded) sound(speaker[2], 0, 0);
    stop_game_sounds();
    window_driver.clear_screen();
    return result;
}

// The post-game menu; "Watch Replay" returns to the game loop, which plays it and comes back.
static Tgame_end ask_post_game(int resumed)
{
    in_replay_menu = 1;
    const int code = do_replay_menu(resumed);
    in_replay_menu = 0;
    if (code == REPLAY_MENU_WATCH) return GAME_WATCH_REPLAY;
    return leave_play_as(1, code == REPLAY_MENU_PLAY_AGAIN ? GAME_PLAY_AGAIN : GAME_LEAVE);
}

Tgame_end post_game_menu()
{
    return ask_post_game(1);
}

static void enter_high_scores(const Tresults_view *v, const char *name)
{
    for (int i = 0; i < NUM_HISC_TABLES; i++) {
        if (v->qualify[i] <= 0 || !hisc_tables[i]) continue;
        enter_hisc_table(hisc_tables[i], (unsigned)v->qualify_value[i], name);
        sort_hisc_table(hisc_tables[i]);
    }
}

// The game's entries in the tables and the settings file that holds them, stored as one:
// UNSAVED_SETTINGS when the file could not be written.
static int store_high_scores(const Tresults_view *v, const char *name)
{
    Tstore_section whole;
    enter_high_scores(v, name);
    const int unsaved = save_config() != 0 ? UNSAVED_SETTINGS : 0;
    take_session_copy();
    return unsaved;
}

// Qualification, the results screens, the high scores, the settings file, the box naming
// what could not be saved (unsaved: the game end's failures so far) and the post-game menu.
static Tgame_end show_results(const Tplayer *p, int unsaved)
{
    const int recorded = recorder.recording;
    const int custom = is_playing_custom_game;
    const int classic_recorded = recorded && !custom;
    const int floor = p->level;
    const int old_unlocked = game_run.oldUnlockedFloors;
    const int guest = !profile || strcasecmp(profile->handle, "guest") == 0;

    Tresults_view v = Tresults_view();
    game_category_values(p, v.qualify_value);
    for (int i = 0; i < NUM_HISC_TABLES; i++) {
        v.qualify[i] = hisc_tables[i] ? qualify_hisc_table(hisc_tables[i], (unsigned)v.qualify_value[i]) : 0;
        v.got_high += v.qualify[i];
    }
    if (!recorded) v.got_high = 0;
    v.logo = classic_recorded && v.got_high > 0 ? DATA_RESULTS_LOGO_HIGH : DATA_RESULTS_LOGO;

    if (v.got_high && !custom) {
        log2file(" player qualified for highscore");
        sound(sounds[7], 0, 0);
    } else {
        log2file(" player did not qualify for highscore");
        sound(speaker[1], 0, 0);
    }

    v.show_q = classic_recorded;
    v.initials_mode = guest && v.got_high && !custom && recorded;
    v.recorded = recorded;
    v.custom = custom;
    v.is_guest = guest;
    v.current_rank_id = game_run.current_rank_id;
    v.new_rank_id = profile ? get_rank_id(profile) : 0;
    memset(v.initials, '.', sizeof v.initials);

    // A registered profile's entries need no input: they are in the tables and stored before
    // the results show, so that however the session ends there, they count.
    if (classic_recorded && !guest) unsaved |= store_high_scores(&v, profile->handle);
    const int ended = game_windowed ? results_screen(&v) : 1;
    if (!ended) {
        // a guest's unfinished initials enter nothing
        stop_game_sounds();
        tell_unsaved(unsaved, true);
        return GAME_LEAVE;
    }

    if (classic_recorded) {
        char initials[4] = {v.initials[0], v.initials[1], v.initials[2], 0};
        if (guest) unsaved |= store_high_scores(&v, initials);
        if (start_floor_unlocked(floor, old_unlocked) && game_windowed) unlock_screen();
    } else if (save_config() != 0) {
        unsaved |= UNSAVED_SETTINGS;
    }
    stop_game_sounds();
    tell_unsaved(unsaved);
    if (recorded && game_windowed) return ask_post_game(0);
    return leave_play_as(recorded, GAME_LEAVE);
}

// Common to both ends of a played game.
static void end_play(Tgame_run &run)
{
    log2file(" play ended");
    set_sound_playback_speed(0, 0);
    run.fast_forward = 0;
    run.fast_fast_forward = 0;
}

// What a recorded game's end changes and stores, as one store section: another thread's
// save (the lost display's) comes before all of it or after all of it, and then stores
// what it stored.
static int store_recorded_end(Tgame_context &ctx)
{
    Tstore_section whole;
    const Tgame_run &run = ctx.run;
    if (profile) {
        long spent = (long)(run.endTime - run.startTime);
        profile_count(&profile->seconds_spent_playing, spent);
    }
    int unsaved;
    if (run.quit) {
        unsaved = save_profile_of_game();
    } else {
        if (ctx.demo) write_results_into_replay(ctx.demo, &ctx.game.player, options.jump_hold);
        unsaved = keep_finished_game(&ctx.game.player, ctx.game.ps);
    }
    take_session_copy();
    return unsaved;
}

static Tgame_end finish_recorded(Tgame_context &ctx)
{
    clear_save_error();
    Tplayer *p = &ctx.game.player;
    end_play(ctx.run);
    const int unsaved = store_recorded_end(ctx);
    if (ctx.run.quit) {
        tell_unsaved(unsaved);
        return leave_play_as(1, GAME_LEAVE);
    }
    if (close_requested()) {
        tell_unsaved(unsaved);
        return leave_play_as(1, GAME_LEAVE);
    }
    return show_results(p, unsaved);
}

static Tgame_end finish_playback(Tgame_context &ctx)
{
    clear_save_error();
    Tplayer *p = &ctx.game.player;
    if (ctx.data) fill_game_data(ctx.data, p, ctx.demo);
    end_play(ctx.run);
    const int unsaved = save_profile_of_game();
    if (ctx.run.quit || close_requested()) {
        tell_unsaved(unsaved);
        return leave_play_as(0, GAME_LEAVE);
    }
    return show_results(p, unsaved);
}

Tgame_end play_finish()
{
    Tgame_context &ctx = game_context();
    return ctx.recorder.recording ? finish_recorded(ctx) : finish_playback(ctx);
}

Tgame_end play()
{
    play_begin();
    if (close_requested()) {
        stop_game_sounds();
        return GAME_LEAVE;
    }
    while (play_pass()) {
    }
    if (!game_run.playing) return play_finish();
    // the close button after the last step of a pass: straight back
    stop_game_sounds();
    return GAME_LEAVE;
}

void run_demo(const char *file_name)
{
    if (file_name) {
        destroy_replay(demo);
        demo = load_replay(file_name);
    }
    if (!demo) return;
    if (new_game() == 1) {
        play();
        end_game();
    }
}

int run_check(const char *file_name)
{
    Tgame_context &ctx = game_context();
    if (file_name) {
        destroy_replay(ctx.demo);
        ctx.demo = load_replay(file_name);
    }
    if (!ctx.demo || !set_up_game(ctx)) return 0;
    check_begin(ctx);
    while (check_pass(ctx)) {
    }
    fill_game_data(ctx.data, &ctx.game.player, ctx.demo);
    print_check_report(ctx.data);
    return 1;
}
