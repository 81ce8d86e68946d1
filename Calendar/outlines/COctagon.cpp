/*
 * Draws one of three figures with cut corners, chosen by Variant and sharing a single inset. The
 * figure is built in design units in a local path and then mapped into the target. Drawing may
 * itself lower the stored Inset, so AddToPath can change the element. A drag preview edits and
 * draws a temporary copy instead.
 */
#include "Calendar/outlines/COctagon.h"

#include "platform/core/CArchive.h"
#include "platform/graphics/GraphicsPath.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_RUNTIME_CLASS(COctagon, CFontElement, VERSIONABLE_SCHEMA | 6)

COctagon::COctagon() : CFontElement(FE_OCTAGON) {}

COctagon::COctagon(float inset) : CFontElement(FE_OCTAGON), Inset(inset) {}

void COctagon::Serialize(CArchive& ar)
{
    CFontElement::Serialize(ar);
    ReadGuarded(ar,
                [&]
                {
                    // Loading must read the two values in the order they are stored.
                    if (ar.IsStoring())
                        ar << Inset << Variant;
                    else
                        ar >> Inset >> Variant;
                });
}

std::unique_ptr<CFontElement> COctagon::Clone() const
{
    auto copy = std::make_unique<COctagon>(Inset);
    copy->Variant = Variant;
    CopyBaseFieldsTo(*copy, false, false);
    return copy;
}

void COctagon::AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h)
{
    const float aw = std::fabs(w);
    const float ah = std::fabs(h);
    // A target without width or height has no outline; the inset stays as it is.
    if (aw == 0.0f || ah == 0.0f)
        return;
    const float X = DesignRect.X, Y = DesignRect.Y, W = DesignRect.Width, H = DesignRect.Height;
    const float limit = HalfShorterTargetSide(w, h);
    if (Inset > limit)
        Inset = limit;
    const float i = Inset;
    // Scales the vertical inset so that corners look equally deep both ways when the design
    // rectangle is square. For a 300 x 300 design in a 600 x 300 target, i = 30 gives j = 60; both
    // map to 60 target units.
    const float j = i * aw / ah;

    Gdiplus::GraphicsPath local(Gdiplus::FillModeAlternate);
    switch (Variant)
    {
    case OCTAGON:
    {
        const PointF v[8] = {{X + i, Y},         {X + W - i, Y}, {X + W, Y + j}, {X + W, Y + H - j},
                             {X + W - i, Y + H}, {X + i, Y + H}, {X, Y + H - j}, {X, Y + j}};
        local.AddPolygon(v, 8);
        break;
    }
    case CROSS:
    {
        // Each corner takes three vertices, the middle one being the inner corner of the square
        // notch.
        const PointF v[12] = {{X + i, Y},         {X + W - i, Y},         {X + W - i, Y + j}, {X + W, Y + j},
                              {X + W, Y + H - j}, {X + W - i, Y + H - j}, {X + W - i, Y + H}, {X + i, Y + H},
                              {X + i, Y + H - j}, {X, Y + H - j},         {X, Y + j},         {X + i, Y + j}};
        local.AddPolygon(v, 12);
        break;
    }
    case CONCAVE_CORNERS:
        local.AddLine(X + i, Y, X + W - i, Y);
        // Each arc belongs to an ellipse centred on a corner of the rectangle. This one starts at
        // 180 degrees, the point (X + W - i, Y) where the top edge ended, and turns back to 90
        // degrees at (X + W, Y + j), where the right edge begins. The negative sweep makes the
        // corner bend inwards.
        local.AddArc(X + W - i, Y - j, 2 * i, 2 * j, 180, -90);
        local.AddLine(X + W, Y + j, X + W, Y + H - j);
        local.AddArc(X + W - i, Y + H - j, 2 * i, 2 * j, 270, -90);
        local.AddLine(X + W - i, Y + H, X + i, Y + H);
        local.AddArc(X - i, Y + H - j, 2 * i, 2 * j, 0, -90);
        local.AddLine(X, Y + H - j, X, Y + j);
        local.AddArc(X - i, Y - j, 2 * i, 2 * j, 90, -90);
        break;
    default:
        break;
    }
    AddMappedFigure(path, local, x, y, w, h);
}

BOOL COctagon::GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts, CPointFArray& trackEnds,
                                float x, float y, float w, float h)
{
    return AddTopEdgeInsetHandle(Inset, handles, trackStarts, trackEnds, x, y, w, h);
}

void COctagon::ApplyAdjust(float x, float y, float w, float h, float curX, float, float, float, int)
{
    const float aw = std::fabs(w);
    if (aw < 1e-7f)
        return;
    const float sx = w / aw;
    const float d = sx * (curX - x);
    // The limit uses the shorter side, the conversion the width. With w 600, h 200, design width
    // 300 and a drag of 150, the clamp gives 100 and the inset becomes 50.
    Inset = std::clamp(d, 0.0f, std::min(aw, std::fabs(h)) / 2) * DesignRect.Width / aw;
}

void COctagon::AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h, float curX,
                               float curY, float startX, float startY, int handle)
{
    COctagon preview(Inset);
    // The constructor takes only the inset; without this line the preview would be drawn as the
    // default variant.
    preview.Variant = Variant;
    preview.DesignRect = DesignRect;
    preview.HandleIndex = HandleIndex;
    preview.TrackStart = TrackStart;
    preview.TrackEnd = TrackEnd;
    preview.ApplyAdjust(x, y, w, h, curX, curY, startX, startY, handle);
    preview.AddToPath(path, x, y, w, h);
}
