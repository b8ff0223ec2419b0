// Sound effects and music go through the platform calls, so tests see what
// would be played; the Ogg Vorbis decoder is bounded by the sample it fills.
#include "platform/sound.h"

#include <vorbis/vorbisfile.h>
#include <allegro/internal/aintern.h>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "characters/custom.h"
#include "platform/drivers.h"
#include "app/globals.h"
#include "records/options.h"
#include "sim/state.h"
#include "sim/player.h"
#include "platform/timer.h"

typedef long double ext;

int gameMusicVoiceID = -1;
int in_replay_menu = 0;

// ---- output: the platform calls' sound entries (null: silent) ------------------

static int out_play_sample(const SAMPLE *s, int vol, int pan, int freq, int loop)
{
    return audio_driver.play_sample(s, vol, pan, freq, loop);
}
static void out_stop_sample(const SAMPLE *s)
{
    audio_driver.stop_sample(s);
}
static void out_voice_stop(int voice)
{
    audio_driver.voice_stop(voice);
}
static void out_play_midi(MIDI *m, int loop)
{
    audio_driver.play_midi(m, loop);
}
static void out_stop_midi()
{
    audio_driver.stop_midi();
}
static void out_set_midi_volume(int vol)
{
    audio_driver.set_midi_volume(vol);
}

// ---- effects ----------------------------------------------------------------

int sound_pan_for_x(double x)
{
    float q = (float)((ext)x / 640);
    ext v = (ext)q * 192 + 32;
    int pan = (int)v;
    // A player beyond the screen's edges must not wrap the pan.
    if (pan < 0) pan = 0;
    if (pan > 255) pan = 255;
    return pan;
}

static int sound_fast_forward = 0;
static int sound_fast_fast_forward = 0;

void set_sound_playback_speed(int ff, int fff)
{
    sound_fast_forward = ff;
    sound_fast_fast_forward = fff;
}

static void play_sound_panned(SAMPLE *s, int pitch, int please_pan, double x)
{
    if (vkrcheck)
        return;
    int freq = 1000;
    if (pitch) {
        int r = new_rand(); // drawn even when nothing plays
        freq = 925 + (r % 300);
    }
    if (!s || options.snd_volume == 0)
        return;
    int pan = please_pan ? sound_pan_for_x(x) : 128;
    if (sound_fast_forward)
        freq *= 2;
    if (sound_fast_fast_forward)
        freq *= 2;
    out_play_sample(s, options.snd_volume, pan, freq, 0);
}

void play_sound(SAMPLE *s, int pitch, int please_pan)
{
    play_sound_panned(s, pitch, please_pan, get_player()->x);
}

void play_sound_at(SAMPLE *s, int pitch, double x)
{
    play_sound_panned(s, pitch, 1, x);
}

void play_menu_select() { play_sound(menu_sounds[0], 0, 0); }
void play_menu_move() { play_sound(menu_sounds[1], 0, 0); }


// ---- music ------------------------------------------------------------------

void startMenuMusic()
{
    if (vkrcheck || !bg_menu)
        return;
    out_stop_sample(bg_menu); // one voice of the menu music at a time
    out_play_sample(bg_menu, options.msc_volume, 128, 1000, 1);
}

void stopMenuMusic()
{
    if (vkrcheck || !bg_menu)
        return;
    out_stop_sample(bg_menu);
}

void checkMenuFocus()
{
    if (in_replay_menu)
        return;
    int focus = hasFocus.load();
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
    gameMusicVoiceID = -1;
    if (vkrcheck || options.msc_volume == 0)
        return;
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
    if (vkrcheck)
        return;
    if (gameMusicVoiceID >= 0)
        out_voice_stop(gameMusicVoiceID);
    // The library hands a stopped voice to the next sound: never stop it twice.
    gameMusicVoiceID = -1;
    if (custom.bg_music)
        out_stop_sample(custom.bg_music);
    if (custom.bg_midi)
        out_stop_midi();
}

// ---- Ogg Vorbis in memory ---------------------------------------------------

size_t logg_vf_memfile_read(void *ptr, size_t size, size_t nmemb, void *context)
{
    logg_memfile_context *c = (logg_memfile_context *)context;
    if (size == 0 || nmemb == 0 || c->iCursor >= c->iDataSize)
        return 0;
    size_t avail = c->iDataSize - c->iCursor;
    size_t items = avail / size;
    if (items > nmemb)
        items = nmemb;
    size_t bytes = items * size;
    std::memcpy(ptr, c->pData + c->iCursor, bytes);
    c->iCursor += (unsigned int)bytes;
    return items;
}

int logg_vf_memfile_seek(void *context, ogg_int64_t offset, int whence)
{
    logg_memfile_context *c = (logg_memfile_context *)context;
    // Whole 64-bit offsets, clamped into the block.
    int64_t pos = c->iCursor;
    if (whence == SEEK_SET)
        pos = offset;
    else if (whence == SEEK_CUR)
        pos = (offset > INT64_MAX - (int64_t)c->iCursor) ? INT64_MAX : (int64_t)c->iCursor + offset;
    else if (whence == SEEK_END)
        pos = c->iDataSize;
    if (pos < 0)
        pos = 0;
    if (pos > (int64_t)c->iDataSize)
        pos = c->iDataSize;
    c->iCursor = (unsigned int)pos;
    return 0;
}

int logg_vf_memfile_close(void *context)
{
    delete (logg_memfile_context *)context;
    return 0;
}

long logg_vf_memfile_tell(void *context) { return ((logg_memfile_context *)context)->iCursor; }

SAMPLE *logg_load_memory(const void *pData, unsigned int iSize)
{
    logg_memfile_context *c = new (std::nothrow) logg_memfile_context;
    OggVorbis_File *vf = new (std::nothrow) OggVorbis_File;
    if (!c || !vf) {
        delete c;
        delete vf;
        return nullptr;
    }
    static const unsigned char nothing = 0;
    c->pData = pData ? (const unsigned char *)pData : &nothing;
    c->iDataSize = pData ? iSize : 0;
    c->iCursor = 0;

    ov_callbacks cb;
    cb.read_func = logg_vf_memfile_read;
    cb.seek_func = logg_vf_memfile_seek;
    cb.close_func = logg_vf_memfile_close;
    cb.tell_func = logg_vf_memfile_tell;

    if (ov_open_callbacks(c, vf, nullptr, 0, cb) != 0) {
        ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, "ov_open_callbacks failed.");
        delete c; // a failed open leaves its source to us
        delete vf;
        return nullptr;
    }
    SAMPLE *s = logg_load_internal(vf);
    delete vf;
    return s;
}

SAMPLE *logg_load_internal(OggVorbis_File *vf)
{
    const size_t buffer_size = 65536;
    char *buf = (char *)malloc(buffer_size);
    vorbis_info *vi = ov_info(vf, -1);
    ogg_int64_t total = ov_pcm_total(vf, -1);
    SAMPLE *s = nullptr;

    // Room for two 16-bit channels per frame, counted in 64 bits.
    unsigned long long bytes = total > 0 ? (unsigned long long)total * 4ull : 0;
    if (buf && vi && total > 0 && (unsigned long long)total <= LOGG_MAX_SAMPLE_BYTES / 4 && bytes <= SIZE_MAX)
        s = (SAMPLE *)_AL_MALLOC(sizeof(SAMPLE));
    if (s) {
        std::memset(s, 0, sizeof(*s));
        s->bits = 16;
        s->stereo = vi->channels > 1 ? 1 : 0;
        s->freq = vi->rate;
        s->priority = 128;
        s->len = (unsigned long)total;
        s->loop_start = 0;
        s->loop_end = s->len;
        s->data = _AL_MALLOC_ATOMIC((size_t)bytes);
        if (!s->data) {
            _AL_FREE(s);
            s = nullptr;
        }
    }
    if (s) {
        // Silence first: whatever the decoder does not deliver stays quiet.
        unsigned char *d = (unsigned char *)s->data;
        for (unsigned long long i = 0; i < bytes; i += 2) {
            d[i] = 0x00;
            d[i + 1] = 0x80;
        }
        unsigned long long offset = 0;
        int bitstream = 0;
        while (offset < bytes) {
            long got = ov_read(vf, buf, (int)buffer_size, 0, 2, 0, &bitstream);
            if (got <= 0)
                break; // end of stream, or damage after the headers
            unsigned long long n = (unsigned long long)got;
            if (n > bytes - offset)
                n = bytes - offset;
            std::memcpy(d + offset, buf, (size_t)n);
            offset += n;
        }
    }
    ov_clear(vf); // closes the memory file through its callback
    free(buf);
    return s;
}

SAMPLE *logg_load(const char *filename)
{
    OggVorbis_File vf;
    if (ov_fopen(filename, &vf) != 0) {
        ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, "ov_fopen failed.");
        return nullptr;
    }
    return logg_load_internal(&vf);
}

SAMPLE *getSampleFromOggDatafile(DATAFILE *df, int id)
{
    if (!df || id < 0)
        return nullptr;
    for (int i = 0; i < id; i++)
        if (df[i].type == DAT_END)
            return nullptr;
    if (df[id].type == DAT_END || !df[id].dat || df[id].size <= 0)
        return nullptr;
    return logg_load_memory(df[id].dat, (unsigned int)df[id].size);
}
