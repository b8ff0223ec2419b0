// The real driver: the platform tables on the library; the old table filled from them and
// from the drawing, the pause screens, the sound module and the character loader.
#include "app/driver.h"

#include <allegro.h>

#include "app/calls.h"
#include "ui/post_game.h"
#include "app/globals.h"
#include "characters/characters.h"
#include "characters/custom.h"
#include "draw/frame.h"
#include "draw/screen.h"
#include "platform/directories.h"
#include "platform/drivers.h"
#include "platform/sound.h"
#include "ui/dialogs.h"
#include "ui/pause.h"
#include "ui/results.h"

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

void install_platform_calls()
{
    install_real_platform();
    character_alert = custom_alert_box;

    use_null_platform_calls();
    Tplatform_calls &c = platform_calls;
    // sound
    c.play_sample = audio_driver.play_sample;
    c.stop_sample = audio_driver.stop_sample;
    c.voice_stop = audio_driver.voice_stop;
    c.voice_position = audio_driver.voice_position;
    c.play_midi = audio_driver.play_midi;
    c.stop_midi = audio_driver.stop_midi;
    c.set_midi_volume = audio_driver.set_midi_volume;
    c.adjust_sample = audio_driver.adjust_sample;
    c.play_sound = play_sound;
    c.play_jump_sound = play_jump_sound;
    c.start_game_music = startGameMusic;
    c.stop_game_music = stopGameMusic;
    // The silent beat loop the game measures its own pace against.
    c.start_timing_voice = [] { return bg_beat ? audio_driver.play_sample(bg_beat, 0, 128, 1000, 1) : -1; };
    // screen
    c.draw_frame = draw_frame;
    c.present_frame = window_driver.present_frame;
    c.fade_in = fadeIn;
    c.clear_screen = window_driver.clear_screen;
    c.screenshot = screenshot_on_f1;
    // keys
    c.poll_controls = input_driver.poll_controls;
    c.recording_keys = recording_keys;
    c.playback_keys = playback_keys;
    c.keypressed = input_driver.keypressed;
    c.readkey = input_driver.readkey;
    c.clear_keybuf = input_driver.clear_keybuf;
    c.simulate_keypress = input_driver.simulate_keypress;
    c.file_select = window_driver.file_select;
    // clock
    c.time_now = clock_driver.time_now;
    c.cpu_clock = clock_driver.cpu_clock;
    c.performance_counter = clock_driver.performance_counter;
    c.performance_frequency = clock_driver.performance_frequency();
    c.seed_source = clock_driver.seed_source;
    c.restart_tick = clock_driver.restart_tick;
    c.wait_for_tick = clock_driver.wait_for_tick;
    c.rest = clock_driver.rest;
    c.vsync = window_driver.vsync;
    c.count_logic_step = clock_driver.count_logic_step;
    c.logic_steps = clock_driver.logic_steps;
    // window
    c.take_focus_change = window_driver.take_focus_change;
    c.close_requested = window_driver.close_requested;
    // files
    c.load_character = load_chosen_character;
    c.release_character = [] { return destroy_custom_data(&custom); };
    c.log_line = [](const char *line) { log2file("%s", line); };
    c.results_screen = results_screen;
    c.unlock_screen = unlock_screen;
    c.replay_menu = do_replay_menu;
    // alerts
    c.alert = [](const char *title, const char *text) { my_alert(title, text, 0, 1); };
    c.character_alert = custom_alert_box;
}
