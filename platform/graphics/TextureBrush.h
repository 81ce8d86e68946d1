#pragma once
// A texture brush: a picture tiled from the origin of the world coordinates, with a transform of its
// own applied to the tiles.

#include "platform/graphics/Brush.h"
#include "platform/graphics/Matrix.h"

#include <QImage>

namespace Gdiplus
{

class Bitmap;

class TextureBrush : public Brush
{
public:
    explicit TextureBrush(const Bitmap* image, WrapMode wrapMode = WrapModeTile);
    // The part dstRect of the picture becomes the tile.
    TextureBrush(const Bitmap* image, WrapMode wrapMode, const RectF& dstRect);

    std::unique_ptr<Brush> Clone() const override { return std::make_unique<TextureBrush>(*this); }
    BrushType GetType() const override { return BrushTypeTextureFill; }
    QBrush ToQBrush(const BrushContext& context) const override;

    WrapMode GetWrapMode() const { return m_wrapMode; }
    Status SetWrapMode(WrapMode wrapMode);
    Status GetTransform(Matrix* matrix) const;
    Status SetTransform(const Matrix* matrix);
    Status ResetTransform();
    Status MultiplyTransform(const Matrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    const QImage& TileImage() const { return m_tile; }
    bool Opaque() const override { return m_opaque; }

private:
    QImage m_tile;
    WrapMode m_wrapMode = WrapModeTile;
    Matrix m_transform;
    bool m_opaque = false;
};

} // namespace Gdiplus
