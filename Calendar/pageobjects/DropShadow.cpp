/*
 * Computes the offset and colour of a drop shadow and draws the finished shadow picture, which the
 * caller supplies.
 */
#include "Calendar/pageobjects/DropShadow.h"

#include "Calendar/pageobjects/ShadowUnit.h"
#include "Calendar/settings/PictureEffects.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"

#include <cmath>

PointF DropShadowOffset(const CFontstyle& style, float scale, float frameHeight)
{
    // With scale 2, frame height 160 and a unit of 16 the factor is 320 / 160 = 2, so a
    // ShadowOffsetX of 3 moves the shadow 6 pixels.
    const float perOffset = scale * std::fabs(frameHeight) / (10.0f * GetShadowUnit());
    return PointF(style.ShadowOffsetX * perOffset, style.ShadowOffsetY * perOffset);
}

Gdiplus::Color DropShadowColor(const CFontstyle& style)
{
    // The mask keeps the low byte alone: a transparency of 100 gives alpha 155, and 256 wraps to 0
    // and gives 255.
    return Gdiplus::Color::FromCOLORREF(style.ShadowColor,
                                        static_cast<BYTE>(255 - (style.ShadowTransparency & 255)));
}

void PlaceDropShadow(Gdiplus::Graphics& target, Gdiplus::Bitmap& shadow, const CFontstyle& style,
                     const RectF& bounds, PointF offset)
{
    // The softening changes the caller's bitmap itself, so it has to come before the drawing.
    if (style.ShadowFade > 0)
        ApplySoftEdge(&shadow, style.ShadowFade);
    target.DrawImage(&shadow, bounds.X + offset.X, bounds.Y + offset.Y, bounds.Width, bounds.Height);
}
