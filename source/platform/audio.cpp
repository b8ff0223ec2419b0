// The null and the real driver of the sound table.
#include "platform/audio.h"

#include <allegro.h>

// Builds the silent table from captureless lambdas, which convert to the plain function pointers
// Taudio_driver holds. A started sample answers -1, a position or a MIDI start answers 0, and
// every other slot does nothing. audio_driver starts as this table and use_null_audio copies a
// fresh one over it. install_real_audio overwrites each slot in place with a forward to the
// library's call of the same purpose.
static Taudio_driver null_audio()
{
    Taudio_driver a;
    a.play_sample = [](const SAMPLE *, int, int, int, int) { return -1; };
    a.stop_sample = [](const SAMPLE *) {};
    a.voice_stop = [](int) {};
    a.voice_position = [](int) { return 0; };
    a.play_midi = [](MIDI *, int) { return 0; };
    a.stop_midi = [] {};
    a.set_midi_volume = [](int) {};
    a.adjust_sample = [](const SAMPLE *, int, int, int, int) {};
    return a;
}

// Silent from static initialisation, so nothing sounds before install_real_audio runs.
Taudio_driver audio_driver = null_audio();

void use_null_audio() { audio_driver = null_audio(); }

void install_real_audio()
{
    Taudio_driver &a = audio_driver;
    a.play_sample = [](const SAMPLE *s, int vol, int pan, int freq, int loop) {
        return play_sample(s, vol, pan, freq, loop);
    };
    a.stop_sample = [](const SAMPLE *s) { stop_sample(s); };
    a.voice_stop = [](int voice) { voice_stop(voice); };
    a.voice_position = [](int voice) { return voice_get_position(voice); };
    a.play_midi = [](MIDI *m, int loop) { return play_midi(m, loop); };
    a.stop_midi = [] { stop_midi(); };
    // A digital volume of -1 tells the library to leave that volume as it is.
    a.set_midi_volume = [](int vol) { set_volume(-1, vol); };
    a.adjust_sample = [](const SAMPLE *s, int vol, int pan, int freq, int loop) {
        adjust_sample(s, vol, pan, freq, loop);
    };
}
