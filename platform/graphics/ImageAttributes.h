#pragma once
// Image attributes of a picture drawing call: a colour matrix (5 x 5, applied to the row vector
// (r, g, b, a, 1) of channels scaled to 0..1) and the wrap mode of the picture's edges.

#include "platform/graphics/Color.h"

#include <QImage>

namespace Gdiplus
{

struct ColorMatrix
{
    REAL m[5][5];
};

enum ColorMatrixFlags
{
    ColorMatrixFlagsDefault = 0,
    ColorMatrixFlagsSkipGrays = 1,
    ColorMatrixFlagsAltGray = 2,
};

enum ColorAdjustType
{
    ColorAdjustTypeDefault = 0,
    ColorAdjustTypeBitmap = 1,
};

class ImageAttributes
{
public:
    Status SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags flags = ColorMatrixFlagsDefault,
                          ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearColorMatrix(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetWrapMode(WrapMode wrap, const Color& color = Color(), BOOL clamp = FALSE);
    WrapMode GetWrapMode() const { return m_wrap; }

    // The picture with the colour matrix applied (the picture itself without one).
    QImage Apply(const QImage& image) const;

private:
    bool m_hasMatrix = false;
    ColorMatrix m_matrix{};
    WrapMode m_wrap = WrapModeClamp;
};

} // namespace Gdiplus
