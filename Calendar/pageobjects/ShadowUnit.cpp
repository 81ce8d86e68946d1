#include "Calendar/pageobjects/ShadowUnit.h"

#include "Calendar/pageobjects/CArtfont.h"

float GetShadowUnit()
{
    // Where no font can measure "A" (not even the default face), offsets keep a plausible scale.
    constexpr float fallback = 16.0f;
    CArtfont reference;
    const float height = reference.LayoutLine(0, &GetViewMeasuringContext(), "A").Height;
    return height > 0.0f ? height : fallback;
}
