#pragma once
// Helpers of the shape tests: records stored and read back (those of the outline tests), and pixel probes
// of rendered bitmaps.

#include "Calendar/settings/CFontstyle.h"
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

// The style fills opaque with the colour and draws neither line nor shadow, so that probes see the fill
// alone.
inline void SetPlainFill(CFontstyle& style, COLORREF colour)
{
    style.FillType = 1;
    style.FillColor = colour;
    style.FillTransparency = 0;
    style.LineStyle = 5;
    style.ShadowType = 0;
}
