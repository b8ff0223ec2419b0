// Every picture from outside is looked at before the library loads it: the library trusts
// a picture's stated size, and a header claiming 65536 x 65537 pixels overflows its bitmap
// allocation. Only PNG files whose header states a size the game can hold pass; their
// colour format is the loader's business, and it reads every one PNG has.
#pragma once
#include <cstddef>

// Largest width and height of a picture from outside.
constexpr unsigned PICTURE_MAX_SIDE = 4096;

// The first bytes of a file: a PNG signature, then an IHDR of width and height each 1 to
// PICTURE_MAX_SIDE, in any colour type and bit depth PNG has (grey 1 to 16 bits, palette 1
// to 8, grey with alpha, RGB and RGBA 8 or 16; interlaced or not). len is how many bytes
// there are (at least 33 are needed).
bool png_header_fits(const unsigned char *bytes, size_t len);

// What a passing header states.
struct Tpicture_header {
    unsigned w, h;
};

// libpng's own bound on one chunk's allocation (its default user limit), and how many
// chunks other than image data a picture may hold.
constexpr unsigned PNG_MAX_CHUNK_BYTES = 8000000;
constexpr unsigned PNG_MAX_CHUNKS = 1000;

// The largest file a PNG encoder makes of a picture of w x h pixels: 16 bits a sample in
// RGBA (8 bytes a pixel), interlaced (a filter byte on each row of each of Adam7's seven
// passes), the rows as large as zlib may make them (its compressBound), in image data chunks
// of libpng's 8192 bytes; with the signature, the header and end chunks, and room for the
// chunks beside the image data (text, a colour profile, ...).
constexpr unsigned long long PNG_ANCILLARY_ROOM = 65536;
constexpr unsigned long long png_largest_file_bytes(unsigned w, unsigned h)
{
    const unsigned long long rows =
        2 * ((h + 7ull) / 8) + (h + 3ull) / 8 + (h + 3ull) / 4 + (h + 1ull) / 4 + (h + 1ull) / 2 + h / 2ull;
    const unsigned long long filtered = 8ull * w * h + rows;
    const unsigned long long zlib = filtered + (filtered >> 12) + (filtered >> 14) + (filtered >> 25) + 13;
    const unsigned long long chunk_heads = (zlib + 8191) / 8192 * 12;
    return 8 + 25 + zlib + chunk_heads + 12 + PNG_ANCILLARY_ROOM;
}

// The same for a file: false when it is no regular file, cannot be read, its header does
// not pass, has no IEND, or any chunk before the IEND lies about its length (runs past the
// end of the file or beyond PNG_MAX_CHUNK_BYTES); and when the loader would give up on its
// chunks: no image data, or a palette picture without a whole palette before it. When it
// passes and header is given, the header's figures go there.
bool picture_file_fits(const char *path, Tpicture_header *header = nullptr);

// The same, answering why the file does not pass in a few words for the log ("5000 x 40
// pixels, over the bound ...", "damaged: ..."), none when it passes. The answer lasts until
// the thread's next call.
const char *picture_file_problem(const char *path, Tpicture_header *header = nullptr);
