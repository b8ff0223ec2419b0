// The game's sounds go through the platform calls, so tests see what would be played.
#include "ui/game_sound.h"

#include <allegro.h>

#include "platform/audio.h"
#include "characters/custom.h"
#include "platform/timer.h"
#include "records/options.h"
#include "characters/character_sounds.h"
#include "sim/player.h"
#include "sim/state.h"
#include "sim/rand.h"

typedef long double ext;

// ---- output: the platform calls' sound entries (null: silent) ------------------

static int out_play_sample(const SAMPLE *s, int vol, int pan, int freq, int loop) { return audio_driver.play_sample(s, vol, pan, freq, loop); }
static void out_stop_sample(const SAMPLE *s) { audio_driver.stop_sample(s); }
static void out_voice_stop(int voice) { audio_driver.voice_stop(voice); }
static void out_play_midi(MIDI *m, int loop) { audio_driver.play_midi(m, loop); }
static void out_stop_midi() { audio_driver.stop_midi(); }
static void out_set_midi_volume(int vol) { audio_driver.set_midi_volume(vol); }

// ---- state ------------------------------------------------------------------

SAMPLE *combo_sound[10];
SAMPLE *bg_beat = nullptr;
SAMPLE *bg_menu = nullptr;
SAMPLE *speaker[3];
SAMPLE *sounds[9];
SAMPLE *menu_sounds[2];
SAMPLE *jump_sound[3];

int gameMusicVoiceID = -1;
int in_replay_menu = 0;

static int silent = 0;
static int playback_ff = 0;
static int playback_fff = 0;

void set_game_sounds_silent(int s) { silent = s; }

void set_sound_playback_speed(int fast_forward, int fast_fast_forward)
{
    playback_ff = fast_forward;
    playback_fff = fast_fast_forward;
}

// ---- effects ----------------------------------------------------------------

int sound_pan_for_x(double x)
{
    // The position becomes a float fraction of the 640-pixel screen and is then spread over 192
    // steps from 32: x 320 gives 0.5 and pan 128, x 640 gives 224, and x -200 gives -28, which is
    // clamped to 0.
    float q = (float)((ext)x / 640);
    ext v = (ext)q * 192 + 32;
    int pan = (int)v;
    // A player beyond the screen's edges must not wrap the pan.
    if (pan < 0) pan = 0;
    if (pan > 255) pan = 255;
    return pan;
}

void play_sound(SAMPLE *s, int pitch, int please_pan, double x)
{
    if (silent)
        return;
    int freq = 1000;
    if (pitch) {
        int r = new_rand(); // drawn even when nothing plays
        // For a non-negative draw, freq lands between 925 and 1224, around the unpitched 1000.
        freq = 925 + (r % 300);
    }
    if (!s || options.snd_volume == 0)
        return;
    int pan = please_pan ? sound_pan_for_x(x) : 128;
    // The two flags multiply: a pitched 1100 becomes 2200 with one and 4400 with both.
    if (playback_ff)
        freq *= 2;
    if (playback_fff)
        freq *= 2;
    out_play_sample(s, options.snd_volume, pan, freq, 0);
}

// Menu sounds sit in the middle.
void play_menu_select() { play_sound(menu_sounds[0], 0, 0, 320); }
void play_menu_move() { play_sound(menu_sounds[1], 0, 0, 320); }

void play_jump_sound(int height, double x)
{
    play_sound(custom.jump_sound[height], 1, 1, x);
}

// ---- music ------------------------------------------------------------------

void startMenuMusic()
{
    if (silent || !bg_menu)
        return;
    out_stop_sample(bg_menu); // one voice of the menu music at a time
    // The last argument loops the sample, so it plays until stopMenuMusic or the next start stops
    // it.
    out_play_sample(bg_menu, options.msc_volume, 128, 1000, 1);
}

void stopMenuMusic()
{
    if (silent || !bg_menu)
        return;
    out_stop_sample(bg_menu);
}

void checkMenuFocus()
{
    // While the replay menu runs, a focus change neither starts nor stops the menu music and
    // lastFocus is not updated, so the first check afterwards compares against the focus from
    // before.
    if (in_replay_menu)
        return;
    int focus = hasFocus.load();
    // Music starts or stops only when the focus differs from the last check, not on every call.
    if (focus != lastFocus) {
        if (focus)
            startMenuMusic();
        else
            stopMenuMusic();
        lastFocus = focus;
    }
}

void startGameMusic()
{
    // Cleared first so that a silent or muted start leaves stopGameMusic no old voice to stop.
    gameMusicVoiceID = -1;
    if (silent || options.msc_volume == 0)
        return;
    // The character's sampled music wins over its MIDI, and either wins over the built-in beat;
    // MIDI gives no voice, so gameMusicVoiceID stays -1 for it.
    if (custom.bg_music) {
        gameMusicVoiceID = out_play_sample(custom.bg_music, options.msc_volume, 128, 1000, 1);
    } else if (custom.bg_midi) {
        out_set_midi_volume(options.msc_volume);
        out_play_midi(custom.bg_midi, 1);
    } else if (bg_beat) {
        gameMusicVoiceID = out_play_sample(bg_beat, options.msc_volume, 128, 1000, 1);
    }
}

void stopGameMusic()
{
    if (silent)
        return;
    if (gameMusicVoiceID >= 0)
        out_voice_stop(gameMusicVoiceID);
    // The library hands a stopped voice to the next sound: never stop it twice.
    gameMusicVoiceID = -1;
    // The custom sample and MIDI are stopped whether or not startGameMusic chose them.
    if (custom.bg_music)
        out_stop_sample(custom.bg_music);
    if (custom.bg_midi)
        out_stop_midi();
}

void play_step_sounds(unsigned ev, const Tgame_state &g)
{
    const double x = g.player.x;
    // EV_JUMP_HIGH wins over EV_JUMP_MEDIUM, and neither flag means the low jump; the jump is
    // panned to g.jump_x, not to the player's current x.
    if (ev & EV_JUMP) play_jump_sound(ev & EV_JUMP_HIGH ? 2 : (ev & EV_JUMP_MEDIUM ? 1 : 0), g.jump_x);
    if (ev & EV_HURRY) play_sound(speaker[0], 0, 0, x);
    if (ev & EV_SPEED_UP) play_sound(sounds[4], 0, 0, x);
    if (ev & EV_LAND) play_sound(sounds[8], 1, 1, g.land_x);
    if (ev & EV_COMBO) play_sound(combo_sound[g.combo_tier], 0, 0, x);
    if (ev & EV_FALLING) play_sound(character_sound(CHARACTER_FALLING), 0, 1, x);
    if (ev & EV_GAME_OVER) play_sound(speaker[1], 0, 0, x);
    if (ev & EV_THUD) {
        play_sound(sounds[6], 0, 1, x);
        // A thud cuts short the character's falling sound that a step with EV_FALLING started.
        SAMPLE *falling = character_sound(CHARACTER_FALLING);
        if (falling) out_stop_sample(falling);
    }
    if (ev & EV_CELEBRATION) play_sound(sounds[2], 0, 0, x);
    if (ev & EV_EDGE) play_sound(character_sound(CHARACTER_EDGE), 1, 1, x);
}
