// The ellipse: samples and lengths, drawing before and after sampling, walking, handles and drags.

#include "Calendar/outlines/CFontEllipse.h"

#include "OutlineTestSupport.h"

#include <algorithm>
#include <cmath>

using namespace OutlineTest;

namespace
{

// Builds ellipses from centre, radii, angles and side, runs one operation and compares the result
// with positions worked out by hand. Sampling is the state that matters: ComputeSegmentLengths or
// GetPathLength fills Samples, and from then on AddToPath draws the sampled arc instead of the
// whole ellipse. Walking by length therefore follows a length call, and a drag clears LengthsValid
// again. ApplyAdjust takes the target rectangle, the cursor, the point where the drag began and a
// handle index, with both points in target coordinates.
constexpr double Pi = 3.14159265359;
constexpr double TwoPi = 6.28318530718;

class CFontEllipseTest : public OutlineFixture
{
};

TEST_F(CFontEllipseTest, SamplesOneEveryThreeHundredthOfATurn)
{
    struct Case
    {
        double Start, End;
        int Side;
        int Samples;
        PointF First, Last;
    };
    const Case cases[] = {
        // Side 1 starts at the end angle: t = 2 pi gives cx - rx cos t = 0.
        {0, TwoPi, 1, 302, {0, 150}, {0, 150}},
        {0, Pi, 1, 152, {300, 150}, {0, 150}},
        {0, Pi, 2, 152, {0, 150}, {300, 150}},
        {1, 1, 1, 2, {}, {}},
    };
    for (const Case& c : cases)
    {
        CFontEllipse ellipse(150, 150, 150, 150, c.Start, c.End, c.Side);
        ellipse.ComputeSegmentLengths();
        EXPECT_EQ(ellipse.LengthsValid, 1);
        ASSERT_EQ(ellipse.Samples.GetSize(), c.Samples) << c.End;
        ASSERT_EQ(ellipse.SegmentLengths.GetSize(), c.Samples - 1);
        // The second sample repeats the first, which gives a leading piece of length 0. Half a
        // turn is thus 150 steps but 152 samples, and an empty sweep still has 2 samples and one
        // piece.
        EXPECT_EQ(ellipse.SegmentLengths[0], 0.0f);
        // The empty sweep has no SegmentLengths[1] to read and no expected ends in its row.
        if (c.Samples > 2)
        {
            EXPECT_TRUE(Near(ellipse.Samples[0], c.First));
            EXPECT_TRUE(Near(ellipse.Samples[c.Samples - 1], c.Last));
            EXPECT_NEAR(ellipse.SegmentLengths[1], 150 * TwoPi / 300, 1e-2);
        }
    }
    CFontEllipse circle(150, 150, 150, 150, 0, TwoPi, 1);
    // The pieces are chords, so their sum stays a little below the true circumference: about
    // 942.46 against 942.48.
    EXPECT_NEAR(circle.GetPathLength(), 150 * TwoPi, 0.05);
}

TEST_F(CFontEllipseTest, ValueConstructorKeepsTheEndAboveTheStart)
{
    // The end lies below the start, so one full turn is added to it: 1.0 becomes about 7.28.
    CFontEllipse ellipse(0, 0, 1, 1, 3.0, 1.0, 1);
    EXPECT_DOUBLE_EQ(ellipse.EndAngle, 1.0 + TwoPi);
}

TEST_F(CFontEllipseTest, DrawsAWholeEllipseCentredInTheTargetUntilSampled)
{
    // The centre is not the middle of the design rectangle: until sampled it is ignored.
    CFontEllipse ellipse(100, 100, 50, 50, 0, Pi, 1);
    // The target doubles x and keeps y, so the radii of 50 become 100 and 50. Around the target's
    // middle (300, 150) that spans 200 to 400 across and 100 to 200 down.
    ellipse.DesignRect = RectF(0, 0, 300, 300);
    Gdiplus::GraphicsPath whole;
    whole.AddLine(0, 0, 1, 1);
    ellipse.FigureMode = 11;
    ellipse.AddToPath(&whole, 0, 0, 600, 300);
    EXPECT_EQ(FigureCount(whole), 2);
    std::vector<PointF> points = Points(whole);
    // Drops the two points of the line added beforehand, so that the extremes below belong to the
    // ellipse alone.
    points.erase(points.begin(), points.begin() + 2);
    const auto [minX, maxX] = std::minmax_element(points.begin(), points.end(),
                                                  [](const PointF& a, const PointF& b) { return a.X < b.X; });
    const auto [minY, maxY] = std::minmax_element(points.begin(), points.end(),
                                                  [](const PointF& a, const PointF& b) { return a.Y < b.Y; });
    EXPECT_NEAR(minX->X, 200, 1e-3);
    EXPECT_NEAR(maxX->X, 400, 1e-3);
    EXPECT_NEAR(minY->Y, 100, 1e-3);
    EXPECT_NEAR(maxY->Y, 200, 1e-3);

    // Sampled: the half ellipse from its own centre, from the end angle back to the start.
    ellipse.ComputeSegmentLengths();
    Gdiplus::GraphicsPath sampled;
    ellipse.AddToPath(&sampled, 0, 0, 600, 300);
    const std::vector<PointF> line = Points(sampled);
    ASSERT_EQ(line.size(), 152u);
    EXPECT_TRUE(Near(line.front(), PointF(300, 100)));
    EXPECT_TRUE(Near(line.back(), PointF(100, 100)));
    // Because the first sample is doubled, index 76 is 75 steps along, a quarter turn: design
    // point (100, 150), doubled in x to (200, 150).
    EXPECT_TRUE(Near(line[76], PointF(200, 150)));
}

TEST_F(CFontEllipseTest, PointAndNormalAlongTheSamples)
{
    struct Case
    {
        int Side;
        double Quarter;
        PointF Point, Normal;
    };
    // Side 1 runs from the left end up over the top, side 2 from the left end down; the normal points
    // away from the centre on both.
    const Case cases[] = {
        {1, 1, {150, 0}, {0, -1}},
        {2, 1, {150, 300}, {0, 1}},
        {1, 2, {300, 150}, {1, 0}},
    };
    for (const Case& c : cases)
    {
        CFontEllipse circle(150, 150, 150, 150, 0, TwoPi, c.Side);
        // Fills the samples that GetPointAtLength walks along.
        circle.GetPathLength();
        PointF normal;
        // A quarter of the circumference is about 235.6. The tolerances below allow for walking
        // along chords rather than the true curve.
        const float d = static_cast<float>(c.Quarter * 150 * Pi / 2);
        EXPECT_TRUE(Near(circle.GetPointAtLength(d, &normal), c.Point, 0.1f)) << c.Side << " " << c.Quarter;
        EXPECT_TRUE(Near(normal, c.Normal, 0.02f)) << c.Side << " " << c.Quarter;
    }
}

TEST_F(CFontEllipseTest, HandlesByIndex)
{
    const double start = 0.5, end = 2.0;
    struct Case
    {
        int Index;
        PointF Handle;
    };
    // Handles 0 and 1 sit at the start and end angle, 2 to 5 at the right, bottom, left and top
    // extremes. The angle handles use cx + rx cos a, whereas the samples use cx - rx cos t, so the
    // same angle lies on opposite sides of the centre in x.
    const Case cases[] = {
        {0,
         {static_cast<float>(150 + 100 * std::cos(start)), static_cast<float>(150 + 50 * std::sin(start))}},
        {1, {static_cast<float>(150 + 100 * std::cos(end)), static_cast<float>(150 + 50 * std::sin(end))}},
        {2, {250, 150}},
        {3, {150, 200}},
        {4, {50, 150}},
        {5, {150, 100}},
    };
    for (const Case& c : cases)
    {
        CFontEllipse ellipse(150, 150, 100, 50, start, end, 1);
        ellipse.DesignRect = RectF(0, 0, 300, 300);
        ellipse.HandleIndex = c.Index;
        ellipse.TrackStart = PointF(150, 150);
        ellipse.TrackEnd = PointF(150, 300);
        CPointFArray handles, starts, ends;
        // The negative height flips the target: design y becomes 300 - y, which takes the track
        // end from 300 to 0.
        EXPECT_TRUE(ellipse.GetAdjustHandles(handles, starts, ends, 0, 300, 300, -300));
        ASSERT_EQ(handles.GetSize(), 1);
        EXPECT_TRUE(Near(handles[0], PointF(c.Handle.X, 300 - c.Handle.Y))) << c.Index;
        EXPECT_EQ(starts[0], PointF(150, 150));
        EXPECT_EQ(ends[0], PointF(150, 0));
    }
    CFontEllipse ellipse;
    CPointFArray handles, starts, ends;
    // Valid indices end at 5; the next one is refused.
    ellipse.HandleIndex = 6;
    EXPECT_FALSE(ellipse.GetAdjustHandles(handles, starts, ends, 0, 0, 300, 300));
    ellipse.HandleIndex = 2;
    ellipse.HandlesEnabled = FALSE;
    EXPECT_FALSE(ellipse.GetAdjustHandles(handles, starts, ends, 0, 0, 300, 300));
}

TEST_F(CFontEllipseTest, DragMovesTheWeightedEdges)
{
    CFontEllipse ellipse(150, 150, 150, 150, 0, TwoPi, 1);
    ellipse.DesignRect = RectF(0, 0, 300, 300);
    ellipse.DragWeights[1] = PointF(0, 1);
    ellipse.GetPathLength();
    // The cursor moves 60 down in a target of twice the design size, so 30 in design units. Weight
    // 1 takes the bottom edge from 300 to 330 while the top stays at 0, giving centre and radius
    // 165.
    ellipse.ApplyAdjust(0, 0, 600, 600, 300, 660, 300, 600, 3);
    EXPECT_FLOAT_EQ(ellipse.CenterY, 165);
    EXPECT_DOUBLE_EQ(ellipse.RadiusY, 165);
    EXPECT_DOUBLE_EQ(ellipse.RadiusX, 150);
    EXPECT_EQ(ellipse.LengthsValid, 0);

    // The gallery circle: the top moves against the bottom, so the circle grows about its centre.
    CFontEllipse circle(150, 150, 150, 150, 0, TwoPi, 1);
    circle.DesignRect = RectF(0, 0, 300, 300);
    circle.DragWeights[1] = PointF(0, 1);
    circle.DragWeights[2] = PointF(0, -1);
    // A move of 20 puts the bottom at 320 and the top at -20: the centre stays at 150 and the
    // radius grows to 170.
    circle.ApplyAdjust(0, 0, 300, 300, 150, 320, 150, 300, 3);
    EXPECT_FLOAT_EQ(circle.CenterY, 150);
    EXPECT_DOUBLE_EQ(circle.RadiusY, 170);
}

TEST_F(CFontEllipseTest, DraggedAnglesWrapAndKeepTheEndAboveTheStart)
{
    CFontEllipse ellipse(150, 150, 100, 100, 1.0, 1.2, 1);
    ellipse.DesignRect = RectF(0, 0, 300, 300);
    // For the angles, X weights the start and Y the end.
    ellipse.DragWeights[0] = PointF(1, 0);
    const auto on = [](double a) {
        return PointF(static_cast<float>(150 + 100 * std::cos(a)),
                      static_cast<float>(150 + 100 * std::sin(a)));
    };
    // The drag turns by 2.0 - 1.5 = 0.5, so the start reaches 1.5 and passes the end at 1.2, which
    // then gains a full turn.
    ellipse.ApplyAdjust(0, 0, 300, 300, on(2.0).X, on(2.0).Y, on(1.5).X, on(1.5).Y, 0);
    EXPECT_NEAR(ellipse.StartAngle, 1.5, 1e-5);
    EXPECT_NEAR(ellipse.EndAngle, 1.2 + TwoPi, 1e-5);

    CFontEllipse wrapped(150, 150, 100, 100, 0.2, 3.0, 1);
    wrapped.DesignRect = RectF(0, 0, 300, 300);
    wrapped.DragWeights[0] = PointF(1, 1);
    // Turning by -0.5 takes the start to -0.3, which wraps to about 5.98. The end at 2.5 is now
    // below it and gains a turn as well.
    wrapped.ApplyAdjust(0, 0, 300, 300, on(1.0).X, on(1.0).Y, on(1.5).X, on(1.5).Y, 0);
    EXPECT_NEAR(wrapped.StartAngle, 0.2 - 0.5 + TwoPi, 1e-5);
    EXPECT_NEAR(wrapped.EndAngle, 2.5 + TwoPi, 1e-5);
}

TEST_F(CFontEllipseTest, DragPreviewIsDrawnFromSamples)
{
    CFontEllipse ellipse(150, 150, 150, 150, 0, Pi, 1);
    ellipse.DesignRect = RectF(0, 0, 300, 300);
    Gdiplus::GraphicsPath preview;
    ellipse.AddAdjustedPath(&preview, 0, 0, 300, 300, 10, 10, 10, 10, 0);
    EXPECT_EQ(preview.GetPointCount(), 152);
    // The preview must leave the ellipse itself unsampled, or its next AddToPath would draw the
    // arc instead of the whole ellipse.
    EXPECT_TRUE(ellipse.Samples.IsEmpty());
}

TEST_F(CFontEllipseTest, SweepFromADamagedFileIsSampledWithinBounds)
{
    // A huge sweep must be limited before it becomes a sample count, since a double beyond the
    // range of int has no defined conversion. NaN has none either and ends up with the 2 samples
    // of an empty sweep.
    CFontEllipse ellipse(0, 0, 10, 10, 0, 1e30, 1);
    ellipse.ComputeSegmentLengths();
    EXPECT_LE(ellipse.Samples.GetSize(), 300 * CFontEllipse::MaxSweepTurns + 2);
    CFontEllipse notANumber(0, 0, 10, 10, 0, std::nan(""), 1);
    notANumber.ComputeSegmentLengths();
    EXPECT_EQ(notANumber.Samples.GetSize(), 2);
}

} // namespace
