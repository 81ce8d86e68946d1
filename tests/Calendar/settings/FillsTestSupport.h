#pragma once
// Helpers of the fill and picture-effect tests: bitmaps made on the fly and colour comparison with a
// tolerance for rounding and anti-aliasing.

#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string Hex(Gdiplus::ARGB c)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", c);
    return text;
}

// Every channel within tolerance.
inline ::testing::AssertionResult Near(Gdiplus::ARGB actual, Gdiplus::ARGB expected, int tolerance = 2)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure() << Hex(actual) << " is not near " << Hex(expected);
    }
    return ::testing::AssertionSuccess();
}

inline Gdiplus::Bitmap Filled(int w, int h, Gdiplus::ARGB fill)
{
    Gdiplus::Bitmap b(w, h);
    b.ClearTo(Gdiplus::Color(fill));
    return b;
}

inline int AlphaAt(const Gdiplus::Bitmap& b, int x, int y)
{
    return int(b.Pixel(x, y) >> 24);
}
