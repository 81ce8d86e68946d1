/*
 * Affine arithmetic on six elements, with points as row vectors: x' = x * m11 + y * m21 + dx and
 * y' = x * m12 + y * m22 + dy. The operations that take a MatrixOrder build a small matrix and
 * hand it to Combine, which puts it before or after the current one. Invert, and the comparisons,
 * work on the elements directly. Failures come back as a status or false and leave the matrix
 * unchanged.
 */
#include "platform/graphics/Matrix.h"

#include <cmath>

namespace Gdiplus
{

Matrix::Matrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) : m_e{m11, m12, m21, m22, dx, dy} {}

// Maps the rectangle onto a parallelogram given by three points: the images of its top left, top
// right and bottom left corners, in that order. The fourth corner follows from them.
Matrix::Matrix(const RectF& rect, const PointF* dstplg)
{
    if (!dstplg || rect.Width == 0.0f || rect.Height == 0.0f)
        return;
    const REAL m11 = (dstplg[1].X - dstplg[0].X) / rect.Width;
    const REAL m12 = (dstplg[1].Y - dstplg[0].Y) / rect.Width;
    const REAL m21 = (dstplg[2].X - dstplg[0].X) / rect.Height;
    const REAL m22 = (dstplg[2].Y - dstplg[0].Y) / rect.Height;
    // The shift is what remains once the rectangle's corner has gone through the linear part. For
    // the rectangle (10, 20, 100, 50) and the points (0, 0), (200, 0), (0, 50), m11 is 2, m22 is 1
    // and the shift is (-20, -20), so (10, 20) lands on (0, 0).
    SetElements(m11, m12, m21, m22, dstplg[0].X - rect.X * m11 - rect.Y * m21,
                dstplg[0].Y - rect.X * m12 - rect.Y * m22);
}

Matrix::Matrix(const QTransform& t)
    : m_e{REAL(t.m11()), REAL(t.m12()), REAL(t.m21()), REAL(t.m22()), REAL(t.dx()), REAL(t.dy())}
{
}

Status Matrix::GetElements(REAL* m) const
{
    if (!m)
        return InvalidParameter;
    for (int i = 0; i < 6; ++i)
        m[i] = m_e[i];
    return Ok;
}

Status Matrix::SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy)
{
    m_e[0] = m11;
    m_e[1] = m12;
    m_e[2] = m21;
    m_e[3] = m22;
    m_e[4] = dx;
    m_e[5] = dy;
    return Ok;
}

Status Matrix::Reset()
{
    return SetElements(1, 0, 0, 1, 0, 0);
}

// Product a x b in the row-vector convention: a acts first.
static void Product(const REAL* a, const REAL* b, REAL* out)
{
    // Worked out in full before out is written, because Combine passes m_e both as a factor and as
    // the result.
    const REAL r[6] = {a[0] * b[0] + a[1] * b[2],        a[0] * b[1] + a[1] * b[3],
                       a[2] * b[0] + a[3] * b[2],        a[2] * b[1] + a[3] * b[3],
                       a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
    for (int i = 0; i < 6; ++i)
        out[i] = r[i];
}

// Append lets op act after the current matrix; any other order value lets it act first.
void Matrix::Combine(const Matrix& op, MatrixOrder order)
{
    if (order == MatrixOrderAppend)
        Product(m_e, op.m_e, m_e);
    else
        Product(op.m_e, m_e, m_e);
}

Status Matrix::Multiply(const Matrix* matrix, MatrixOrder order)
{
    if (!matrix)
        return InvalidParameter;
    Combine(*matrix, order);
    return Ok;
}

Status Matrix::Translate(REAL offsetX, REAL offsetY, MatrixOrder order)
{
    Combine(Matrix(1, 0, 0, 1, offsetX, offsetY), order);
    return Ok;
}

Status Matrix::Scale(REAL scaleX, REAL scaleY, MatrixOrder order)
{
    Combine(Matrix(scaleX, 0, 0, scaleY, 0, 0), order);
    return Ok;
}

// The angle is in degrees. A positive one turns the x axis towards the y axis, which is clockwise
// where y points down.
Status Matrix::Rotate(REAL angle, MatrixOrder order)
{
    const double radians = double(angle) * 3.14159265358979323846 / 180.0;
    const REAL c = REAL(std::cos(radians));
    const REAL s = REAL(std::sin(radians));
    Combine(Matrix(c, s, -s, c, 0, 0), order);
    return Ok;
}

Status Matrix::RotateAt(REAL angle, const PointF& center, MatrixOrder order)
{
    // The turn about the centre as one operation: move the centre to the origin, turn, move back.
    Matrix op(1, 0, 0, 1, -center.X, -center.Y);
    // These steps are appended whatever order the caller asked for, so that they run as written;
    // order only places the finished turn.
    op.Rotate(angle, MatrixOrderAppend);
    op.Translate(center.X, center.Y, MatrixOrderAppend);
    Combine(op, order);
    return Ok;
}

// shearX moves x in proportion to y, hence its place as m21: Shear(0.5, 0) takes (0, 10) to (5,
// 10).
Status Matrix::Shear(REAL shearX, REAL shearY, MatrixOrder order)
{
    Combine(Matrix(1, shearY, shearX, 1, 0, 0), order);
    return Ok;
}

// Widened to double before multiplying, so products of large REAL elements do not overflow.
static double Determinant(const REAL* e)
{
    return double(e[0]) * e[3] - double(e[1]) * e[2];
}

// The limit is absolute, so a very small scale counts as singular too: 1e-7 both ways gives a
// determinant of 1e-14. Infinite and NaN determinants are refused as well.
bool Matrix::IsInvertible() const
{
    const double det = Determinant(m_e);
    return std::isfinite(det) && std::fabs(det) > 1e-12;
}

Status Matrix::Invert()
{
    if (!IsInvertible())
        return InvalidParameter;
    const double det = Determinant(m_e);
    const double a = m_e[3] / det, b = -m_e[1] / det, c = -m_e[2] / det, d = m_e[0] / det;
    // The inverse's shift is the old shift taken through the inverted linear part and negated.
    // With a scale of 2 and a shift of 10, a is 0.5 and dx is -5, so 30 goes back to 10.
    const double dx = -(m_e[4] * a + m_e[5] * c), dy = -(m_e[4] * b + m_e[5] * d);
    return SetElements(REAL(a), REAL(b), REAL(c), REAL(d), REAL(dx), REAL(dy));
}

PointF Matrix::Map(const PointF& p) const
{
    return PointF(p.X * m_e[0] + p.Y * m_e[2] + m_e[4], p.X * m_e[1] + p.Y * m_e[3] + m_e[5]);
}

Status Matrix::TransformPoints(PointF* points, int count) const
{
    if (!points || count < 0)
        return InvalidParameter;
    for (int i = 0; i < count; ++i)
        points[i] = Map(points[i]);
    return Ok;
}

// For directions and distances: the linear part applies and the shift is left out, unlike in
// TransformPoints.
Status Matrix::TransformVectors(PointF* points, int count) const
{
    if (!points || count < 0)
        return InvalidParameter;
    for (int i = 0; i < count; ++i)
    {
        const PointF p = points[i];
        points[i] = PointF(p.X * m_e[0] + p.Y * m_e[2], p.X * m_e[1] + p.Y * m_e[3]);
    }
    return Ok;
}

// An exact comparison: a full turn by Rotate(360) can leave a tiny sine behind and fail it.
bool Matrix::IsIdentity() const
{
    return m_e[0] == 1 && m_e[1] == 0 && m_e[2] == 0 && m_e[3] == 1 && m_e[4] == 0 && m_e[5] == 0;
}

// Exact as well, element by element; a matrix holding a NaN does not even equal itself.
bool Matrix::Equals(const Matrix* other) const
{
    if (!other)
        return false;
    for (int i = 0; i < 6; ++i)
        if (m_e[i] != other->m_e[i])
            return false;
    return true;
}

// QTransform uses the same row-vector layout, so the elements go over without transposing.
QTransform Matrix::ToQTransform() const
{
    return QTransform(m_e[0], m_e[1], m_e[2], m_e[3], m_e[4], m_e[5]);
}

} // namespace Gdiplus
