/*
 * Draws a smooth chain of quadratic pieces that passes through every given point of an odd-sized
 * list. ThroughPoints is what the user drags; ControlPoints is derived from it and is what drawing
 * and measuring read, so DeriveControlPoints has to run after each change. ComputeSegmentLengths
 * flattens the chain into Samples and SegmentLengths, which GetPointAtLength then searches, so it
 * must have run first.
 */
#include "Calendar/outlines/CFontBezier.h"

#include "platform/core/CArchive.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Pen.h"

#include <cmath>

IMPLEMENT_RUNTIME_CLASS(CFontBezier, CFontElement, VERSIONABLE_SCHEMA | 6)

CFontBezier::CFontBezier() : CFontElement(FE_BEZIER) {}

CFontBezier::CFontBezier(const PointF* throughPoints, const PointF* weights, int count)
    : CFontElement(FE_BEZIER)
{
    for (int i = 0; i < count; ++i)
    {
        ThroughPoints.Add(throughPoints[i]);
        // Without weights every point gets (0, 0), which keeps it in place during a linked drag.
        DragWeights.Add(weights ? weights[i] : PointF(0, 0));
    }
    DeriveControlPoints();
}

void CFontBezier::DeriveControlPoints()
{
    const int n = ThroughPoints.GetSize();
    ControlPoints.Copy(ThroughPoints);
    // Even points are the joints between pieces and stay as they are; each odd point is replaced
    // by the control point that makes the curve pass through it at t = 0.5. For 0, 3, 4 on one
    // axis the control value is 6 - 0 - 2 = 4, and the curve's middle is 0 / 4 + 4 / 2 + 4 / 4 =
    // 3.
    for (int j = 1; j + 1 < n; j += 2)
    {
        const PointF& before = ThroughPoints[j - 1];
        const PointF& at = ThroughPoints[j];
        const PointF& after = ThroughPoints[j + 1];
        ControlPoints[j] =
            PointF(2 * at.X - 0.5f * before.X - 0.5f * after.X, 2 * at.Y - 0.5f * before.Y - 0.5f * after.Y);
    }
}

void CFontBezier::Serialize(CArchive& ar)
{
    CFontElement::Serialize(ar);
    ReadGuarded(ar,
                [&]
                {
                    // Loading takes the control points from the record as they are and does not
                    // derive them again.
                    ControlPoints.Serialize(ar);
                    ThroughPoints.Serialize(ar);
                    DragWeights.Serialize(ar);
                });
}

std::unique_ptr<CFontElement> CFontBezier::Clone() const
{
    CPointFArray weights;
    // The constructor reads one weight per through point, so a shorter weight list is filled up
    // with zeros to keep it from reading past the end.
    for (int i = 0; i < ThroughPoints.GetSize(); ++i)
        weights.Add(i < DragWeights.GetSize() ? DragWeights[i] : PointF(0, 0));
    auto copy =
        std::make_unique<CFontBezier>(ThroughPoints.GetData(), weights.GetData(), ThroughPoints.GetSize());
    CopyBaseFieldsTo(*copy, true, true);
    return copy;
}

void CFontBezier::AddMappedSegments(Gdiplus::GraphicsPath* path, float x, float y, float w, float h) const
{
    const int n = ControlPoints.GetSize();
    // Neighbouring pieces share a joint, hence the step of 2: five control points make the pieces
    // (0, 1, 2) and (2, 3, 4). Fewer than three make none.
    for (int s = 0; s + 2 < n; s += 2)
    {
        const PointF a = MapPoint(ControlPoints[s], x, y, w, h);
        const PointF b = MapPoint(ControlPoints[s + 1], x, y, w, h);
        const PointF e = MapPoint(ControlPoints[s + 2], x, y, w, h);
        // The exact cubic form of the quadratic piece (a, b, e).
        const PointF c1(a.X + 2.0f / 3.0f * (b.X - a.X), a.Y + 2.0f / 3.0f * (b.Y - a.Y));
        // Both inner points lie two thirds of the way from an end to b: for a = 0, b = 3, e = 6 on
        // one axis they are 2 and 4.
        const PointF c2(b.X + (e.X - b.X) / 3.0f, b.Y + (e.Y - b.Y) / 3.0f);
        path->AddBezier(a, c1, c2, e);
    }
}

void CFontBezier::AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h)
{
    if (ControlPoints.IsEmpty())
        return;
    // GDI+ joins a new curve to the open figure with a line. Starting a figure prevents that in
    // these two modes; in the others the chain continues the caller's figure.
    if (FigureMode == OWNER_KIND_ARTFONT || FigureMode == OWNER_KIND_CARTOON)
        path->StartFigure();
    AddMappedSegments(path, x, y, w, h);
}

void CFontBezier::DrawGuides(Gdiplus::Graphics* graphics, float x, float y, float w, float h, int)
{
    if (ControlPoints.IsEmpty())
        return;
    Gdiplus::Pen pen(Gdiplus::Color(0xFF7D9B00), 1.0f);
    pen.SetDashStyle(Gdiplus::DashStyleDashDot);
    // A path of its own, so that the guide strokes only this chain.
    Gdiplus::GraphicsPath segments;
    AddMappedSegments(&segments, x, y, w, h);
    graphics->DrawPath(&pen, &segments);
}

void CFontBezier::ComputeSegmentLengths()
{
    SegmentLengths.RemoveAll();
    Samples.RemoveAll();
    const int n = ControlPoints.GetSize();
    if (n == 0)
        return;
    // A single point has no length to walk, so the empty lists are already the finished result.
    if (n == 1)
    {
        LengthsValid = TRUE;
        return;
    }
    for (int s = 0; s + 2 < n; s += 2)
    {
        const PointF a = ControlPoints[s];
        const PointF b = ControlPoints[s + 1];
        const PointF e = ControlPoints[s + 2];
        // Only the first piece adds its start, since later ones begin at the sample the previous
        // piece ended on. Samples therefore holds one entry more than SegmentLengths once there is
        // a piece.
        if (s == 0)
            Samples.Add(a);
        for (int i = 1; i <= SamplesPerSegment; ++i)
        {
            // The last step gives t = 1 and u = 0, so each piece ends exactly on its joint.
            const float t = static_cast<float>(i) / SamplesPerSegment;
            const float u = 1.0f - t;
            const PointF q(u * u * a.X + 2 * t * u * b.X + t * t * e.X,
                           u * u * a.Y + 2 * t * u * b.Y + t * t * e.Y);
            const PointF previous = Samples[Samples.GetUpperBound()];
            Samples.Add(q);
            const float dx = q.X - previous.X;
            const float dy = q.Y - previous.Y;
            SegmentLengths.Add(std::sqrt(dx * dx + dy * dy));
        }
    }
    LengthsValid = TRUE;
}

PointF CFontBezier::GetPointAtLength(float distance, PointF* normal)
{
    const OutlinePlace place = OutlinePlaceAtLength(Samples, SegmentLengths, distance);
    // The caller's normal is left as it was when no place is found, while the point is returned
    // either way.
    if (place.Found && normal)
        *normal = place.Normal;
    return place.Point;
}

BOOL CFontBezier::GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts, CPointFArray& trackEnds,
                                   float x, float y, float w, float h)
{
    const int n = ThroughPoints.GetSize();
    const PointF start = MapPoint(TrackStart, x, y, w, h);
    const PointF end = MapPoint(TrackEnd, x, y, w, h);
    // Linked points move together, so one handle, the point at HandleIndex, stands for the whole
    // chain.
    if (Linked)
    {
        const int k = HandleIndex;
        if (k < 0 || k > n - 1)
            return FALSE;
        handles.Add(MapPoint(ThroughPoints[k], x, y, w, h));
        trackStarts.Add(start);
        trackEnds.Add(end);
        return TRUE;
    }
    // Unlinked: every through point is a handle of its own.
    for (int i = 0; i < n; ++i)
    {
        handles.Add(MapPoint(ThroughPoints[i], x, y, w, h));
        trackStarts.Add(start);
        trackEnds.Add(end);
    }
    return TRUE;
}

PointF CFontBezier::MovedPoint(int i, float x, float y, float w, float h, float dx, float dy) const
{
    const PointF weight = i < DragWeights.GetSize() ? DragWeights[i] : PointF(0, 0);
    const PointF mapped = MapPoint(ThroughPoints[i], x, y, w, h);
    // The result is in target units, as the drag distance is: a weight of (0.5, 1) turns a drag of
    // (10, 4) into a shift of (5, 4).
    return PointF(mapped.X + weight.X * dx, mapped.Y + weight.Y * dy);
}

void CFontBezier::AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h, float curX,
                                  float curY, float startX, float startY, int)
{
    const int n = ThroughPoints.GetSize();
    if (n == 0)
        return;
    const float dx = curX - startX;
    const float dy = curY - startY;
    CPointFArray moved;
    CPointFArray weights;
    for (int i = 0; i < n; ++i)
    {
        moved.Add(MovedPoint(i, x, y, w, h, dx, dy));
        weights.Add(i < DragWeights.GetSize() ? DragWeights[i] : PointF(0, 0));
    }
    // The moved points are in target units already: the preview chain keeps a zero design rectangle.
    CFontBezier preview(moved.GetData(), weights.GetData(), n);
    preview.HandleIndex = HandleIndex;
    preview.TrackStart = TrackStart;
    preview.TrackEnd = TrackEnd;
    preview.Side = Side;
    preview.FigureMode = FigureMode;
    preview.AddToPath(path, x, y, w, h);
}

void CFontBezier::ApplyAdjust(float x, float y, float w, float h, float curX, float curY, float startX,
                              float startY, int handle)
{
    const int n = ThroughPoints.GetSize();
    if (Linked)
    {
        const float dx = curX - startX;
        const float dy = curY - startY;
        for (int i = 0; i < n; ++i)
        {
            const PointF moved = MovedPoint(i, x, y, w, h, dx, dy);
            // Mapped back because ThroughPoints is kept in design units. Each step reads and
            // writes only point i, so updating in place is fine.
            ThroughPoints[i] = MapPointBack(moved.X, moved.Y, x, y, w, h);
        }
    }
    else if (handle >= 0 && handle < n)
        ThroughPoints[handle] = MapPointBack(curX, curY, x, y, w, h);
    // Drawing reads only ControlPoints, so without this step the moved points would not show.
    DeriveControlPoints();
    LengthsValid = FALSE;
}
