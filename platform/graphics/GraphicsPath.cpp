/*
 * Stores a path as two parallel arrays, one of points and one of type bytes, where a type names
 * the segment that ends at its point and a flag on a figure's last point marks it closed. Lines,
 * Beziers and arcs enter through BeginSegment, which consults m_newFigure to start a figure or
 * join the open one; polygons and ellipses write their own start point instead. Flattening,
 * widening, outlining, bounds and hit tests convert to a QPainterPath, let Qt or the pen do the
 * geometry, and where the path itself changes, read the result back with SetFromQPainterPath. The
 * arrays must stay equal in length, and Bezier points must come in threes after a start point,
 * because the conversion to Qt walks them that way.
 */
#include "platform/graphics/GraphicsPath.h"

#include "platform/graphics/Matrix.h"
#include "platform/graphics/Pen.h"

#include <algorithm>
#include <cmath>

namespace Gdiplus
{

GraphicsPath::GraphicsPath(FillMode fillMode) : m_fillMode(fillMode) {}

GraphicsPath::GraphicsPath(const PointF* points, const BYTE* types, int count, FillMode fillMode)
    : m_fillMode(fillMode)
{
    // Null arrays or a count of zero or less leave the path empty, with the next segment starting
    // a figure.
    if (!points || !types || count <= 0)
        return;
    m_points.assign(points, points + count);
    m_types.assign(types, types + count);
    // A path has to begin with a start point, so the first type is forced to one while its flag
    // bits are kept.
    m_types[0] = (m_types[0] & ~PathPointTypePathTypeMask) | PathPointTypeStart;
    // If the last point closes its figure, the next segment starts a new one; otherwise that last
    // figure stays open and can be continued.
    m_newFigure = (m_types.back() & PathPointTypeCloseSubpath) != 0;
}

Status GraphicsPath::Reset()
{
    m_points.clear();
    m_types.clear();
    // The fill mode goes back to alternate too, even if the path was constructed with winding.
    m_fillMode = FillModeAlternate;
    m_newFigure = true;
    return Result(Ok);
}

Status GraphicsPath::SetFillMode(FillMode fillMode)
{
    // A value other than winding is stored as alternate, so the field holds one of these two.
    m_fillMode = fillMode == FillModeWinding ? FillModeWinding : FillModeAlternate;
    return Result(Ok);
}

Status GraphicsPath::StartFigure()
{
    // The previous figure gets no close flag: it stays open in the data but can no longer be
    // continued.
    m_newFigure = true;
    return Result(Ok);
}

Status GraphicsPath::CloseFigure()
{
    // The flag is set only while a figure is open, so calling this twice, or on an empty path,
    // changes no point.
    if (!m_points.empty() && !m_newFigure)
        m_types.back() |= PathPointTypeCloseSubpath;
    m_newFigure = true;
    return Result(Ok);
}

Status GraphicsPath::CloseAllFigures()
{
    // A figure ends where the next point is a start or the array runs out. For start, line, line,
    // start, line, the points at index 2 and 4 get the flag. Figures already closed are
    // unaffected.
    for (size_t i = 0; i < m_types.size(); ++i)
        if (i + 1 == m_types.size() || (m_types[i + 1] & PathPointTypePathTypeMask) == PathPointTypeStart)
            m_types[i] |= PathPointTypeCloseSubpath;
    m_newFigure = true;
    return Result(Ok);
}

void GraphicsPath::BeginSegment(const PointF& p)
{
    if (m_newFigure || m_points.empty())
    {
        m_points.push_back(p);
        m_types.push_back(PathPointTypeStart);
        m_newFigure = false;
        return;
    }
    // An open figure continues: a line joins its end to the new start unless they coincide.
    if (!(m_points.back() == p))
    {
        // With an open figure ending at (10,0), adding a line from (10,0) to (20,0) appends one
        // point, while a line from (12,0) to (20,0) appends two, the first being this joining
        // point.
        m_points.push_back(p);
        m_types.push_back(PathPointTypeLine);
    }
}

Status GraphicsPath::AddLine(const PointF& pt1, const PointF& pt2)
{
    const PointF pts[2] = {pt1, pt2};
    return AddLines(pts, 2);
}

Status GraphicsPath::AddLines(const PointF* points, int count)
{
    // A single point is accepted: it starts a figure or extends the open one by the joining line.
    if (!points || count <= 0)
        return Result(InvalidParameter);
    BeginSegment(points[0]);
    for (int i = 1; i < count; ++i)
    {
        m_points.push_back(points[i]);
        m_types.push_back(PathPointTypeLine);
    }
    return Result(Ok);
}

Status GraphicsPath::AddBezier(const PointF& pt1, const PointF& pt2, const PointF& pt3, const PointF& pt4)
{
    const PointF pts[4] = {pt1, pt2, pt3, pt4};
    return AddBeziers(pts, 4);
}

Status GraphicsPath::AddBezier(REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4)
{
    return AddBezier(PointF(x1, y1), PointF(x2, y2), PointF(x3, y3), PointF(x4, y4));
}

Status GraphicsPath::AddBeziers(const PointF* points, int count)
{
    // One start point plus three per curve: counts of 4, 7 and 10 pass, 5 and 6 are refused before
    // anything is appended.
    if (!points || count < 4 || (count - 1) % 3 != 0)
        return Result(InvalidParameter);
    // If the start point is joined to an open figure it is typed as a line, so the Bezier points
    // after it still form whole groups of three.
    BeginSegment(points[0]);
    for (int i = 1; i < count; ++i)
    {
        m_points.push_back(points[i]);
        m_types.push_back(PathPointTypeBezier);
    }
    return Result(Ok);
}

// Cubic pieces of at most a quarter turn. Angles are measured on the ellipse (the direction from the
// centre), so they are turned into the parameter of the ellipse before the control points are made.
void GraphicsPath::AppendArcBeziers(const RectF& rect, REAL startAngle, REAL sweepAngle, bool startsWithLine)
{
    // Half sizes and centre are computed in double; the results are narrowed to REAL only when
    // points are made.
    const double rx = rect.Width / 2.0, ry = rect.Height / 2.0;
    const double cx = rect.X + rx, cy = rect.Y + ry;
    const double degrees = 3.14159265358979323846 / 180.0;
    auto parameter = [&](double angle)
    {
        // The ellipse's own parameter for a direction angle, kept in the same turn as the angle.
        const double a = angle * degrees;
        // Scaling by the opposite radii turns a direction into the parameter. With rx 2, ry 1 and
        // 45 degrees, atan2(2, 1) gives about 63.4 degrees, and the point there, about (0.894,
        // 0.894) from the centre, does lie in the 45 degree direction. On a circle both angles are
        // equal.
        const double t = std::atan2(rx * std::sin(a), ry * std::cos(a));
        // atan2 returns values within half a turn of zero, so whole turns are added back: 270
        // degrees comes out as -90, and (270 + 90) / 360 rounds to one turn, giving 270 again.
        return t + std::round((a - t) / (2 * 3.14159265358979323846)) * 2 * 3.14159265358979323846;
    };
    // More than a full turn would only retrace the ellipse, so the sweep is limited to one turn
    // either way, which means at most four pieces.
    double sweep = std::clamp(double(sweepAngle), -360.0, 360.0);
    // A sweep of 90 gives one piece and 100 gives two of 50 degrees each. The tiny subtraction
    // stops rounding noise just above a whole number from adding another piece.
    const int pieces = std::max(1, int(std::ceil(std::fabs(sweep) / 90.0 - 1e-9)));
    const double step = sweep / pieces;
    auto point = [&](double t) { return PointF(REAL(cx + rx * std::cos(t)), REAL(cy + ry * std::sin(t))); };
    for (int k = 0; k < pieces; ++k)
    {
        const double a0 = startAngle + step * k, a1 = startAngle + step * (k + 1);
        double t0 = parameter(a0), t1 = parameter(a1);
        // Keep the piece turning the same way as the sweep.
        if (step > 0 && t1 < t0)
            t1 += 2 * 3.14159265358979323846;
        if (step < 0 && t1 > t0)
            t1 -= 2 * 3.14159265358979323846;
        const double d = t1 - t0;
        // The usual handle length for a cubic that follows an arc: a quarter turn gives about
        // 0.5523 of the radius. A negative sweep makes d and f negative, which turns the handles
        // the other way.
        const double f = 4.0 / 3.0 * std::tan(d / 4.0);
        const PointF p0 = point(t0), p3 = point(t1);
        // The tangent at parameter t is (-rx sin t, ry cos t). The first handle goes forward along
        // it from p0, the second goes back along it from p3, so neighbouring pieces meet smoothly.
        const PointF p1(REAL(p0.X - f * rx * std::sin(t0)), REAL(p0.Y + f * ry * std::cos(t0)));
        const PointF p2(REAL(p3.X + f * rx * std::sin(t1)), REAL(p3.Y - f * ry * std::cos(t1)));
        // Only the first piece writes its start point; each later piece begins at the end point
        // the previous one appended.
        if (k == 0)
        {
            if (startsWithLine)
                BeginSegment(p0);
            else
            {
                // Written directly for a closed shape, so that no line can join it to an earlier
                // figure.
                m_points.push_back(p0);
                m_types.push_back(PathPointTypeStart);
                m_newFigure = false;
            }
        }
        // Both handles and then the end point, the group of three that ToQPainterPath consumes at
        // once.
        for (const PointF& p : {p1, p2, p3})
        {
            m_points.push_back(p);
            m_types.push_back(PathPointTypeBezier);
        }
    }
}

Status GraphicsPath::AddArc(const RectF& rect, REAL startAngle, REAL sweepAngle)
{
    // The negated comparisons also refuse a NaN width or height, which a plain test for zero or
    // less would let through.
    if (!(rect.Width > 0.0f) || !(rect.Height > 0.0f) || !std::isfinite(startAngle) ||
        !std::isfinite(sweepAngle))
        return Result(InvalidParameter);
    // A zero sweep succeeds without adding a point, so an open figure isn't even joined to where
    // the arc would start.
    if (sweepAngle == 0.0f)
        return Result(Ok);
    AppendArcBeziers(rect, startAngle, sweepAngle, true);
    return Result(Ok);
}

Status GraphicsPath::AddArc(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle)
{
    return AddArc(RectF(x, y, width, height), startAngle, sweepAngle);
}

Status GraphicsPath::AddPie(const RectF& rect, REAL startAngle, REAL sweepAngle)
{
    if (!(rect.Width > 0.0f) || !(rect.Height > 0.0f) || !std::isfinite(startAngle) ||
        !std::isfinite(sweepAngle))
        return Result(InvalidParameter);
    m_newFigure = true;
    const PointF centre(rect.X + rect.Width / 2, rect.Y + rect.Height / 2);
    // The centre is pushed directly as a start point, so a pie doesn't connect to a figure left
    // open before it.
    m_points.push_back(centre);
    m_types.push_back(PathPointTypeStart);
    // With the figure now open, the arc's BeginSegment draws the first straight edge from the
    // centre to the arc's start.
    m_newFigure = false;
    // A zero sweep leaves a closed figure made of the centre alone.
    if (sweepAngle != 0.0f)
        AppendArcBeziers(rect, startAngle, sweepAngle, true);
    // The second straight edge isn't stored as a point; the close flag stands for the line from
    // the arc's end back to the centre.
    m_types.back() |= PathPointTypeCloseSubpath;
    m_newFigure = true;
    return Result(Ok);
}

Status GraphicsPath::AddPie(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle)
{
    return AddPie(RectF(x, y, width, height), startAngle, sweepAngle);
}

Status GraphicsPath::AddPolygon(const PointF* points, int count)
{
    if (!points || count < 3)
        return Result(InvalidParameter);
    // BeginSegment is bypassed on purpose of the figure rules: a polygon is its own figure, and
    // one left open before it stays unclosed and unjoined.
    m_points.push_back(points[0]);
    m_types.push_back(PathPointTypeStart);
    for (int i = 1; i < count; ++i)
    {
        m_points.push_back(points[i]);
        m_types.push_back(PathPointTypeLine);
    }
    m_types.back() |= PathPointTypeCloseSubpath;
    m_newFigure = true;
    return Result(Ok);
}

Status GraphicsPath::AddRectangle(const RectF& rect)
{
    // Only an exact zero adds nothing. Negative sizes are accepted, and if just one of them is
    // negative the corners run in the opposite direction, which matters under the winding rule.
    if (rect.Width == 0.0f || rect.Height == 0.0f)
        return Result(Ok);
    const PointF pts[4] = {{rect.X, rect.Y},
                           {rect.X + rect.Width, rect.Y},
                           {rect.X + rect.Width, rect.Y + rect.Height},
                           {rect.X, rect.Y + rect.Height}};
    return AddPolygon(pts, 4);
}

Status GraphicsPath::AddRectangles(const RectF* rects, int count)
{
    if (!rects || count <= 0)
        return Result(InvalidParameter);
    // Rectangles of zero width or height are skipped one by one; the others are still added.
    for (int i = 0; i < count; ++i)
        AddRectangle(rects[i]);
    return Result(Ok);
}

Status GraphicsPath::AddEllipse(const RectF& rect)
{
    if (rect.Width == 0.0f || rect.Height == 0.0f)
        return Result(Ok);
    m_newFigure = true;
    // A full turn from the rightmost point makes four quarter pieces, 13 points in all. The last
    // one coincides with the start but is kept, because the final curve needs its end point.
    AppendArcBeziers(rect, 0.0f, 360.0f, false);
    m_types.back() |= PathPointTypeCloseSubpath;
    m_newFigure = true;
    return Result(Ok);
}

Status GraphicsPath::AddPath(const GraphicsPath* addingPath, BOOL connect)
{
    if (!addingPath)
        return Result(InvalidParameter);
    if (addingPath->m_points.empty())
        return Result(Ok);
    // Working on copies allows a path to be added to itself, where inserting from the vector being
    // grown would be invalid, and lets the first type be changed without touching the source.
    std::vector<PointF> points = addingPath->m_points;
    std::vector<BYTE> types = addingPath->m_types;
    // Connecting needs an open figure to connect to; without one the added figures go in
    // unchanged.
    const bool canConnect = connect && !m_newFigure && !m_points.empty();
    size_t first = 0;
    if (canConnect)
    {
        // The first figure of the added path continues the open figure with a line.
        if (m_points.back() == points[0])
            first = 1;
        else
            types[0] = (types[0] & PathPointTypeCloseSubpath) | PathPointTypeLine;
    }
    // When the two ends coincide, first is 1 and the duplicate start point is left out of both
    // arrays alike.
    m_points.insert(m_points.end(), points.begin() + long(first), points.end());
    m_types.insert(m_types.end(), types.begin() + long(first), types.end());
    // If the added path ends in an open figure, later segments continue that figure.
    m_newFigure = (m_types.back() & PathPointTypeCloseSubpath) != 0;
    return Result(Ok);
}

Status GraphicsPath::Transform(const Matrix* matrix)
{
    // A null matrix leaves the points alone and still succeeds, which Flatten, Widen, Outline and
    // GetBounds rely on. Types need no change, since an affine map of a Bezier is the Bezier of
    // the mapped points.
    if (matrix)
        matrix->TransformPoints(m_points.data(), int(m_points.size()));
    return Result(Ok);
}

QPainterPath GraphicsPath::ToQPainterPath() const
{
    QPainterPath path;
    path.setFillRule(m_fillMode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
    const size_t n = m_points.size();
    for (size_t i = 0; i < n; ++i)
    {
        const BYTE type = m_types[i] & PathPointTypePathTypeMask;
        const QPointF p(m_points[i].X, m_points[i].Y);
        if (type == PathPointTypeStart)
            path.moveTo(p);
        else if (type == PathPointTypeBezier && i + 2 < n)
        {
            // A Bezier point without two more points after it can't form a curve and falls through
            // to the straight line below.
            path.cubicTo(p, QPointF(m_points[i + 1].X, m_points[i + 1].Y),
                         QPointF(m_points[i + 2].X, m_points[i + 2].Y));
            // Moves i to the curve's end point, so the close test below reads the flag of that
            // point and not of the first handle.
            i += 2;
        }
        else
            path.lineTo(p);
        if (m_types[i] & PathPointTypeCloseSubpath)
            path.closeSubpath();
    }
    return path;
}

void GraphicsPath::SetFromQPainterPath(const QPainterPath& path)
{
    // The old content goes first, but the fill mode is not taken from the QPainterPath; callers
    // that need a certain mode set it themselves.
    m_points.clear();
    m_types.clear();
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i)
    {
        const QPainterPath::Element e = path.elementAt(i);
        const PointF p(REAL(e.x), REAL(e.y));
        if (e.type == QPainterPath::MoveToElement)
        {
            // A closed subpath ends back on its start point; GDI+ marks the close instead.
            m_points.push_back(p);
            m_types.push_back(PathPointTypeStart);
            continue;
        }
        // Qt marks a curve's first handle and its two following points with different element
        // types; both become Bezier points here.
        const BYTE type = e.type == QPainterPath::LineToElement ? PathPointTypeLine : PathPointTypeBezier;
        m_points.push_back(p);
        m_types.push_back(type);
    }
    // Mark figures that end on their start point as closed and drop the repeated point of a line.
    size_t start = 0;
    std::vector<PointF> points;
    std::vector<BYTE> types;
    for (size_t i = 0; i < m_points.size(); ++i)
    {
        // No flags have been set in m_types yet, so comparing the whole byte with the start type
        // is enough.
        const bool last = i + 1 == m_points.size() || m_types[i + 1] == PathPointTypeStart;
        // An index into the output vector, not into m_points, because the two drift apart once a
        // repeated point has been dropped.
        if (m_types[i] == PathPointTypeStart)
            start = points.size();
        if (last && i > 0 && m_types[i] != PathPointTypeStart && m_points[i] == points[start])
        {
            if (m_types[i] == PathPointTypeLine)
            {
                // The flag moves to the point before the dropped one. A Qt rectangle (0,0),
                // (10,0), (10,10), (0,10), (0,0) becomes four points with (0,10) marked closed.
                types.back() |= PathPointTypeCloseSubpath;
                continue;
            }
            // A curve's end point has to stay even when it repeats the start, or its group of
            // three would be broken.
            points.push_back(m_points[i]);
            types.push_back(m_types[i] | PathPointTypeCloseSubpath);
            continue;
        }
        points.push_back(m_points[i]);
        types.push_back(m_types[i]);
    }
    // A figure of a single point is dropped.
    m_points.clear();
    m_types.clear();
    for (size_t i = 0; i < points.size(); ++i)
    {
        const bool single =
            types[i] == PathPointTypeStart &&
            (i + 1 == points.size() || (types[i + 1] & PathPointTypePathTypeMask) == PathPointTypeStart);
        if (single)
            continue;
        m_points.push_back(points[i]);
        m_types.push_back(types[i]);
    }
    // Even if the last figure read is open, the next segment starts a new one.
    m_newFigure = true;
}

// Straight pieces of a path: each figure as a polygon, curves split until they lie within flatness.
static QPainterPath FlattenPath(const QPainterPath& path, REAL flatness)
{
    // The lower limit keeps the division below finite when flatness is zero or negative.
    const double tolerance = std::max(double(flatness), 0.001);
    QPainterPath out;
    out.setFillRule(path.fillRule());
    QPointF current;
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i)
    {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type == QPainterPath::MoveToElement)
        {
            current = QPointF(e.x, e.y);
            out.moveTo(current);
        }
        else if (e.type == QPainterPath::LineToElement)
        {
            current = QPointF(e.x, e.y);
            // A closing edge is an ordinary line back to the start here, so closure survives as
            // geometry and SetFromQPainterPath turns it into the flag again.
            out.lineTo(current);
        }
        else if (e.type == QPainterPath::CurveToElement && i + 2 < n)
        {
            const QPointF p0 = current, p1(e.x, e.y), p2(path.elementAt(i + 1).x, path.elementAt(i + 1).y),
                          p3(path.elementAt(i + 2).x, path.elementAt(i + 2).y);
            // The distance of the control points from the chord bounds the curve's deviation.
            const double dd =
                std::max(QLineF(p0, p1).length() + QLineF(p1, p2).length() + QLineF(p2, p3).length(), 1e-9);
            // Clamped before the conversion: far-off or non-finite control points give any quotient.
            const double wanted = std::ceil(std::sqrt(dd / tolerance) * 0.75);
            // Handle lengths adding up to 100 with a tolerance of 0.25 give sqrt(400) * 0.75, so
            // 15 pieces. NaN is tested first because clamping would pass it on to the integer
            // conversion.
            const int pieces = std::isnan(wanted) ? 1 : int(std::clamp(wanted, 1.0, 1000.0));
            for (int k = 1; k <= pieces; ++k)
            {
                const double t = double(k) / pieces, u = 1 - t;
                // The cubic evaluated at t. On the last step u is 0, so the polyline ends exactly
                // on p3 and a closed curve still meets its start.
                out.lineTo(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
            }
            current = p3;
            // Skips the curve's two remaining elements, which were read above.
            i += 2;
        }
    }
    return out;
}

Status GraphicsPath::Flatten(const Matrix* matrix, REAL flatness)
{
    // The matrix comes first, so flatness is measured in the transformed units.
    Transform(matrix);
    // Keep the close flags: flatten figure by figure through the Qt path, which keeps them.
    const FillMode mode = m_fillMode;
    SetFromQPainterPath(FlattenPath(ToQPainterPath(), flatness));
    m_fillMode = mode;
    return Result(Ok);
}

Status GraphicsPath::Widen(const Pen* pen, const Matrix* matrix, REAL flatness)
{
    // Checked before the transform, so a refused call leaves the points as they were.
    if (!pen)
        return Result(InvalidParameter);
    // The path is transformed before it is stroked, so the matrix moves the line being followed
    // but doesn't scale the pen's width.
    Transform(matrix);
    const QPainterPath stroke = pen->Stroke(ToQPainterPath());
    SetFromQPainterPath(FlattenPath(stroke, flatness));
    // A stroke's outline can overlap itself; under the alternate rule the doubly covered spots
    // would become holes.
    m_fillMode = FillModeWinding;
    return Result(Ok);
}

// The polygons of path without those whose points all lie on one horizontal or vertical line: they enclose
// nothing, so the filled area is the same, but many edges overlapping on one line take the path simplifier
// minutes or its whole stack (a damaged outline of flat design size).
static QPainterPath WithoutFlatFigures(const QPainterPath& polygons)
{
    QPainterPath out;
    out.setFillRule(polygons.fillRule());
    const int n = polygons.elementCount();
    for (int start = 0; start < n;)
    {
        // Elements from start up to end form one figure: a move and everything before the next
        // move.
        int end = start + 1;
        while (end < n && polygons.elementAt(end).type != QPainterPath::MoveToElement)
            ++end;
        const QPainterPath::Element first = polygons.elementAt(start);
        bool acrossX = false, acrossY = false;
        for (int i = start + 1; i < end; ++i)
        {
            // The comparison is exact. (0,5), (10,5), (3,5) never leaves its y and is dropped,
            // while a slanted line such as (0,0), (10,10) varies in both directions and is kept.
            acrossX = acrossX || polygons.elementAt(i).x != first.x;
            acrossY = acrossY || polygons.elementAt(i).y != first.y;
        }
        if (acrossX && acrossY)
        {
            out.moveTo(first.x, first.y);
            // Each element is copied as a line, so the input must already be flattened; curve
            // handles would turn into corners.
            for (int i = start + 1; i < end; ++i)
                out.lineTo(polygons.elementAt(i).x, polygons.elementAt(i).y);
        }
        start = end;
    }
    return out;
}

Status GraphicsPath::Outline(const Matrix* matrix, REAL flatness)
{
    Transform(matrix);
    // The order matters: curves must be flattened before flat figures can be recognised, and those
    // must be gone before simplified() runs.
    QPainterPath path = WithoutFlatFigures(FlattenPath(ToQPainterPath(), flatness));
    // Set after the filtering, which copies the path's own rule. Overlapping figures that run the
    // same way thus merge, even if the path was in alternate mode.
    path.setFillRule(Qt::WindingFill);
    SetFromQPainterPath(path.simplified());
    m_fillMode = FillModeWinding;
    return Result(Ok);
}

Status GraphicsPath::Reverse()
{
    const size_t n = m_points.size();
    if (n == 0)
        return Result(Ok);
    // Figures in reverse order, each one's points reversed; a point's type names the segment ending
    // at it, so the reversed point takes the type of the point after it in the old order.
    std::vector<PointF> points;
    std::vector<BYTE> types;
    size_t end = n;
    while (end > 0)
    {
        size_t start = end - 1;
        // Walks back from the figure's last point to its start point.
        while (start > 0 && (m_types[start] & PathPointTypePathTypeMask) != PathPointTypeStart)
            --start;
        const bool closed = (m_types[end - 1] & PathPointTypeCloseSubpath) != 0;
        for (size_t i = end; i-- > start;)
        {
            points.push_back(m_points[i]);
            if (i == end - 1)
                types.push_back(PathPointTypeStart);
            else
                types.push_back(m_types[i + 1] & PathPointTypePathTypeMask);
        }
        // The flag belongs on a figure's last point, which is now the old start point; the masking
        // above removed it from its former place.
        if (closed)
            types.back() |= PathPointTypeCloseSubpath;
        end = start;
    }
    m_points.swap(points);
    m_types.swap(types);
    return Result(Ok);
}

Status GraphicsPath::GetBounds(RectF* bounds, const Matrix* matrix, const Pen* pen) const
{
    if (!bounds)
        return Result(InvalidParameter);
    // An empty path has an all-zero rectangle as its bounds, with or without a pen, and this
    // counts as success.
    if (m_points.empty())
    {
        *bounds = RectF();
        return Result(Ok);
    }
    // The matrix is applied to a copy, so the path itself does not move.
    GraphicsPath copy(*this);
    copy.Transform(matrix);
    QPainterPath path = copy.ToQPainterPath();
    // Qt's boundingRect follows the curves themselves; handles lying outside them don't enlarge
    // it.
    QRectF r = path.boundingRect();
    if (pen)
    {
        // What the pen paints: its outline, joins and miters included, around the transformed path.
        const QRectF stroke = pen->Stroke(path).boundingRect();
        r = r.united(stroke);
    }
    *bounds = RectF(REAL(r.x()), REAL(r.y()), REAL(r.width()), REAL(r.height()));
    return Result(Ok);
}

BOOL GraphicsPath::IsVisible(REAL x, REAL y, const Graphics*) const
{
    // Tested in the path's own coordinates. The Graphics argument is unused, so its transform and
    // clip have no influence.
    return ToQPainterPath().contains(QPointF(x, y)) ? TRUE : FALSE;
}

BOOL GraphicsPath::IsOutlineVisible(REAL x, REAL y, const Pen* pen, const Graphics*) const
{
    if (!pen)
        return FALSE;
    QPainterPath stroke = pen->Stroke(ToQPainterPath());
    // The winding rule counts places where the stroke overlaps itself as painted, as Widen does.
    stroke.setFillRule(Qt::WindingFill);
    return stroke.contains(QPointF(x, y)) ? TRUE : FALSE;
}

Status GraphicsPath::GetPathPoints(PointF* points, int count) const
{
    // The count is in points and may exceed the path's; the surplus entries are left untouched. A
    // null buffer is reported as too small.
    if (!points || count < int(m_points.size()))
        return Result(InsufficientBuffer);
    std::copy(m_points.begin(), m_points.end(), points);
    return Result(Ok);
}

Status GraphicsPath::GetPathTypes(BYTE* types, int count) const
{
    // The same rule as for the points; entry i describes the point at index i.
    if (!types || count < int(m_types.size()))
        return Result(InsufficientBuffer);
    std::copy(m_types.begin(), m_types.end(), types);
    return Result(Ok);
}

Status GraphicsPath::GetLastPoint(PointF* lastPoint) const
{
    // An empty path has no last point, so it fails like a null pointer does, and nothing is
    // written.
    if (!lastPoint || m_points.empty())
        return Result(InvalidParameter);
    *lastPoint = m_points.back();
    return Result(Ok);
}

} // namespace Gdiplus
