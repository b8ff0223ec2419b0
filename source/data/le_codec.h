// The one little-endian field codec of every stored record: 32-bit integers, 32-bit floats and
// fixed-width character fields, byte by byte, the same on every host.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

inline void le_put_u32(unsigned char *p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (unsigned char)(v >> (8 * i));
}

inline uint32_t le_get_u32(const unsigned char *p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

inline void le_put_i32(unsigned char *p, int32_t v) { le_put_u32(p, (uint32_t)v); }
inline int32_t le_get_i32(const unsigned char *p) { return (int32_t)le_get_u32(p); }

// Floats travel as their IEEE-754 bit pattern.
inline void le_put_f32(unsigned char *p, float f)
{
    uint32_t v;
    memcpy(&v, &f, 4);
    le_put_u32(p, v);
}

inline float le_get_f32(const unsigned char *p)
{
    uint32_t v = le_get_u32(p);
    float f;
    memcpy(&f, &v, 4);
    return f;
}

// Where a cursor stands in its buffer; a field that does not fit clears ok for good.
template <class Byte> class LeCursor {
public:
    size_t pos() const { return pos_; }
    bool ok() const { return ok_; }

protected:
    LeCursor(Byte *buf, size_t size) : buf_(buf), size_(size) {}
    bool room(size_t n)
    {
        ok_ = ok_ && n <= size_ - pos_;
        return ok_;
    }
    Byte *buf_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Field-by-field writing into a buffer of known size. A field that would run past the end is
// not written and clears ok; so is every field after it.
class LeWriter : public LeCursor<unsigned char> {
public:
    LeWriter(unsigned char *buf, size_t size) : LeCursor(buf, size) {}
    void u8(uint8_t v) { if (room(1)) buf_[pos_++] = v; }
    void u32(uint32_t v) { if (room(4)) le_put_u32(buf_ + pos_, v), pos_ += 4; }
    void i32(int32_t v) { u32((uint32_t)v); }
    void f32(float v) { if (room(4)) le_put_f32(buf_ + pos_, v), pos_ += 4; }
    void i32s(const int32_t *v, size_t n) { for (size_t i = 0; i < n; i++) i32(v[i]); }
    // A fixed-width text field, stored whole: bytes behind the terminator included.
    void chars(const char *s, size_t n) { if (room(n)) memcpy(buf_ + pos_, s, n), pos_ += n; }
    void zeros(size_t n) { if (room(n)) memset(buf_ + pos_, 0, n), pos_ += n; }
};

// Field-by-field reading from a buffer of known size. A field past the end reads as zero and
// clears ok; so does every field after it.
class LeReader : public LeCursor<const unsigned char> {
public:
    LeReader(const unsigned char *buf, size_t size) : LeCursor(buf, size) {}
    uint8_t u8() { return room(1) ? buf_[pos_++] : 0; }
    uint32_t u32() { return room(4) ? (pos_ += 4, le_get_u32(buf_ + pos_ - 4)) : 0; }
    int32_t i32() { return (int32_t)u32(); }
    float f32() { return room(4) ? (pos_ += 4, le_get_f32(buf_ + pos_ - 4)) : 0.0f; }
    void i32s(int32_t *v, size_t n) { for (size_t i = 0; i < n; i++) v[i] = i32(); }
    void chars(char *s, size_t n)
    {
        if (room(n))
            memcpy(s, buf_ + pos_, n), pos_ += n;
        else
            memset(s, 0, n);
    }
    void skip(size_t n) { if (room(n)) pos_ += n; }
};
