// Recording and playback of a game's controls: each step's flags go into the replay's
// run-length records, or come out of them.
#pragma once

struct Treplay;
struct Tgame_settings;

// A recorded game holds at most this many records.
#define RECORD_CAPACITY 64000

extern Treplay *demo;               // the replay being recorded or played
extern int is_playing_custom_game;  // the game runs on settings of its own

struct Trecorder {
    int recording;  // 1 while a played game is recorded into the replay
    int rec_pos;    // index of the current record
    // The recording was closed before death (the record array is full): from then on the
    // controls are not applied, exactly as a playback past the last record.
    int rec_closed;
    // Playback: steps whose controls came from no record (the end mark or past the last one).
    int rec_passes_without_keys;
};

extern Trecorder recorder;   // the game being played

// The flags that steer this step. Recording: the polled flags, written into r (a dead
// player's steps only move the end mark). Playback: the flags of r's records.
unsigned char recorder_step(Trecorder &rc, Treplay *r, unsigned char polled, int dead);

// Writes the end mark and the empty record behind the last record in use and closes the
// recording; later steps apply no controls. Used at the record limit.
void close_recording(Trecorder &rc, Treplay *r);
// Records a recording may use: every record it writes, the end mark and the empty record
// behind it included, stays below this count.
int recording_capacity(const Treplay *r);

// The settings a replay was recorded with, and whether they make a custom game.
Tgame_settings replay_settings(const Treplay *r);
int is_custom_replay(const Treplay *r);
