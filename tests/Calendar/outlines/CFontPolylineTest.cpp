// Polyline and Bezier chain: drawing, lengths, points and normals along the path, handles and drags.

#include "Calendar/outlines/CFontPolyline.h"
#include "Calendar/outlines/CFontBezier.h"
#include "Calendar/outlines/CFontEllipse.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"

#include "OutlineTestSupport.h"

#include <cmath>

using namespace OutlineTest;

namespace
{

// Checks the polyline and the Bezier chain with the same kinds of question: what is drawn into a
// target rectangle, what point and normal lie at a given length, where the handles appear and what
// a drag changes. A last group reads single pixels to check the guide colours of both and of the
// ellipse. Positions are kept in design coordinates and scaled from DesignRect to the target.
// Lengths are measured before walking, and ApplyAdjust changes the stored points and makes the
// lengths invalid, while AddAdjustedPath writes the moved outline into a path.
class CFontPolylineTest : public OutlineFixture
{
};

TEST_F(CFontPolylineTest, DrawsMappedLinesAndStartsAFigureOnlyForTextPaths)
{
    const PointF points[] = {{0, 0}, {100, 0}, {100, 50}};
    CFontPolyline line(points, 3);
    line.DesignRect = RectF(0, 0, 100, 100);
    for (int figureMode : {10, 11})
    {
        Gdiplus::GraphicsPath path;
        // An open figure must already exist, or joining and starting a new one would look the
        // same. Mode 10 starts a second figure, mode 11 continues the first; the points are equal
        // in both.
        path.AddLine(-50, -50, -10, -10);
        line.FigureMode = figureMode;
        line.AddToPath(&path, 0, 0, 200, 200);
        const std::vector<PointF> expected = {{-50, -50}, {-10, -10}, {0, 0}, {200, 0}, {200, 100}};
        EXPECT_EQ(Points(path), expected);
        EXPECT_EQ(FigureCount(path), figureMode == 10 ? 2 : 1) << figureMode;
    }
    // One point makes no line, so nothing is added to the path.
    CFontPolyline single(points, 1);
    Gdiplus::GraphicsPath path;
    single.AddToPath(&path, 0, 0, 100, 100);
    EXPECT_EQ(path.GetPointCount(), 0);
}

TEST_F(CFontPolylineTest, SegmentLengthsOfEmptyAndSinglePointLines)
{
    CFontPolyline empty;
    empty.ComputeSegmentLengths();
    // An empty line stays unmeasured, while a single point counts as measured with no pieces.
    EXPECT_EQ(empty.LengthsValid, 0);
    const PointF one[] = {{5, 5}};
    CFontPolyline single(one, 1);
    single.ComputeSegmentLengths();
    EXPECT_EQ(single.LengthsValid, 1);
    EXPECT_TRUE(single.SegmentLengths.IsEmpty());
}

TEST_F(CFontPolylineTest, PointAndNormalAtALength)
{
    struct Case
    {
        std::vector<PointF> Points;
        int Side;
        float Distance;
        PointF Point;
        PointF Normal;
    };
    // Each component of a unit vector along a diagonal.
    const float r = std::sqrt(0.5f);
    const Case cases[] = {
        {{{0, 0}, {100, 0}, {100, 100}}, 1, 50, {50, 0}, {0, -1}},
        {{{0, 0}, {100, 0}, {100, 100}}, 2, 50, {50, 0}, {0, 1}},
        // Exactly at the end of a piece: the next piece answers.
        {{{0, 0}, {100, 0}, {100, 100}}, 1, 100, {100, 0}, {1, 0}},
        {{{0, 0}, {100, 0}, {100, 100}}, 2, 150, {100, 50}, {1, 0}},
        // Beyond either end the first or last piece is extended.
        {{{0, 0}, {100, 0}, {100, 100}}, 1, 250, {100, 150}, {1, 0}},
        {{{0, 0}, {100, 0}, {100, 100}}, 1, -10, {-10, 0}, {0, -1}},
        // Side 1 never points down the page, side 2 never up.
        {{{0, 0}, {100, 100}}, 1, 0, {0, 0}, {r, -r}},
        {{{0, 0}, {100, 100}}, 2, 0, {0, 0}, {-r, r}},
        {{{0, 100}, {100, 0}}, 1, 0, {0, 100}, {-r, -r}},
        {{{0, 100}, {100, 0}}, 2, 0, {0, 100}, {r, r}},
    };
    for (const Case& c : cases)
    {
        CFontPolyline line(c.Points.data(), static_cast<int>(c.Points.size()));
        line.Side = c.Side;
        line.GetPathLength();
        // Seeded with a value no case expects, so a call that leaves the normal unwritten fails.
        PointF normal(9, 9);
        EXPECT_TRUE(Near(line.GetPointAtLength(c.Distance, &normal), c.Point))
            << c.Distance << " side " << c.Side;
        EXPECT_TRUE(Near(normal, c.Normal)) << c.Distance << " side " << c.Side;
    }
}

// The gallery triangle: apex handle with an offset, moving sideways with weight (1, 0).
CFontPolyline Triangle()
{
    // The last point repeats the first to close the triangle. Both have weight 0, so they stay
    // together during a drag.
    const PointF points[] = {{0, 300}, {150, 0}, {300, 300}, {0, 300}};
    const PointF weights[] = {{0, 0}, {1, 0}, {0, 0}, {0, 0}};
    CFontPolyline line(points, weights, 4);
    line.DesignRect = RectF(0, 0, 300, 300);
    line.HandleIndex = 1;
    line.HandleOffset = PointF(10, -15);
    line.TrackStart = PointF(0, 0);
    line.TrackEnd = PointF(300, 0);
    return line;
}

TEST_F(CFontPolylineTest, HandleCarriesItsOffsetAndSitsHigherInAMirroredTarget)
{
    CFontPolyline line = Triangle();
    line.HandlesEnabled = FALSE; // not consulted by the polyline
    struct Case
    {
        RectF Target;
        PointF Handle, Start, End;
    };
    // The offset is added after scaling and is not scaled itself: at 600 the apex is at 150 * 2 +
    // 10 = 310. A mirrored axis flips its sign, so x becomes 150 - 10 = 140. With the height
    // mirrored the track lies at 300 + 15 = 315 and the handle 6 above it, at 309.
    const Case cases[] = {
        {{0, 0, 300, 300}, {160, -15}, {10, -15}, {310, -15}},
        {{0, 0, 600, 600}, {310, -15}, {10, -15}, {610, -15}},
        {{0, 300, 300, -300}, {160, 309}, {10, 315}, {310, 315}},
        {{300, 0, -300, 300}, {140, -15}, {290, -15}, {-10, -15}},
    };
    for (const Case& c : cases)
    {
        // Each array starts with one entry to show that results are appended, so the new ones are
        // at index 1.
        CPointFArray handles{{1, 1}}, starts{{1, 1}}, ends{{1, 1}};
        EXPECT_TRUE(line.GetAdjustHandles(handles, starts, ends, c.Target.X, c.Target.Y, c.Target.Width,
                                          c.Target.Height));
        ASSERT_EQ(handles.GetSize(), 2);
        EXPECT_TRUE(Near(handles[1], c.Handle));
        EXPECT_TRUE(Near(starts[1], c.Start));
        EXPECT_TRUE(Near(ends[1], c.End));
    }
    CPointFArray handles, starts, ends;
    // With four points, indices 0 to 3 are valid. A refused call must also leave the arrays
    // untouched.
    for (int index : {-1, 4})
    {
        line.HandleIndex = index;
        EXPECT_FALSE(line.GetAdjustHandles(handles, starts, ends, 0, 0, 300, 300));
    }
    EXPECT_TRUE(handles.IsEmpty());
}

TEST_F(CFontPolylineTest, DragMovesEachPointByItsWeight)
{
    CFontPolyline line = Triangle();
    Gdiplus::GraphicsPath preview;
    // The cursor moves by (40, 55). Weight (1, 0) lets through the x part alone, so the apex goes
    // from 300 to 340 in the target and stays at the same height.
    line.AddAdjustedPath(&preview, 0, 0, 600, 600, 200, 40, 160, -15, 0);
    const std::vector<PointF> expected = {{0, 600}, {340, 0}, {600, 600}, {0, 600}};
    EXPECT_EQ(Points(preview), expected);
    // The preview leaves the stored points as they were.
    EXPECT_EQ(line.Points[1], PointF(150, 0));

    // Measured first, so that the invalid lengths checked below are the result of the drag.
    line.GetPathLength();
    line.ApplyAdjust(0, 0, 600, 600, 200, 40, 160, -15, 0);
    // The move of 40 is halved to 20 in design units, from 150 to 170.
    EXPECT_TRUE(Near(line.Points[1], PointF(170, 0)));
    EXPECT_EQ(line.Points[0], PointF(0, 300));
    EXPECT_EQ(line.LengthsValid, 0);
}

TEST_F(CFontPolylineTest, CloneCarriesPointsPaddedWeightsAndBaseFields)
{
    CFontPolyline line = Triangle();
    // Leaves two weights for four points; the clone has to fill the missing ones with zero.
    line.DragWeights.RemoveAt(2, 2);
    line.Side = 2;
    line.FigureMode = 11;
    const auto copy = line.Clone();
    auto* clone = dynamic_cast<CFontPolyline*>(copy.get());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->Points, line.Points);
    EXPECT_EQ(clone->DragWeights, CPointFArray({{0, 0}, {1, 0}, {0, 0}, {0, 0}}));
    EXPECT_EQ(clone->HandleOffset, PointF(10, -15));
    EXPECT_EQ(clone->Side, 2);
    EXPECT_EQ(clone->FigureMode, 11);
    EXPECT_EQ(clone->DesignRect, line.DesignRect);
    EXPECT_EQ(clone->LengthsValid, 0);
}

class CFontBezierTest : public OutlineFixture
{
};

// Through points at even indices are ends of quadratic pieces, and the odd ones lie halfway along
// them. To pass through middle m between a and b, the control point is 2m - (a + b) / 2: for
// heights 100, 0, 100 that is 0 - 100 = -100. A last point without a right neighbour is kept
// unchanged.
TEST_F(CFontBezierTest, ControlPointsMakeEachPiecePassThroughItsMiddlePoint)
{
    struct Case
    {
        std::vector<PointF> Through;
        std::vector<PointF> Control;
    };
    const Case cases[] = {
        {{{0, 0}, {150, 0}, {300, 0}}, {{0, 0}, {150, 0}, {300, 0}}},
        {{{0, 100}, {150, 0}, {300, 100}}, {{0, 100}, {150, -100}, {300, 100}}},
        {{{0, 0}, {10, 10}, {20, 0}, {30, 10}}, {{0, 0}, {10, 20}, {20, 0}, {30, 10}}},
        {{{1, 1}}, {{1, 1}}},
    };
    for (const Case& c : cases)
    {
        CFontBezier chain(c.Through.data(), nullptr, static_cast<int>(c.Through.size()));
        EXPECT_EQ(std::vector<PointF>(chain.ControlPoints.begin(), chain.ControlPoints.end()), c.Control);
    }
}

TEST_F(CFontBezierTest, SamplesFiftyPiecesPerSegment)
{
    struct Case
    {
        std::vector<PointF> Through;
        int Samples;
        PointF Last;
    };
    // A segment takes three points and shares its last with the next one. Three points give 50
    // steps and 51 samples, five give 101 because the joint is counted once. Two points make no
    // segment, yet the chain counts as measured.
    const Case cases[] = {
        {{{0, 100}, {150, 0}, {300, 100}}, 51, {300, 100}},
        {{{0, 0}, {50, 50}, {100, 0}, {150, 50}, {200, 0}}, 101, {200, 0}},
        // With an even count the last point belongs to no segment.
        {{{0, 0}, {50, 50}, {100, 0}, {150, 50}}, 51, {100, 0}},
        {{{0, 0}, {50, 50}}, 0, {}},
    };
    for (const Case& c : cases)
    {
        CFontBezier chain(c.Through.data(), nullptr, static_cast<int>(c.Through.size()));
        chain.ComputeSegmentLengths();
        EXPECT_EQ(chain.LengthsValid, 1);
        EXPECT_EQ(chain.Samples.GetSize(), c.Samples);
        EXPECT_EQ(chain.SegmentLengths.GetSize(), std::max(c.Samples - 1, 0));
        if (c.Samples > 0)
        {
            EXPECT_TRUE(Near(chain.Samples[chain.Samples.GetUpperBound()], c.Last));
            // The middle sample of each segment is its through point.
            EXPECT_TRUE(Near(chain.Samples[25], c.Through[1]));
        }
    }
    const PointF five[] = {{0, 0}, {50, 50}, {100, 0}, {150, 50}, {200, 0}};
    CFontBezier chain(five, nullptr, 5);
    chain.ComputeSegmentLengths();
    // Sample 50 ends the first segment and begins the second.
    EXPECT_TRUE(Near(chain.Samples[50], PointF(100, 0)));
}

TEST_F(CFontBezierTest, DrawsTheExactCubicFormOfEachQuadraticPiece)
{
    const PointF through[] = {{0, 100}, {150, 0}, {300, 100}};
    CFontBezier chain(through, nullptr, 3);
    chain.DesignRect = RectF(0, 0, 300, 300);
    Gdiplus::GraphicsPath path;
    chain.AddToPath(&path, 0, 0, 600, 300);
    const std::vector<PointF> points = Points(path);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_TRUE(Near(points[0], PointF(0, 100)));
    // The inner cubic points lie two thirds of the way from each end to the control point (150,
    // -100). From (0, 100) that gives (100, -33.3), and the doubled width makes x 200.
    EXPECT_TRUE(Near(points[1], PointF(200, -100.0f / 3)));
    EXPECT_TRUE(Near(points[2], PointF(400, -100.0f / 3)));
    EXPECT_TRUE(Near(points[3], PointF(600, 100)));

    // Mode 11 continues the open figure; 10 and 15 both start a new one.
    for (int figureMode : {10, 11, 15})
    {
        Gdiplus::GraphicsPath joined;
        joined.AddLine(0, 0, 1, 1);
        chain.FigureMode = figureMode;
        chain.AddToPath(&joined, 0, 0, 300, 300);
        EXPECT_EQ(FigureCount(joined), figureMode == 11 ? 1 : 2) << figureMode;
    }
}

TEST_F(CFontBezierTest, PointAndNormalAtALength)
{
    struct Case
    {
        std::vector<PointF> Through;
        float Distance;
        PointF Point;
        PointF Normal;
    };
    const float r = std::sqrt(0.5f);
    // The normal is the direction of travel (dx, dy) turned to (-dy, dx), so it follows the order
    // of the points: left to right gives (0, 1), right to left (0, -1). The polyline instead picks
    // it by Side.
    const Case cases[] = {
        {{{0, 0}, {150, 0}, {300, 0}}, 75, {75, 0}, {0, 1}},
        {{{300, 0}, {150, 0}, {0, 0}}, 75, {225, 0}, {0, -1}},
        {{{0, 0}, {50, 50}, {100, 100}}, 0, {0, 0}, {-r, r}},
        // The end of a piece within the threshold answers from the next one.
        {{{0, 0}, {150, 0}, {300, 0}}, 6, {6, 0}, {0, 1}},
    };
    for (const Case& c : cases)
    {
        CFontBezier chain(c.Through.data(), nullptr, 3);
        chain.Side = 2; // the chain has no side
        chain.GetPathLength();
        PointF normal;
        EXPECT_TRUE(Near(chain.GetPointAtLength(c.Distance, &normal), c.Point, 1e-2f)) << c.Distance;
        EXPECT_TRUE(Near(normal, c.Normal)) << c.Distance;
    }
}

CFontBezier Arch(BOOL linked)
{
    const PointF through[] = {{0, 300}, {150, 0}, {300, 300}};
    // The weights let the middle point move vertically and hold the two ends.
    const PointF weights[] = {{0, 0}, {0, 1}, {0, 0}};
    CFontBezier chain(through, weights, 3);
    chain.DesignRect = RectF(0, 0, 300, 300);
    chain.Linked = linked;
    chain.HandleIndex = 1;
    chain.TrackStart = PointF(0, 0);
    chain.TrackEnd = PointF(300, 300);
    return chain;
}

TEST_F(CFontBezierTest, LinkedChainShowsOneHandleUnlinkedOneForEveryPoint)
{
    CFontBezier linked = Arch(TRUE);
    CPointFArray handles, starts, ends;
    EXPECT_TRUE(linked.GetAdjustHandles(handles, starts, ends, 0, 0, 600, 600));
    EXPECT_EQ(handles, CPointFArray({{300, 0}}));
    EXPECT_EQ(ends, CPointFArray({{600, 600}}));
    // Three points allow indices 0 to 2.
    linked.HandleIndex = 3;
    EXPECT_FALSE(linked.GetAdjustHandles(handles, starts, ends, 0, 0, 600, 600));

    CFontBezier unlinked = Arch(FALSE);
    // Results are appended, so the arrays are emptied before the next chain is asked.
    handles.RemoveAll();
    starts.RemoveAll();
    ends.RemoveAll();
    EXPECT_TRUE(unlinked.GetAdjustHandles(handles, starts, ends, 0, 0, 600, 600));
    EXPECT_EQ(handles, CPointFArray({{0, 600}, {300, 0}, {600, 600}}));
    // The one track is repeated for each handle, which keeps the three arrays the same length.
    EXPECT_EQ(starts, CPointFArray({{0, 0}, {0, 0}, {0, 0}}));
    CFontBezier empty;
    empty.Linked = FALSE;
    // An unlinked chain answers TRUE even with no points, so TRUE alone does not mean that a
    // handle was added.
    EXPECT_TRUE(empty.GetAdjustHandles(handles, starts, ends, 0, 0, 600, 600));
}

TEST_F(CFontBezierTest, DragsMoveByWeightOrMoveTheGrabbedPointToTheCursor)
{
    // Linked: every point moves by its weight, preview and commit alike.
    CFontBezier linked = Arch(TRUE);
    // The cursor moves 60 down, 30 in design units, so the middle point goes from 0 to 30. The
    // control points must be rebuilt from it: 2 * 30 - 300 = -240.
    linked.ApplyAdjust(0, 0, 600, 600, 300, 60, 300, 0, 1);
    EXPECT_EQ(linked.ThroughPoints, CPointFArray({{0, 300}, {150, 30}, {300, 300}}));
    EXPECT_EQ(linked.ControlPoints[1], PointF(150, -240));
    EXPECT_EQ(linked.LengthsValid, 0);

    // Unlinked: the preview shows the weighted move, the commit puts the grabbed point on the cursor.
    CFontBezier unlinked = Arch(FALSE);
    Gdiplus::GraphicsPath preview;
    unlinked.AddAdjustedPath(&preview, 0, 0, 600, 600, 100, 60, 0, 600, 0);
    const std::vector<PointF> points = Points(preview);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_TRUE(Near(points[0], PointF(0, 600)));
    EXPECT_TRUE(Near(points[3], PointF(600, 600)));
    // The cursor rises by 540, 270 in design units, so the middle point goes to -270 and its
    // control point to 2 * -270 - 300 = -840, or -1680 in the target. Two thirds of the way there
    // from 600 is -920.
    EXPECT_TRUE(Near(points[1], PointF(200, -920)));

    // The commit ignores the weights: the cursor (100, 60) is halved to (50, 30) and becomes point
    // 0, while the other points stay.
    unlinked.ApplyAdjust(0, 0, 600, 600, 100, 60, 0, 600, 0);
    EXPECT_EQ(unlinked.ThroughPoints, CPointFArray({{50, 30}, {150, 0}, {300, 300}}));
    // An index past the last point moves nothing.
    unlinked.ApplyAdjust(0, 0, 600, 600, 100, 60, 0, 600, 7);
    EXPECT_EQ(unlinked.ThroughPoints[0], PointF(50, 30));
}

} // namespace

namespace
{

// The colour drawn at a point of a fresh transparent bitmap.
Gdiplus::ARGB DrawnAt(const std::function<void(Gdiplus::Graphics&)>& draw, int x, int y)
{
    Gdiplus::Bitmap bitmap(100, 100);
    {
        // The inner block ends the Graphics object before the pixel is read, so drawing is
        // finished by then.
        Gdiplus::Graphics graphics(&bitmap);
        // Alpha 0 marks untouched pixels: one that no guide covers reads back as 0x00FFFFFF.
        graphics.Clear(Gdiplus::Color(0x00FFFFFF));
        draw(graphics);
    }
    Gdiplus::Color color;
    bitmap.GetPixel(x, y, &color);
    return color.GetValue();
}

TEST(OutlineGuidesTest, GuidesAreDrawnInTheirColoursAlongTheOutline)
{
    // Polyline and chain in dash-dot green-brown, the ellipse in solid orange.
    const PointF points[] = {{0, 50}, {100, 50}};
    CFontPolyline line(points, 2);
    // Pixel 1 is close to the start of the line, inside the first dash; further along the test
    // could hit a gap.
    EXPECT_EQ(DrawnAt([&](Gdiplus::Graphics& g) { line.DrawGuides(&g, 0, 0, 100, 100, 0); }, 1, 50),
              0xFF7D9B00u);
    CFontPolyline none;
    // With no points nothing is drawn and the cleared colour remains.
    EXPECT_EQ(DrawnAt([&](Gdiplus::Graphics& g) { none.DrawGuides(&g, 0, 0, 100, 100, 0); }, 1, 50),
              0x00FFFFFFu);

    const PointF through[] = {{0, 50}, {50, 50}, {100, 50}};
    CFontBezier chain(through, nullptr, 3);
    EXPECT_EQ(DrawnAt([&](Gdiplus::Graphics& g) { chain.DrawGuides(&g, 0, 0, 100, 100, 0); }, 1, 50),
              0xFF7D9B00u);

    CFontEllipse ellipse(50, 50, 40, 40, 0, 6.28318530718, 1);
    ellipse.DesignRect = RectF(0, 0, 100, 100);
    // The top of the ellipse is at 50 - 40 = 10, so pixel (50, 10) lies on its outline.
    EXPECT_EQ(DrawnAt([&](Gdiplus::Graphics& g) { ellipse.DrawGuides(&g, 0, 0, 100, 100, 0); }, 50, 10),
              0xFFFF9B00u);
}

} // namespace
