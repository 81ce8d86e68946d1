#pragma once
// What the decode tests draw their pictures from and compare them by: a hash that gives every pixel and
// sample a value of its own, and the byte-for-byte sameness of two 32-bit pictures.

#include <QImage>

#include <cstdint>
#include <cstring>

inline uint32_t Hash(int x, int y, int c)
{
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u ^ uint32_t(c) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h ^ (h >> 13);
}

// The same size, format and pixels.
inline bool SameBytes(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 4) != 0)
            return false;
    return true;
}
