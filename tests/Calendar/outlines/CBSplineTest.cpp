// The interpolating B-spline: it passes through its points, samples per span, walking, handles, drags
// and the refit operations that move, insert and remove points.

#include "Calendar/outlines/CBSpline.h"
#include "platform/graphics/Matrix.h"

#include "OutlineTestSupport.h"

#include <cmath>

using namespace OutlineTest;

namespace
{

class CBSplineTest : public OutlineFixture
{
};

// The knot value at the start of span i: where the curve is at the start of that span.
PointF KnotPoint(const CBSpline& spline, int span)
{
    // At the start of a span a uniform cubic B-spline weights three neighbouring control points 1,
    // 4 and 1, divided by 6. Values 0, 6 and 12 give (0 + 24 + 12) / 6 = 6. The span must be at
    // least 2, or the first index turns negative.
    const PointF a = spline.ControlPoints[span - 2];
    const PointF b = spline.ControlPoints[span - 1];
    const PointF c = spline.ControlPoints[span];
    return PointF((a.X + 4 * b.X + c.X) / 6, (a.Y + 4 * b.Y + c.Y) / 6);
}

TEST_F(CBSplineTest, PassesThroughEveryPointOpenAndClosed)
{
    const std::vector<PointF> all = {{0, 0},     {100, 50},  {40, 200}, {250, 120},
                                     {300, 300}, {120, 260}, {10, 150}};
    for (int mode : {CBSpline::OPEN, CBSpline::CLOSED})
        for (int m : {2, 3, 4, 5, 7})
        {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << ", " << m << " points");
            CBSpline spline(all.data(), m, mode);
            // Three open points compute nothing on construction, so the short cases need both
            // steps called by hand. Control points come first because the curve that is measured
            // depends on them.
            spline.ComputeControlPoints();
            spline.ComputeSegmentLengths();
            std::vector<PointF> through(all.begin(), all.begin() + m);
            // A closed spline is handled as an open one whose first point is repeated at the end,
            // so n below is m + 1 in that mode.
            if (mode == CBSpline::CLOSED)
                through.push_back(all[0]);
            const int n = static_cast<int>(through.size());
            // There are n + 4 control points, and every four neighbours form a span, which makes n
            // + 1 spans of 15 samples. Four points give 8 control points, 5 spans and 75 samples.
            ASSERT_EQ(spline.ControlPoints.GetSize(), n + 4);
            ASSERT_EQ(spline.Samples.GetSize(), 15 * (n + 1));
            // The first sample is the first point; point j (1 .. n-2) is the first sample of span j + 3;
            // the curve ends where the tripled last point puts it.
            EXPECT_TRUE(Near(spline.Samples[0], through[0]));
            for (int j = 1; j <= n - 2; ++j)
            {
                // For j = 1 this is sample 30, the start of span 4, which is weighted from control
                // points 2, 3 and 4. Checking the sample and the formula separately tells a
                // sampling error from a solver error.
                EXPECT_TRUE(Near(spline.Samples[15 * (j + 1)], through[static_cast<size_t>(j)], 2e-3f)) << j;
                EXPECT_TRUE(Near(KnotPoint(spline, j + 3), through[static_cast<size_t>(j)], 2e-3f)) << j;
            }
            for (int k = 1; k <= 3; ++k)
                EXPECT_EQ(spline.ControlPoints[n + 4 - k], through.back());
        }
}

TEST_F(CBSplineTest, CountsOfControlPointsSpansAndSamples)
{
    const PointF four[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    CBSpline open(four, 4, CBSpline::OPEN);
    // The base element starts with Linked set to 1; the spline clears it.
    EXPECT_EQ(open.Linked, 0);
    EXPECT_EQ(open.ControlPoints.GetSize(), 8);
    EXPECT_EQ(open.Samples.GetSize(), 75);
    // One length is stored for each piece between neighbouring samples, hence one fewer than the
    // 75 samples.
    EXPECT_EQ(open.SegmentLengths.GetSize(), 74);
    EXPECT_EQ(open.Samples[0], PointF(0, 0));
    EXPECT_EQ(open.LengthsValid, 1);

    CBSpline closed(four, 4, CBSpline::CLOSED);
    // Closing repeats the first point, so four points count as five: 5 + 4 = 9 control points and
    // 6 * 15 = 90 samples.
    EXPECT_EQ(closed.ControlPoints.GetSize(), 9);
    EXPECT_EQ(closed.Samples.GetSize(), 90);

    // Three points: nothing computed, nothing drawn until a drag or refit.
    CBSpline three(four, 3, CBSpline::OPEN);
    EXPECT_TRUE(three.ControlPoints.IsEmpty());
    Gdiplus::GraphicsPath path;
    three.AddToPath(&path, 0, 0, 100, 100);
    EXPECT_EQ(path.GetPointCount(), 0);
}

TEST_F(CBSplineTest, TridiagonalSolverSolvesTheOneFourOneSystem)
{
    // x = (1, 2, 3, 4) gives right-hand sides (4+2, 1+8+3, 2+12+4, 3+16) = (6, 12, 18, 19).
    CPointFArray rhs{{6, -6}, {12, -12}, {18, -18}, {19, -19}};
    // The solution overwrites the right-hand sides. X and Y are solved separately with the same
    // coefficients, and the negated Y column shows that neither leaks into the other.
    CBSpline::SolveTridiagonal(rhs);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(rhs[i], PointF(static_cast<float>(i + 1), static_cast<float>(-(i + 1))), 1e-5f));
}

TEST_F(CBSplineTest, DrawsTheMappedSamplesAndStartsAFigureForTextPaths)
{
    const PointF four[] = {{0, 0}, {100, 0}, {200, 0}, {300, 0}};
    CBSpline spline(four, 4, CBSpline::OPEN);
    spline.DesignRect = RectF(0, 0, 300, 300);
    // Lengths marked stale must not keep the curve from being drawn in full.
    spline.LengthsValid = FALSE;
    for (int figureMode : {10, 11})
    {
        Gdiplus::GraphicsPath path;
        // This line leaves an open figure of two points in the path. Mode 10 starts a new figure
        // after it and mode 11 carries on with it, while the spline's samples begin at index 2 in
        // both cases.
        path.AddLine(-5, -5, -1, -1);
        spline.FigureMode = figureMode;
        spline.AddToPath(&path, 0, 0, 600, 300);
        EXPECT_EQ(FigureCount(path), figureMode == 10 ? 2 : 1);
        EXPECT_EQ(path.GetPointCount(), 2 + 75);
        EXPECT_TRUE(Near(Points(path)[2], PointF(0, 0)));
        // Sample 30 is the second point of the spline, (100, 0). The target is twice as wide as
        // the design rectangle, so it is drawn at (200, 0).
        EXPECT_TRUE(Near(Points(path)[2 + 15 * 2], PointF(200, 0), 1e-3f));
    }
}

TEST_F(CBSplineTest, PointAndNormalAtALength)
{
    const PointF line[] = {{0, 0}, {100, 0}, {200, 0}, {300, 0}};
    for (int side : {1, 2})
    {
        CBSpline spline(line, 4, CBSpline::OPEN);
        spline.Side = side;
        // GetPathLength recomputes the lengths when they are marked stale. Four points already
        // computed them on construction, so here it just adds them up.
        spline.GetPathLength();
        PointF normal;
        EXPECT_TRUE(Near(spline.GetPointAtLength(150, &normal), PointF(150, 0), 1e-2f));
        // A horizontal piece ignores the side.
        EXPECT_EQ(normal, PointF(0, 1));
    }
    const PointF down[] = {{0, 0}, {0, 100}, {0, 200}, {0, 300}};
    for (int side : {1, 2})
    {
        CBSpline spline(down, 4, CBSpline::OPEN);
        spline.Side = side;
        spline.GetPathLength();
        PointF normal;
        EXPECT_TRUE(Near(spline.GetPointAtLength(100, &normal), PointF(0, 100), 1e-2f));
        // For a direction (dx, dy) the normal on side 1 is (-dy, dx). Going down, (0, 1), that
        // gives (-1, 0), and side 2 turns it over.
        EXPECT_TRUE(Near(normal, side == 1 ? PointF(-1, 0) : PointF(1, 0)));
    }
}

TEST_F(CBSplineTest, EveryPointIsAHandleAndADragMovesIt)
{
    const PointF points[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    CBSpline spline(points, 4, CBSpline::OPEN);
    spline.DesignRect = RectF(0, 0, 100, 100);
    spline.TrackEnd = PointF(100, 100);
    CPointFArray handles, starts, ends;
    EXPECT_TRUE(spline.GetAdjustHandles(handles, starts, ends, 0, 0, 200, 200));
    EXPECT_EQ(handles, CPointFArray({{0, 0}, {200, 0}, {200, 200}, {0, 200}}));
    EXPECT_EQ(ends, CPointFArray({{200, 200}, {200, 200}, {200, 200}, {200, 200}}));
    spline.HandlesEnabled = FALSE;
    EXPECT_FALSE(spline.GetAdjustHandles(handles, starts, ends, 0, 0, 200, 200));

    Gdiplus::GraphicsPath preview;
    // The cursor lies to the right of the 200 wide target and the drag is still accepted, since a
    // spline point is not held inside the frame. Point 2 is at sample 15 * (2 + 1) = 45.
    spline.AddAdjustedPath(&preview, 0, 0, 200, 200, 300, 40, 0, 0, 2);
    ASSERT_EQ(preview.GetPointCount(), 75);
    EXPECT_TRUE(Near(Points(preview)[45], PointF(300, 40), 2e-3f));
    EXPECT_EQ(spline.ThroughPoints[2], PointF(100, 100));
    // Index 4 is one past the last point, so nothing is added to the path. A second drawing would
    // have brought the count to 150.
    spline.AddAdjustedPath(&preview, 0, 0, 200, 200, 300, 40, 0, 0, 4);
    EXPECT_EQ(preview.GetPointCount(), 75);

    spline.ApplyAdjust(0, 0, 200, 200, 300, 40, 0, 0, 2);
    EXPECT_EQ(spline.ThroughPoints[2], PointF(150, 20));
    // A committed drag has to compute the samples again. If only the point changed, the next
    // drawing would still show the old curve.
    EXPECT_TRUE(Near(spline.Samples[45], PointF(150, 20), 2e-3f));
    spline.ApplyAdjust(0, 0, 200, 200, 300, 40, 0, 0, -1);
    EXPECT_EQ(spline.ThroughPoints.GetSize(), 4);
}

// Five points are one more than the minimum that a removal leaves, so the first removal succeeds
// and the second is refused. The design rectangle is the exact bounding box, so a 100 x 150 target
// at the origin maps every point onto itself.
CBSpline FivePoints()
{
    const PointF points[] = {{0, 0}, {100, 0}, {100, 100}, {50, 150}, {0, 100}};
    CBSpline spline(points, 5, CBSpline::OPEN);
    spline.DesignRect = RectF(0, 0, 100, 150);
    return spline;
}

TEST_F(CBSplineTest, RemovingKeepsAtLeastFourPoints)
{
    CBSpline spline = FivePoints();
    RectF bounds = spline.RemoveControlPoint(3, 10, 20, 200, 300, RectF());
    // The remaining points are rewritten in target coordinates, doubled and moved by (10, 20): (0,
    // 100) becomes (10, 220). The removed point was the lowest one, so the new bounds are 200 high
    // and not 300.
    EXPECT_EQ(spline.ThroughPoints, CPointFArray({{10, 20}, {210, 20}, {210, 220}, {10, 220}}));
    EXPECT_EQ(bounds, RectF(10, 20, 200, 200));
    EXPECT_EQ(spline.DesignRect, bounds);
    EXPECT_EQ(spline.ControlPoints.GetSize(), 8);

    const RectF unchanged = spline.RemoveControlPoint(0, 1, 2, 3, 4, RectF());
    // A refused operation returns the target rectangle as it was passed and leaves the points
    // alone. The same holds for an index past the end.
    EXPECT_EQ(unchanged, RectF(1, 2, 3, 4));
    EXPECT_EQ(spline.ThroughPoints.GetSize(), 4);
    CBSpline other = FivePoints();
    EXPECT_EQ(other.RemoveControlPoint(5, 1, 2, 3, 4, RectF()), RectF(1, 2, 3, 4));
    EXPECT_EQ(other.ThroughPoints.GetSize(), 5);
}

TEST_F(CBSplineTest, InsertingAppendsAtTheLastIndexAndOtherwiseGoesAfterTheIndex)
{
    CBSpline last = FivePoints();
    // Index 4 is the last point and has no successor, so the new point goes to the end.
    last.InsertControlPoint(4, nullptr, 20, 60, 0, 0, 100, 150, RectF());
    ASSERT_EQ(last.ThroughPoints.GetSize(), 6);
    EXPECT_EQ(last.ThroughPoints[5], PointF(20, 60));

    CBSpline first = FivePoints();
    first.InsertControlPoint(0, nullptr, 20, 60, 0, 0, 200, 300, RectF());
    ASSERT_EQ(first.ThroughPoints.GetSize(), 6);
    // The new point is given in design units and mapped along with the others. The target is twice
    // the design rectangle, so (20, 60) becomes (40, 120), and the old second point moves up to
    // index 2 as (200, 0).
    EXPECT_EQ(first.ThroughPoints[1], PointF(40, 120));
    EXPECT_EQ(first.ThroughPoints[2], PointF(200, 0));

    CBSpline outside = FivePoints();
    EXPECT_EQ(outside.InsertControlPoint(5, nullptr, 20, 60, 0, 0, 100, 150, RectF()), RectF(0, 0, 100, 150));
    EXPECT_EQ(outside.ThroughPoints.GetSize(), 5);
}

TEST_F(CBSplineTest, MovingAPointRefitsTheDesignRectangle)
{
    CBSpline spline = FivePoints();
    const RectF bounds = spline.MoveControlPointFit(1, nullptr, 0, 0, 100, 150, 300, -20, 0, 0, RectF());
    // The moved point stretches the box to x = 300 and up to y = -20. The lowest point stays at
    // 150, so the height is 170.
    EXPECT_EQ(bounds, RectF(0, -20, 300, 170));
    EXPECT_EQ(spline.DesignRect, bounds);
    EXPECT_EQ(spline.ThroughPoints[1], PointF(300, -20));
    EXPECT_EQ(spline.Side, 1);

    // A union rectangle with an extent widens the bounds; an empty one is ignored.
    CBSpline widened = FivePoints();
    // Point 0 is moved onto its own place, so only the union rectangle changes the result: from
    // -50 to 100 is a width of 150.
    EXPECT_EQ(widened.MoveControlPointFit(0, nullptr, 0, 0, 100, 150, 0, 0, 0, 0, RectF(-50, 0, 1, 1)),
              RectF(-50, 0, 150, 150));
    CBSpline ignored = FivePoints();
    EXPECT_EQ(ignored.MoveControlPointFit(0, nullptr, 0, 0, 100, 150, 0, 0, 0, 0, RectF(-50, 0, 0, 0)),
              RectF(0, 0, 100, 150));

    // The matrix is applied after the move.
    CBSpline turned = FivePoints();
    const Gdiplus::Matrix shift(1, 0, 0, 1, 1000, 0);
    // If the matrix ran before the move, point 0 would end at x = 0 and the box would be 1100
    // wide. Applied afterwards, it shifts every point and the width stays 100.
    EXPECT_EQ(turned.MoveControlPointFit(0, &shift, 0, 0, 100, 150, 0, 0, 0, 0, RectF()),
              RectF(1000, 0, 100, 150));
    EXPECT_EQ(turned.MoveControlPointFit(9, &shift, 1, 2, 3, 4, 0, 0, 0, 0, RectF()), RectF(1, 2, 3, 4));
}

TEST_F(CBSplineTest, RefitAgainstATargetMirroredOnOneAxisTurnsTheSideOver)
{
    struct Case
    {
        float W, H;
        int Side, NewSide;
    };
    // Mirroring one axis reverses the turning direction of the curve, so the same visible side
    // needs the other number. Mirroring both is a half turn and keeps it.
    const Case cases[] = {{-100, 150, 1, 2}, {100, -150, 2, 1}, {-100, -150, 1, 1}, {100, 150, 2, 2}};
    for (const Case& c : cases)
    {
        CBSpline spline = FivePoints();
        spline.Side = c.Side;
        spline.MoveControlPointFit(0, nullptr, 0, 0, c.W, c.H, 0, 0, 0, 0, RectF());
        EXPECT_EQ(spline.Side, c.NewSide) << c.W << " " << c.H;
    }
}

TEST_F(CBSplineTest, NormalizeToRectTakesTheTargetAsDesignRectangle)
{
    CBSpline spline = FivePoints();
    const RectF bounds = spline.NormalizeToRect(nullptr, 10, 10, 200, 150);
    EXPECT_EQ(spline.DesignRect, RectF(10, 10, 200, 150));
    EXPECT_EQ(bounds, RectF(10, 10, 200, 150));
    // Point 3 is (50, 150). The scale is 2 across and 1 down with an offset of 10, which gives
    // (110, 160).
    EXPECT_EQ(spline.ThroughPoints[3], PointF(110, 160));
    // The element draws unchanged in that rectangle.
    EXPECT_EQ(spline.MapPoint(spline.ThroughPoints[3], 10, 10, 200, 150), PointF(110, 160));
}

TEST_F(CBSplineTest, CloneComputesAfreshAndKeepsTheSide)
{
    CBSpline spline = FivePoints();
    spline.Side = 2;
    spline.FigureMode = 11;
    const auto copy = spline.Clone();
    auto* clone = dynamic_cast<CBSpline*>(copy.get());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->Side, 2);
    EXPECT_EQ(clone->FigureMode, 11);
    EXPECT_EQ(clone->Linked, 0);
    // Equal control points show that the copy's own computation gives the same curve, so a clone
    // can be drawn straight away.
    EXPECT_EQ(clone->ControlPoints, spline.ControlPoints);
    EXPECT_EQ(clone->Samples.GetSize(), spline.Samples.GetSize());
}

TEST_F(CBSplineTest, OnePointSplineHasNoCurve)
{
    const PointF one[] = {{5, 5}};
    CBSpline spline(one, 1, CBSpline::OPEN);
    // A target without area leaves coordinates unscaled, so (7, 7) is stored as it is.
    spline.ApplyAdjust(0, 0, 0, 0, 7, 7, 0, 0, 0);
    EXPECT_EQ(spline.ThroughPoints[0], PointF(7, 7));
    EXPECT_TRUE(spline.ControlPoints.IsEmpty());
    // The odd starting value shows whether the call writes the normal. Without a curve it returns
    // the single point and leaves the normal alone, so a caller must set it beforehand.
    PointF normal(3, 3);
    EXPECT_EQ(spline.GetPointAtLength(10, &normal), PointF(7, 7));
    EXPECT_EQ(normal, PointF(3, 3));
}

} // namespace
