/*
 * Draws a figure of lines and curves through freely movable points, open or closed. Each point has
 * a kind that tells how it is joined to the points before it, and each point is its own handle.
 * Normal drawing maps the points first; the drag preview builds a temporary shape from mapped
 * points and reuses the same drawing code. Two static helpers rewrite a shape's points in target
 * units together with its design rectangle, since the two must always describe the same space.
 */
#include "Calendar/outlines/CPolyShape.h"

#include "Calendar/outlines/CFontBezier.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "platform/core/CArchive.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Matrix.h"

#include <vector>

IMPLEMENT_RUNTIME_CLASS(CPolyShape, CFontElement, VERSIONABLE_SCHEMA | 6)

CPolyShape::CPolyShape() : CFontElement(FE_POLYSHAPE)
{
    Linked = FALSE;
}

CPolyShape::CPolyShape(const PointF* points, const UINT* kinds, int count, int closedMode, int mode)
    : CFontElement(FE_POLYSHAPE), ClosedMode(closedMode), Mode(mode)
{
    Linked = FALSE;
    for (int i = 0; i < count; ++i)
    {
        Points.Add(points[i]);
        SegmentKinds.Add(kinds ? kinds[i] : static_cast<UINT>(SEGMENT_LINE));
    }
}

// Points beyond the end of the kind list count as line points, so the two lists may differ in
// length. The index must not be negative.
UINT CPolyShape::KindAt(int i) const
{
    return i < SegmentKinds.GetSize() ? SegmentKinds[i] : static_cast<UINT>(SEGMENT_LINE);
}

void CPolyShape::Serialize(CArchive& ar)
{
    CFontElement::Serialize(ar);
    if (ar.IsStoring())
    {
        // Loading reads this same order: both modes, the kind count, the kinds, then the points.
        ar << ClosedMode << Mode << SegmentKinds.GetSize();
        for (UINT kind : SegmentKinds)
            ar << kind;
        Points.Serialize(ar);
        return;
    }
    ReadGuarded(ar,
                [&]
                {
                    ar >> ClosedMode >> Mode;
                    int count = 0;
                    ar >> count;
                    // The count comes from the archive, so it is checked before the loop relies on
                    // it.
                    CheckStoredCount(ar, count, sizeof(UINT));
                    // Loading replaces existing kinds instead of appending to them.
                    SegmentKinds.RemoveAll();
                    for (int i = 0; i < count; ++i)
                    {
                        UINT kind = 0;
                        ar >> kind;
                        SegmentKinds.Add(kind);
                    }
                    Points.Serialize(ar);
                });
}

std::unique_ptr<CFontElement> CPolyShape::Clone() const
{
    // Writes out one kind per point, because the constructor reads as many kinds as points.
    std::vector<UINT> kinds(static_cast<size_t>(Points.GetSize()));
    for (int i = 0; i < Points.GetSize(); ++i)
        kinds[static_cast<size_t>(i)] = KindAt(i);
    auto copy =
        std::make_unique<CPolyShape>(Points.GetData(), kinds.data(), Points.GetSize(), ClosedMode, Mode);
    CopyBaseFieldsTo(*copy, true, true);
    return copy;
}

void CPolyShape::AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h)
{
    const int n = Points.GetSize();
    if (n < 2)
        return;
    if (FigureMode == OWNER_KIND_ARTFONT)
        path->StartFigure();

    std::vector<PointF> points;
    std::vector<UINT> kinds;
    for (int i = 0; i < n; ++i)
    {
        points.push_back(MapPoint(Points[i], x, y, w, h));
        kinds.push_back(KindAt(i));
    }
    // Closing repeats the first point at the end, which takes at least three points to enclose an
    // area.
    if (ClosedMode == CLOSED && n > 2)
    {
        points.push_back(points.front());
        // The closing piece is a curve only if the shape's mode is curve and the last point is a
        // line point. With four line points in curve mode, the curve runs through points 0, 3 and
        // 2, and lines follow to 1 and 0.
        kinds.push_back(KindAt(n - 1) == SEGMENT_LINE && Mode == SEGMENT_CURVE ? SEGMENT_CURVE
                                                                               : SEGMENT_LINE);
    }

    // Built from the last point back, as the figure has always been drawn.
    for (int i = static_cast<int>(points.size()) - 1; i >= 0;)
    {
        if (kinds[static_cast<size_t>(i)] == SEGMENT_LINE && i >= 1)
        {
            path->AddLine(points[static_cast<size_t>(i)], points[static_cast<size_t>(i - 1)]);
            i -= 1;
        }
        else if (kinds[static_cast<size_t>(i)] == SEGMENT_CURVE && i >= 2)
        {
            // A curve uses up the point and the two before it, so the walk then moves back by two.
            // The points are already mapped, and the curve is given no design rectangle.
            const PointF through[3] = {points[static_cast<size_t>(i)], points[static_cast<size_t>(i - 1)],
                                       points[static_cast<size_t>(i - 2)]};
            // Figure mode 11 keeps the curve in the current figure.
            CFontBezier curve(through, nullptr, 3);
            curve.FigureMode = 11;
            curve.AddToPath(path, x, y, w, h);
            i -= 2;
        }
        else
            i -= 1;
    }
}

BOOL CPolyShape::GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts, CPointFArray& trackEnds,
                                  float x, float y, float w, float h)
{
    if (Points.IsEmpty() || !HandlesEnabled)
        return FALSE;
    const PointF start = MapPoint(TrackStart, x, y, w, h);
    const PointF end = MapPoint(TrackEnd, x, y, w, h);
    for (const PointF& p : Points)
    {
        // Handles are added in point order, so a handle's number is the index ApplyAdjust expects.
        // All of them share one track.
        handles.Add(MapPoint(p, x, y, w, h));
        trackStarts.Add(start);
        trackEnds.Add(end);
    }
    return TRUE;
}

void CPolyShape::ApplyAdjust(float x, float y, float w, float h, float curX, float curY, float, float,
                             int handle)
{
    if (Points.IsEmpty() || handle < 0 || handle >= Points.GetSize())
        return;
    // The point goes exactly where the cursor is, without limits; the start of the drag plays no
    // part.
    Points[handle] = MapPointBack(curX, curY, x, y, w, h);
}

void CPolyShape::AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h, float curX,
                                 float curY, float, float, int handle)
{
    const int n = Points.GetSize();
    if (n == 0 || handle < 0 || handle >= n)
        return;
    std::vector<PointF> points;
    std::vector<UINT> kinds;
    for (int i = 0; i < n; ++i)
    {
        // The cursor is already in target units, so the dragged point skips the mapping.
        points.push_back(i == handle ? PointF(curX, curY) : MapPoint(Points[i], x, y, w, h));
        kinds.push_back(KindAt(i));
    }
    // The points are in target units already: the preview keeps a zero design rectangle.
    CPolyShape preview(points.data(), kinds.data(), n, ClosedMode, Mode);
    preview.TrackStart = TrackStart;
    preview.TrackEnd = TrackEnd;
    preview.Side = Side;
    // AddToPath checks this to decide whether to start a new figure, so the preview must carry it.
    preview.FigureMode = FigureMode;
    preview.AddToPath(path, x, y, w, h);
}

RectF CPolyShape::MoveControlPointFit(CPolyShape& shape, int index, const Gdiplus::Matrix* matrix, float x,
                                      float y, float w, float h, float newX, float newY, RectF extraRect)
{
    const int n = shape.Points.GetSize();
    // A bad index leaves the shape untouched and returns the target rectangle as given.
    if (n == 0 || index < 0 || index >= n)
        return RectF(x, y, w, h);
    // Mapping uses the old design rectangle, so it has to finish before that is replaced below.
    CPointFArray points;
    for (int i = 0; i < n; ++i)
        points.Add(shape.MapPoint(shape.Points[i], x, y, w, h));
    // The new position is set before the transform, so the matrix applies to it as well.
    points[index] = PointF(newX, newY);
    if (matrix)
        matrix->TransformPoints(points.GetData(), n);

    RectF bounds = BoundsOfPoints(points.GetData(), n);
    if (extraRect.Width > OUTLINE_EPSILON || extraRect.Height > OUTLINE_EPSILON)
        RectF::Union(bounds, bounds, extraRect);
    // Keep the target's orientation: a mirrored axis starts from the far edge.
    const float sx = w > 0 ? 1.0f : -1.0f;
    const float sy = h > 0 ? 1.0f : -1.0f;
    if (sx < 0)
        bounds.X += bounds.Width;
    if (sy < 0)
        bounds.Y += bounds.Height;
    // A mirrored axis gets a negative size. With bounds from 10 to 60 and w below zero, X becomes
    // 60 and the width -50.
    shape.DesignRect = RectF(bounds.X, bounds.Y, sx * bounds.Width, sy * bounds.Height);
    shape.Points = std::move(points);
    return shape.DesignRect;
}

RectF CPolyShape::NormalizeToRect(CPolyShape& shape, const Gdiplus::Matrix* matrix, float x, float y, float w,
                                  float h)
{
    CPointFArray points;
    for (const PointF& p : shape.Points)
        points.Add(shape.MapPoint(p, x, y, w, h));
    if (matrix && !points.IsEmpty())
        matrix->TransformPoints(points.GetData(), points.GetSize());
    // The design rectangle becomes the target passed in, not the bounds of the points, which are
    // only returned. After a transform the points may therefore lie outside it.
    shape.DesignRect = RectF(x, y, w, h);
    shape.Points = std::move(points);
    return BoundsOfPoints(shape.Points.GetData(), shape.Points.GetSize());
}
