/*
 * Keeps a copy of a picture, or of a part of it, as the tile and turns it into a Qt texture brush
 * on demand. The constructors fix the tile and its opacity once; the wrap mode and the transform
 * may change later and are applied in ToQBrush, so earlier Qt brushes do not follow such changes.
 * A brush constructed without a usable picture keeps a null tile and paints nothing.
 */
#include "platform/graphics/TextureBrush.h"

#include "platform/graphics/Bitmap.h"

#include <QPainter>

namespace Gdiplus
{

// The flipping wrap modes tile a picture made of the tile and its mirror images.
static QImage WrappedTile(const QImage& tile, WrapMode mode)
{
    const bool flipX = mode == WrapModeTileFlipX || mode == WrapModeTileFlipXY;
    const bool flipY = mode == WrapModeTileFlipY || mode == WrapModeTileFlipXY;
    // With no flip the tile repeats as it is, so no second picture is built.
    if (tile.isNull() || (!flipX && !flipY))
        return tile;
    const int w = tile.width(), h = tile.height();
    // Doubles only the flipped directions: a 3 by 2 tile becomes 6 by 2 when flipped in x, and its
    // row a b c becomes a b c c b a.
    QImage out(flipX ? 2 * w : w, flipY ? 2 * h : h, QImage::Format_ARGB32);
    QPainter p(&out);
    // The new image starts with undefined pixels, so the tile must replace them, alpha included,
    // instead of blending with them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, tile);
    if (flipX)
        p.drawImage(w, 0, tile.mirrored(true, false));
    if (flipY)
        p.drawImage(0, h, tile.mirrored(false, true));
    // The corner diagonal to the tile is mirrored both ways, so that it meets both neighbours
    // without a jump.
    if (flipX && flipY)
        p.drawImage(w, h, tile.mirrored(true, true));
    return out;
}

// Stops at the first pixel whose alpha is below 255. The rows are read as 32-bit QRgb words, so
// the tile must have such a format.
static bool AllOpaque(const QImage& tile)
{
    if (tile.isNull())
        return false;
    for (int y = 0; y < tile.height(); ++y)
    {
        const auto* line = reinterpret_cast<const QRgb*>(tile.constScanLine(y));
        for (int x = 0; x < tile.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

TextureBrush::TextureBrush(const Bitmap* image, WrapMode wrapMode) : m_wrapMode(wrapMode)
{
    if (!image || image->Image().isNull())
    {
        Result(InvalidParameter);
        return;
    }
    m_tile = image->Image();
    // Mirroring adds no new alpha values, so this stays true whatever wrap mode is set later.
    m_opaque = AllOpaque(m_tile);
}

TextureBrush::TextureBrush(const Bitmap* image, WrapMode wrapMode, const RectF& dstRect)
    : m_wrapMode(wrapMode)
{
    if (!image || image->Image().isNull())
    {
        Result(InvalidParameter);
        return;
    }
    // The casts drop fractions: an X of 10.9 starts at column 10.
    m_tile = image->Image().copy(int(dstRect.X), int(dstRect.Y), int(dstRect.Width), int(dstRect.Height));
    // Judged on the cut part alone, so a picture with transparency elsewhere can still give an
    // opaque brush.
    m_opaque = AllOpaque(m_tile);
}

QBrush TextureBrush::ToQBrush(const BrushContext&) const
{
    if (m_tile.isNull())
        return QBrush(Qt::NoBrush);
    // QPainter maps a brush's pattern through the brush transform and then the world transform, so the
    // tiles start at the world origin.
    QBrush brush(WrappedTile(m_tile, m_wrapMode));
    brush.setTransform(m_transform.ToQTransform());
    return brush;
}

Status TextureBrush::SetWrapMode(WrapMode wrapMode)
{
    // The stored tile is left unflipped, so modes can be switched back and forth without loss.
    m_wrapMode = wrapMode;
    return Result(Ok);
}

Status TextureBrush::GetTransform(Matrix* matrix) const
{
    if (!matrix)
        return Result(InvalidParameter);
    *matrix = m_transform;
    return Result(Ok);
}

Status TextureBrush::SetTransform(const Matrix* matrix)
{
    if (!matrix)
        return Result(InvalidParameter);
    m_transform = *matrix;
    return Result(Ok);
}

Status TextureBrush::ResetTransform()
{
    return Result(m_transform.Reset());
}

Status TextureBrush::MultiplyTransform(const Matrix* matrix, MatrixOrder order)
{
    // The order decides whether the new matrix acts before or after the present transform; the
    // matrix's own status is passed on.
    return Result(m_transform.Multiply(matrix, order));
}

Status TextureBrush::TranslateTransform(REAL dx, REAL dy, MatrixOrder order)
{
    return Result(m_transform.Translate(dx, dy, order));
}

Status TextureBrush::ScaleTransform(REAL sx, REAL sy, MatrixOrder order)
{
    return Result(m_transform.Scale(sx, sy, order));
}

Status TextureBrush::RotateTransform(REAL angle, MatrixOrder order)
{
    return Result(m_transform.Rotate(angle, order));
}

} // namespace Gdiplus
