#pragma once
// Small pieces that the page objects' renderers share: the bitmaps they allocate (RenderAllowance.h: never
// beyond what page output accepts, whatever a damaged document holds), the combine mode of an outline clip
// and the colour of a style's drop shadow, and the flag that marks a render in progress.

#include "Calendar/settings/RenderAllowance.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/GdiplusTypes.h"

#include <memory>

class CFontstyle;
namespace Gdiplus
{
class Bitmap;
}

// The combine mode of a ClipMode word: 0 keeps the inside of the outline, 4 the outside; values that are
// no combine mode keep the inside.
Gdiplus::CombineMode ClipCombineMode(int clipMode);

// The style's shadow colour with the alpha 255 - ShadowTransparency.
Gdiplus::Color ShadowColorOf(const CFontstyle& style);

// Sets an object's Rendering flag for its lifetime, also when the render ends by an exception, so that
// the object reports itself busy while it renders.
class RenderingScope
{
public:
    explicit RenderingScope(BOOL& flag) : m_flag(flag) { m_flag = TRUE; }
    ~RenderingScope() { m_flag = FALSE; }
    RenderingScope(const RenderingScope&) = delete;
    RenderingScope& operator=(const RenderingScope&) = delete;

private:
    BOOL& m_flag;
};
