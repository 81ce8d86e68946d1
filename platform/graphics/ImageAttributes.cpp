/*
 * Holds the colour matrix and wrap mode of a drawing call; Apply runs the matrix over a copy of
 * the picture, while the wrap mode is only kept for reading back.
 */
#include "platform/graphics/ImageAttributes.h"

#include <algorithm>

namespace Gdiplus
{

Status ImageAttributes::SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags, ColorAdjustType)
{
    if (!matrix)
        return InvalidParameter;
    m_matrix = *matrix;
    m_hasMatrix = true;
    return Ok;
}

Status ImageAttributes::ClearColorMatrix(ColorAdjustType)
{
    m_hasMatrix = false;
    return Ok;
}

Status ImageAttributes::SetWrapMode(WrapMode wrap, const Color&, BOOL)
{
    m_wrap = wrap;
    return Ok;
}

QImage ImageAttributes::Apply(const QImage& image) const
{
    if (!m_hasMatrix || image.isNull())
        return image;
    // Unpremultiplied, so the matrix works on the plain colours; scanLine detaches the copy,
    // leaving the caller's picture unchanged.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const auto& m = m_matrix.m;
    for (int y = 0; y < out.height(); ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
        {
            const float in[4] = {qRed(line[x]) / 255.0f, qGreen(line[x]) / 255.0f, qBlue(line[x]) / 255.0f,
                                 qAlpha(line[x]) / 255.0f};
            int c[4];
            for (int k = 0; k < 4; ++k)
            {
                // Row 4 is a constant offset for the channel; the fifth column is not read.
                const float v =
                    in[0] * m[0][k] + in[1] * m[1][k] + in[2] * m[2][k] + in[3] * m[3][k] + m[4][k];
                // Rounded, then clamped: 0.5 gives 128; 1.2 gives 306, held to 255.
                c[k] = std::clamp(int(v * 255.0f + 0.5f), 0, 255);
            }
            line[x] = qRgba(c[0], c[1], c[2], c[3]);
        }
    }
    return out;
}

} // namespace Gdiplus
