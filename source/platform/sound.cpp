// The Ogg Vorbis decoder is bounded by the sample it fills.
#include "platform/sound.h"

#include <vorbis/vorbisfile.h>
#include <allegro/internal/aintern.h>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

// ---- Ogg Vorbis in memory ---------------------------------------------------

size_t logg_vf_memfile_read(void *ptr, size_t size, size_t nmemb, void *context)
{
    // Gives only whole items: with 10 bytes left and size 4, two items (8 bytes) are copied, and
    // the next call then answers 0 because the 2 bytes left make no whole item.
    logg_memfile_context *c = (logg_memfile_context *)context;
    if (size == 0 || nmemb == 0 || c->iCursor >= c->iDataSize)
        return 0;
    size_t avail = c->iDataSize - c->iCursor;
    size_t items = avail / size;
    if (items > nmemb)
        items = nmemb;
    size_t bytes = items * size;
    std::memcpy(ptr, c->pData + c->iCursor, bytes);
    // bytes never exceeds avail, so the cursor stays within iDataSize.
    c->iCursor += (unsigned int)bytes;
    return items;
}

// Every position is clamped into the block, from 0 to iDataSize, and the answer is always 0: a
// SEEK_SET to -5 lands at 0, and one past the end lands at iDataSize.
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
    // The clamp above keeps pos within 0 to iDataSize, so this cast loses nothing.
    c->iCursor = (unsigned int)pos;
    return 0;
}

// Frees the context: ov_clear in logg_load_internal frees a memory file's context through this
// callback.
int logg_vf_memfile_close(void *context)
{
    delete (logg_memfile_context *)context;
    return 0;
}

long logg_vf_memfile_tell(void *context) { return ((logg_memfile_context *)context)->iCursor; }

SAMPLE *logg_load_memory(const void *pData, unsigned int iSize)
{
    // Either allocation may fail; deleting the one that is null does nothing, so both are
    // released.
    logg_memfile_context *c = new (std::nothrow) logg_memfile_context;
    OggVorbis_File *vf = new (std::nothrow) OggVorbis_File;
    if (!c || !vf) {
        delete c;
        delete vf;
        return nullptr;
    }
    // A null pData becomes an empty block at a static byte, so read's memcpy is never handed a
    // null source.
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
    // From here vf holds the context through its callbacks; logg_load_internal clears the stream,
    // and only the heap object is left to delete.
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
    // At most 2^30 / 4 = 268435456 frames: 44100 frames need 176400 bytes. The SIZE_MAX check
    // matters where size_t is 32 bits.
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
        // Each 16-bit word is written low byte first as 0x8000, the midpoint of unsigned samples.
        for (unsigned long long i = 0; i < bytes; i += 2) {
            d[i] = 0x00;
            d[i + 1] = 0x80;
        }
        unsigned long long offset = 0;
        int bitstream = 0;
        while (offset < bytes) {
            // Asks for little-endian (0), 16-bit (2), unsigned (0) words, which match the silence
            // written above.
            long got = ov_read(vf, buf, (int)buffer_size, 0, 2, 0, &bitstream);
            if (got <= 0)
                break; // end of stream, or damage after the headers
            unsigned long long n = (unsigned long long)got;
            // Decoder output past the computed size is dropped.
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
    // vf lives on the stack, and a failed ov_fopen leaves nothing to clear.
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
    // Every entry before id is checked, so an id past the DAT_END terminator answers null without
    // reading past the array.
    for (int i = 0; i < id; i++)
        if (df[i].type == DAT_END)
            return nullptr;
    if (df[id].type == DAT_END || !df[id].dat || df[id].size <= 0)
        return nullptr;
    return logg_load_memory(df[id].dat, (unsigned int)df[id].size);
}
