#pragma once
// Rules that the pointer-move previews and the release apply alike, so that what a drag shows is what
// it commits: the smallest extent a dragged side keeps from its anchor, and the Shift constraint of
// polyline input.

#include "platform/core/Geometry.h"

#include <cmath>

// The smallest extent a resize or a placement leaves, in page units.
constexpr float MinimumDragExtent = 6.0f;

// Keeps a dragged side at least the minimum away from its anchor. farSide: the side lies after the
// anchor (right or bottom), so the object grows as it moves on. The side may pass the anchor, which
// mirrors the frame; an extent of 0 counts as negative.
inline float HoldMinimumExtent(float dragged, float anchor, bool farSide)
{
    const float e = farSide ? dragged - anchor : anchor - dragged;
    if (static_cast<int>(std::fabs(e)) >= static_cast<int>(MinimumDragExtent))
        return dragged;
    const float s = e > 0.0f ? 1.0f : -1.0f;
    return farSide ? anchor + MinimumDragExtent * s : anchor - MinimumDragExtent * s;
}

// A polyline point with Shift held: horizontal or vertical from the last point when the slope is below
// 1:2 or above 2:1, else at 45 degrees with the length of the shorter delta.
inline PointF ConstrainPolylinePoint(PointF last, PointF point)
{
    const float dx = point.X - last.X, dy = point.Y - last.Y;
    if (std::fabs(dx) <= 1e-6f)
        return PointF(last.X, point.Y);
    const float ratio = std::fabs(dy / dx);
    if (ratio < 0.5f || ratio > 2.0f)
        return std::fabs(dy) < std::fabs(dx) ? PointF(point.X, last.Y) : PointF(last.X, point.Y);
    const float s = std::fmin(std::fabs(dx), std::fabs(dy));
    return PointF(last.X + (dx > 0.0f ? s : -s), last.Y + (dy > 0.0f ? s : -s));
}
