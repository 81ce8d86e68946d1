/*
 * Draws straight lines through a stored point list, measures them so that a place along them can
 * be looked up, and lets one handle pull the points by individual weights. Points stay in design
 * units and are mapped to the target rectangle on use. The drag preview and the committed drag
 * both go through MovedPoint, so they give the same shape. ComputeSegmentLengths has to run before
 * GetPointAtLength, and again after a drag.
 */
#include "Calendar/outlines/CFontPolyline.h"

#include "platform/core/CArchive.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Pen.h"

#include <cmath>

IMPLEMENT_RUNTIME_CLASS(CFontPolyline, CFontElement, VERSIONABLE_SCHEMA | 6)

CFontPolyline::CFontPolyline() : CFontElement(FE_POLYLINE) {}

CFontPolyline::CFontPolyline(const PointF* points, int count) : CFontElement(FE_POLYLINE)
{
    for (int i = 0; i < count; ++i)
    {
        Points.Add(points[i]);
        DragWeights.Add(PointF(0, 0));
    }
}

// A null weights pointer gives every point weight (0, 0); otherwise both arrays must hold count
// entries.
CFontPolyline::CFontPolyline(const PointF* points, const PointF* weights, int count)
    : CFontElement(FE_POLYLINE)
{
    for (int i = 0; i < count; ++i)
    {
        Points.Add(points[i]);
        DragWeights.Add(weights ? weights[i] : PointF(0, 0));
    }
}

void CFontPolyline::Serialize(CArchive& ar)
{
    CFontElement::Serialize(ar);
    ReadGuarded(ar,
                [&]
                {
                    Points.Serialize(ar);
                    DragWeights.Serialize(ar);
                });
}

std::unique_ptr<CFontElement> CFontPolyline::Clone() const
{
    CPointFArray weights;
    // Pads missing weights with (0, 0), because the constructor reads one weight per point.
    for (int i = 0; i < Points.GetSize(); ++i)
        weights.Add(i < DragWeights.GetSize() ? DragWeights[i] : PointF(0, 0));
    auto copy = std::make_unique<CFontPolyline>(Points.GetData(), weights.GetData(), Points.GetSize());
    CopyBaseFieldsTo(*copy, true, true);
    return copy;
}

// The drag is added after mapping because dx and dy are in target units. With weight.X 0.5 and dx
// 40 the point moves 20 to the right; weight 0 keeps it in place.
PointF CFontPolyline::MovedPoint(int i, float x, float y, float w, float h, float dx, float dy) const
{
    const PointF weight = i < DragWeights.GetSize() ? DragWeights[i] : PointF(0, 0);
    const PointF mapped = MapPoint(Points[i], x, y, w, h);
    return PointF(mapped.X + weight.X * dx, mapped.Y + weight.Y * dy);
}

void CFontPolyline::AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h)
{
    if (Points.IsEmpty())
        return;
    // Without a new figure, GDI+ joins the first line to whatever the path ended with.
    if (FigureMode == OWNER_KIND_ARTFONT)
        path->StartFigure();
    const DesignMapping mapping = Mapping(x, y, w, h);
    for (int i = 1; i < Points.GetSize(); ++i)
        path->AddLine(mapping.Map(Points[i - 1]), mapping.Map(Points[i]));
}

void CFontPolyline::DrawGuides(Gdiplus::Graphics* graphics, float x, float y, float w, float h, int)
{
    if (Points.IsEmpty())
        return;
    Gdiplus::Pen pen(Gdiplus::Color(0xFF7D9B00), 1.0f);
    pen.SetDashStyle(Gdiplus::DashStyleDashDot);
    for (int i = 1; i < Points.GetSize(); ++i)
        graphics->DrawLine(&pen, MapPoint(Points[i - 1], x, y, w, h), MapPoint(Points[i], x, y, w, h));
}

void CFontPolyline::ComputeSegmentLengths()
{
    SegmentLengths.RemoveAll();
    if (Points.IsEmpty())
        return;
    for (int i = 1; i < Points.GetSize(); ++i)
    {
        // Entry i - 1 is the distance from point i - 1 to point i in design units, so n points
        // give n - 1 entries. From (0, 0) to (30, 40) it is 50.
        const float dx = Points[i].X - Points[i - 1].X;
        const float dy = Points[i].Y - Points[i - 1].Y;
        SegmentLengths.Add(std::sqrt(dx * dx + dy * dy));
    }
    LengthsValid = TRUE;
}

PointF CFontPolyline::GetPointAtLength(float distance, PointF* normal)
{
    const OutlinePlace place = OutlinePlaceAtLength(Points, SegmentLengths, distance);
    if (place.Found && normal)
    {
        if (place.Level)
            *normal = Side == 1 ? PointF(0, -1) : PointF(0, 1);
        else
        {
            // Side 1 keeps the normal from pointing down the page, side 2 from pointing up.
            PointF n(-place.Normal.X, -place.Normal.Y);
            // With Side 1, a place normal of (0.6, -0.8) is negated to (-0.6, 0.8), points down,
            // and is flipped back to (0.6, -0.8). A normal with Y 0 passes both tests unflipped.
            if ((Side == 1 && n.Y > 0) || (Side != 1 && n.Y < 0))
                n = PointF(-n.X, -n.Y);
            *normal = n;
        }
    }
    return place.Point;
}

BOOL CFontPolyline::GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts,
                                     CPointFArray& trackEnds, float x, float y, float w, float h)
{
    const int k = HandleIndex;
    // Also rejects an empty list, where the upper bound is -1.
    if (k < 0 || k > Points.GetSize() - 1)
        return FALSE;
    const float sx = w > 0 ? 1.0f : -1.0f;
    const float sy = h > 0 ? 1.0f : -1.0f;
    // The offset follows the target's mirroring, so the handle stays on the same side of the
    // figure.
    const PointF offset(sx * HandleOffset.X, sy * HandleOffset.Y);
    PointF handle = MapPoint(Points[k], x, y, w, h) + offset;
    // Only the handle gets this shift; the track ends keep the plain offset.
    if (sy < 0)
        handle.Y -= 6;
    handles.Add(handle);
    trackStarts.Add(MapPoint(TrackStart, x, y, w, h) + offset);
    trackEnds.Add(MapPoint(TrackEnd, x, y, w, h) + offset);
    return TRUE;
}

void CFontPolyline::AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h,
                                    float curX, float curY, float startX, float startY, int)
{
    if (Points.IsEmpty())
        return;
    // Only the cursor's travel since the start of the drag counts, not its position.
    const float dx = curX - startX;
    const float dy = curY - startY;
    if (FigureMode == OWNER_KIND_ARTFONT)
        path->StartFigure();
    for (int i = 1; i < Points.GetSize(); ++i)
        path->AddLine(MovedPoint(i - 1, x, y, w, h, dx, dy), MovedPoint(i, x, y, w, h, dx, dy));
}

void CFontPolyline::ApplyAdjust(float x, float y, float w, float h, float curX, float curY, float startX,
                                float startY, int)
{
    const float dx = curX - startX;
    const float dy = curY - startY;
    for (int i = 0; i < Points.GetSize(); ++i)
    {
        const PointF moved = MovedPoint(i, x, y, w, h, dx, dy);
        // Each point depends only on its own old value, so the list can be overwritten in place.
        Points[i] = MapPointBack(moved.X, moved.Y, x, y, w, h);
    }
    // The stored lengths still describe the points before the drag.
    LengthsValid = FALSE;
}
