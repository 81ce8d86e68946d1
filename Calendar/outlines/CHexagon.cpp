/*
 * Draws a six-sided outline whose top and bottom edges are shortened by one inset, and lets a
 * handle on the top edge change it. The inset is kept in design units, so it scales with the
 * target. A drag preview runs the real edit and the real drawing on a temporary copy, leaving this
 * element unchanged.
 */
#include "Calendar/outlines/CHexagon.h"

#include "platform/core/CArchive.h"
#include "platform/graphics/GraphicsPath.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_RUNTIME_CLASS(CHexagon, CFontElement, VERSIONABLE_SCHEMA | 6)

CHexagon::CHexagon() : CFontElement(FE_HEXAGON) {}

CHexagon::CHexagon(float inset) : CFontElement(FE_HEXAGON), Inset(inset) {}

void CHexagon::Serialize(CArchive& ar)
{
    CFontElement::Serialize(ar);
    ReadGuarded(ar,
                [&]
                {
                    if (ar.IsStoring())
                        ar << Inset;
                    else
                        ar >> Inset;
                });
}

std::unique_ptr<CFontElement> CHexagon::Clone() const
{
    auto copy = std::make_unique<CHexagon>(Inset);
    CopyBaseFieldsTo(*copy, false, false);
    return copy;
}

void CHexagon::AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h)
{
    const float X = DesignRect.X, Y = DesignRect.Y, W = DesignRect.Width, H = DesignRect.Height;
    const float i = Inset;
    // Runs clockwise from the top left; the side tips stay at half height whatever the inset.
    const PointF vertices[6] = {{X + i, Y},         {X + W - i, Y}, {X + W, Y + H / 2},
                                {X + W - i, Y + H}, {X + i, Y + H}, {X, Y + H / 2}};
    AddMappedPolygon(path, vertices, 6, x, y, w, h);
}

BOOL CHexagon::GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts, CPointFArray& trackEnds,
                                float x, float y, float w, float h)
{
    return AddTopEdgeInsetHandle(Inset, handles, trackStarts, trackEnds, x, y, w, h);
}

void CHexagon::ApplyAdjust(float x, float y, float w, float h, float curX, float, float, float, int)
{
    const float aw = std::fabs(w);
    if (aw == 0.0f)
        return;
    const float sx = w > 0 ? 1.0f : -1.0f;
    // Distance from the edge at x, measured into the target even when w is negative, then
    // converted to design units. With x 100, w 600, design width 300 and the cursor at 160, 60
    // becomes 30. At the limit aw / 2 the top edge shrinks to a point.
    Inset = std::clamp(sx * (curX - x), 0.0f, aw / 2) * DesignRect.Width / aw;
}

void CHexagon::AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h, float curX,
                               float curY, float startX, float startY, int handle)
{
    CHexagon preview(Inset);
    preview.DesignRect = DesignRect;
    preview.HandleIndex = HandleIndex;
    preview.TrackStart = TrackStart;
    preview.TrackEnd = TrackEnd;
    preview.ApplyAdjust(x, y, w, h, curX, curY, startX, startY, handle);
    preview.AddToPath(path, x, y, w, h);
}
