// Bounded checks of the files a character folder brings, run before the library reads
// them: the library trusts every length and count these files state, and a lying one
// crashes or stalls it. A file that fails counts as missing.
#pragma once
#include <cstddef>

// Largest unpacked packed data file and largest MIDI tune read from outside.
constexpr size_t PACKED_FILE_MAX_BYTES = 64u << 20;
constexpr size_t MIDI_FILE_MAX_BYTES = 8u << 20;

// The unpacked contents of a packed data file (from its "ALL." on): every property and
// object inside the bytes, each object's contents fitting its type (palettes, bitmaps,
// samples, MIDI tunes, nested files); individually packed objects are unpacked into a
// bounded buffer and looked at the same way. Fonts, patches and animations are refused.
bool packed_data_fits(const unsigned char *bytes, size_t len);
// The same for a file, unpacked through the library's packfile reader object by object as
// its headers state them: never past PACKED_FILE_MAX_BYTES, and a byte beyond the last
// object the header counts fails it. At most one object is held at a time.
bool packed_file_fits(const char *path);

// A standard MIDI file: the header, every track inside the file, every event (running
// status, meta and sysex lengths) inside its track, at most the tracks the library plays;
// and a tune the library's player can time: a division above 0, every tempo of three
// bytes and at least a microsecond a tick, some track longer than 0 ticks.
bool midi_data_fits(const unsigned char *bytes, size_t len);
bool midi_file_fits(const char *path);

// A PCM WAV file of 8 or 16 bits, mono or stereo: every chunk inside the file.
bool wav_data_fits(const unsigned char *bytes, size_t len);
bool wav_file_fits(const char *path);
