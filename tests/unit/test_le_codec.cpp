// The stored-record codec: byte order pinned by literal bytes, and the bounds of a buffer.
#include "data/le_codec.h"

#include <gtest/gtest.h>

#include <vector>

TEST(LeCodec, FieldsAreLittleEndianByteForByte)
{
    unsigned char b[20] = {0};
    LeWriter w(b, sizeof b);
    w.u32(0x11223344u);
    w.i32(-2);
    w.f32(1.0f);
    w.chars("ab\0z", 4);
    w.zeros(4);
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(w.pos(), 20u);
    const std::vector<unsigned char> want = {0x44, 0x33, 0x22, 0x11, 0xFE, 0xFF, 0xFF, 0xFF,
                                             0x00, 0x00, 0x80, 0x3F, 'a', 'b', 0, 'z', 0, 0, 0, 0};
    EXPECT_EQ(std::vector<unsigned char>(b, b + 20), want);

    LeReader r(b, sizeof b);
    EXPECT_EQ(r.u32(), 0x11223344u);
    EXPECT_EQ(r.i32(), -2);
    EXPECT_EQ(r.f32(), 1.0f);
    char text[4];
    r.chars(text, 4);
    EXPECT_EQ(std::string(text, 4), std::string("ab\0z", 4));   // bytes behind the terminator too
    r.skip(4);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(le_get_u32(b), 0x11223344u);
    EXPECT_EQ(le_get_i32(b + 4), -2);
}

TEST(LeCodec, NothingPassesTheEndOfTheBuffer)
{
    unsigned char b[8];
    memset(b, 0xAA, sizeof b);
    LeWriter w(b, 6);   // the last two bytes are outside
    w.u32(1);
    w.u32(2);            // would end at 8
    w.chars("x", 1);     // fits, but comes after a failed field
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(w.pos(), 4u);
    EXPECT_EQ(b[4], 0xAA);
    EXPECT_EQ(b[6], 0xAA);

    LeReader r(b, 6);
    EXPECT_EQ(r.u32(), 1u);
    EXPECT_EQ(r.u32(), 0u);
    char c[2] = {'q', 'q'};
    r.chars(c, 2);
    EXPECT_EQ(c[0], 0);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.pos(), 4u);
}

TEST(LeCodec, ByteFieldsTakeOneByteEach)
{
    unsigned char b[3] = {0x55, 0x55, 0x55};
    LeWriter w(b, 2);
    w.u8(0x91);
    w.u8(0xFF);
    w.u8(7);   // past the end
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(w.pos(), 2u);
    EXPECT_EQ(b[0], 0x91);
    EXPECT_EQ(b[1], 0xFF);
    EXPECT_EQ(b[2], 0x55);

    LeReader r(b, 2);
    EXPECT_EQ(r.u8(), 0x91);
    EXPECT_EQ(r.u8(), 0xFF);
    EXPECT_EQ(r.u8(), 0);
    EXPECT_FALSE(r.ok());
}
