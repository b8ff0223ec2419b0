// Decoding of whole Ogg Vorbis files into samples.
#pragma once
#include <allegro.h>
#include <ogg/os_types.h>
#include <cstddef>

struct OggVorbis_File;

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

// Decoded sample data is refused above this many bytes.
const unsigned long long LOGG_MAX_SAMPLE_BYTES = 1ull << 30;
