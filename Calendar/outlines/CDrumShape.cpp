/*
 * Builds a closed, bulging outline from three insets and the design rectangle. ComputePoints turns
 * them into eight points, which AddToPath maps to the target and passes to a CFontBezier chain for
 * the curves. The points are derived data, so every change to an inset or to DesignRect must be
 * followed by ComputePoints. Dragging goes through ApplyAdjust, on the element itself or on the
 * temporary copy that AddAdjustedPath draws.
 */
#include "Calendar/outlines/CDrumShape.h"

#include "Calendar/outlines/CFontBezier.h"
#include "platform/core/CArchive.h"
#include "platform/graphics/GraphicsPath.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_RUNTIME_CLASS(CDrumShape, CFontElement, VERSIONABLE_SCHEMA | 6)

CDrumShape::CDrumShape() : CDrumShape(30.0f, 0.0f, 0.0f) {}

CDrumShape::CDrumShape(float cornerInset, float sideBulge, float topBulge)
    : CFontElement(FE_DRUMSHAPE), CornerInset(cornerInset), SideBulge(sideBulge), TopBulge(topBulge)
{
    DesignRect = RectF(0, 0, 300, 300);
    ComputePoints();
}

// The points run round the outline from the corner at the rectangle's origin, corners at even and
// side middles at odd indices. With the default 300 by 300 rectangle and insets 30, 0, 0 the first
// three are (30, 30), (150, 0) and (270, 30).
void CDrumShape::ComputePoints()
{
    const float X = DesignRect.X, Y = DesignRect.Y, W = DesignRect.Width, H = DesignRect.Height;
    const float a = CornerInset, s = SideBulge, t = TopBulge;
    Points[0] = PointF(X + a, Y + a);
    Points[1] = PointF(X + W / 2, Y + t);
    Points[2] = PointF(X + W - a, Y + a);
    Points[3] = PointF(X + W - s, Y + H / 2);
    Points[4] = PointF(X + W - a, Y + H - a);
    Points[5] = PointF(X + W / 2, Y + H - t);
    Points[6] = PointF(X + a, Y + H - a);
    Points[7] = PointF(X + s, Y + H / 2);
}

void CDrumShape::Serialize(CArchive& ar)
{
    CFontElement::Serialize(ar);
    if (ar.IsStoring())
    {
        ar << CornerInset << SideBulge << TopBulge;
        return;
    }
    ReadGuarded(ar,
                [&]
                {
                    ar >> CornerInset;
                    // Records before schema 5 hold the corner inset alone.
                    if (LoadedSchema < 5)
                    {
                        SideBulge = 0;
                        TopBulge = 0;
                    }
                    else
                        ar >> SideBulge >> TopBulge;
                    // The points are not stored, so they are rebuilt once the insets are known.
                    ComputePoints();
                });
}

std::unique_ptr<CFontElement> CDrumShape::Clone() const
{
    auto copy = std::make_unique<CDrumShape>(CornerInset, SideBulge, TopBulge);
    CopyBaseFieldsTo(*copy, false, true);
    // The constructor computed the points for its own 300 by 300 rectangle, so they are computed
    // again after the base fields are copied.
    copy->ComputePoints();
    return copy;
}

void CDrumShape::AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h)
{
    PointF mapped[9];
    for (int i = 0; i < 8; ++i)
        mapped[i] = MapPoint(Points[i], x, y, w, h);
    // The ninth point repeats the first, so the chain returns to its start.
    mapped[8] = mapped[0];
    // The chain passes through the corners and, half-way along each piece, through the side middles.
    CFontBezier chain(mapped, nullptr, 9);
    chain.FigureMode = FigureMode;
    chain.AddToPath(path, x, y, w, h);
}

BOOL CDrumShape::GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts, CPointFArray& trackEnds,
                                  float x, float y, float w, float h)
{
    if (!HandlesEnabled)
        return FALSE;
    const float X = DesignRect.X, Y = DesignRect.Y, W = DesignRect.Width, H = DesignRect.Height;
    // The signs follow a mirrored target, so the shifts of 10 below keep their direction relative
    // to the shape.
    const float sx = w > 0 ? 1.0f : -1.0f;
    const float sy = h > 0 ? 1.0f : -1.0f;

    // The order of the handles fixes the numbers ApplyAdjust switches on: 0 corner, 1 top, 2 side.
    // Each handle is shifted only along the axis that ApplyAdjust ignores for it, so the shift
    // does not alter the inset.
    PointF corner = MapPoint(Points[0], x, y, w, h);
    corner.X -= 10 * sx;
    handles.Add(corner);
    trackStarts.Add(MapPoint(X, Y, x, y, w, h));
    trackEnds.Add(MapPoint(X, Y + H / 2, x, y, w, h));

    PointF top = MapPoint(Points[1], x, y, w, h);
    top.X += 10 * sx;
    handles.Add(top);
    trackStarts.Add(MapPoint(X, Y, x, y, w, h));
    trackEnds.Add(MapPoint(X, Y + H / 2, x, y, w, h));

    PointF side = MapPoint(Points[7], x, y, w, h);
    side.Y -= 10 * sy;
    handles.Add(side);
    trackStarts.Add(MapPoint(X, Y, x, y, w, h));
    trackEnds.Add(MapPoint(X + W / 2, Y, x, y, w, h));
    return TRUE;
}

void CDrumShape::ApplyAdjust(float x, float y, float w, float h, float curX, float curY, float, float,
                             int handle)
{
    const float aw = std::fabs(w);
    const float ah = std::fabs(h);
    const float sx = w > 0 ? 1.0f : -1.0f;
    const float sy = h > 0 ? 1.0f : -1.0f;
    // Distances from the target's origin edge into the shape, positive inside it also when
    // mirrored: with y = 400 and h = -200, a pointer at 350 gives e = 50.
    const float e = sy * (curY - y);
    const float d = sx * (curX - x);
    // A target without height or width leaves the insets as they are.
    switch (handle)
    {
    case 0:
        // The clamp at 0.49 keeps the inset short of the middle, so opposite points do not meet.
        // The result is scaled back to design units: e = 50 in a target 200 high with a design
        // height of 300 gives 75.
        if (ah > 0)
            CornerInset = std::clamp(e, 0.0f, 0.49f * ah) * DesignRect.Height / ah;
        break;
    case 1:
        if (ah > 0)
            TopBulge = std::clamp(e, 0.0f, 0.49f * ah) * DesignRect.Height / ah;
        break;
    case 2:
        if (aw > 0)
            SideBulge = std::clamp(d, 0.0f, 0.49f * aw) * DesignRect.Width / aw;
        break;
    default:
        break;
    }
    ComputePoints();
}

void CDrumShape::AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h, float curX,
                                 float curY, float startX, float startY, int handle)
{
    CDrumShape preview(CornerInset, SideBulge, TopBulge);
    preview.DesignRect = DesignRect;
    // ApplyAdjust also recomputes the points for the DesignRect just assigned, even when the
    // handle is unknown, so it must run before the path is added.
    preview.ApplyAdjust(x, y, w, h, curX, curY, startX, startY, handle);
    preview.AddToPath(path, x, y, w, h);
}
