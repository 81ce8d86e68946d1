#pragma once
// Helpers of the shape tests: records stored and read back (those of the outline tests), and pixel probes
// of rendered bitmaps.

#include "platform/graphics/Bitmap.h"
#include "tests/Calendar/outlines/OutlineTestSupport.h"

namespace ShapeTest
{
using OutlineTest::Bytes;
using OutlineTest::Load;
using OutlineTest::Store;

inline Gdiplus::Color Pixel(const Gdiplus::Bitmap* bitmap, int x, int y)
{
    Gdiplus::Color c;
    bitmap->GetPixel(x, y, &c);
    return c;
}
} // namespace ShapeTest
