/*
 * Draws a rectangle with rounded corners, stores its corner radius and lets a handle change it.
 * CornerRadius is the state the methods share: ApplyAdjust turns a drag in target units into it,
 * GetAdjustHandles places the handle by it, and AddToPath draws with it in design units before
 * mapping the figure to the target. AddAdjustedPath runs the drag and the drawing on a temporary
 * element, so a preview leaves this one as it was.
 */
#include "Calendar/outlines/CRoundRectangle.h"

#include "Calendar/settings/RecordErrors.h"
#include "platform/core/CArchive.h"
#include "platform/graphics/GraphicsPath.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_RUNTIME_CLASS(CRoundRectangle, CFontElement, VERSIONABLE_SCHEMA | 6)

CRoundRectangle::CRoundRectangle() : CFontElement(FE_ROUNDRECT) {}

CRoundRectangle::CRoundRectangle(float radius) : CFontElement(FE_ROUNDRECT), CornerRadius(radius) {}

void CRoundRectangle::Serialize(CArchive& ar)
{
    // The base fields precede the radius in both directions; changing the order would make stored
    // records unreadable.
    CFontElement::Serialize(ar);
    ReadGuarded(ar,
                [&]
                {
                    if (ar.IsStoring())
                        ar << CornerRadius;
                    else
                    {
                        ar >> CornerRadius;
                        if (!IsStoredExtent(CornerRadius))
                            ThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
                    }
                });
}

std::unique_ptr<CFontElement> CRoundRectangle::Clone() const
{
    auto copy = std::make_unique<CRoundRectangle>(CornerRadius);
    CopyBaseFieldsTo(*copy, false, false);
    return copy;
}

void CRoundRectangle::AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h)
{
    const float aw = std::fabs(w);
    const float ah = std::fabs(h);
    // A target without width or height has no outline; the radius stays as it is.
    if (aw == 0.0f || ah == 0.0f)
        return;
    const float X = DesignRect.X, Y = DesignRect.Y, W = DesignRect.Width, H = DesignRect.Height;
    // A larger radius is lowered for good.
    const float limit = HalfShorterTargetSide(w, h);
    if (CornerRadius > limit)
        CornerRadius = limit;
    const float r = CornerRadius;
    const float a = 2 * r;
    // Scaling by aw / ah makes up for the unequal stretch of x and y. In a 300 x 300 design with a
    // 600 x 300 target and r = 30, a is 60 and b is 120; mapping doubles x only, so the corner
    // comes out 120 x 120.
    const float b = 2 * r * aw / ah;

    Gdiplus::GraphicsPath local(Gdiplus::FillModeAlternate);
    local.AddArc(X, Y, a, b, 180, 90);
    local.AddLine(X + r, Y, X + W - r, Y);
    local.AddArc(X + W - a, Y, a, b, 270, 90);
    local.AddLine(X + W, Y + b / 2, X + W, Y + H - b / 2);
    local.AddArc(X + W - a, Y + H - b, a, b, 0, 90);
    local.AddLine(X + W - r, Y + H, X + r, Y + H);
    local.AddArc(X, Y + H - b, a, b, 90, 90);
    local.AddLine(X, Y + H - b / 2, X, Y + b / 2);
    local.CloseFigure();
    AddMappedFigure(path, local, x, y, w, h);
}

BOOL CRoundRectangle::GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts,
                                       CPointFArray& trackEnds, float x, float y, float w, float h)
{
    if (!HandlesEnabled)
        return FALSE;
    const float X = DesignRect.X, Y = DesignRect.Y, W = DesignRect.Width, H = DesignRect.Height;
    const float g = std::fabs(h) > 1e-7f ? h / std::fabs(h) : 1.0f;
    PointF handle = MapPoint(X + CornerRadius, Y + H, x, y, w, h);
    // Added after mapping, so the gap between handle and edge stays the same at any target size.
    handle.Y += g >= 0 ? 8.0f : -14.0f;
    handles.Add(handle);
    trackStarts.Add(MapPoint(X, Y + H / 2, x, y, w, h));
    trackEnds.Add(MapPoint(X + W / 2, Y + H, x, y, w, h));
    return TRUE;
}

void CRoundRectangle::ApplyAdjust(float x, float y, float w, float h, float curX, float, float, float, int)
{
    const float aw = std::fabs(w);
    const float m = std::min(aw, std::fabs(h));
    // Also keeps the division by aw below away from zero.
    if (m < 1e-6f)
    {
        CornerRadius = 0;
        return;
    }
    const float sx = w > 0 ? 1.0f : -1.0f;
    // Measured inward from the edge at x for either sign of w, up to half the shorter side; an
    // outward drag ends at 0. With x = 0, w = 600, h = 300, curX = 60 and design width 300, d is
    // 60 and the radius 60 * 300 / 600 = 30.
    float d = std::min(sx * (curX - x), m / 2);
    if (d < 1e-6f)
        d = 0;
    CornerRadius = d * DesignRect.Width / aw;
}

void CRoundRectangle::AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h,
                                      float curX, float curY, float startX, float startY, int handle)
{
    CRoundRectangle preview(CornerRadius);
    preview.DesignRect = DesignRect;
    preview.HandleIndex = HandleIndex;
    preview.TrackStart = TrackStart;
    preview.TrackEnd = TrackEnd;
    preview.ApplyAdjust(x, y, w, h, curX, curY, startX, startY, handle);
    preview.AddToPath(path, x, y, w, h);
}
