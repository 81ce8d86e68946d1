/*
 * Converts a colour to hue, lightness and saturation and back. RgbToHls marks a grey with hue -1,
 * which HlsToRgb tests for when the saturation is 0; for other saturations HueToRgbValue works out
 * each channel from the hue.
 */
#include "Calendar/settings/ColorConversion.h"

#include <algorithm>

HlsColor RgbToHls(COLORREF color)
{
    const double r = GetRValue(color) / 255.0, g = GetGValue(color) / 255.0, b = GetBValue(color) / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    HlsColor hls;
    hls.Lightness = (max + min) / 2.0;
    // Equal channels leave here, because delta and, for white, 2 - max - min would be zero
    // divisors below.
    if (max == min)
    {
        hls.Hue = -1.0;
        hls.Saturation = 0.0;
        return hls;
    }
    const double delta = max - min;
    hls.Saturation = hls.Lightness < 0.5 ? delta / (max + min) : delta / (2.0 - max - min);
    double hue;
    if (r == max)
        hue = (g - b) / delta;
    else if (g == max)
        hue = 2.0 + (b - r) / delta;
    else
        hue = 4.0 + (r - g) / delta;
    hue *= 60.0;
    // Red as the maximum with more blue than green gives a negative angle: RGB(255, 0, 255) gives
    // -60, which becomes 300.
    if (hue < 0.0)
        hue += 360.0;
    else if (hue > 360.0)
        hue -= 360.0;
    hls.Hue = hue;
    return hls;
}

double HueToRgbValue(double m1, double m2, double hue)
{
    if (hue > 360.0)
        hue -= 360.0;
    else if (hue < 0.0)
        hue += 360.0;
    if (hue < 60.0)
        return m1 + (m2 - m1) * hue / 60.0;
    if (hue < 180.0)
        return m2;
    if (hue < 240.0)
        return m1 + (m2 - m1) * (240.0 - hue) / 60.0;
    return m1;
}

COLORREF HlsToRgb(double hue, double saturation, double lightness)
{
    const double m2 =
        lightness <= 0.5 ? lightness * (1.0 + saturation) : lightness + saturation - lightness * saturation;
    // m2 is the largest channel and m1 the smallest, with the lightness as their mean: saturation
    // 1 and lightness 0.25 give 0.5 and 0.
    const double m1 = 2.0 * lightness - m2;
    double r, g, b;
    if (saturation != 0.0)
    {
        r = HueToRgbValue(m1, m2, hue + 120.0);
        g = HueToRgbValue(m1, m2, hue);
        b = HueToRgbValue(m1, m2, hue - 120.0);
    }
    else if (hue == -1.0)
        r = g = b = lightness;
    else
        r = g = b = 0.0;
    // Truncation toward zero, then the byte range (NaN ends as 0).
    auto channel = [](double v)
    {
        const double scaled = v * 255.0;
        if (!(scaled > 0.0))
            return BYTE(0);
        return BYTE(std::min(scaled, 255.0));
    };
    return RGB(channel(r), channel(g), channel(b));
}
