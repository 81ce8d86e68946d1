/*
 * Checks the conversions between COLORREF and hue, lightness and saturation against tables of
 * worked values. Hue is in degrees, with -1 standing for a grey, and the other two run from 0 to
 * 1. Each direction is tested alone, then the helper that turns a hue into one channel's value,
 * and last both directions chained, so a failure in the chain alone points to rounding or to a
 * disagreement between the two.
 */
#include "Calendar/settings/ColorConversion.h"

#include <gtest/gtest.h>

namespace
{

TEST(ColorConversionTest, RgbToHlsOfKnownColours)
{
    struct Case
    {
        COLORREF color;
        double hue, saturation, lightness;
    };
    // Worked for RGB(200, 100, 50): the largest and smallest channels sum to 250 and differ by
    // 150, so lightness is 250/510, saturation 150/250 = 0.6 and hue 60 x (100 - 50)/150 = 20.
    const Case cases[] = {
        {RGB(255, 0, 0), 0.0, 1.0, 0.5},
        {RGB(255, 255, 0), 60.0, 1.0, 0.5},
        {RGB(0, 255, 0), 120.0, 1.0, 0.5},
        {RGB(0, 255, 255), 180.0, 1.0, 0.5},
        {RGB(0, 0, 255), 240.0, 1.0, 0.5},
        {RGB(255, 0, 255), 300.0, 1.0, 0.5},
        {RGB(0, 0, 128), 240.0, 1.0, 128.0 / 510.0},
        {RGB(200, 100, 50), 20.0, 0.6, 250.0 / 510.0},
        // Red is the largest and green below blue: the hue wraps below zero to just under 360.
        {RGB(255, 192, 203), 360.0 - 60.0 * 11.0 / 63.0, 1.0, 447.0 / 510.0},
        {RGB(255, 128, 128), 0.0, 1.0, 383.0 / 510.0},
        // Greys have no hue.
        {RGB(128, 128, 128), -1.0, 0.0, 128.0 / 255.0},
        {RGB(0, 0, 0), -1.0, 0.0, 0.0},
        {RGB(255, 255, 255), -1.0, 0.0, 1.0},
    };
    for (const Case& c : cases)
    {
        const HlsColor hls = RgbToHls(c.color);
        EXPECT_NEAR(hls.Hue, c.hue, 1e-9) << std::hex << c.color;
        EXPECT_NEAR(hls.Saturation, c.saturation, 1e-9) << std::hex << c.color;
        EXPECT_NEAR(hls.Lightness, c.lightness, 1e-9) << std::hex << c.color;
    }
}

TEST(ColorConversionTest, HlsToRgbOfKnownColours)
{
    struct Case
    {
        double hue, saturation, lightness;
        COLORREF color;
    };
    // In the row with saturation 1.5 and lightness 0.9 the channel limits come to 1.05 and 0.75:
    // the first is held at 255, the second gives 191.
    const Case cases[] = {
        {0.0, 1.0, 0.5, RGB(255, 0, 0)},
        {120.0, 1.0, 0.5, RGB(0, 255, 0)},
        {240.0, 1.0, 0.5, RGB(0, 0, 255)},
        // Channels are truncated, not rounded: 0.5 x 255 gives 127.
        {30.0, 1.0, 0.5, RGB(255, 127, 0)},
        {0.0, 1.0, 0.75, RGB(255, 127, 127)},
        {0.0, 1.0, 0.25, RGB(127, 0, 0)},
        {300.0, 0.5, 0.5, RGB(191, 63, 191)},
        {20.0, 1.0, 0.0, RGB(0, 0, 0)},
        {20.0, 1.0, 1.0, RGB(255, 255, 255)},
        // Saturation 0: the grey of the lightness for hue -1, black for any real hue.
        {-1.0, 0.0, 0.5, RGB(127, 127, 127)},
        {-1.0, 0.0, 1.0, RGB(255, 255, 255)},
        {90.0, 0.0, 0.5, RGB(0, 0, 0)},
        // Out-of-range input stays within the byte range.
        {0.0, 1.5, 0.9, RGB(255, 191, 191)},
        {0.0, 3.0, 0.3, RGB(255, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HlsToRgb(c.hue, c.saturation, c.lightness), c.color)
            << c.hue << " " << c.saturation << " " << c.lightness;
}

TEST(ColorConversionTest, HueToRgbValueFoldsOneTurnAndFollowsTheFourSegments)
{
    struct Case
    {
        double hue, value;
    };
    // Between 0.2 and 0.8 the value climbs up to 60 degrees, stays high to 180, falls until 240
    // and then stays low. So 400 folds to 40 and gives 0.2 + 0.6 x 40/60 = 0.6, and -150 folds to
    // 210, halfway down, giving 0.5.
    const Case cases[] = {
        {0.0, 0.2},   {30.0, 0.5},  {60.0, 0.8},  {120.0, 0.8}, {179.0, 0.8},  {210.0, 0.5},
        {240.0, 0.2}, {359.0, 0.2}, {400.0, 0.6}, {-30.0, 0.2}, {-150.0, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(HueToRgbValue(0.2, 0.8, c.hue), c.value, 1e-12) << c.hue;
}

TEST(ColorConversionTest, PrimaryAndMixedColoursSurviveARoundTrip)
{
    const COLORREF colors[] = {RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255),    RGB(255, 255, 0),
                               RGB(0, 255, 255), RGB(255, 0, 255), RGB(200, 100, 50), RGB(17, 99, 201)};
    for (COLORREF c : colors)
    {
        const HlsColor hls = RgbToHls(c);
        const COLORREF back = HlsToRgb(hls.Hue, hls.Saturation, hls.Lightness);
        // Truncation may lose one step per channel.
        EXPECT_LE(std::abs(int(GetRValue(back)) - int(GetRValue(c))), 1) << std::hex << c;
        EXPECT_LE(std::abs(int(GetGValue(back)) - int(GetGValue(c))), 1) << std::hex << c;
        EXPECT_LE(std::abs(int(GetBValue(back)) - int(GetBValue(c))), 1) << std::hex << c;
    }
}

} // namespace
