#pragma once
// The drop shadow that pictures, vector shapes and compound shapes cast: its offset, colour and the way a
// finished shadow picture is softened and placed.

#include "Calendar/settings/CFontstyle.h"
#include "platform/core/Geometry.h"
#include "platform/graphics/Color.h"

namespace Gdiplus
{
class Bitmap;
class Graphics;
} // namespace Gdiplus

// The shadow offset in pixels at the scale. Both offsets grow with the frame height (the horizontal one
// too), measured in the shadow unit; a mirrored frame casts the same shadow.
PointF DropShadowOffset(const CFontstyle& style, float scale, float frameHeight);

// The shadow colour: ShadowColor with the opacity 255 - ShadowTransparency.
Gdiplus::Color DropShadowColor(const CFontstyle& style);

// Softens the shadow picture's edges by the style's ShadowFade and draws it into the target at the bounds
// of what casts it, moved by the offset.
void PlaceDropShadow(Gdiplus::Graphics& target, Gdiplus::Bitmap& shadow, const CFontstyle& style,
                     const RectF& bounds, PointF offset);
