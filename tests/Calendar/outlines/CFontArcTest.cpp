// Arcs and the three-point circle: sweeps, drawing, walking, handles, drags with angle wrapping, and
// the circle fit with its collinear case.

#include "Calendar/outlines/CFontArc.h"

#include "OutlineTestSupport.h"

#include <cmath>

using namespace OutlineTest;

namespace
{

// Angles are in radians and grow clockwise on screen because y grows downward: 0 lies to the right
// of the centre, Pi / 2 below it and Pi to the left.
constexpr double Pi = 3.14159265359;
constexpr double TwoPi = 6.28318530718;

class CFontArcTest : public OutlineFixture
{
};

TEST_F(CFontArcTest, LengthFollowsTheSweepWithEndsBeforeTheStartWrapped)
{
    struct Case
    {
        double Start, End;
        float Length;
    };
    // The length is the radius times the sweep, and 2 pi is added when the end is less than the
    // start: from 3.0 to 1.0 the sweep is -2 + 6.28318 = 4.28318, times 150 is 642.4778. Equal
    // angles give no length, so a full circle needs an end 2 pi beyond the start.
    const Case cases[] = {
        {0, Pi, 471.2389f}, {3.0, 1.0, 642.4778f}, {2.0, 2.0, 0.0f}, {0.5, TwoPi + 0.5, 942.4778f}};
    for (const Case& c : cases)
    {
        CFontArc arc(1, 150, 150, 150, c.Start, c.End);
        arc.ComputeSegmentLengths();
        // The whole arc is stored as one length, not as a list of short pieces.
        ASSERT_EQ(arc.SegmentLengths.GetSize(), 1);
        EXPECT_NEAR(arc.SegmentLengths[0], c.Length, 1e-3f) << c.Start << " " << c.End;
        EXPECT_EQ(arc.LengthsValid, 1);
    }
}

TEST_F(CFontArcTest, DrawsClockwiseAsAFigureOfItsOwnInTheTarget)
{
    CFontArc arc(1, 150, 150, 150, 0, Pi);
    arc.DesignRect = RectF(0, 0, 300, 300);
    // Mode 11 makes a spline continue the open figure in the path. An arc starts its own figure
    // even then, which the count of 2 below confirms.
    arc.FigureMode = 11;
    struct Case
    {
        RectF Target;
        PointF First, Last, Lowest;
    };
    // The second target squeezes the circle into an ellipse. The third has a negative width, so
    // the start, which is normally at the right, is drawn at the left.
    const Case cases[] = {
        {{0, 0, 300, 300}, {300, 150}, {0, 150}, {150, 300}},
        {{0, 0, 600, 150}, {600, 75}, {0, 75}, {300, 150}},
        {{300, 0, -300, 300}, {0, 150}, {300, 150}, {150, 300}},
    };
    for (const Case& c : cases)
    {
        Gdiplus::GraphicsPath path;
        path.AddLine(-5, -5, -1, -1);
        arc.AddToPath(&path, c.Target.X, c.Target.Y, c.Target.Width, c.Target.Height);
        EXPECT_EQ(FigureCount(path), 2);
        const std::vector<PointF> points = Points(path);
        ASSERT_GE(points.size(), 4u);
        // The line added first occupies indexes 0 and 1, so the arc begins at index 2. The size
        // check above keeps this index valid.
        EXPECT_TRUE(Near(points[2], c.First));
        EXPECT_TRUE(Near(points.back(), c.Last));
        // The half circle runs through the bottom of the target (y grows downward).
        float lowest = -1e9f;
        for (const PointF& p : points)
            lowest = std::max(lowest, p.Y);
        // Half a unit is allowed because only the stored points of the path are examined, not the
        // curve between them.
        EXPECT_NEAR(lowest, c.Lowest.Y, 0.5f);
    }
}

TEST_F(CFontArcTest, WalksFromTheStartOnSideOneAndFromTheEndOtherwise)
{
    struct Case
    {
        int Side;
        float Distance;
        PointF Point, Normal;
    };
    const float quarter = static_cast<float>(150 * Pi / 2);
    // A distance divided by the radius is the angle walked: a quarter of the circumference over
    // 150 is Pi / 2. Side 1 walks clockwise from the start with normals towards the centre. Side 2
    // walks back from the end with normals pointing outward, so at the bottom (0, -1) becomes (0,
    // 1).
    const Case cases[] = {
        {1, 0, {300, 150}, {-1, 0}},
        {1, quarter, {150, 300}, {0, -1}},
        {2, 0, {0, 150}, {-1, 0}},
        {2, quarter, {150, 300}, {0, 1}},
    };
    for (const Case& c : cases)
    {
        CFontArc arc(c.Side, 150, 150, 150, 0, Pi);
        PointF normal;
        // The arc is walked right after construction, with no call that computes its lengths
        // first.
        EXPECT_TRUE(Near(arc.GetPointAtLength(c.Distance, &normal), c.Point)) << c.Side << " " << c.Distance;
        EXPECT_TRUE(Near(normal, c.Normal)) << c.Side << " " << c.Distance;
    }
}

TEST_F(CFontArcTest, HandleSitsAtTheStartTheEndOrThePlainMeanAngle)
{
    struct Case
    {
        int Index;
        double Angle;
    };
    // From 5.5 to 0.5 radians the drawn arc wraps past 2 pi, yet the mean handle is at 3.0.
    const Case cases[] = {{0, 5.5}, {1, 0.5}, {2, 3.0}};
    for (const Case& c : cases)
    {
        CFontArc arc(1, 150, 150, 100, 5.5, 0.5);
        arc.DesignRect = RectF(0, 0, 300, 300);
        arc.HandleIndex = c.Index;
        arc.TrackStart = PointF(0, 10);
        arc.TrackEnd = PointF(300, 10);
        CPointFArray handles, starts, ends;
        EXPECT_TRUE(arc.GetAdjustHandles(handles, starts, ends, 0, 0, 600, 600));
        // The target is twice the design rectangle, so the circle point and both ends of the track
        // are doubled.
        const PointF expected(static_cast<float>(2 * (150 + 100 * std::cos(c.Angle))),
                              static_cast<float>(2 * (150 + 100 * std::sin(c.Angle))));
        ASSERT_EQ(handles.GetSize(), 1);
        EXPECT_TRUE(Near(handles[0], expected));
        EXPECT_EQ(starts[0], PointF(0, 20));
        EXPECT_EQ(ends[0], PointF(600, 20));
    }
    CFontArc arc(1, 150, 150, 100, 0, 1);
    CPointFArray handles, starts, ends;
    // The valid choices are 0, 1 and 2. Any other index, or disabled handles, makes the call
    // return false and leaves the three arrays untouched.
    arc.HandleIndex = 3;
    EXPECT_FALSE(arc.GetAdjustHandles(handles, starts, ends, 0, 0, 300, 300));
    arc.HandleIndex = 0;
    arc.HandlesEnabled = FALSE;
    EXPECT_FALSE(arc.GetAdjustHandles(handles, starts, ends, 0, 0, 300, 300));
    EXPECT_TRUE(handles.IsEmpty());
}

// The centre is the one the arcs below use. A drag between two of these points with equal radius
// is therefore a pure turn, without any change of distance.
PointF OnCircle(double angle, double radius)
{
    return PointF(static_cast<float>(150 + radius * std::cos(angle)),
                  static_cast<float>(150 + radius * std::sin(angle)));
}

TEST_F(CFontArcTest, DragTurnsTheAnglesByTheirWeightsAndWrapsThemOnce)
{
    struct Case
    {
        double Start, End;
        double Turn;
        double NewStart, NewEnd;
    };
    // Each angle is wrapped by itself. In the second row 0.2 - 0.5 = -0.3 becomes about 5.983
    // while the end is 1.5. The start is then greater than the end, and the length rule restores
    // the old sweep: 1.5 - 5.983 + 6.283 = 1.8.
    const Case cases[] = {
        {1.0, 2.0, 0.5, 1.5, 2.5},
        {0.2, 2.0, -0.5, 0.2 - 0.5 + TwoPi, 1.5},
        {6.0, 6.2, 0.5, 6.5 - TwoPi, 6.7 - TwoPi},
    };
    for (const Case& c : cases)
    {
        CFontArc arc(1, 150, 150, 100, c.Start, c.End);
        arc.DesignRect = RectF(0, 0, 300, 300);
        // The first weight belongs to the start angle, the second to the end angle and the third
        // to the radius. With both angle weights at 1 the arc turns as a whole and keeps its
        // sweep.
        arc.DragWeights[0] = PointF(1, 0);
        arc.DragWeights[1] = PointF(1, 0);
        // The flag is set so that the check below can show the drag clearing it. Otherwise the
        // next walk would go on using the old length.
        arc.LengthsValid = TRUE;
        const PointF from = OnCircle(1.0, 100);
        const PointF to = OnCircle(1.0 + c.Turn, 100);
        arc.ApplyAdjust(0, 0, 300, 300, to.X, to.Y, from.X, from.Y, 0);
        EXPECT_NEAR(arc.StartAngle, c.NewStart, 1e-5) << c.Start;
        EXPECT_NEAR(arc.EndAngle, c.NewEnd, 1e-5) << c.Start;
        EXPECT_NEAR(arc.Radius, 100, 1e-3);
        EXPECT_EQ(arc.LengthsValid, 0);
    }
    // The radius follows the distance from the centre with its weight.
    CFontArc arc(1, 150, 150, 100, 0, 1);
    arc.DesignRect = RectF(0, 0, 300, 300);
    arc.DragWeights[2] = PointF(0.5f, 0);
    // In design units the cursor goes from 250 to 290 at the height of the centre, so its distance
    // grows from 100 to 140. Half of those 40 is added: 100 + 20 = 120. The angle weights are not
    // set, so the start angle stays at 0.
    arc.ApplyAdjust(0, 0, 600, 600, 2 * 290, 300, 2 * 250, 300, 0);
    EXPECT_NEAR(arc.Radius, 120, 1e-4);
    EXPECT_DOUBLE_EQ(arc.StartAngle, 0);
}

TEST_F(CFontArcTest, DragPreviewLeavesTheArcAsItIs)
{
    CFontArc arc(1, 150, 150, 100, 0, Pi);
    arc.DesignRect = RectF(0, 0, 300, 300);
    arc.DragWeights[2] = PointF(1, 0);
    Gdiplus::GraphicsPath preview;
    arc.AddAdjustedPath(&preview, 0, 0, 300, 300, 300, 150, 250, 150, 0);
    ASSERT_GT(preview.GetPointCount(), 0);
    // The distance grows by 50 with weight 1, so the preview has a radius of 150 and starts at 150
    // + 150 = 300. The arc itself keeps 100.
    EXPECT_TRUE(Near(Points(preview).front(), PointF(300, 150)));
    EXPECT_DOUBLE_EQ(arc.Radius, 100);
}

TEST_F(CFontArcTest, CloneIsAnArcWithTheSameCircleAndFields)
{
    CFont3parc source;
    source.CenterX = 10;
    source.Radius = 5;
    source.EndAngle = 2;
    source.Side = 2;
    source.FigureMode = 15;
    source.DragWeights[2] = PointF(1, 1);
    source.HandleIndex = 1;
    const auto copy = source.Clone();
    ASSERT_TRUE(copy);
    // The copy is a plain CFontArc although its source is the derived class. Code that finds
    // FE_3PARC in TypeId must therefore not cast the element to CFont3parc.
    EXPECT_EQ(copy->GetRuntimeClass(), RUNTIME_CLASS(CFontArc));
    EXPECT_EQ(dynamic_cast<CFont3parc*>(copy.get()), nullptr);
    // The type a comic part stores with its outline stays that of the three-point arc.
    EXPECT_EQ(copy->TypeId, FE_3PARC);
    const auto* arc = static_cast<CFontArc*>(copy.get());
    EXPECT_EQ(arc->CenterX, 10);
    EXPECT_EQ(arc->Radius, 5);
    EXPECT_EQ(arc->EndAngle, 2);
    EXPECT_EQ(arc->Side, 2);
    EXPECT_EQ(arc->FigureMode, 15);
    EXPECT_EQ(arc->HandleIndex, 1);
    EXPECT_EQ(arc->DragWeights[2], PointF(1, 1));
}

class CFont3pCircleTest : public OutlineFixture
{
};

TEST_F(CFont3pCircleTest, FitsTheCircleThroughThreePoints)
{
    struct Case
    {
        PointF P[3];
        PointF Centre;
        double Radius;
    };
    // The centre is where the perpendicular bisectors of two chords meet. In the first row these
    // are x = 50 and y = 50, and the radius is the distance to any of the points, the square root
    // of 5000, about 70.71.
    const Case cases[] = {
        {{{0, 0}, {100, 0}, {0, 100}}, {50, 50}, 70.71068},
        {{{150, 0}, {300, 150}, {150, 300}}, {150, 150}, 150},
        // The first two points on one vertical line: the centre's y comes from the first bisector.
        {{{0, 0}, {0, 100}, {100, 100}}, {50, 50}, 70.71068},
    };
    for (const Case& c : cases)
    {
        CFont3pCircle circle(2, c.P[0].X, c.P[0].Y, c.P[1].X, c.P[1].Y, c.P[2].X, c.P[2].Y, 0.25);
        EXPECT_TRUE(Near(PointF(circle.CenterX, circle.CenterY), c.Centre));
        EXPECT_NEAR(circle.Radius, c.Radius, 1e-4);
        EXPECT_DOUBLE_EQ(circle.StartAngle, 0.25);
        // The end lies a full turn beyond the start because equal angles would count as an arc of
        // length zero.
        EXPECT_DOUBLE_EQ(circle.EndAngle, 0.25 + TwoPi);
        EXPECT_EQ(circle.Side, 2);
        EXPECT_EQ(circle.TypeId, FE_3PCIRCLE);
    }
    EXPECT_TRUE(Boxes.Texts().empty());
}

TEST_F(CFont3pCircleTest, CollinearPointsAreReportedOnceWhereTheUserBuildsOrCommits)
{
    // The three points lie on one diagonal, so the bisectors are parallel and never meet. The
    // centre and radius then stay at 0.
    CFont3pCircle circle(1, 0, 0, 50, 50, 100, 100, 0);
    ASSERT_EQ(Boxes.Texts().size(), 1u);
    EXPECT_EQ(Boxes.Texts()[0], "无法构造三点圆！");
    EXPECT_EQ(circle.Radius, 0);
    EXPECT_EQ(circle.CenterX, 0);

    // Copies and drawing stay silent, and an unbuilt circle draws nothing.
    const auto copy = circle.Clone();
    Gdiplus::GraphicsPath path;
    circle.AddToPath(&path, 0, 0, 300, 300);
    copy->AddToPath(&path, 0, 0, 300, 300);
    EXPECT_EQ(path.GetPointCount(), 0);
    EXPECT_EQ(Boxes.Texts().size(), 1u);
}

TEST_F(CFont3pCircleTest, DragMovesThePointsByTheirWeightsAndFitsAgain)
{
    CFont3pCircle circle(1, 0, 0, 100, 0, 0, 100, 0);
    circle.DesignRect = RectF(0, 0, 300, 300);
    circle.DragWeights[1] = PointF(1, 1);
    circle.HandleIndex = 1;
    CPointFArray handles, starts, ends;
    circle.HandlesEnabled = FALSE; // not consulted by the circle
    EXPECT_TRUE(circle.GetAdjustHandles(handles, starts, ends, 0, 0, 600, 600));
    // One handle is offered, at the point that HandleIndex selects: (100, 0) doubled by the
    // target.
    EXPECT_EQ(handles, CPointFArray({{200, 0}}));

    // Preview of a drag that makes the points collinear: nothing drawn, no message.
    Gdiplus::GraphicsPath preview;
    // The drag moves point 1 by (-200, 0) on screen, which is -100 in design units, and puts it on
    // the first point. Two equal points do not determine a circle.
    circle.AddAdjustedPath(&preview, 0, 0, 600, 600, 0, 0, 200, 0, 1);
    EXPECT_EQ(preview.GetPointCount(), 0);
    EXPECT_TRUE(Boxes.Texts().empty());
    // A drag that keeps a circle is previewed.
    circle.AddAdjustedPath(&preview, 0, 0, 600, 600, 200, 200, 200, 0, 1);
    EXPECT_GT(preview.GetPointCount(), 0);
    EXPECT_EQ(circle.Points[1], PointF(100, 0));

    circle.ApplyAdjust(0, 0, 600, 600, 200, 200, 200, 0, 1);
    // Points move by the distance dragged, multiplied by their weight: (0, 200) on screen is (0,
    // 100) in design units, added to (100, 0). Points 0 and 2 have no weight set and stay where
    // they are.
    EXPECT_EQ(circle.Points[1], PointF(100, 100));
    EXPECT_TRUE(Near(PointF(circle.CenterX, circle.CenterY), PointF(50, 50)));
    // A committed drag onto the first point leaves no circle: one message, the circle is kept.
    circle.ApplyAdjust(0, 0, 600, 600, 0, 0, 200, 200, 1);
    // The points are changed before the fit is tried, so after a failure they no longer match the
    // centre and radius, which still describe the last circle that could be fitted.
    EXPECT_EQ(circle.Points[1], PointF(0, 0));
    ASSERT_EQ(Boxes.Texts().size(), 1u);
    EXPECT_EQ(Boxes.Texts()[0], "无法构造三点圆！");
    EXPECT_TRUE(Near(PointF(circle.CenterX, circle.CenterY), PointF(50, 50)));
    EXPECT_NEAR(circle.Radius, 70.71068, 1e-4);
}

TEST_F(CFont3pCircleTest, CloneFitsTheCircleAgainFromThePoints)
{
    CFont3pCircle circle(2, 0, 0, 100, 0, 0, 100, 1.0);
    circle.CenterX = 999; // the copy is fitted from the points, not copied
    circle.DragWeights[0] = PointF(1, 0);
    const auto copy = circle.Clone();
    auto* clone = dynamic_cast<CFont3pCircle*>(copy.get());
    ASSERT_TRUE(clone);
    // The points give x = 50. A copied field would have brought the 999 along, so centre values
    // assigned by hand do not survive cloning.
    EXPECT_FLOAT_EQ(clone->CenterX, 50);
    EXPECT_EQ(clone->Side, 2);
    EXPECT_EQ(clone->DragWeights[0], PointF(1, 0));
    EXPECT_EQ(clone->Points[2], PointF(0, 100));
}

} // namespace
