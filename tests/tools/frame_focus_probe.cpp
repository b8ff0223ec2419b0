// Window probe for the end-to-end scripts: opens the game's window the way
// start-up does, plays the menu music through a recording sound output and
// prints what the music does when the focus changes. F2 flips the full-screen
// option (applied as the main menu applies it), Escape ends.
#include <allegro.h>
#include <cstdio>

#include "platform/drivers.h"
#include "app/globals.h"
#include "app/startup.h"
#include "platform/window_mode.h"
#include "records/options.h"
#include "ui/game_sound.h"
#include "platform/timer.h"

static int playing = 0;

static int probe_play(const SAMPLE *, int, int, int, int loop)
{
    if (loop) {
        playing++;
        printf("menu music started (%d playing)\n", playing);
        fflush(stdout);
    }
    return 0;
}
static void probe_stop(const SAMPLE *)
{
    if (playing) {
        playing = 0;
        printf("menu music stopped\n");
        fflush(stdout);
    }
}
static void probe_voice_stop(int) {}
static int probe_play_midi(MIDI *, int) { return 0; }
static void probe_stop_midi() {}
static void probe_midi_volume(int) {}

static void use_probe_output()
{
    audio_driver.play_sample = probe_play;
    audio_driver.stop_sample = probe_stop;
    audio_driver.voice_stop = probe_voice_stop;
    audio_driver.play_midi = probe_play_midi;
    audio_driver.stop_midi = probe_stop_midi;
    audio_driver.set_midi_volume = probe_midi_volume;
}

int main()
{
    set_uformat(U_ASCII);
    if (allegro_init() != 0)
        return 2;
    int depth = desktop_color_depth();
    set_color_depth(depth ? depth : 32);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0)
        return 3;
    window = 1;
    set_display_switch_mode(SWITCH_BACKGROUND);
    set_display_switch_callback(SWITCH_IN, switchedToProgram);
    set_display_switch_callback(SWITCH_OUT, switchedFromProgram);
    set_close_button_callback(clickedCloseButton);
    install_timers();
    install_keyboard();

    reset_options(&options);
    options.full_screen = 0;
    options.msc_volume = 100;
    use_probe_output();
    bg_menu = create_sample(16, 0, 22050, 64);
    startMenuMusic();
    printf("ready\n");
    fflush(stdout);

    int f2 = 0;
    for (int pass = 0; pass < 50 * 60 && !key[KEY_ESC] && !closeButtonClicked; pass++) {
        cycle_count = 0;
        checkMenuFocus();
        // on F2's release: a key still held when the new window takes the focus would
        // read as a second press
        if (!key[KEY_F2] && f2) {
            options.full_screen = options.full_screen ? 0 : -1;
            testWindowResolution();
            printf("window=%d\n", window);
            fflush(stdout);
        }
        f2 = key[KEY_F2];
        clear_to_color(screen, makecol(0, 0, 64));
        wait_for_tick();
    }
    destroy_sample(bg_menu);
    bg_menu = nullptr;
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    return 0;
}
END_OF_MAIN()
