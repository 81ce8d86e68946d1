/*
 * Does set algebra on a Qt painter path plus a flag for the unbounded case. The set operations
 * meet in Combine, which settles infinite operands by the flag where it can and otherwise lets
 * Area stand in a huge finite square for them. Transform, Translate and the queries look at the
 * same flag, so the path counts only while the flag is off.
 */
#include "platform/graphics/Region.h"

#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Matrix.h"

namespace Gdiplus
{

// GDI+'s infinite region is this square.
static QPainterPath InfiniteArea()
{
    QPainterPath p;
    // The far edges lie at -4194304 + 8388608 = 4194304, so the square is centred on the origin.
    p.addRect(QRectF(-4194304.0, -4194304.0, 8388608.0, 8388608.0));
    return p;
}

Region::Region() = default;

Region::Region(const RectF& rect) : m_infinite(false)
{
    // A zero or negative side adds nothing, which leaves the region empty, not infinite.
    if (rect.Width > 0.0f && rect.Height > 0.0f)
        m_area.addRect(QRectF(rect.X, rect.Y, rect.Width, rect.Height));
}

Region::Region(const GraphicsPath* path) : m_infinite(false)
{
    // A null path also gives the empty region.
    if (path)
        m_area = path->ToQPainterPath();
}

Region::Region(const QPainterPath& area) : m_area(area), m_infinite(false) {}

Status Region::MakeInfinite()
{
    m_area = QPainterPath();
    m_infinite = true;
    return Ok;
}

Status Region::MakeEmpty()
{
    m_area = QPainterPath();
    m_infinite = false;
    return Ok;
}

Status Region::Intersect(const Region* region)
{
    return region ? Combine(*region, CombineModeIntersect) : InvalidParameter;
}

Status Region::Union(const Region* region)
{
    return region ? Combine(*region, CombineModeUnion) : InvalidParameter;
}

Status Region::Exclude(const Region* region)
{
    return region ? Combine(*region, CombineModeExclude) : InvalidParameter;
}

QPainterPath Region::Area() const
{
    return m_infinite ? InfiniteArea() : m_area;
}

Status Region::Combine(const Region& other, CombineMode mode)
{
    switch (mode)
    {
    case CombineModeReplace:
        *this = other;
        return Ok;
    case CombineModeIntersect:
        if (other.m_infinite)
            return Ok;
        // The other region is finite here, so the copy also clears the flag.
        if (m_infinite)
        {
            *this = other;
            return Ok;
        }
        m_area = m_area.intersected(other.m_area);
        return Ok;
    case CombineModeUnion:
        if (m_infinite || other.m_infinite)
            return MakeInfinite();
        m_area = m_area.united(other.m_area);
        return Ok;
    case CombineModeXor:
    {
        // Copies of both operands are taken first because each is used twice and m_area is
        // overwritten. Two infinite operands leave nothing.
        const QPainterPath a = Area(), b = other.Area();
        m_area = a.subtracted(b).united(b.subtracted(a));
        m_infinite = false;
        return Ok;
    }
    case CombineModeExclude:
        if (other.m_infinite)
            return MakeEmpty();
        // Taking a shape from an infinite region leaves the finite square with a hole. The flag
        // must go off, or the path would be ignored; x = 5000000 was inside before and is outside
        // afterwards.
        m_area = Area().subtracted(other.m_area);
        m_infinite = false;
        return Ok;
    case CombineModeComplement:
        // Exclude with the operands swapped: if this spans 0 to 10 and the other 5 to 20, 10 to 20
        // remains.
        m_area = other.Area().subtracted(Area());
        m_infinite = false;
        return Ok;
    }
    return InvalidParameter;
}

Status Region::Transform(const Matrix* matrix)
{
    if (!matrix)
        return InvalidParameter;
    if (!m_infinite)
        m_area = matrix->ToQTransform().map(m_area);
    return Ok;
}

Status Region::Translate(REAL dx, REAL dy)
{
    if (!m_infinite)
        m_area.translate(dx, dy);
    return Ok;
}

BOOL Region::IsEmpty(const Graphics*) const
{
    // A path can have elements and still cover nothing, such as a single horizontal line, whose
    // bounds have no height.
    return !m_infinite && (m_area.isEmpty() || m_area.boundingRect().isEmpty());
}

BOOL Region::IsVisible(REAL x, REAL y, const Graphics*) const
{
    return m_infinite || m_area.contains(QPointF(x, y));
}

Status Region::GetBounds(RectF* rect, const Graphics*) const
{
    if (!rect)
        return InvalidParameter;
    const QRectF r = Area().boundingRect();
    *rect = RectF(REAL(r.x()), REAL(r.y()), REAL(r.width()), REAL(r.height()));
    return Ok;
}

} // namespace Gdiplus
