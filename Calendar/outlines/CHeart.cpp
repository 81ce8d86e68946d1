/*
 * Draws a closed heart from two fixed point lists, handing each to a temporary open B-spline that
 * adds its half to the same path.
 */
#include "Calendar/outlines/CHeart.h"

#include "Calendar/outlines/CBSpline.h"
#include "platform/graphics/GraphicsPath.h"

IMPLEMENT_RUNTIME_CLASS(CHeart, CFontElement, VERSIONABLE_SCHEMA | 6)

const PointF CHeart::LeftHalf[8] = {{150, 295}, {80, 240}, {30, 180}, {0, 90},
                                    {27, 18},   {80, 5},   {120, 18}, {150, 49}};
// Mirrors LeftHalf about x = 150 in reverse order. It must start at LeftHalf's last point and end
// at its first, or the outline would not meet.
const PointF CHeart::RightHalf[8] = {{150, 49}, {180, 18},  {220, 5},   {273, 18},
                                     {300, 90}, {270, 180}, {220, 240}, {150, 295}};

CHeart::CHeart() : CFontElement(FE_HEART) {}

std::unique_ptr<CFontElement> CHeart::Clone() const
{
    auto copy = std::make_unique<CHeart>();
    CopyBaseFieldsTo(*copy, false, true);
    return copy;
}

void CHeart::AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h)
{
    path->StartFigure();
    for (const PointF* half : {LeftHalf, RightHalf})
    {
        CBSpline spline(half, 8, CBSpline::OPEN);
        // The spline needs the heart's own design rectangle to map its points the same way.
        spline.DesignRect = DesignRect;
        spline.TrackStart = TrackStart;
        spline.TrackEnd = TrackEnd;
        spline.Side = Side;
        spline.FigureMode = FigureMode;
        spline.AddToPath(path, x, y, w, h);
    }
    path->CloseFigure();
}
