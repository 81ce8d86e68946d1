/*
 * Draws one of four quadrilaterals, chosen by Variant and shaped by a single inset. The inset runs
 * along x, except for the diamond, where it runs along y, so drawing, handle placement and
 * dragging each treat that variant apart. Vertices are computed in design units and mapped into
 * the target afterwards. The preview applies the drag to a temporary copy and draws that.
 */
#include "Calendar/outlines/CParallelQuad.h"

#include "platform/core/CArchive.h"
#include "platform/graphics/GraphicsPath.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_RUNTIME_CLASS(CParallelQuad, CFontElement, VERSIONABLE_SCHEMA | 6)

CParallelQuad::CParallelQuad() : CFontElement(FE_PARALLELQUAD) {}

CParallelQuad::CParallelQuad(float inset) : CFontElement(FE_PARALLELQUAD), Inset(inset) {}

void CParallelQuad::Serialize(CArchive& ar)
{
    CFontElement::Serialize(ar);
    ReadGuarded(ar,
                [&]
                {
                    if (ar.IsStoring())
                        ar << Inset << Variant;
                    else
                        ar >> Inset >> Variant;
                });
}

std::unique_ptr<CFontElement> CParallelQuad::Clone() const
{
    auto copy = std::make_unique<CParallelQuad>(Inset);
    copy->Variant = Variant;
    CopyBaseFieldsTo(*copy, false, false);
    return copy;
}

void CParallelQuad::AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h)
{
    const float X = DesignRect.X, Y = DesignRect.Y, W = DesignRect.Width, H = DesignRect.Height;
    const float i = Inset;
    PointF v[4];
    bool known = true;
    switch (Variant)
    {
    case PARALLELOGRAM:
        // The inset moves the top left and bottom right corners. In a 300 x 300 design with inset
        // 60 the corners are (60, 0), (300, 0), (240, 300) and (0, 300).
        v[0] = {X + i, Y}, v[1] = {X + W, Y}, v[2] = {X + W - i, Y + H}, v[3] = {X, Y + H};
        break;
    case TRAPEZOID_NARROW_TOP:
        v[0] = {X + i, Y}, v[1] = {X + W - i, Y}, v[2] = {X + W, Y + H}, v[3] = {X, Y + H};
        break;
    case TRAPEZOID_NARROW_BOTTOM:
        v[0] = {X, Y}, v[1] = {X + W, Y}, v[2] = {X + W - i, Y + H}, v[3] = {X + i, Y + H};
        break;
    case DIAMOND:
        // The inset pulls the top and bottom tips towards the middle; the side tips stay on the
        // edges.
        v[0] = {X + W / 2, Y + i}, v[1] = {X + W, Y + H / 2}, v[2] = {X + W / 2, Y + H - i},
        v[3] = {X, Y + H / 2};
        break;
    default:
        // An unknown variant leaves the local path empty instead of drawing unset vertices.
        known = false;
        break;
    }
    Gdiplus::GraphicsPath local(Gdiplus::FillModeAlternate);
    // The fourth side ends where the first began; the figure is not closed explicitly.
    if (known)
        for (int k = 0; k < 4; ++k)
            local.AddLine(v[k], v[(k + 1) % 4]);
    AddMappedFigure(path, local, x, y, w, h);
}

BOOL CParallelQuad::GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts,
                                     CPointFArray& trackEnds, float x, float y, float w, float h)
{
    if (!HandlesEnabled)
        return FALSE;
    const float X = DesignRect.X, Y = DesignRect.Y, W = DesignRect.Width, H = DesignRect.Height;
    // Only the sign of the height matters here; a height near zero counts as upright.
    const float g = std::fabs(h) > 1e-7f ? h / std::fabs(h) : 1.0f;
    PointF handle;
    PointF trackStart(X, Y);
    PointF trackEnd(X + W / 2, Y);
    switch (Variant)
    {
    case TRAPEZOID_NARROW_BOTTOM:
        handle = MapPoint(X + Inset, Y + H, x, y, w, h);
        // The shift is in target units, so the handle keeps its distance at any scale. It changes
        // direction for a mirrored height, where the design's bottom edge lies at the top.
        handle.Y += g >= 0 ? 8.0f : -14.0f;
        break;
    case DIAMOND:
        handle = MapPoint(X + W / 2, Y + H - Inset, x, y, w, h);
        handle.X += 14;
        handle.Y += g >= 0 ? 8.0f : -14.0f;
        // The bottom tip travels between the centre, at inset H / 2, and the bottom edge, at inset
        // 0.
        trackStart = PointF(X + W / 2, Y + H / 2);
        trackEnd = PointF(X + W / 2, Y + H);
        break;
    default:
        handle = MapPoint(X + Inset, Y, x, y, w, h);
        handle.Y += g >= 0 ? -14.0f : 8.0f;
        if (Variant == PARALLELOGRAM)
            trackEnd = PointF(X + W, Y);
        break;
    }
    handles.Add(handle);
    trackStarts.Add(MapPoint(trackStart, x, y, w, h));
    trackEnds.Add(MapPoint(trackEnd, x, y, w, h));
    return TRUE;
}

void CParallelQuad::ApplyAdjust(float x, float y, float w, float h, float curX, float curY, float, float, int)
{
    const float aw = std::fabs(w);
    const float ah = std::fabs(h);
    // The height's sign follows the width test, as the handle code has always done.
    float sx = 1.0f, gy = 1.0f;
    if (aw >= 1e-7f)
    {
        sx = w / aw;
        gy = h != 0.0f ? h / ah : 1.0f;
    }
    if (Variant == DIAMOND)
    {
        if (ah == 0.0f)
            return;
        // Measured from the edge at y + h back into the target. With y 0, h 200, design height 300
        // and the cursor at 150, e is 50 and the inset becomes 75.
        const float e = gy * ((y + h) - curY);
        Inset = std::clamp(e, 0.0f, ah / 2) * DesignRect.Height / ah;
        return;
    }
    if (aw == 0.0f)
        return;
    const float d = sx * (curX - x);
    // A parallelogram may lean by the full width; trapezoids stop at half, where the two inset
    // corners meet.
    const float reach = Variant == PARALLELOGRAM ? aw : aw / 2;
    Inset = std::clamp(d, 0.0f, reach) * DesignRect.Width / aw;
}

void CParallelQuad::AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h,
                                    float curX, float curY, float startX, float startY, int handle)
{
    CParallelQuad preview(Inset);
    // Must be set before ApplyAdjust, which picks the drag axis and the limit by variant.
    preview.Variant = Variant;
    preview.DesignRect = DesignRect;
    preview.HandleIndex = HandleIndex;
    preview.TrackStart = TrackStart;
    preview.TrackEnd = TrackEnd;
    preview.ApplyAdjust(x, y, w, h, curX, curY, startX, startY, handle);
    preview.AddToPath(path, x, y, w, h);
}
