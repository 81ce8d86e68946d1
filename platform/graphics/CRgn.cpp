/*
 * Builds hit-test regions as painter paths and combines, moves and queries them. An operation that
 * changes a region puts another Shape into m_shape, so copies of a CRgn can share one and stay
 * unaffected. A region without a shape is invalid, which differs from an empty region, whose shape
 * holds an empty path. CombineRgn and GetRgnBox classify the area through KindOf.
 */
#include "platform/graphics/CRgn.h"

#include <QPainterPath>
#include <QPolygonF>

// The region's area as a path; membership of a unit square is decided at its centre.
struct CRgn::Shape
{
    QPainterPath Area;
};

static std::shared_ptr<const CRgn::Shape> MakeShape(QPainterPath area)
{
    return std::make_shared<const CRgn::Shape>(CRgn::Shape{std::move(area)});
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    QPainterPath p;
    // The corners may come in any order; a rectangle with no width or height leaves the path
    // empty, yet the region is valid.
    const QRectF r = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
    if (!r.isEmpty())
        p.addRect(r);
    m_shape = MakeShape(p);
    return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* rect)
{
    if (!rect)
        return FALSE;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int polyFillMode)
{
    if (!points || count < 2)
        return FALSE;
    QPolygonF polygon;
    for (int i = 0; i < count; ++i)
        polygon << QPointF(points[i].x, points[i].y);
    QPainterPath p;
    p.addPolygon(polygon);
    p.closeSubpath();
    p.setFillRule(polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    m_shape = MakeShape(p);
    return TRUE;
}

BOOL CRgn::CreateEllipticRgn(int left, int top, int right, int bottom)
{
    QPainterPath p;
    p.addEllipse(QRectF(QPointF(left, top), QPointF(right, bottom)).normalized());
    m_shape = MakeShape(p);
    return TRUE;
}

static int KindOf(const QPainterPath& area)
{
    if (area.isEmpty() || area.boundingRect().isEmpty())
        return NULLREGION;
    // addRect records one move and four lines, five elements, so a plain rectangle is simple; an
    // ellipse takes thirteen.
    return area.elementCount() == 5 && area.boundingRect() == area.controlPointRect() ? SIMPLEREGION
                                                                                      : COMPLEXREGION;
}

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int combineMode)
{
    if (!a || !a->m_shape)
        return ERROR;
    if (combineMode == RGN_COPY)
    {
        m_shape = a->m_shape;
        return KindOf(m_shape->Area);
    }
    if (!b || !b->m_shape)
        return ERROR;
    // The result is built in a local path before m_shape is replaced, so this region may also be a
    // or b.
    const QPainterPath& pa = a->m_shape->Area;
    const QPainterPath& pb = b->m_shape->Area;
    QPainterPath result;
    switch (combineMode)
    {
    case RGN_AND:
        result = pa.intersected(pb);
        break;
    case RGN_OR:
        result = pa.united(pb);
        break;
    case RGN_XOR:
        result = pa.subtracted(pb).united(pb.subtracted(pa));
        break;
    case RGN_DIFF:
        result = pa.subtracted(pb);
        break;
    default:
        return ERROR;
    }
    m_shape = MakeShape(result);
    return KindOf(result);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    if (!m_shape)
        return FALSE;
    // For a rectangle from 0 to 10, x = 9 is tested at 9.5 and lies inside, x = 10 at 10.5 and
    // lies outside.
    return m_shape->Area.contains(QPointF(x + 0.5, y + 0.5)) ? TRUE : FALSE;
}

int CRgn::GetRgnBox(RECT* rect) const
{
    if (!rect || !m_shape)
        return ERROR;
    // toAlignedRect widens to whole units. QRect::right() is left + width - 1, so the exclusive
    // edge is added up instead: left 2, width 5 gives 7.
    const QRect r = m_shape->Area.boundingRect().toAlignedRect();
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return KindOf(m_shape->Area);
}

void CRgn::OffsetRgn(int dx, int dy)
{
    if (m_shape)
        m_shape = MakeShape(m_shape->Area.translated(dx, dy));
}

QPainterPath CRgn::Area() const
{
    return m_shape ? m_shape->Area : QPainterPath();
}
