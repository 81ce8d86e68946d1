#pragma once
// Helpers of the comic tests: parts with a plain rectangular bubble, and the figures of a built path.

#include "Calendar/outlines/CFontElement.h"
#include "Calendar/outlines/ShapeFactory.h"
#include "Calendar/pageobjects/CCartoonElement.h"
#include "platform/graphics/GraphicsPath.h"

#include <memory>
#include <vector>

namespace CartoonTest
{

// The comic rectangle without adjust handles (comic shape id 453).
inline std::unique_ptr<CFontElement> PlainBubble()
{
    return CreateShapeByType(453, OWNER_KIND_CARTOON);
}

inline std::unique_ptr<CCartoonElement> Part(RectF box, std::initializer_list<PointF> points,
                                             int leaderType = LEADER_STRAIGHT, float leaderWidth = 12.0f)
{
    auto part = std::make_unique<CCartoonElement>();
    part->Shape = PlainBubble();
    part->TextBox = box;
    for (const PointF& p : points)
        part->Points.Add(p);
    part->LeaderType = leaderType;
    part->LeaderWidth = leaderWidth;
    return part;
}

// The points of each figure of the path, in order.
inline std::vector<std::vector<PointF>> Figures(const Gdiplus::GraphicsPath& path)
{
    std::vector<std::vector<PointF>> figures;
    const auto& points = path.Points();
    const auto& types = path.Types();
    for (size_t i = 0; i < points.size(); ++i)
    {
        if ((types[i] & Gdiplus::PathPointTypePathTypeMask) == Gdiplus::PathPointTypeStart)
            figures.emplace_back();
        figures.back().push_back(points[i]);
    }
    return figures;
}

} // namespace CartoonTest
