// Ogg Vorbis streams made by the tests themselves with libvorbisenc.
#pragma once
#include <gtest/gtest.h>

#include <vorbis/vorbisenc.h>
#include <algorithm>
#include <functional>
#include <vector>

// A whole Ogg Vorbis stream of the given shape; f gives each channel's value.
inline std::vector<unsigned char> encode_ogg_stream(int channels, long rate, long frames, int serial,
                                                    std::function<float(int, long)> f, float quality)
{
    std::vector<unsigned char> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // Quality is the VBR level; a failing init only fails the test's expectation, and encoding
    // goes on.
    EXPECT_EQ(vorbis_encode_init_vbr(&vi, channels, rate, quality), 0);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);

    auto append = [&](const ogg_page &og) {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    ogg_packet h, hc, hcode;
    // The three header packets go first and are flushed onto pages of their own, before any audio
    // packet.
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
    ogg_stream_packetin(&os, &h);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hcode);
    ogg_page og;
    while (ogg_stream_flush(&os, &og))
        append(og);

    // Takes each block the analyser has ready through analysis and bitrate management and appends
    // only full pages; a last partial page waits for the final flush.
    auto drain = [&]() {
        ogg_packet op;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og))
                    append(og);
            }
        }
    };
    for (long done = 0; done < frames;) {
        // Frames go in in chunks of at most 1024: 2000 frames are written as 1024 then 976, and f
        // gets the absolute frame index done + i.
        long n = std::min(1024L, frames - done);
        float **buf = vorbis_analysis_buffer(&vd, n);
        for (int c = 0; c < channels; c++)
            for (long i = 0; i < n; i++)
                buf[c][i] = f(c, done + i);
        vorbis_analysis_wrote(&vd, n);
        done += n;
        drain();
    }
    // A zero-length write marks the end of input, so the last samples and the end-of-stream packet
    // come out.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og))
        append(og);

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}
