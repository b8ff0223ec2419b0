// One game: its set-up, the loop of passes around the simulation's step, and its end.
// Recording, playback and the check mode all run through these same passes; the check
// mode runs them without a window.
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
#include "platform/control.h"
#include "platform/directories.h"
#include "ui/game_sound.h"
#include "platform/timer.h"
#include "records/game_end.h"
#include "records/hisc.h"
#include "records/options.h"
#include "records/profile.h"
#include "records/results_view.h"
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

int new_game()
{
    log2file(" init new game");
    new_srand((double)(game_rand() % 102392));
    recorder = Trecorder();
    game_run.check_passes = 0;
    reset_frame_backdrop();

    destroy_game_data(gameData);
    gameData = create_game_data();
    if (!gameData) {
        log2file(" *** failed to create the game record");
        return 0;
    }
    gameData->replay = demo;

    int rec_seed;
    Tgame_settings settings;
    if (demo) {
        log2file(" preparing to show replay");
        recorder.recording = 0;
        settings = replay_settings(demo);
        rec_seed = demo->random_seed;
        is_playing_custom_game = is_custom_replay(demo);
    } else {
        log2file(" setting up for replay recording");
        recorder.recording = 1;
        demo = create_replay(RECORD_CAPACITY);
        if (!demo) {
            log2file(" *** failed to create the replay");
            return 0;
        }
        gameData->replay = demo;
        if (profile) {
            strncpy(demo->name, profile->handle, sizeof demo->name - 1);
            demo->name[sizeof demo->name - 1] = 0;
        }
        Tgame_settings chosen = classic_settings();
        if (is_playing_custom_game) {
            chosen.floor_shrink = options.floor_shrink;
            chosen.floor_size = options.floor_size;
            chosen.start_speed = options.start_speed;
            chosen.speed_increase = options.speed_increase;
            chosen.gravity = options.gravity;
        }
        demo->floor_shrink = chosen.floor_shrink;
        demo->floor_size = chosen.floor_size;
        demo->start_speed = chosen.start_speed;
        demo->speed_increase = chosen.speed_increase;
        demo->gravity = chosen.gravity;
        game_srand(clock_driver.seed_source());
        rec_seed = game_rand();
        demo->random_seed = rec_seed;
        settings = replay_settings(demo);
        settings.rejump = options.jump_hold;
    }
    game_run.settings = settings;
    clear_personal_bests();

    log2file(" creating map layout");
    sim_new_game(game, (uint32_t)rec_seed, settings);
    if (vkrcheck) return 1;

    reset_particles(stars);
    if (game_windowed) {
        if (!load_chosen_character()) return 0;
        character_loaded = 1;
    }
    if (got_joystick) get_controls()->use_joy = 1;
    return 1;
}

int end_game()
{
    log2file(" freeing custom data");
    if (!character_loaded) return 0;
    character_loaded = 0;
    return destroy_custom_data(&custom);
}

// ---- the passes -----------------------------------------------------------------------

void play_begin()
{
    Tgame_run &run = game_run;
    const Tgame_settings settings = run.settings;
    run = Tgame_run();
    run.settings = settings;
    if (!vkrcheck && profile) {
        run.oldUnlockedFloors = profile->best_floor / 100;
        run.current_rank_id = get_rank_id(profile);
    }
    timing_begin(run.timing, demo, recorder.recording);
    log2file(" setting up play data");
    sim_begin(game);
    animate_walk(game.player, logic_steps());
    set_sound_playback_speed(0, 0);
    if (game_windowed) {
        draw_frame(swap_screen);
        fadeIn(swap_screen, 16);
        sound(character_sound(CHARACTER_GREETING), 0, 0);
        startGameMusic();
        start_timing_voice();
    }
    restart_tick();
    log2file(" play started");
    run.startTime = play_clock();
    run.timing.qpc_start = clock_driver.performance_counter();
    run.timing.clockTimeStart = clock_driver.cpu_clock();
    run.timing.timeTimeStart = time_now();
    run.playing = 1;
    run.next_floor = -1;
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

// The profile's counters and the check report's lists from one step.
static void count_step_events(unsigned ev, const Tgame_state &g)
{
    if ((ev & EV_JUMP) && profile) profile_count(&profile->total_jumps);
    if ((ev & EV_COMBO) && recorder.recording && !is_playing_custom_game && profile)
        profile_count(&profile->rewards[g.combo_tier]);
    if (ev & EV_FALLING) {
        game_run.endTime = play_clock();
        log2file("  player falls");
        log2file("  falls from floor %d with score %d after %d steps", g.player.level, game_score(g.player),
                 g.ps.step_count);
    }
    record_game_events(gameData, ev, g);
}

int play_pass()
{
    Tgame_state &g = game;
    Tgame_run &run = game_run;
    Tplayer *p = &g.player;

    restart_tick();
    clock_driver.count_logic_step();
    run.timing.time_cheat_count++;
    run.timing.musicCounter++;

    if (game_windowed) {
        follow_focus_change(run);
        measure_against_sound(run.timing);
    }

    if (recorder.recording && demo && g.map.offset > 100 && p->dead == 0 && run.timing.time_cheat_count == 1000)
        take_timing_sample(run.timing, demo, p);

    Tcontrol *c = get_controls();
    Tpass_keys keys;
    if (recorder.recording) {
        input_driver.poll_controls(c);
        keys = pass_keys(c); // the pass's one reading of the keys that steer the game
    }
    const unsigned char flags = recorder_step(recorder, demo, recorder.recording ? c->flags : 0, p->dead);
    c->flags = flags;

    const unsigned ev = sim_step(g, flags, run.settings);
    if (game_windowed) play_step_sounds(ev, g);
    count_step_events(ev, g);
    if (!vkrcheck) spark_events(stars, ev, g);
    animate_walk(*p, logic_steps());

    if (vkrcheck && (ev & EV_FALLING)) run.playing = 0;
    if (recorder.recording && (ev & EV_FALL_ENDED)) run.playing = 0;

    if (game_windowed) {
        time_t before = play_clock();
        if (screenshot_on_f1(swap_screen)) {
            // the time spent on the screenshot is not playing time
            time_t spent = play_clock() - before;
            if (spent > 0) run.startTime += spent;
            restart_timing_count(run.timing);
        }
    }
    if (p->shake) run.shake_offset = new_rand() % 8;

    if (close_requested()) {
        run.quit = 1;
        run.playing = 0;
    }

    if (recorder.recording) {
        if (game_windowed) recording_keys(&run, keys);
    } else if (!vkrcheck) {
        if (game_windowed) {
            playback_keys(&run);
        } else if (p->dead) {
            log2file("  replay ended after death");
            run.playing = 0;
        }
    }

    // a replay whose records are used up ends once the player has not died for long
    if (vkrcheck && !recorder.recording && p->dead == 0 && recorder.rec_passes_without_keys >= CHECK_PASSES_AFTER_KEYS)
        run.playing = 0;
    if (vkrcheck && !recorder.recording && ++run.check_passes >= CHECK_PASS_LIMIT)
        run.playing = 0;

    if (!vkrcheck) {
        someCounter++;
        run.ffstep = 1;
        if (run.fast_forward) run.ffstep = 4;
        if (run.fast_fast_forward) run.ffstep = 32;
        if (game_windowed) {
            if (run.quit == 0 && someCounter % run.ffstep == 0) {
                draw_frame(swap_screen);
                window_driver.present_frame(swap_screen, p->shake ? run.shake_offset : 0);
                wait_for_tick();
            }
            rest(2);
        }
    }

    return run.playing && !close_requested();
}

// ---- the end --------------------------------------------------------------------------

void unsaved_box_texts(int unsaved, std::string &title, std::string &text)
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
}

// One box for everything this game end could not store, once every save was tried; only
// the log's line when the window is closing.
static void tell_unsaved(int unsaved, bool closing = false)
{
    if (!unsaved) return;
    std::string title, text;
    unsaved_box_texts(unsaved, title, text);
    log2file(" *** not saved: %s", text.c_str());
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

static Tgame_end leave_play(Tgame_end result) { return leave_play_as(recorder.recording, result); }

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

    const int ended = game_windowed ? results_screen(&v) : 1;
    if (!ended) {
        // a registered profile's results need no input, so they still count; shutdown
        // saves the tables. A guest's unfinished initials enter nothing.
        if (classic_recorded && !guest) enter_high_scores(&v, profile->handle);
        stop_game_sounds();
        tell_unsaved(unsaved, true);
        return GAME_LEAVE;
    }

    if (classic_recorded) {
        char initials[4] = {v.initials[0], v.initials[1], v.initials[2], 0};
        enter_high_scores(&v, guest ? initials : profile->handle);
        if (start_floor_unlocked(floor, old_unlocked) && game_windowed) unlock_screen();
    }

    if (save_config() != 0) unsaved |= UNSAVED_SETTINGS;
    stop_game_sounds();
    tell_unsaved(unsaved);
    if (recorded && game_windowed) return ask_post_game(0);
    return leave_play_as(recorded, GAME_LEAVE);
}

Tgame_end play_finish()
{
    Tplayer *p = &game.player;
    const Tgame_run &run = game_run;

    if (recorder.recording && profile) {
        long spent = (long)(run.endTime - run.startTime);
        profile_count(&profile->seconds_spent_playing, spent);
    }

    if (!recorder.recording && gameData) {
        fill_game_data(gameData, p, demo);
        if (vkrcheck) {
            print_check_report(gameData);
            stop_game_sounds();
            return GAME_LEAVE;
        }
    }

    log2file(" play ended");
    set_sound_playback_speed(0, 0);
    game_run.fast_forward = 0;
    game_run.fast_fast_forward = 0;

    int unsaved = 0;
    if (!recorder.recording) {
        unsaved = save_profile_of_game();
        if (run.quit || close_requested()) {
            tell_unsaved(unsaved);
            return leave_play(GAME_LEAVE);
        }
    } else if (run.quit) {
        tell_unsaved(save_profile_of_game());
        return leave_play(GAME_LEAVE);
    } else {
        if (demo) write_results_into_replay(demo, p, options.jump_hold);
        unsaved = keep_finished_game(p, game.ps);
        if (close_requested()) {
            tell_unsaved(unsaved);
            return leave_play(GAME_LEAVE);
        }
    }

    return show_results(p, unsaved);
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

    int fo = 0;
    const bool touch_profile = !vkrcheck && profile;
    if (touch_profile) {
        // a playback always shows the first tile set
        fo = profile->start_floor;
        profile->start_floor = 0;
        set_start_floor_choice(profile);
    }
    if (new_game() == 1) {
        play();
        end_game();
    }
    if (touch_profile) {
        profile->start_floor = fo;
        floors.value = fo;
    }
}
