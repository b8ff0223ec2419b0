// The real driver: fills the platform calls from the library and from the drawing, the
// pause screens, the sound module, the timers and the character loader.
#include "app/driver.h"

#include <allegro.h>

#include "app/calls.h"
#include "sim/game.h"
#include "sim/player.h"
#include "ui/post_game.h"
#include "platform/file_select.h"
#include "app/globals.h"
#include "characters/characters.h"
#include "characters/custom.h"
#include "draw/frame.h"
#include "draw/screen.h"
#include "platform/control.h"
#include "platform/directories.h"
#include "ui/game_sound.h"
#include "platform/timer.h"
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

static int take_focus_change()
{
    const int focus = hasFocus.load();
    if (focus == lastFocus) return -1;
    lastFocus = focus;
    return focus;
}

// The simulation's sounds come from the player in play, in the middle without one.
static double player_x()
{
    if (player_id < 0 || player_id >= 1000 || !ply[player_id])
        return 320;
    return ply[player_id]->x;
}

// The game and its end still reset the fast playback flags themselves: the sounds they play
// take the speed from there.
static void follow_playback_speed() { set_sound_playback_speed(fast_forward, fast_fast_forward); }

void install_platform_calls()
{
    use_null_platform();
    Tplatform_calls &c = platform_calls;
    // sound
    c.play_sample = [](const SAMPLE *s, int vol, int pan, int freq, int loop) {
        return play_sample(s, vol, pan, freq, loop);
    };
    c.stop_sample = [](const SAMPLE *s) { stop_sample(s); };
    c.voice_stop = [](int voice) { voice_stop(voice); };
    c.voice_position = [](int voice) { return voice_get_position(voice); };
    c.play_midi = [](MIDI *m, int loop) { return play_midi(m, loop); };
    c.stop_midi = [] { stop_midi(); };
    c.set_midi_volume = [](int vol) { set_volume(-1, vol); };
    c.adjust_sample = [](const SAMPLE *s, int vol, int pan, int freq, int loop) {
        adjust_sample(s, vol, pan, freq, loop);
    };
    c.play_sound = [](SAMPLE *s, int pitch, int please_pan) {
        follow_playback_speed();
        play_sound(s, pitch, please_pan, player_x());
    };
    c.play_jump_sound = [](Tplayer *p) {
        follow_playback_speed();
        play_jump_sound(p);
    };
    c.start_game_music = [] {
        follow_playback_speed();
        startGameMusic();
    };
    c.stop_game_music = [] {
        follow_playback_speed();
        stopGameMusic();
    };
    // The silent beat loop the game measures its own pace against.
    c.start_timing_voice = [] { return bg_beat ? play_sample(bg_beat, 0, 128, 1000, 1) : -1; };
    // screen
    c.draw_frame = draw_frame;
    c.present_frame = present_frame;
    c.fade_in = fadeIn;
    c.clear_screen = [] { clear_bitmap(screen); };
    c.screenshot = screenshot_on_f1;
    // keys
    c.poll_controls = [](Tcontrol *k) { poll_control(k, 0); };
    c.recording_keys = recording_keys;
    c.playback_keys = playback_keys;
    c.keypressed = [] { return keypressed(); };
    c.readkey = [] { return readkey(); };
    c.clear_keybuf = [] { clear_keybuf(); };
    c.simulate_keypress = [](int k) { simulate_keypress(k); };
    c.file_select = library_file_select;
    // clock
    c.restart_tick = [] { cycle_count = 0; };
    c.wait_for_tick = wait_for_tick;
    c.rest = [](int ms) { rest(ms); };
    c.vsync = [] { vsync(); };
    c.count_logic_step = [] { logic_count++; };
    c.logic_steps = [] { return logic_count.load(); };
    // window
    c.take_focus_change = take_focus_change;
    c.close_requested = [] { return closeButtonClicked.load(); };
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
