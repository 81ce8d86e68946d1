#pragma once
// Conversions between RGB and the hue-lightness-saturation model (hue in degrees), used to lighten or
// darken the colour of a one-colour gradient.

#include "platform/core/WinTypes.h"

// Hue in degrees 0..360, or -1 for a grey; saturation and lightness 0..1.
struct HlsColor
{
    double Hue = -1.0;
    double Saturation = 0.0;
    double Lightness = 0.0;
};

HlsColor RgbToHls(COLORREF color);
// A saturation of 0 gives the grey of the lightness for hue -1 and black for any other hue.
COLORREF HlsToRgb(double hue, double saturation, double lightness);
// One channel, 0..1, of the colour between m1 and m2 at hue (degrees, one turn either way is folded back).
double HueToRgbValue(double m1, double m2, double hue);
