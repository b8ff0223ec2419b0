// The mixing hash every stored record's checksum ends in (fixed by the file formats).
#pragma once
#include <cstdint>

// Thomas Wang's 32-bit shift-multiply hash, logical shifts.
inline uint32_t wang_hash(uint32_t k)
{
    k = (k ^ 61) ^ (k >> 16);
    k += k << 3;
    k ^= k >> 4;
    k *= 0x27d4eb2du;
    k ^= k >> 15;
    return k;
}
