// The Ogg Vorbis decoder on streams made here with libvorbisenc, and on damage.
#include <gtest/gtest.h>

#include <allegro.h>
#include <vorbis/vorbisenc.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "ogg_fixture.h"
#include "platform/sound.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// Each stream in this file is built through this wrapper, which passes the same fixed last
// argument of 0.3 every time; f receives a channel index and a frame index and returns that
// frame's value for that channel.
Bytes encode(int channels, long rate, long frames, int serial, std::function<float(int, long)> f)
{
    return encode_ogg_stream(channels, rate, frames, serial, f, 0.3f);
}

// Ignores the channel, so every channel gets the same sine: amplitude 0.5, repeating about every
// 126 frames (2π / 0.05).
float tone(int, long i) { return 0.5f * std::sin(i * 0.05f); }

// Noise fills many pages, so a stream has pages behind its first audio page.
float noise(int c, long i)
{
    // A deterministic hash of channel and frame, so the same arguments always encode to the same
    // bytes, while neighbouring frames look unrelated to the encoder.
    uint32_t x = (uint32_t)(i * 2654435761u + c * 40503u);
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    // The low 16 bits are mapped onto [-0.4, 0.4]: 0 gives -0.4 and 65535 gives 0.4.
    return ((x & 0xFFFF) / 65535.0f - 0.5f) * 0.8f;
}

// Reads the i-th 16-bit value, little-endian, with i counting values and not frames. In a stereo
// sample, even i are the first channel and odd i the second; bytes 0x00, 0x80 give 0x8000.
uint16_t value_at(const SAMPLE *s, unsigned long i)
{
    const unsigned char *d = (const unsigned char *)s->data;
    return (uint16_t)(d[2 * i] | (d[2 * i + 1] << 8));
}

// Mean distance from silence of every step-th 16-bit value starting at first.
double loudness(const SAMPLE *s, unsigned long first, unsigned long count, unsigned long step)
{
    // count is an end index, not a number of values: loudness(s, 1, 2N, 2) averages the N
    // odd-indexed values. With first >= count no value is read and the result is 0 rather than a
    // division by zero.
    double sum = 0;
    unsigned long n = 0;
    for (unsigned long i = first; i < count; i += step, n++)
        sum += std::abs((int)value_at(s, i) - 0x8000);
    return n ? sum / n : 0;
}

TEST(OggDecoder, MonoStream)
{
    const long N = 11025;
    Bytes ogg = encode(1, 22050, N, 1, tone);
    SAMPLE *s = logg_load_memory(ogg.data(), (unsigned)ogg.size());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->bits, 16);
    EXPECT_EQ(s->stereo, 0);
    EXPECT_EQ(s->freq, 22050);
    EXPECT_EQ(s->priority, 128);
    // len counts frames, so the mono half-second of 11025 frames at 22050 Hz gives 11025.
    EXPECT_EQ(s->len, (unsigned long)N);
    EXPECT_EQ(s->loop_start, 0u);
    EXPECT_EQ(s->loop_end, (unsigned long)N);
    EXPECT_GT(loudness(s, 0, N, 1), 2000); // unsigned values around 0x8000
    // The data has room for two channels; the half a mono stream leaves stays silent.
    for (unsigned long i = N; i < 2 * (unsigned long)N; i++)
        ASSERT_EQ(value_at(s, i), 0x8000) << i;
    destroy_sample(s);
}

TEST(OggDecoder, StereoStreamIsLeftThenRight)
{
    const long N = 8000;
    Bytes ogg = encode(2, 44100, N, 7, [](int c, long i) { return c == 0 ? tone(c, i) : 0.0f; });
    SAMPLE *s = logg_load_memory(ogg.data(), (unsigned)ogg.size());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->stereo, 1);
    EXPECT_EQ(s->freq, 44100);
    EXPECT_EQ(s->len, (unsigned long)N);
    // Left values sit at even indices and right values at odd ones. The right channel is only
    // required to be under a twentieth of the left, not zero, because Vorbis is lossy.
    double left = loudness(s, 0, 2 * N, 2), right = loudness(s, 1, 2 * N, 2);
    EXPECT_GT(left, 2000);
    EXPECT_LT(right, left / 20);
    destroy_sample(s);
}

TEST(OggDecoder, ChainedStreamKeepsTheFirstLinksShape)
{
    // The two links get different serials (11 and 12), so the concatenation is a chained stream
    // rather than one stream with duplicate pages.
    const long N1 = 5000, N2 = 7000;
    Bytes a = encode(1, 22050, N1, 11, tone);
    Bytes b = encode(2, 44100, N2, 12, tone); // more bytes per frame than the first link
    Bytes ogg = a;
    ogg.insert(ogg.end(), b.begin(), b.end());
    SAMPLE *s = logg_load_memory(ogg.data(), (unsigned)ogg.size());
    ASSERT_NE(s, nullptr);
    // len adds the frames of both links (5000 + 7000 = 12000), while the rate and channel count
    // come from the first link alone.
    EXPECT_EQ(s->len, (unsigned long)(N1 + N2));
    EXPECT_EQ(s->stereo, 0);
    EXPECT_EQ(s->freq, 22050);
    destroy_sample(s);
}

TEST(OggDecoder, GarbageAndEmptyBlocksGiveNone)
{
    std::vector<Bytes> blocks;
    blocks.push_back(Bytes());
    Bytes noise(5000);
    uint32_t x = 12345;
    for (unsigned char &c : noise)
        c = (unsigned char)((x = x * 1103515245 + 12345) >> 16);
    blocks.push_back(noise);
    Bytes fake = noise;
    std::memcpy(fake.data(), "OggS", 4); // looks like a page, is not
    blocks.push_back(fake);
    for (const Bytes &b : blocks) {
        // Clearing the error first means the expected message can only have come from this call,
        // not from an earlier one.
        allegro_error[0] = 0;
        EXPECT_EQ(logg_load_memory(b.data(), (unsigned)b.size()), nullptr);
        EXPECT_STREQ(allegro_error, "ov_open_callbacks failed.");
    }
    // A null block with a nonzero size also gives no sample; the error text is not checked for it.
    EXPECT_EQ(logg_load_memory(nullptr, 100), nullptr);
}

TEST(OggDecoder, TruncatedAndDamagedStreamsNeverCrash)
{
    const long N = 22050; // many audio pages behind the headers
    Bytes ogg = encode(2, 22050, N, 3, noise);
    int none = 0, some = 0;
    // The step of size/50 + 1 gives about 50 cuts, and the +1 keeps the step nonzero for a short
    // stream. Cut 0 is included, so an empty read is tried too.
    for (size_t cut = 0; cut < ogg.size(); cut += ogg.size() / 50 + 1) {
        SAMPLE *s = logg_load_memory(ogg.data(), (unsigned)cut);
        if (!s) {
            none++;
            continue;
        }
        some++;
        EXPECT_LE(s->len, (unsigned long)N);
        destroy_sample(s);
    }
    EXPECT_GT(none, 0); // cut inside the headers
    EXPECT_GT(some, 0); // cut after them: what decodes stays
    // About 40 windows of 40 bytes are each XORed with 0x5A in a fresh copy. Any result is
    // accepted, as long as a returned sample keeps its loop end equal to its length.
    for (size_t at = 0; at < ogg.size(); at += ogg.size() / 40 + 1) {
        Bytes bad = ogg;
        for (size_t i = at; i < std::min(bad.size(), at + 40); i++)
            bad[i] ^= 0x5A;
        SAMPLE *s = logg_load_memory(bad.data(), (unsigned)bad.size());
        if (s) {
            EXPECT_EQ(s->loop_end, s->len);
            destroy_sample(s);
        }
    }
}

// Rewrites the end position claimed by the stream's last page (with its checksum).
void claim_last_granule(Bytes &ogg, int64_t granule)
{
    // Searches backwards for the "OggS" capture pattern to find the last page. Its granule
    // position is the 8 little-endian bytes at offset 6, and its header length is 27 plus the
    // segment count stored at byte 26.
    size_t at = ogg.size() - 4;
    while (std::memcmp(&ogg[at], "OggS", 4) != 0)
        at--;
    for (int i = 0; i < 8; i++)
        ogg[at + 6 + i] = (unsigned char)(granule >> (8 * i));
    ogg_page og;
    og.header = &ogg[at];
    og.header_len = 27 + ogg[at + 26];
    og.body = &ogg[at] + og.header_len;
    og.body_len = (long)(ogg.size() - at) - og.header_len;
    // The CRC is recomputed over the changed header so that the page is still accepted as valid.
    ogg_page_checksum_set(&og);
}

TEST(OggDecoder, ClaimedLengthIsBoundedAndUndeliveredFramesStaySilent)
{
    const long N = 22050; // several pages: only the last one is changed
    Bytes ogg = encode(1, 22050, N, 9, noise);
    Bytes longer = ogg;
    // The stream now claims 52050 frames, although only 22050 are encoded.
    claim_last_granule(longer, N + 30000);
    SAMPLE *s = logg_load_memory(longer.data(), (unsigned)longer.size());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->len, (unsigned long)(N + 30000));
    EXPECT_GT(loudness(s, 0, N / 2, 1), 2000);
    // The check runs up to 2 * len because the data has room for two channels. The first 2048
    // values past N are left unchecked.
    for (unsigned long i = N + 2048; i < 2 * s->len; i++)
        ASSERT_EQ(value_at(s, i), 0x8000) << i;
    destroy_sample(s);

    // A claim beyond any sensible sample is refused instead of allocated.
    Bytes huge = ogg;
    // A claim of 2^40 frames gives a null result rather than an allocation.
    claim_last_granule(huge, (int64_t)1 << 40);
    EXPECT_EQ(logg_load_memory(huge.data(), (unsigned)huge.size()), nullptr);
}

TEST(OggDecoder, MemoryFileReadAndSeekStayInsideTheBlock)
{
    unsigned char block[100];
    for (int i = 0; i < 100; i++)
        block[i] = (unsigned char)i;
    logg_memfile_context *c = new logg_memfile_context{block, 100, 0};
    unsigned char buf[200];

    // Reading 30 values and then asking for 200 yields only the 70 that remain. buf[69] == 99
    // shows that the second read started at offset 30.
    EXPECT_EQ(logg_vf_memfile_read(buf, 1, 30, c), 30u);
    EXPECT_EQ(logg_vf_memfile_tell(c), 30);
    EXPECT_EQ(logg_vf_memfile_read(buf, 1, 200, c), 70u); // cut at the end
    EXPECT_EQ(buf[69], 99);
    EXPECT_EQ(logg_vf_memfile_read(buf, 1, 10, c), 0u);

    struct {
        long long start, offset;
        int whence;
        long expect;
    } seeks[] = {
        {10, -50, SEEK_CUR, 0},
        {10, 20, SEEK_CUR, 30},
        {10, 500, SEEK_SET, 100},
        {10, -1, SEEK_SET, 0},
        {10, 0x100000005LL, SEEK_SET, 100}, // no wrap to 5
        {10, -40, SEEK_END, 100},
        {10, 5, 7, 10},
    };
    // Each case first returns to 10. Every seek reports 0 even when it is out of range: the
    // position is clamped to 0..100, an unknown whence (7) leaves it at 10, and 0x100000005 is not
    // truncated to 5.
    for (const auto &s : seeks) {
        logg_vf_memfile_seek(c, s.start, SEEK_SET);
        EXPECT_EQ(logg_vf_memfile_seek(c, s.offset, s.whence), 0);
        EXPECT_EQ(logg_vf_memfile_tell(c), s.expect) << s.offset << " " << s.whence;
    }
    logg_vf_memfile_seek(c, 500, SEEK_SET);
    // A position clamped at the end makes a later read return nothing.
    EXPECT_EQ(logg_vf_memfile_read(buf, 1, 10, c), 0u);
    EXPECT_EQ(logg_vf_memfile_close(c), 0);
}

TEST(OggDecoder, DatafileObjectsAndFiles)
{
    Bytes ogg = encode(1, 22050, 3000, 5, tone);
    DATAFILE df[2];
    std::memset(df, 0, sizeof df);
    df[0].dat = ogg.data();
    df[0].type = DAT_ID('D', 'A', 'T', 'A');
    df[0].size = (long)ogg.size();
    // The DAT_END entry terminates the list, so index 1 is the end marker and index 5 lies past
    // it; both give null, as does a null datafile.
    df[1].type = DAT_END;
    SAMPLE *s = getSampleFromOggDatafile(df, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->len, 3000u);
    destroy_sample(s);
    EXPECT_EQ(getSampleFromOggDatafile(df, 1), nullptr);
    EXPECT_EQ(getSampleFromOggDatafile(df, 5), nullptr);
    EXPECT_EQ(getSampleFromOggDatafile(nullptr, 0), nullptr);

    char name[] = "/tmp/vorlaken-ogg-XXXXXX";
    // mkstemp replaces the XXXXXX in place, so name then holds the created file's path for
    // logg_load and unlink.
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, ogg.data(), ogg.size()), (ssize_t)ogg.size());
    close(fd);
    s = logg_load(name);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->len, 3000u);
    destroy_sample(s);
    unlink(name);
    EXPECT_EQ(logg_load("/nonexistent/vorlaken.ogg"), nullptr);
}

} // namespace
