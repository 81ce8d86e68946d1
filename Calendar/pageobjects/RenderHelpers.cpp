/*
 * Turns stored style and clip numbers into valid GDI+ values.
 */
#include "Calendar/pageobjects/RenderHelpers.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/CFontstyle.h"

#include <algorithm>

Gdiplus::CombineMode ClipCombineMode(int clipMode)
{
    // GDI+ numbers these modes 0 to 5, so a stored 7 or -1 becomes Replace.
    return clipMode >= Gdiplus::CombineModeReplace && clipMode <= Gdiplus::CombineModeComplement
               ? Gdiplus::CombineMode(clipMode)
               : Gdiplus::CombineModeReplace;
}

Gdiplus::Color ShadowColorOf(const CFontstyle& style)
{
    // In 64 bits: a damaged transparency may be any int.
    const long long alpha = 255LL - style.ShadowTransparency;
    // A transparency of 300 gives -45 and is clamped to 0; -20 gives 275 and is clamped to 255.
    return Gdiplus::Color::FromCOLORREF(style.ShadowColor, BYTE(std::clamp(alpha, 0LL, 255LL)));
}
