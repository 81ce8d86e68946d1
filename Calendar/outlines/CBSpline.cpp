/*
 * Turns a list of through points into a curve that can be drawn and measured, in stages:
 * ComputeControlPoints solves for the control polygon, ComputeSegmentLengths samples it into
 * Samples and SegmentLengths, and AddToPath and GetPointAtLength work from those samples. Code
 * that changes ThroughPoints must therefore run the first two again, in that order. Samples share
 * the units of the through points and are mapped to the target rectangle only when drawn. The fit
 * methods instead bake that mapping into the points and set a new DesignRect, while ApplyAdjust
 * maps the dragged point back and leaves DesignRect alone.
 */
#include "Calendar/outlines/CBSpline.h"

#include "Calendar/settings/GeometryHelpers.h"
#include "platform/core/CArchive.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Matrix.h"

#include <cmath>
#include <vector>

IMPLEMENT_RUNTIME_CLASS(CBSpline, CFontElement, VERSIONABLE_SCHEMA | 6)

CBSpline::CBSpline() : CFontElement(FE_BSPLINE)
{
    Linked = FALSE;
}

CBSpline::CBSpline(const PointF* points, int count, int mode) : CFontElement(FE_BSPLINE), ClosedMode(mode)
{
    Linked = FALSE;
    for (int i = 0; i < count; ++i)
        ThroughPoints.Add(points[i]);
    // Up to three points leave ControlPoints and Samples empty, so AddToPath adds nothing until a
    // later edit computes them.
    if (count > 3)
    {
        ComputeControlPoints();
        ComputeSegmentLengths();
    }
}

// Samples and lengths are not written, since they follow from the control points. Loading appends
// to both arrays, so it expects an element that holds no points yet. The read order must match the
// write order: mode, through points, control points.
void CBSpline::Serialize(CArchive& ar)
{
    CFontElement::Serialize(ar);
    if (ar.IsStoring())
    {
        ar << ClosedMode << ThroughPoints.GetSize();
        for (const PointF& p : ThroughPoints)
            ar << p.X << p.Y;
        ar << ControlPoints.GetSize();
        for (const PointF& p : ControlPoints)
            ar << p.X << p.Y;
        return;
    }
    ReadGuarded(ar,
                [&]
                {
                    ar >> ClosedMode;
                    // Both counts are plain integers: checked against what the archive still holds before the
                    // points are read.
                    int count = 0;
                    ar >> count;
                    CheckStoredCount(ar, count, sizeof(PointF));
                    for (int i = 0; i < count; ++i)
                    {
                        PointF p;
                        ar >> p.X >> p.Y;
                        ThroughPoints.Add(p);
                    }
                    ar >> count;
                    CheckStoredCount(ar, count, sizeof(PointF));
                    for (int i = 0; i < count; ++i)
                    {
                        PointF p;
                        ar >> p.X >> p.Y;
                        ControlPoints.Add(p);
                    }
                });
}

std::unique_ptr<CFontElement> CBSpline::Clone() const
{
    // With more than three points the constructor derives control points and samples anew, so they
    // are not copied here.
    auto copy = std::make_unique<CBSpline>(ThroughPoints.GetData(), ThroughPoints.GetSize(), ClosedMode);
    CopyBaseFieldsTo(*copy, true, true);
    return copy;
}

void CBSpline::SolveTridiagonal(CPointFArray& rhs)
{
    const int n = rhs.GetSize();
    if (n == 0)
        return;
    // Thomas algorithm: the coefficients in double precision, the right-hand sides in float.
    std::vector<double> upper(static_cast<size_t>(n));
    upper[0] = 1.0 / 4.0;
    rhs[0] = PointF(static_cast<float>(rhs[0].X / 4.0), static_cast<float>(rhs[0].Y / 4.0));
    for (int i = 1; i < n; ++i)
    {
        // Each stored upper value is at most 1/3, so the pivot stays between 3 and 4 and the
        // division needs no zero check. The first ones are 4, 3.75 and about 3.73.
        const double pivot = 4.0 - upper[i - 1];
        upper[i] = 1.0 / pivot;
        rhs[i] = PointF(static_cast<float>((rhs[i].X - rhs[i - 1].X) / pivot),
                        static_cast<float>((rhs[i].Y - rhs[i - 1].Y) / pivot));
    }
    // Back substitution runs from the end because each row needs the finished value of the row
    // after it; the last row is already solved by the forward pass.
    for (int i = n - 2; i >= 0; --i)
        rhs[i] = PointF(static_cast<float>(rhs[i].X - upper[i] * rhs[i + 1].X),
                        static_cast<float>(rhs[i].Y - upper[i] * rhs[i + 1].Y));
}

void CBSpline::ComputeControlPoints()
{
    CPointFArray points;
    points.Copy(ThroughPoints);
    // A closed curve is solved like an open one whose last point repeats the first. Only the local
    // copy grows, so ThroughPoints keeps one entry, and one handle, per point.
    if (ClosedMode == CLOSED && !points.IsEmpty())
        points.Add(points[0]);
    const int m = points.GetSize();
    ControlPoints.RemoveAll();
    // A single point spans no curve.
    if (m < 2)
        return;

    // D[i-1] + 4 D[i] + D[i+1] = 6 P[i] for the inner points, with D[0] = P[0] and D[m-1] = P[m-1]
    // moved to the right-hand side. With three points the one equation carries both ends, so the curve
    // still passes through the middle point.
    CPointFArray inner;
    for (int i = 1; i <= m - 2; ++i)
        inner.Add(PointF(6 * points[i].X, 6 * points[i].Y));
    if (!inner.IsEmpty())
    {
        // With x values 0, 10, 0 the only equation becomes 60 - 0 - 0 = 60 and solves to 15; the
        // curve then passes (0 + 4 * 15 + 0) / 6 = 10, the middle point. Two points give no
        // equation and skip this step.
        inner[0] = inner[0] - points[0];
        inner[inner.GetUpperBound()] = inner[inner.GetUpperBound()] - points[m - 1];
        SolveTridiagonal(inner);
    }

    // Three equal control points make the span start (P + 4P + P) / 6 = P, so the curve begins
    // exactly at its end point instead of near it.
    for (int i = 0; i < 3; ++i)
        ControlPoints.Add(points[0]);
    ControlPoints.Append(inner);
    for (int i = 0; i < 3; ++i)
        ControlPoints.Add(points[m - 1]);
}

void CBSpline::ComputeSegmentLengths()
{
    SegmentLengths.RemoveAll();
    Samples.RemoveAll();
    const int k = ControlPoints.GetSize();
    // Too few control points for one span: the samples stay empty and LengthsValid is left as it
    // was.
    if (k <= 3)
        return;
    const float h = 1.0f / SamplesPerSpan;
    // This is 1/15 squared, and h3 is 1/15 cubed. The literal is tied to SamplesPerSpan = 15 and
    // has to change along with it.
    const float h2 = 0.0044444446f;
    const float h3 = 0.0044444446f / SamplesPerSpan;
    // Each span uses four neighbouring control points, so k of them give k - 3 spans. Four open
    // through points make 8 control points, 5 spans and 75 samples.
    for (int i = 2; i <= k - 2; ++i)
    {
        const PointF a = ControlPoints[i - 2];
        const PointF b = ControlPoints[i - 1];
        const PointF c = ControlPoints[i];
        const PointF d = ControlPoints[i + 1];
        // Forward differences of the span's cubic.
        PointF q((a.X + 4 * b.X + c.X) / 6, (a.Y + 4 * b.Y + c.Y) / 6);
        const PointF a1((c.X - a.X) / 2, (c.Y - a.Y) / 2);
        const PointF a2((a.X - 2 * b.X + c.X) / 2, (a.Y - 2 * b.Y + c.Y) / 2);
        const PointF a3((-a.X + 3 * b.X - 3 * c.X + d.X) / 6, (-a.Y + 3 * b.Y - 3 * c.Y + d.Y) / 6);
        PointF d1(a1.X * h + a2.X * h2 + a3.X * h3, a1.Y * h + a2.Y * h2 + a3.Y * h3);
        PointF d2(2 * a2.X * h2 + 6 * a3.X * h3, 2 * a2.Y * h2 + 6 * a3.Y * h3);
        const PointF d3(6 * a3.X * h3, 6 * a3.Y * h3);
        // Three additions per step replace evaluating the cubic. The order matters: q takes the
        // old d1, and d1 the old d2. The span's end is not sampled here, because the next span
        // starts with it.
        for (int j = 0; j < SamplesPerSpan; ++j)
        {
            Samples.Add(q);
            q = q + d1;
            d1 = d1 + d2;
            d2 = d2 + d3;
        }
    }
    // SegmentLengths[i] is the distance from Samples[i] to Samples[i + 1], so there is one length
    // fewer than samples. Both arrays must be rebuilt together to keep this pairing.
    for (int i = 1; i < Samples.GetSize(); ++i)
    {
        const float dx = Samples[i].X - Samples[i - 1].X;
        const float dy = Samples[i].Y - Samples[i - 1].Y;
        SegmentLengths.Add(std::sqrt(dx * dx + dy * dy));
    }
    LengthsValid = TRUE;
}

void CBSpline::AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h)
{
    // Sampling is put off to here for an element whose lengths are not marked valid, such as one
    // built without them.
    if (!LengthsValid)
        ComputeSegmentLengths();
    if (Samples.IsEmpty())
        return;
    // Without a new figure, AddLines would join this curve to the end of a figure still open in
    // the path.
    if (FigureMode == OWNER_KIND_ARTFONT)
        path->StartFigure();
    const DesignMapping mapping = Mapping(x, y, w, h);
    CPointFArray mapped;
    mapped.SetSize(Samples.GetSize());
    for (int i = 0; i < Samples.GetSize(); ++i)
        mapped[i] = mapping.Map(Samples[i]);
    path->AddLines(mapped.GetData(), mapped.GetSize());
}

PointF CBSpline::GetPointAtLength(float distance, PointF* normal)
{
    // Without samples there is no direction either: the first through point, or the origin, is
    // returned and normal is left untouched.
    if (Samples.IsEmpty())
        return ThroughPoints.IsEmpty() ? PointF(0, 0) : ThroughPoints[0];
    // The distance is measured along the unmapped samples, not in the target. The caller's normal
    // is written only when a place is found.
    const OutlinePlace place = OutlinePlaceAtLength(Samples, SegmentLengths, distance);
    // A level piece keeps its normal whatever the side.
    if (place.Found && normal)
        *normal = Side == 2 && !place.Level ? PointF(-place.Normal.X, -place.Normal.Y) : place.Normal;
    return place.Point;
}

BOOL CBSpline::GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts, CPointFArray& trackEnds,
                                float x, float y, float w, float h)
{
    if (ThroughPoints.IsEmpty() || !HandlesEnabled)
        return FALSE;
    // All handles share one track; the entries are repeated so that the three arrays stay
    // parallel.
    const PointF start = MapPoint(TrackStart, x, y, w, h);
    const PointF end = MapPoint(TrackEnd, x, y, w, h);
    for (const PointF& p : ThroughPoints)
    {
        handles.Add(MapPoint(p, x, y, w, h));
        trackStarts.Add(start);
        trackEnds.Add(end);
    }
    return TRUE;
}

void CBSpline::AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h, float curX,
                               float curY, float, float, int handle)
{
    const int n = ThroughPoints.GetSize();
    if (n == 0 || handle < 0 || handle >= n)
        return;
    // Works on a mapped copy, so the element itself does not change while the handle is dragged.
    CPointFArray moved = MappedPoints(nullptr, x, y, w, h);
    moved[handle] = PointF(curX, curY);
    // The points are in target units already: the preview keeps a zero design rectangle.
    CBSpline preview(moved.GetData(), n, ClosedMode);
    preview.TrackStart = TrackStart;
    preview.TrackEnd = TrackEnd;
    preview.Side = Side;
    preview.FigureMode = FigureMode;
    preview.AddToPath(path, x, y, w, h);
}

void CBSpline::ApplyAdjust(float x, float y, float w, float h, float curX, float curY, float, float,
                           int handle)
{
    const int n = ThroughPoints.GetSize();
    if (n == 0 || handle < 0 || handle >= n)
        return;
    // Only the point changes and DesignRect stays, so the other points keep their place in the
    // target even if this one leaves the rectangle.
    ThroughPoints[handle] = MapPointBack(curX, curY, x, y, w, h);
    ComputeControlPoints();
    ComputeSegmentLengths();
}

CPointFArray CBSpline::MappedPoints(const Gdiplus::Matrix* matrix, float x, float y, float w, float h) const
{
    CPointFArray mapped;
    mapped.SetSize(ThroughPoints.GetSize());
    for (int i = 0; i < ThroughPoints.GetSize(); ++i)
        mapped[i] = MapPoint(ThroughPoints[i], x, y, w, h);
    // The matrix applies to target coordinates, so it has to come after the mapping.
    if (matrix && !mapped.IsEmpty())
        matrix->TransformPoints(mapped.GetData(), mapped.GetSize());
    return mapped;
}

RectF CBSpline::FitToPoints(CPointFArray points, float w, float h, const RectF& unionRect)
{
    RectF bounds = BoundsOfPoints(points.GetData(), points.GetSize());
    // One extent above the epsilon is enough, so a flat rectangle still counts; an empty one would
    // wrongly pull its corner into the bounds.
    if (unionRect.Width > OUTLINE_EPSILON || unionRect.Height > OUTLINE_EPSILON)
        RectF::Union(bounds, bounds, unionRect);
    ThroughPoints = std::move(points);
    DesignRect = bounds;
    // Mirrored on exactly one axis: the curve runs the other way round, so text keeps its side.
    if (w / std::fabs(w) * (h / std::fabs(h)) < 0)
        Side = Side == 1 ? 2 : 1;
    ComputeControlPoints();
    ComputeSegmentLengths();
    return bounds;
}

RectF CBSpline::NormalizeToRect(const Gdiplus::Matrix* matrix, float x, float y, float w, float h)
{
    CPointFArray mapped = MappedPoints(matrix, x, y, w, h);
    const RectF bounds = BoundsOfPoints(mapped.GetData(), mapped.GetSize());
    ThroughPoints = std::move(mapped);
    // DesignRect becomes the target rectangle itself, not the bounds of the points as in
    // FitToPoints; the bounds are only returned.
    DesignRect = RectF(x, y, w, h);
    ComputeControlPoints();
    ComputeSegmentLengths();
    return bounds;
}

RectF CBSpline::MoveControlPointFit(int index, const Gdiplus::Matrix* matrix, float x, float y, float w,
                                    float h, float newX, float newY, float, float, RectF unionRect)
{
    const int n = ThroughPoints.GetSize();
    if (n == 0 || index < 0 || index >= n)
        return RectF(x, y, w, h);
    CPointFArray points = MappedPoints(nullptr, x, y, w, h);
    // The new position is in target units before the matrix, so it replaces the point between the
    // mapping and the transform.
    points[index] = PointF(newX, newY);
    if (matrix)
        matrix->TransformPoints(points.GetData(), points.GetSize());
    return FitToPoints(std::move(points), w, h, unionRect);
}

RectF CBSpline::RemoveControlPoint(int index, float x, float y, float w, float h, RectF unionRect)
{
    const int n = ThroughPoints.GetSize();
    // At least four points must remain, the number from which the constructor computes a curve. A
    // refused call changes nothing and returns the target rectangle.
    if (index < 0 || index >= n || n <= 4)
        return RectF(x, y, w, h);
    ThroughPoints.RemoveAt(index);
    return FitToPoints(MappedPoints(nullptr, x, y, w, h), w, h, unionRect);
}

RectF CBSpline::InsertControlPoint(int index, const Gdiplus::Matrix* matrix, float newX, float newY, float x,
                                   float y, float w, float h, RectF unionRect)
{
    const int n = ThroughPoints.GetSize();
    if (index < 0 || index >= n)
        return RectF(x, y, w, h);
    // Inserted before the mapping, so the new point is mapped with the others. The last index
    // appends, which on a closed curve lies between the last and the first point.
    ThroughPoints.InsertAt(index + 1, PointF(newX, newY));
    return FitToPoints(MappedPoints(matrix, x, y, w, h), w, h, unionRect);
}
