#include "Calendar/pageobjects/RenderHelpers.h"

#include "Calendar/settings/CFontstyle.h"
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double MaxBitmapSide = 32767.0;
constexpr double MaxBitmapPixels = 268435456.0;
constexpr Gdiplus::ARGB TransparentWhite = 0x00FFFFFF;

} // namespace

std::unique_ptr<Gdiplus::Bitmap> NewRenderBitmap(double width, double height)
{
    if (!(width >= 1.0) || !(height >= 1.0) || width >= MaxBitmapSide + 1.0 ||
        height >= MaxBitmapSide + 1.0 || std::trunc(width) * std::trunc(height) > MaxBitmapPixels)
        return nullptr;
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(int(width), int(height));
    if (bitmap->Image().isNull())
        return nullptr;
    bitmap->ClearTo(Gdiplus::Color(TransparentWhite));
    return bitmap;
}

Gdiplus::CombineMode ClipCombineMode(int clipMode)
{
    return clipMode >= Gdiplus::CombineModeReplace && clipMode <= Gdiplus::CombineModeComplement
               ? Gdiplus::CombineMode(clipMode)
               : Gdiplus::CombineModeReplace;
}

Gdiplus::Color ShadowColorOf(const CFontstyle& style)
{
    return Gdiplus::Color::FromCOLORREF(style.ShadowColor,
                                        BYTE(std::clamp(255 - style.ShadowTransparency, 0, 255)));
}
