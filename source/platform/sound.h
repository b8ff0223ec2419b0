// Sound effects, menu and game music, the cosmetic random generator, and the
// decoding of whole Ogg Vorbis files into samples.
#pragma once
#include <allegro.h>
#include <ogg/os_types.h>
#include <cstddef>

struct Tplayer;
struct OggVorbis_File;

extern double seed;              // state of new_rand
extern int gameMusicVoiceID;     // voice of the game music, or -1
extern int in_replay_menu;       // the post-game replay menu runs
extern int fast_forward;         // playback runs 4 passes per drawn pass
extern int fast_fast_forward;    // playback runs 32 passes per drawn pass

void play_sound(SAMPLE *s, int pitch, int please_pan);
void play_menu_select();
void play_menu_move();
void play_jump_sound(Tplayer *p);

void startMenuMusic();
void stopMenuMusic();
void checkMenuFocus();
void startGameMusic();
void stopGameMusic();

// Cosmetic generator: 0 to 65534. new_srand sets its state.
int new_rand();
void new_srand(double s);

// Decodes object id of df (a whole Ogg Vorbis file) into a new sample, or none.
SAMPLE *getSampleFromOggDatafile(DATAFILE *df, int id);

// Memory file handed to vorbisfile.
struct logg_memfile_context {
    const unsigned char *pData; // not owned
    unsigned int iDataSize;
    unsigned int iCursor;
};

size_t logg_vf_memfile_read(void *ptr, size_t size, size_t nmemb, void *context);
int logg_vf_memfile_seek(void *context, ogg_int64_t offset, int whence);
int logg_vf_memfile_close(void *context);
long logg_vf_memfile_tell(void *context);

// Decodes iSize bytes at pData into a new 16-bit sample; none on failure
// (allegro_error then reads "ov_open_callbacks failed." for a bad block).
SAMPLE *logg_load_memory(const void *pData, unsigned int iSize);
// Decodes an opened stream whole into a new sample and releases the stream.
SAMPLE *logg_load_internal(struct OggVorbis_File *pVorbisFile);
// Loads an ".ogg" file from disk through the same decoder.
SAMPLE *logg_load(const char *filename);

// Where sounds go: the library by default; tests put their own recorder here.
struct Tsound_output {
    int (*play_sample)(const SAMPLE *s, int vol, int pan, int freq, int loop); // voice or -1
    void (*stop_sample)(const SAMPLE *s); // every voice playing s
    void (*voice_stop)(int voice);
    int (*play_midi)(MIDI *m, int loop);
    void (*stop_midi)();
    void (*set_midi_volume)(int vol); // digital volume unchanged
};
// nullptr restores the library.
void set_sound_output(const Tsound_output *out);

// Pan for a player at horizontal position x: 32 at the left edge, 224 at the right.
int sound_pan_for_x(double x);

// Decoded sample data is refused above this many bytes.
const unsigned long long LOGG_MAX_SAMPLE_BYTES = 1ull << 30;
