// The outline a comic part adds to its comic's figure: the bubble fitted into the text box and one leader
// per leader point, as a straight wedge, a wedge of two circular arcs or a string of beads.

#include "Calendar/outlines/CFontBezier.h"
#include "Calendar/pageobjects/CCartoonElement.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "platform/graphics/GraphicsPath.h"

#include <cmath>

namespace
{
constexpr double Pi = 3.14159265359;
constexpr double HalfPi = 1.570796326795;
constexpr double ThreeHalvesPi = 4.7123889803850005;
// The eighth and three eighths of a quarter turn: where a curved leader's base turns at another rate.
constexpr double FirstEighth = 0.39269908169875;
constexpr double ThirdEighth = 1.1780972450962501;
// Radius of the bead at the tip.
constexpr float TipBeadRadius = 3.0f;
// Distance of the first bead's centre from the tip.
constexpr float FirstBeadOffset = 0.1f;

float Distance(PointF a, PointF b)
{
    return std::sqrt((a.X - b.X) * (a.X - b.X) + (a.Y - b.Y) * (a.Y - b.Y));
}

// The middle point of a wedge side from end to the tip: on the arc centred on the base line that passes
// through both. False when no such arc exists (the tip level with the end on a vertical base line, or the
// chord's perpendicular parallel to the base).
bool ArcSideMiddle(PointF b1, PointF b2, PointF end, PointF tip, float steepLimit, PointF& middle)
{
    const PointF m((end.X + tip.X) / 2, (end.Y + tip.Y) / 2);
    PointF k;
    if (std::fabs(b1.X - b2.X) < 0.0001f)
    {
        if (std::fabs(end.Y - tip.Y) < steepLimit)
            return false;
        const float slope = (tip.X - end.X) / (end.Y - tip.Y);
        k = PointF(end.X, m.Y + slope * (end.X - m.X));
    }
    else
    {
        const float s = (b1.Y - b2.Y) / (b1.X - b2.X);
        if (std::fabs(end.Y - tip.Y) < 0.0001f)
            k = PointF(m.X, end.Y + s * (m.X - end.X));
        else
        {
            const float slope = (tip.X - end.X) / (end.Y - tip.Y);
            if (std::fabs(s - slope) < 0.001f)
                return false;
            k.X = (slope * m.X - m.Y + end.Y - s * end.X) / (slope - s);
            k.Y = end.Y + s * (k.X - end.X);
        }
    }
    const float r = Distance(k, end);
    const float d = Distance(k, m);
    middle = d > 1e-7f ? PointF(k.X + (m.X - k.X) * r / d, k.Y + (m.Y - k.Y) * r / d) : m;
    return true;
}
} // namespace

void CCartoonElement::LeaderBase(double angle, PointF& b1, PointF& b2) const
{
    const PointF c = BoxCenter();
    b1 = RotatePoint(c.X, c.Y, c.X - LeaderWidth, c.Y, angle);
    b2 = RotatePoint(c.X, c.Y, c.X + LeaderWidth, c.Y, angle);
}

void CCartoonElement::AddStraightLeader(Gdiplus::GraphicsPath& path, PointF tip) const
{
    const PointF c = BoxCenter();
    PointF b1, b2;
    LeaderBase(VectorAngle(c.X, c.Y, tip.X, tip.Y) + HalfPi, b1, b2);
    const PointF wedge[3] = {b1, tip, b2};
    path.AddLines(wedge, 3);
}

void CCartoonElement::AddArcLeader(Gdiplus::GraphicsPath& path, PointF tip) const
{
    const PointF c = BoxCenter();
    const double theta = VectorAngle(c.X, c.Y, tip.X, tip.Y);
    const double b = std::floor(2 * theta / Pi) * Pi * 0.5;
    const double r = theta - b;
    // The base turns faster through part of each quarter, so the wedge leans towards its tip.
    const bool rising = theta <= HalfPi || (theta > Pi && theta <= ThreeHalvesPi);
    double f;
    if (rising)
        f = r < FirstEighth ? 2 * r : r < ThirdEighth ? r + FirstEighth : HalfPi;
    else
        f = r < FirstEighth ? 0.0 : r < ThirdEighth ? r - FirstEighth : 2 * r - HalfPi;
    PointF b1, b2;
    LeaderBase(b + f + HalfPi, b1, b2);

    PointF n1, n2;
    if (!ArcSideMiddle(b1, b2, b1, tip, 0.001f, n1) || !ArcSideMiddle(b1, b2, b2, tip, 0.0001f, n2))
    {
        const PointF wedge[3] = {b1, tip, b2};
        path.AddLines(wedge, 3);
        return;
    }
    const PointF through[5] = {b1, n1, tip, n2, b2};
    CFontBezier curve(through, nullptr, 5);
    curve.DesignRect = TextBox;
    curve.AddToPath(&path, TextBox.X, TextBox.Y, TextBox.Width, TextBox.Height);
}

void CCartoonElement::AddBeadLeader(Gdiplus::GraphicsPath& path, PointF tip) const
{
    const PointF c = BoxCenter();
    const float d = Distance(tip, c);
    if (!(d > 0.1f))
        return;
    // Each step estimates the next bead's radius with d / (d - 1); within 1 unit of the centre that
    // factor is no growth at all, and with no width the beads shrink towards nothing: either way the
    // string ends after the tip bead instead of stepping forever.
    const bool growing = LeaderWidth > 0 && d > 1.0f;
    float s = FirstBeadOffset;
    for (;;)
    {
        const float rho = TipBeadRadius + (LeaderWidth - TipBeadRadius) * s / d;
        const PointF centre(tip.X + (c.X - tip.X) * s / d, tip.Y + (c.Y - tip.Y) * s / d);
        path.AddEllipse(centre.X - rho, centre.Y - rho, 2 * rho, 2 * rho);
        if (!growing)
            return;
        const float s1 = s + 3 * rho;
        const float rho1 = (TipBeadRadius + (LeaderWidth - TipBeadRadius) * s1 / d) * d / (d - 1);
        const float next = s1 + rho1;
        if (!(next < d) || !(next > s))
            return;
        s = next;
    }
}

void CCartoonElement::BuildPath(Gdiplus::GraphicsPath& out, BOOL orientationTest)
{
    if (!Shape)
        return;

    // The leader width is kept between a tenth and a half of the box's shorter side.
    const float a = std::min(std::fabs(TextBox.Width), std::fabs(TextBox.Height)) / 10;
    if (a > LeaderWidth)
        LeaderWidth = 2 * a;
    if (5 * a < LeaderWidth)
        LeaderWidth = 3.3f * a;

    // A first part stored without a leader has nothing to orient its bubble by.
    const bool orient = orientationTest && !Points.IsEmpty();
    Gdiplus::GraphicsPath leaders, wedge;
    for (int i = 0; i < Points.GetSize(); ++i)
    {
        const PointF tip = Points[i];
        leaders.StartFigure();
        if (i == 0 && orient)
        {
            wedge.StartFigure();
            AddStraightLeader(wedge, tip);
        }
        switch (LeaderType)
        {
        case LEADER_STRAIGHT:
            AddStraightLeader(leaders, tip);
            break;
        case LEADER_ARC:
            AddArcLeader(leaders, tip);
            break;
        case LEADER_BEADS:
            AddBeadLeader(leaders, tip);
            break;
        default:
            break;
        }
    }

    Gdiplus::GraphicsPath bubble;
    Shape->AddToPath(&bubble, TextBox.X, TextBox.Y, TextBox.Width, TextBox.Height);

    if (orient)
    {
        // The bubble must wind the way its first wedge does, or the winding union would cut the wedge
        // out of a bubble drawn the other way round.
        Gdiplus::GraphicsPath test(bubble);
        test.AddPath(&wedge, FALSE);
        test.Outline(nullptr, 0.25f);
        const PointF c = BoxCenter();
        const auto sign = [](float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; };
        const PointF probe(c.X + sign(Points[0].X - c.X) * LeaderWidth / 10,
                           c.Y + sign(Points[0].Y - c.Y) * LeaderWidth / 10);
        if (!test.IsVisible(probe))
            bubble.Reverse();
    }

    out.AddPath(&bubble, FALSE);
    out.AddPath(&leaders, FALSE);
}
