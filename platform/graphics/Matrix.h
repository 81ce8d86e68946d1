#pragma once
// A 2 x 3 affine matrix in GDI+ form: a point (x, y) becomes (x m11 + y m21 + dx, x m12 + y m22 + dy).
// Operations prepend by default (the new operation acts first), as GDI+ does.

#include "platform/graphics/GdiplusTypes.h"

#include <QTransform>
#include <memory>

namespace Gdiplus
{

class Matrix
{
public:
    Matrix() = default;
    Matrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy);
    // The matrix that maps the rectangle onto the parallelogram of three points (upper-left,
    // upper-right, lower-left).
    Matrix(const RectF& rect, const PointF* dstplg);
    explicit Matrix(const QTransform& t);

    std::unique_ptr<Matrix> Clone() const { return std::make_unique<Matrix>(*this); }

    Status GetElements(REAL* m) const;
    Status SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy);
    REAL OffsetX() const { return m_e[4]; }
    REAL OffsetY() const { return m_e[5]; }
    Status Reset();

    Status Multiply(const Matrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status Translate(REAL offsetX, REAL offsetY, MatrixOrder order = MatrixOrderPrepend);
    Status Scale(REAL scaleX, REAL scaleY, MatrixOrder order = MatrixOrderPrepend);
    // Angles in degrees; positive turns clockwise on a page whose y axis points down.
    Status Rotate(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    Status RotateAt(REAL angle, const PointF& center, MatrixOrder order = MatrixOrderPrepend);
    Status Shear(REAL shearX, REAL shearY, MatrixOrder order = MatrixOrderPrepend);
    Status Invert();

    Status TransformPoints(PointF* points, int count = 1) const;
    Status TransformVectors(PointF* points, int count = 1) const;
    PointF Map(const PointF& p) const;

    bool IsInvertible() const;
    bool IsIdentity() const;
    bool Equals(const Matrix* other) const;

    QTransform ToQTransform() const;

private:
    void Combine(const Matrix& op, MatrixOrder order);

    REAL m_e[6] = {1, 0, 0, 1, 0, 0};
};

} // namespace Gdiplus
