#include "Calendar/settings/PictureEffects.h"

#include "FillsTestSupport.h"

#include "platform/graphics/Bitmap.h"

#include <cmath>

using namespace Gdiplus;

namespace
{

constexpr ARGB Opaque = 0xFF336699;

TEST(PictureEffectsTest, SoftEdgeOfADepthOfOneOrLessChangesNothing)
{
    for (int percent : {1, 0, -20})
    {
        Bitmap b = Filled(100, 100, Opaque);
        ApplySoftEdge(&b, percent);
        for (auto [x, y] : {std::pair{0, 0}, {50, 0}, {0, 50}, {99, 99}, {50, 50}})
            EXPECT_EQ(b.Pixel(x, y), Opaque) << percent << " at " << x << "," << y;
    }
}

TEST(PictureEffectsTest, SoftEdgeRampsEveryRimOfAnOpaqueBitmap)
{
    // 10 percent of 100 x 80: depth 8.
    const int ramp[8] = {31, 63, 95, 127, 159, 191, 223, 255};
    Bitmap b = Filled(100, 80, Opaque);
    ApplySoftEdge(&b, 10);

    for (int x = 8; x < 92; ++x)
    {
        EXPECT_EQ(AlphaAt(b, x, 0), ramp[0]) << x;
        EXPECT_EQ(AlphaAt(b, x, 79), ramp[0]) << x;
    }
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ(AlphaAt(b, 50, k), ramp[k]) << "top " << k;
        EXPECT_EQ(AlphaAt(b, 50, 79 - k), ramp[k]) << "bottom " << k;
        EXPECT_EQ(AlphaAt(b, k, 40), ramp[k]) << "left " << k;
        EXPECT_EQ(AlphaAt(b, 99 - k, 40), ramp[k]) << "right " << k;
        // The top-left pixel starts a radial ramp.
        EXPECT_LE(AlphaAt(b, k, k), ramp[std::min(7, int(std::sqrt(2.0f) * float(k)))]) << "corner " << k;
    }
    EXPECT_EQ(AlphaAt(b, 50, 8), 255);
    EXPECT_EQ(AlphaAt(b, 8, 8), 255);
    // Only alpha changes.
    for (auto [x, y] : {std::pair{0, 0}, {50, 0}, {3, 40}, {99, 79}, {50, 40}})
        EXPECT_EQ(b.Pixel(x, y) & 0x00FFFFFFu, Opaque & 0x00FFFFFFu) << x << "," << y;
}

TEST(PictureEffectsTest, SoftEdgeLeavesFaintPixelsAndRampsFromTheirBorder)
{
    // Left half below the first ramp step (31): never touched; it counts as transparent for the right half.
    Bitmap b = Filled(100, 80, Opaque);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 50; ++x)
            b.SetPixel(x, y, Color(0x14FFFFFF));
    ApplySoftEdge(&b, 10);
    for (auto [x, y] : {std::pair{0, 0}, {49, 40}, {49, 0}, {20, 79}, {45, 40}})
        EXPECT_EQ(b.Pixel(x, y), 0x14FFFFFFu) << x << "," << y;
    const int ramp[8] = {31, 63, 95, 127, 159, 191, 223, 255};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(AlphaAt(b, 50 + k, 40), ramp[k]) << k;
    EXPECT_EQ(AlphaAt(b, 70, 40), 255);
}

TEST(PictureEffectsTest, LuminanceMaskIsStretchedAndLimitsAlphaToItsGrey)
{
    // A 2 x 1 mask, white left and black right, stretched over 40 x 40.
    Bitmap mask(2, 1);
    mask.SetPixel(0, 0, Color(0xFFFFFFFF));
    mask.SetPixel(1, 0, Color(0xFF000000));
    Bitmap b = Filled(40, 40, 0xFFFF0000);
    b.SetPixel(0, 0, Color(0x64FF0000));
    ApplyLuminanceMask(&b, &mask);
    EXPECT_EQ(b.Pixel(1, 20), 0xFFFF0000u);
    EXPECT_EQ(AlphaAt(b, 38, 20), 0);
    EXPECT_EQ(b.Pixel(38, 20) & 0x00FFFFFFu, 0x00FF0000u);
    const int middle = AlphaAt(b, 20, 20);
    EXPECT_GT(middle, 60);
    EXPECT_LT(middle, 200);
    // Alpha is only lowered.
    EXPECT_EQ(b.Pixel(0, 0), 0x64FF0000u);
}

TEST(PictureEffectsTest, TransparentOrGreyMasks)
{
    struct Case
    {
        ARGB mask;
        int alpha;
    };
    const Case cases[] = {
        {0x00FFFFFF, 0},   // transparent: only the black below shows
        {0x00000000, 0},   //
        {0xFF808080, 128}, // grey makes the picture translucent
        {0x80FFFFFF, 128}, // half-transparent white over black is mid grey
    };
    for (const Case& c : cases)
    {
        Bitmap mask = Filled(3, 3, c.mask);
        Bitmap b = Filled(10, 10, 0xFF00FF00);
        ApplyLuminanceMask(&b, &mask);
        for (auto [x, y] : {std::pair{0, 0}, {5, 5}, {9, 9}})
            EXPECT_NEAR(AlphaAt(b, x, y), c.alpha, 1) << Hex(c.mask);
    }
}

TEST(PictureEffectsTest, OverlayIsStretchedAndBlended)
{
    // Left half opaque red, right half half-transparent red.
    Bitmap overlay(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            overlay.SetPixel(x, y, Color(x < 2 ? 0xFFFF0000 : 0x80FF0000));
    Bitmap b = Filled(40, 40, 0xFF0000FF);
    DrawBitmapOver(&b, &overlay);
    EXPECT_TRUE(Near(b.Pixel(2, 2), 0xFFFF0000));
    EXPECT_TRUE(Near(b.Pixel(37, 37), 0xFF80007F, 3));
}

TEST(PictureEffectsTest, TransparencyScalesAlphaAndTintAddsToTheColours)
{
    struct Case
    {
        float offset;
        int transparency;
        ARGB before, after;
    };
    const Case cases[] = {
        {0.0f, 0, 0xFF204060, 0xFF204060},
        // Faint pixels keep their exact colour.
        {0.0f, 0, 0x05123456, 0x05123456},
        {0.0f, 50, 0xFF204060, 0x80204060},
        {0.0f, 100, 0xFF204060, 0x00FFFFFF},
        // Out of range transparency is clamped.
        {0.0f, 150, 0xFF204060, 0x00FFFFFF},
        {0.0f, -20, 0xC8204060, 0xC8204060},
        {0.1f, 50, 0xFF204060, 0x803A5A7A},
        {0.5f, 0, 0xFF808080, 0xFFFFFFFF},
        // A pixel left fully transparent turns into transparent white.
        {0.2f, 0, 0x00000000, 0x00FFFFFF},
    };
    for (const Case& c : cases)
    {
        Bitmap b = Filled(6, 4, c.before);
        ApplyTransparencyTint(&b, c.offset, c.transparency);
        for (auto [x, y] : {std::pair{0, 0}, {5, 3}, {2, 2}})
            EXPECT_TRUE(Near(b.Pixel(x, y), c.after, 1)) << c.offset << " " << c.transparency;
        if (c.offset == 0.0f)
        {
            Bitmap p = Filled(6, 4, c.before);
            ApplyTransparency(&p, c.transparency);
            EXPECT_EQ(p.Pixel(3, 1), b.Pixel(3, 1));
        }
    }
}

TEST(PictureEffectsTest, AlphaMaskTruncatesItsOffsetAndLeavesPixelsWithoutPartner)
{
    Bitmap mask = Filled(10, 10, 0x64000000);
    Bitmap b = Filled(20, 20, 0xFFFF8000);
    b.SetPixel(1, 5, Color(0x32FF8000));
    // Partners of bitmap pixels (0..4, 3..12); -3.2 truncates to -3, not -4.
    ApplyAlphaMask(&b, &mask, 5.7f, -3.2f);
    EXPECT_EQ(b.Pixel(0, 3), 0x64FF8000u);
    EXPECT_EQ(b.Pixel(4, 12), 0x64FF8000u);
    EXPECT_EQ(b.Pixel(0, 2), 0xFFFF8000u);
    EXPECT_EQ(b.Pixel(0, 13), 0xFFFF8000u);
    EXPECT_EQ(b.Pixel(5, 5), 0xFFFF8000u);
    // Already lower than the mask: kept.
    EXPECT_EQ(b.Pixel(1, 5), 0x32FF8000u);

    for (auto [x, y] : {std::pair{20.0f, 0.0f}, {-10.0f, 0.0f}, {0.0f, 25.0f}, {1e20f, -1e20f}})
    {
        Bitmap c = Filled(20, 20, 0xFFFF8000);
        ApplyAlphaMask(&c, &mask, x, y);
        for (auto [i, j] : {std::pair{0, 0}, {19, 19}, {10, 10}, {0, 19}})
            EXPECT_EQ(c.Pixel(i, j), 0xFFFF8000u) << x << "," << y;
    }
}

TEST(PictureEffectsTest, NullArgumentsDoNothing)
{
    Bitmap b = Filled(4, 4, Opaque);
    ApplySoftEdge(nullptr, 50);
    ApplyLuminanceMask(&b, nullptr);
    ApplyLuminanceMask(nullptr, &b);
    DrawBitmapOver(&b, nullptr);
    DrawBitmapOver(nullptr, &b);
    ApplyTransparencyTint(nullptr, 0.5f, 50);
    ApplyTransparency(nullptr, 50);
    ApplyAlphaMask(&b, nullptr, 0, 0);
    ApplyAlphaMask(nullptr, &b, 0, 0);
    EXPECT_EQ(b.Pixel(2, 2), Opaque);
}

} // namespace
