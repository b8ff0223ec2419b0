// The bounded checks of the files a character folder brings: hostile pictures, damaged
// packed data files, MIDI tunes and WAV sounds are refused before the library reads them,
// and whatever passes loads without harm.
#include <gtest/gtest.h>

#include <zlib.h>

#include "character_fixtures.h"
#include <loadpng.h>
#include "characters/custom.h"
#include "platform/file_checks.h"
#include "platform/picture_check.h"
#include "ads/poster.h"
#include "peak_memory.h"

using namespace charfix;

namespace {

typedef std::vector<unsigned char> Bytes;

void put_be(Bytes &b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back((unsigned char)(v >> s));
}

void chunk(Bytes &png, const char *type, const Bytes &data, uint32_t stated_len)
{
    put_be(png, stated_len);
    size_t at = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put_be(png, (uint32_t)crc32(0, png.data() + at, (uInt)(png.size() - at)));
}
void chunk(Bytes &png, const char *type, const Bytes &data) { chunk(png, type, data, (uint32_t)data.size()); }

// A whole w x h picture of any colour type and depth; extra chunks go before the IDAT, after
// ones between the IDAT and the IEND.
Bytes png_file(uint32_t w, uint32_t h, int depth, int colour, const std::vector<std::pair<const char *, Bytes>> &extra = {},
               const std::vector<std::pair<const char *, Bytes>> &after = {})
{
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    put_be(ihdr, w);
    put_be(ihdr, h);
    ihdr.insert(ihdr.end(), {(unsigned char)depth, (unsigned char)colour, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    for (auto &e : extra)
        chunk(png, e.first, e.second);
    if (colour == 3) {
        Bytes plte(3 * 256, 0x80);
        chunk(png, "PLTE", plte);
    }
    const size_t samples = colour == 6 ? 4 : colour == 4 ? 2 : colour == 2 ? 3 : 1;
    size_t row = 1 + ((size_t)w * samples * depth + 7) / 8;
    Bytes raw(row * (h > 64 ? 64 : h), 0);
    uLongf n = compressBound(raw.size());
    Bytes z(n);
    compress(z.data(), &n, raw.data(), raw.size());
    z.resize(n);
    chunk(png, "IDAT", z);
    for (auto &e : after)
        chunk(png, e.first, e.second);
    chunk(png, "IEND", {});
    return png;
}

void save(const std::string &path, const Bytes &b) { write_file(path, std::string(b.begin(), b.end())); }


bool save_unpacked(const std::string &path, const Bytes &body)
{
    PACKFILE *f = pack_fopen(path.c_str(), F_WRITE_NOPACK);
    if (!f)
        return false;
    long n = pack_fwrite(body.data(), (long)body.size(), f);
    return pack_fclose(f) == 0 && n == (long)body.size();
}

const Bytes midi_ok = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96,
    'M', 'T', 'r', 'k', 0, 0, 0, 21,
    0, 0x90, 60, 100,        // note on
    10, 62, 100,             // running status
    0, 0xFF, 0x51, 3, 7, 0xA1, 0x20,   // tempo
    0, 0xC0, 5,              // program change: one data byte
    0, 0xFF, 0x2F, 0,
};

}  // namespace

TEST(PictureChunks, HostilePicturesAreRefusedAndGoodOnesPass)
{
    TempWorld world;
    Bytes text(10u << 20, 'a');   // 10 MB of plausible text
    Bytes lying = png_file(8, 8, 8, 2, {{"tEXt", Bytes{'k', 0, 'v'}}});
    // tEXt's length at offset 33 made to claim 0x7fffffff
    Bytes lie_text = lying;
    lie_text[33] = 0x7f; lie_text[34] = lie_text[35] = lie_text[36] = 0xff;
    Bytes lie_idat = png_file(8, 8, 8, 2);
    lie_idat[33] = 0x00; lie_idat[34] = 0x10;   // IDAT claims a megabyte more
    Bytes no_end = png_file(8, 8, 8, 2);
    no_end.resize(33);
    Bytes cut_chunk = png_file(8, 8, 8, 2, {{"tEXt", Bytes(100, 'x')}});
    cut_chunk.resize(80);
    struct Case {
        const char *what;
        Bytes bytes;
        bool fits;
    } cases[] = {
        {"RGB", png_file(8, 8, 8, 2), true},
        {"RGBA", png_file(8, 8, 8, 6), true},
        {"palette", png_file(8, 8, 8, 3), true},
        {"small text chunk", lying, true},
        {"text chunk lying 0x7fffffff", lie_text, false},
        {"image data lying", lie_idat, false},
        {"only the header", no_end, false},
        {"cut inside a chunk", cut_chunk, false},
        {"10 MB text chunk", png_file(8, 8, 8, 2, {{"tEXt", text}}), false},
        {"huge dimensions", png_file(65536, 65537, 8, 2), false},
        {"16 bits", png_file(8, 8, 16, 2), true},
        {"grey", png_file(8, 8, 8, 0), true},
        {"1 bit palette", png_file(8, 8, 1, 3), true},
        {"grey with alpha", png_file(8, 8, 16, 4), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        save("p.png", c.bytes);
        EXPECT_EQ(picture_file_fits("p.png"), c.fits);
        if (c.fits) {
            PALETTE pal;
            BITMAP *b = load_png("p.png", pal);
            ASSERT_NE(b, nullptr);
            destroy_bitmap(b);
        }
    }
    // a lying chunk length in a frame sheet takes the path of a sheet that did not load
    std::string d = make_character("liar", "[frames] sheet.png\n");
    save(d + "sheet.png", lie_text);
    int uses;
    PALETTE pal;
    EXPECT_EQ(load_character_bmp("liar", &uses, pal), nullptr);
    ASSERT_EQ(Alerts::list().size(), 1u);
    EXPECT_EQ(Alerts::list()[0].first, "failed depth loading: characters/liar/sheet.png");
}

// The chunks after the image data are read by the decoder too: one whose length lies there
// is refused like one before it, whatever its type, as a frame sheet and as a poster, and
// refusing it costs no more memory than a small picture.
TEST(PictureChunks, LyingChunksAfterTheImageDataAreRefused)
{
    TempWorld world;
    const char *types[] = {"tEXt", "zTXt", "iTXt", "bKGD", "cHRM", "gAMA", "hIST", "iCCP", "pHYs",
                           "sBIT", "sPLT", "sRGB", "tIME", "tRNS", "eXIf", "vpAg"};
    const uint32_t lengths[] = {0x7a1200, 0x7a1201, 0x10000000, 0x7fffffff, 0x80000000, 0xfffffff0, 0xffffffff};
    std::vector<Bytes> lying;
    for (const char *type : types)
        for (uint32_t len : lengths) {
            SCOPED_TRACE(testing::Message() << type << " claiming " << std::hex << len);
            Bytes b = png_file(8, 8, 8, 2, {}, {{type, Bytes{'k', 0, 'v'}}});
            // the chunk's length: right after the IDAT, before the IEND's 12 bytes
            size_t at = b.size() - 12 - 15;
            ASSERT_EQ(memcmp(&b[at + 4], type, 4), 0);
            for (int k = 0; k < 4; k++)
                b[at + k] = (unsigned char)(len >> (24 - 8 * k));
            save("p.png", b);
            EXPECT_FALSE(picture_file_fits("p.png"));
            lying.push_back(b);
        }
    // honest chunks after the image data pass, a second IDAT too; an oversized one does not
    Bytes text(10u << 20, 'a');
    Bytes second_idat = png_file(8, 8, 8, 2, {}, {{"IDAT", {}}, {"tEXt", Bytes{'k', 0, 'v'}}});
    struct Case {
        const char *what;
        Bytes bytes;
        bool fits;
    } cases[] = {
        {"text after the image data", png_file(8, 8, 8, 2, {}, {{"tEXt", Bytes{'k', 0, 'v'}}}), true},
        {"an empty second IDAT", second_idat, true},
        {"10 MB text after the image data", png_file(8, 8, 8, 2, {}, {{"tEXt", text}}), false},
        {"no IEND", Bytes(second_idat.begin(), second_idat.end() - 12), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        save("p.png", c.bytes);
        EXPECT_EQ(picture_file_fits("p.png"), c.fits);
        if (c.fits) {
            BITMAP *b = load_poster_picture("p.png");
            EXPECT_NE(b, nullptr);
            if (b)
                destroy_bitmap(b);
        }
    }
    std::string d = make_character("liar", "[frames] sheet.png\n");
    // every lying picture as a frame sheet and as a poster, in a child whose memory is watched
    peakmem::Result r = peakmem::in_child([&] {
        for (const Bytes &b : lying) {
            save(d + "sheet.png", b);
            int uses;
            PALETTE pal;
            if (load_character_bmp("liar", &uses, pal) || load_poster_picture((d + "sheet.png").c_str()))
                return false;
        }
        return Alerts::list().size() == lying.size();
    });
    EXPECT_TRUE(r.ok) << "a lying picture loaded, or its sheet gave no alert";
    EXPECT_LT(r.grown_kb, 32 * 1024) << "refusing " << lying.size() << " pictures took " << r.grown_kb << " kB";
}

TEST(PackedCheck, LayoutsOfEachTypeAreChecked)
{
    PackedObject bmp = bitmap_object(4, 3);
    PackedObject short_bmp = bmp;
    short_bmp.data.pop_back();
    PackedObject wide_bmp = bmp;
    wide_bmp.data[2] = 0x7f;   // width 0x7f04
    PackedObject odd_depth = bmp;
    odd_depth.data[1] = 12;
    PackedObject smp = sample_object(10);
    PackedObject long_smp = smp;
    long_smp.data[4] = 0x10;   // length claims 256 M samples
    PackedObject pal = palette_object();
    PackedObject short_pal = pal;
    short_pal.data.resize(1000);
    PackedObject font{DAT_FONT, {0, 0}};
    PackedObject midi{DAT_MIDI, {0, 96}};
    for (int t = 0; t < 32; t++)
        put_l(midi.data, t == 0 ? 4 : 0);
    midi.data.insert(midi.data.begin() + 6, {0, 0xFF, 0x2F, 0});
    PackedObject bad_midi = midi;
    bad_midi.data[9] = 0x7f;   // meta event longer than its track
    PackedObject nested{DAT_FILE, {}};
    Bytes sub = packed_body({bmp, smp});
    nested.data.assign(sub.begin() + 4, sub.end());
    PackedObject bad_nested = nested;
    bad_nested.data[3] = 3;    // claims three objects
    struct Case {
        const char *what;
        std::vector<PackedObject> objs;
        bool fits;
    } cases[] = {
        {"palette, bitmap, sample, data", {pal, bmp, smp, data_object()}, true},
        {"bitmap short of a byte", {short_bmp}, false},
        {"bitmap too wide", {wide_bmp}, false},
        {"bitmap depth 12", {odd_depth}, false},
        {"sample longer than its data", {long_smp}, false},
        {"short palette", {short_pal}, false},
        {"font", {font}, false},
        {"type of the library's free table slot", {{DAT_END, {}}}, false},
        {"MIDI object", {midi}, true},
        {"MIDI event past its track", {bad_midi}, false},
        {"nested file", {nested}, true},
        {"nested count lying", {bad_nested}, false},
        {"nothing", {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = packed_body(c.objs);
        EXPECT_EQ(packed_data_fits(b.data(), b.size()), c.fits);
    }
    Bytes b = packed_body({pal, bmp});
    struct Edit {
        const char *what;
        size_t at;
        unsigned char value;
    } edits[] = {
        {"magic", 0, 'X'},
        {"object count high", 7, 3},
        {"object count low", 7, 1},
        {"raw size lying", 15, 0xff},
        {"unpacked size differs", 19, 0xff},
        {"packed one by one", 16, 0xff},
    };
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.what);
        Bytes d = b;
        d[e.at] = e.value;
        EXPECT_FALSE(packed_data_fits(d.data(), d.size()));
    }
    // properties: inside the file, or refused
    Bytes p;
    put_l(p, DAT_MAGIC);
    put_l(p, 1);
    put_l(p, DAT_PROPERTY);
    put_l(p, DAT_NAME);
    put_l(p, 4);
    p.insert(p.end(), {'N', 'A', 'M', 'E'});
    put_l(p, DAT_DATA);
    put_l(p, 1);
    put_l(p, 1);
    p.push_back(7);
    EXPECT_TRUE(packed_data_fits(p.data(), p.size()));
    p[19] = 0x40;
    EXPECT_FALSE(packed_data_fits(p.data(), p.size()));
    for (size_t n = 0; n < b.size(); n++)
        EXPECT_FALSE(packed_data_fits(b.data(), n)) << "cut at " << n;
}

// Damaged copies of a whole character file: flips at every offset class and cuts, packed
// and unpacked. None crashes; each is played or refused with the alert of a missing file.
TEST(PackedCheck, DamagedCharacterFilesNeverCrashTheLoader)
{
    TempWorld world;
    std::vector<PackedObject> objs = character_objects(24, 18);
    Bytes body = packed_body(objs);
    std::vector<Bytes> copies;
    std::vector<size_t> offsets = {0, 3, 4, 7, 8, 11, 12, 15, 16, 19, 20, 21, 22, 23, 24, 25,
                                   1040, 1044, 1048, 1052, 1056, 1060, body.size() / 2,
                                   body.size() - 5, body.size() - 1};
    for (size_t at : offsets)
        for (unsigned char mask : {0x01, 0x80, 0xff}) {
            Bytes d = body;
            d[at] ^= mask;
            copies.push_back(d);
        }
    for (size_t cut : {(size_t)4, (size_t)9, (size_t)1040, body.size() / 3, body.size() - 1}) {
        Bytes d = body;
        d.resize(cut);
        copies.push_back(d);
    }
    int refused = 0, played = 0;
    for (size_t i = 0; i < copies.size(); i++) {
        for (bool packed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "copy " << i << (packed ? " packed" : ""));
            std::string d = make_character("hero", "[datafile] hero.dat\n");
            if (packed) {
                PACKFILE *f = pack_fopen((d + "hero.dat").c_str(), F_WRITE_PACKED);
                ASSERT_NE(f, nullptr);
                pack_fwrite(copies[i].data(), (long)copies[i].size(), f);
                pack_fclose(f);
            } else {
                ASSERT_TRUE(save_unpacked(d + "hero.dat", copies[i]));
            }
            Alerts::list().clear();
            Tcustom c;
            init_custom(&c, "hero", 1);
            if (load_frames(&c)) {
                load_sounds(&c);
                played++;
            } else {
                refused++;
                ASSERT_EQ(Alerts::list().size(), 1u);
                EXPECT_EQ(Alerts::list()[0].first, "failed loading: characters/hero/hero.dat");
            }
            destroy_custom_data(&c);
        }
    }
    EXPECT_GT(refused, 40);
    EXPECT_GT(played, 0);   // flips inside pixels and samples change nothing structural
}

// A packed file that unpacks far past what its header states is refused at the first byte
// beyond, before the rest is unpacked: the check's memory stays near the header's size.
TEST(PackedCheck, FileUnpackingPastItsHeaderIsRefusedEarly)
{
    TempWorld world;
    const std::vector<PackedObject> objs = {palette_object(), bitmap_object(4, 3)};
    const size_t stated = packed_body(objs).size();
    std::vector<PackedObject> huge = {PackedObject{DAT_DATA, Bytes(1 << 20, 0)}};
    // the one object's sizes made to claim 80 MB, past the bound
    Bytes claims = packed_body(huge);
    claims.resize(20);
    claims[12] = claims[16] = 0x05;
    claims[13] = claims[17] = 0x00;
    ASSERT_TRUE(save_packed_bomb("good.dat", objs, 0));
    ASSERT_TRUE(save_packed_bomb("tail.dat", objs, 8u << 20));
    ASSERT_TRUE(save_packed_bomb("one_byte_more.dat", objs, 1));
    ASSERT_TRUE(save_packed_bomb("count.dat", {}, 8u << 20));   // no object, then 8 MB
    {
        PACKFILE *f = pack_fopen("claims.dat", F_WRITE_PACKED);
        ASSERT_NE(f, nullptr);
        pack_fwrite(claims.data(), (long)claims.size(), f);
        Bytes zeros(8u << 20, 0);
        pack_fwrite(zeros.data(), (long)zeros.size(), f);
        pack_fclose(f);
    }
    // the same count lying: the header counts more objects than the file holds
    Bytes many = packed_body(objs);
    many[7] = 0xff;
    {
        PACKFILE *f = pack_fopen("many.dat", F_WRITE_PACKED);
        ASSERT_NE(f, nullptr);
        pack_fwrite(many.data(), (long)many.size(), f);
        pack_fclose(f);
    }
    struct Case {
        const char *file;
        bool fits;
    } cases[] = {
        {"good.dat", true},        {"tail.dat", false},  {"one_byte_more.dat", false},
        {"count.dat", false},      {"claims.dat", false}, {"many.dat", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(packed_file_fits(c.file), c.fits);
    }
    peakmem::Result r = peakmem::in_child([] {
        return !packed_file_fits("tail.dat") && !packed_file_fits("claims.dat") && !packed_file_fits("count.dat");
    });
    EXPECT_TRUE(r.ok);
    EXPECT_LT(r.grown_kb, 4 * 1024) << "a header of " << stated << " bytes, 8 MB beyond it: " << r.grown_kb << " kB";
}

TEST(MidiCheck, DamagedTunesAreRefused)
{
    EXPECT_TRUE(midi_data_fits(midi_ok.data(), midi_ok.size()));
    struct Edit {
        const char *what;
        size_t at;
        unsigned char value;
    } edits[] = {
        {"header tag", 0, 'X'},
        {"header length", 7, 7},
        {"format 3", 9, 3},
        {"no tracks", 11, 0},
        {"33 tracks", 11, 33},
        {"track tag", 14, 'X'},
        {"track longer than the file", 21, 22},
        {"track length huge", 18, 0x7f},
        {"note data byte with its high bit", 24, 0x80},
        {"running status from nothing", 23, 0x10},
        {"meta length past the track", 32, 0x7f},
        {"system message", 40, 0xF3},
    };
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.what);
        Bytes d = midi_ok;
        d[e.at] = e.value;
        EXPECT_FALSE(midi_data_fits(d.data(), d.size()));
    }
    Bytes sysex(midi_ok.begin(), midi_ok.end() - 4);
    sysex.insert(sysex.end(), {0, 0xF0, 0x8f, 0xff, 0xff, 0x7f, 0xF7});   // huge sysex length
    EXPECT_FALSE(midi_data_fits(sysex.data(), sysex.size()));
    for (size_t n = 0; n < midi_ok.size(); n++)
        EXPECT_FALSE(midi_data_fits(midi_ok.data(), n)) << "cut at " << n;

    // tunes the library's player divides by zero on, or plays over and over in one timer call
    auto with = [](std::initializer_list<std::pair<size_t, unsigned char>> edits) {
        Bytes d = midi_ok;
        for (auto &e : edits)
            d[e.first] = e.second;
        return d;
    };
    const Bytes end_only = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                            'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
    Bytes late = end_only;   // time only after the End of Track, which the player never reaches
    late.insert(late.end(), {0x60, 0x90, 60, 100});
    late[21] = 8;
    Bytes short_tempo = with({{32, 2}, {21, 20}});   // a tempo of two bytes: the player reads three
    short_tempo.erase(short_tempo.begin() + 35);
    struct Timing {
        const char *what;
        Bytes bytes;
        bool fits;
    } timings[] = {
        {"division 0", with({{12, 0}, {13, 0}}), false},
        {"tempo 0 with division 0", with({{12, 0}, {13, 0}, {33, 0}, {34, 0}, {35, 0}}), false},
        {"tempo 0", with({{33, 0}, {34, 0}, {35, 0}}), false},
        {"a tick shorter than a microsecond", with({{33, 0}, {34, 0}, {35, 95}}), false},
        {"a tick of a microsecond", with({{33, 0}, {34, 0}, {35, 96}}), true},
        {"division 0x8000", with({{12, 0x80}, {13, 0}}), true},
        {"tempo of two bytes", short_tempo, false},
        {"only End of Track", end_only, false},
        {"all events at delta 0", with({{26, 0}}), false},
        {"time only after the End of Track", late, false},
    };
    for (const Timing &t : timings) {
        SCOPED_TRACE(t.what);
        EXPECT_EQ(midi_data_fits(t.bytes.data(), t.bytes.size()), t.fits);
    }

    // refused = missing: the tune is not loaded
    TempWorld world;
    std::string d = make_character("singer", "[frames] s.png\n[bgmusic] tune.mid\n");
    save(d + "tune.mid", sysex);
    Tcustom c;
    init_custom(&c, "singer", 0);
    load_sounds(&c);
    EXPECT_EQ(c.bg_midi, nullptr);
    save(d + "tune.mid", midi_ok);
    load_sounds(&c);
    EXPECT_NE(c.bg_midi, nullptr);
    destroy_custom_data(&c);
}

TEST(WavCheck, ChunksInsideTheFile)
{
    TempWorld world;
    save_wav("w.wav", 100);
    std::string good = read_file("w.wav");
    Bytes ok(good.begin(), good.end());
    EXPECT_TRUE(wav_data_fits(ok.data(), ok.size()));
    struct Edit {
        const char *what;
        size_t at;
        unsigned char value;
    } edits[] = {
        {"riff tag", 0, 'X'},
        {"wave tag", 8, 'X'},
        {"fmt length huge", 19, 0x7f},
        {"not PCM", 20, 3},
        {"six channels", 22, 6},
        {"12 bits", 34, 12},
        {"data length past the end", 43, 0x7f},
    };
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.what);
        Bytes d = ok;
        d[e.at] = e.value;
        EXPECT_FALSE(wav_data_fits(d.data(), d.size()));
    }
    Bytes cut = ok;
    cut.resize(ok.size() - 1);
    EXPECT_FALSE(wav_data_fits(cut.data(), cut.size()));
    save("cut.wav", cut);
    EXPECT_EQ(loadCustomSoundFILE("[edge]", "cut.wav"), nullptr);
    SAMPLE *s = loadCustomSoundFILE("[edge]", "w.wav");
    EXPECT_NE(s, nullptr);
    if (s)
        destroy_sample(s);
}
