// The old single table of platform calls, kept only for the simulation, the game end's
// bookkeeping and the sound module until they move to the platform tables (platform/audio.h,
// window.h, input.h, clock.h); nothing else uses it. Start-up's real driver fills it from
// those tables; check mode and the tests run on its null driver. Free of the library's
// headers, so the simulation can include it.
#pragma once
#include <cstdint>
#include <ctime>

#include "records/results_view.h"

// The library's own tag names, so the real driver's pointers fit without casts.
struct BITMAP;
struct SAMPLE;
struct MIDI;

struct Tplayer;
struct Tcontrol;
struct Tplay_state;

// Every entry may be null; null is the neutral answer named beside it.
struct Tplatform_calls {
    // sound: the library's voices (null: silent, no voice)
    int (*play_sample)(const SAMPLE *s, int vol, int pan, int freq, int loop); // voice or -1
    void (*stop_sample)(const SAMPLE *s); // every voice playing s
    void (*voice_stop)(int voice);
    int (*voice_position)(int voice);     // in samples
    int (*play_midi)(MIDI *m, int loop);
    void (*stop_midi)();
    void (*set_midi_volume)(int vol);     // digital volume unchanged
    // sound: the game's effects and music
    void (*play_sound)(SAMPLE *s, int pitch, int please_pan);
    void (*play_jump_sound)(Tplayer *p);
    void (*start_game_music)();
    void (*stop_game_music)();
    int (*start_timing_voice)();          // the silent beat loop: its voice, or -1
    // a playing sample's volume, pan, frequency and looping changed
    void (*adjust_sample)(const SAMPLE *s, int vol, int pan, int freq, int loop);

    // screen (null: nothing drawn)
    void (*draw_frame)(BITMAP *bmp);
    // Presents the drawn back buffer, shifted up by shake_offset rows while it shakes.
    void (*present_frame)(BITMAP *bmp, int shake_offset);
    void (*fade_in)(BITMAP *bmp, int speed);
    void (*clear_screen)();
    // F1 held: saves a screenshot of bmp and waits for F1's release; answers 1 when taken.
    int (*screenshot)(BITMAP *bmp);
    // The results screen of a game that reached it: fills v->initials when it ends;
    // 1 when it ended, 0 on the close button. Null: nothing shown, as if it ended at once.
    int (*results_screen)(Tresults_view *v);
    // The new start floor announced, after a recorded classic game. Null: none shown.
    void (*unlock_screen)();
    // The post-game replay menu; 1 "Play Again". Null: 0.
    int (*replay_menu)();

    // keys
    // Fills c->flags for this step. Null: no key pressed.
    void (*poll_controls)(Tcontrol *c);
    // The pause screens while recording, the playback keys during playback (never in
    // check mode). Null playback keys: a replay ends when the player dies.
    void (*recording_keys)(Tplay_state *s);
    void (*playback_keys)(Tplay_state *s);
    // the library's key buffer (null: empty)
    int (*keypressed)();
    int (*readkey)();                    // scancode << 8 | ASCII
    void (*clear_keybuf)();
    void (*simulate_keypress)(int key);  // puts scancode << 8 | ASCII into the buffer
    // the library's file selector, modal; nonzero when closed with OK
    int (*file_select)(const char *message, char *path, const char *ext, int size, int w, int h);

    // clock (null: 0; the null driver gives the system clock)
    time_t (*time_now)();
    clock_t (*cpu_clock)();
    uint32_t (*performance_counter)();   // microseconds; wraps
    uint32_t performance_frequency;      // counts per second
    unsigned int (*seed_source)();       // the tower's seed is drawn after it; null: time_now
    void (*restart_tick)();              // a pass begins: the tick count starts over
    void (*wait_for_tick)();             // rests 2 ms at a time until the next tick
    void (*rest)(int ms);
    void (*vsync)();                     // waits for the vertical retrace
    // The animation clock: logic steps counted; the walk frames follow it.
    void (*count_logic_step)();
    int (*logic_steps)();

    // window
    // The focus, once per change: -1 when unchanged since the last answer, else the new
    // state (1 focused). Null: -1, the focus is kept.
    int (*take_focus_change)();
    int (*close_requested)();            // the close button was pressed; null: 0

    // files
    // Loads the chosen character's frames and sounds for one game: 0 when it cannot be
    // played. Null: no character, 1.
    int (*load_character)();
    int (*release_character)();          // answers the release's result; null: 0
    void (*log_line)(const char *line);  // null: no log

    // alerts (null: none shown)
    void (*alert)(const char *title, const char *text);        // a failed save
    void (*character_alert)(const char *txt1, const char *txt2); // a bad character file
};

extern Tplatform_calls platform_calls;

// Silent, nothing drawn, no wait, focus kept, no close request, no key, no character;
// the system clock.
void use_null_platform_calls();
