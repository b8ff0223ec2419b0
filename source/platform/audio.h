// The library's voices and its MIDI player, as a table so that check mode and the tests
// run silent or record what would be played. Free of the library's headers.
#pragma once

// The library's own tag names, so the real driver's pointers fit without casts.
struct SAMPLE;
struct MIDI;

struct Taudio_driver {
    int (*play_sample)(const SAMPLE *s, int vol, int pan, int freq, int loop); // its voice, or -1
    void (*stop_sample)(const SAMPLE *s); // every voice playing s
    void (*voice_stop)(int voice);
    int (*voice_position)(int voice);     // in samples
    int (*play_midi)(MIDI *m, int loop);  // nonzero on an error
    void (*stop_midi)();
    void (*set_midi_volume)(int vol);     // the digital volume unchanged
    // a playing sample's volume, pan, frequency and looping changed
    void (*adjust_sample)(const SAMPLE *s, int vol, int pan, int freq, int loop);
};

extern Taudio_driver audio_driver;

// Silent: no voice starts (-1), every position 0; play_midi answers 0, as the library
// does without a MIDI driver.
void use_null_audio();
// The library's digital and MIDI output (after install_sound).
void install_real_audio();
