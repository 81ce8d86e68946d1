// Heart, bursts and drum: their point tables, outlines, handles and drags.

#include "Calendar/outlines/CDrumShape.h"
#include "Calendar/outlines/CExplosion.h"
#include "Calendar/outlines/CExplosionOne.h"
#include "Calendar/outlines/CExplosionTwo.h"
#include "Calendar/outlines/CHeart.h"

#include "OutlineTestSupport.h"

#include <algorithm>

using namespace OutlineTest;

namespace
{

class BurstDrumHeartTest : public OutlineFixture
{
};

// Each call starts from an empty path, so the indexes in the expectations count from the first
// point the element adds. The element is taken by non-const reference because drawing can change
// it: a fixed burst replaces its own DesignRect.
std::vector<PointF> Drawn(CFontElement& element, RectF target)
{
    Gdiplus::GraphicsPath path;
    element.AddToPath(&path, target.X, target.Y, target.Width, target.Height);
    return Points(path);
}

TEST_F(BurstDrumHeartTest, HeartIsTwoMirroredSplineHalvesFromTheTipToTheDip)
{
    CHeart heart;
    heart.DesignRect = RectF(0, 0, 300, 300);
    for (int figureMode : {10, 11})
    {
        heart.FigureMode = figureMode;
        Gdiplus::GraphicsPath path;
        heart.AddToPath(&path, 0, 0, 300, 300);
        const std::vector<PathPoint> points = PathPoints(path);
        // Each half adds 135 points, 15 for each of nine spans. Index 135 is therefore the first
        // point of the second half, and multiples of 15 are the starts of spans.
        ASSERT_EQ(points.size(), 270u);
        EXPECT_TRUE(Near(points.front().P, PointF(150, 295)));
        EXPECT_TRUE(Near(points[135].P, PointF(150, 49)));
        // The second half ends its figure closed; a text-path owner makes each half a figure.
        EXPECT_TRUE(points.back().Type & Gdiplus::PathPointTypeCloseSubpath);
        EXPECT_EQ(FigureCount(path), figureMode == 10 ? 2 : 1);
        // Mirror images about x = 150: the knots of one half are those of the other, mirrored.
        for (int j = 1; j <= 6; ++j)
        {
            // The second half runs the opposite way, so knot j of one half pairs with knot 7 - j
            // of the other. For j = 1 that is index 30 against 135 + 105 = 240, and for j = 6 it
            // is 105 against 165.
            const PointF left = points[static_cast<size_t>(15 * (j + 1))].P;
            const PointF right = points[static_cast<size_t>(135 + 15 * (8 - j))].P;
            EXPECT_TRUE(Near(left, PointF(300 - right.X, right.Y), 2e-3f)) << j;
        }
    }
    // Drawn through its own design rectangle.
    const std::vector<PointF> wide = Drawn(heart, RectF(0, 0, 600, 150));
    // The tip (150, 295) is scaled by 600 / 300 = 2 across and 150 / 300 = 0.5 down, which gives
    // (300, 147.5).
    EXPECT_TRUE(Near(wide.front(), PointF(300, 147.5f)));
    CPointFArray handles, starts, ends;
    EXPECT_FALSE(heart.GetAdjustHandles(handles, starts, ends, 0, 0, 300, 300));
}

TEST_F(BurstDrumHeartTest, FixedBurstsResetTheirFrameAndFillTheTarget)
{
    CExplosionOne one;
    one.DesignRect = RectF(0, 0, 300, 300);
    const std::vector<PointF> points = Drawn(one, RectF(0, 0, 130, 125));
    // Drawing replaces the 300 x 300 frame set above with the burst's own. With the old frame the
    // table point (0.2, 1.4) would land near (0.09, 0.58); with this one the scale is 10 and it
    // lands at (2, 14).
    EXPECT_EQ(one.DesignRect, RectF(0, 0, 13, 12.5f));
    ASSERT_EQ(points.size(), 24u);
    EXPECT_TRUE(Near(points[0], PointF(2, 14)));
    EXPECT_TRUE(Near(points[4], PointF(85, 0)));
    EXPECT_TRUE(Near(points[16], PointF(53, 125)));

    CExplosionTwo two;
    const std::vector<PointF> second = Drawn(two, RectF(0, 0, 142, 130));
    EXPECT_EQ(two.DesignRect, RectF(0, 0, 14.2f, 13));
    ASSERT_EQ(second.size(), 28u);
    // The target is ten times the frame, so this is table point (14.2, 4) on the right edge, and
    // index 20 is (3.5, 13) on the bottom edge. Together they show that the outline reaches the
    // borders of its target.
    EXPECT_TRUE(Near(second[8], PointF(142, 40)));
    EXPECT_TRUE(Near(second[20], PointF(35, 130)));
}

TEST_F(BurstDrumHeartTest, EditableBurstTablesAndOutlines)
{
    struct Case
    {
        int Variant;
        RectF Frame;
        int Points;
        // The count in the path equals Points for the straight outlines. Variant 3 differs: its 20
        // points plus the repeated first one make ten curves, and a start followed by three points
        // per cubic gives 1 + 10 * 3 = 31.
        size_t PathPoints;
        PointF First;
    };
    const Case cases[] = {
        {1, {0, 0, 13, 12.5f}, 24, 24, {0.2f, 1.4f}},
        {2, {0, 0, 14.2f, 13}, 28, 28, {3, 2.1f}},
        // Variant 3: a smooth chain through 21 points, ten quadratic pieces as cubics.
        {3, {0, 0, 13.5f, 12.3f}, 20, 31, {3.2f, 1.7f}},
        {4, {}, 0, 0, {}},
    };
    for (const Case& c : cases)
    {
        CExplosion burst(c.Variant);
        EXPECT_EQ(burst.DesignRect, c.Frame);
        // The drag track ends at the far corner of the frame, so every point handle may travel
        // over the whole frame.
        EXPECT_EQ(burst.TrackEnd, PointF(c.Frame.Width, c.Frame.Height));
        ASSERT_EQ(burst.Points.GetSize(), c.Points);
        const std::vector<PointF> drawn = Drawn(burst, RectF(0, 0, c.Frame.Width * 10, c.Frame.Height * 10));
        ASSERT_EQ(drawn.size(), c.PathPoints) << c.Variant;
        // Variant 4 has no table, so its drawn list is empty and calling front() or back() on it
        // would be undefined.
        if (c.Points > 0)
        {
            EXPECT_TRUE(Near(drawn.front(), PointF(c.First.X * 10, c.First.Y * 10)));
            if (c.Variant == 3)
            {
                EXPECT_TRUE(Near(drawn.back(), drawn.front()));
            }
        }
    }
    CExplosion empty;
    Gdiplus::GraphicsPath path;
    empty.AddToPath(&path, 0, 0, 100, 100);
    EXPECT_EQ(path.GetPointCount(), 0);
    // Drawing an outline without points adds nothing but leaves the path with a failed status, so
    // a caller who tests the status has to expect that here.
    EXPECT_NE(path.GetLastStatus(), Gdiplus::Ok);
}

TEST_F(BurstDrumHeartTest, BurstPointsMoveOnlyInsideTheFrame)
{
    CExplosion burst(1);
    CPointFArray handles, starts, ends;
    EXPECT_TRUE(burst.GetAdjustHandles(handles, starts, ends, 0, 0, 130, 125));
    ASSERT_EQ(handles.GetSize(), 24);
    EXPECT_TRUE(Near(handles[4], PointF(85, 0)));
    EXPECT_EQ(ends[23], PointF(130, 125));

    // The cursor x of 200 maps back to 20, beyond the frame width of 13. Such a drag is refused as
    // a whole, not clamped to the edge: even the y of 50, which lies inside, is not taken over.
    burst.ApplyAdjust(0, 0, 130, 125, 200, 50, 85, 0, 4);
    EXPECT_EQ(burst.Points[4], PointF(8.5f, 0));
    Gdiplus::GraphicsPath outside;
    burst.AddAdjustedPath(&outside, 0, 0, 130, 125, 200, 50, 85, 0, 4);
    // A refused drag previews as nothing at all, not as the unchanged outline.
    EXPECT_EQ(outside.GetPointCount(), 0);

    Gdiplus::GraphicsPath inside;
    burst.AddAdjustedPath(&inside, 0, 0, 130, 125, 60, 50, 85, 0, 4);
    EXPECT_TRUE(Near(Points(inside)[4], PointF(60, 50)));
    EXPECT_EQ(burst.Points[4], PointF(8.5f, 0));
    burst.ApplyAdjust(0, 0, 130, 125, 60, 50, 85, 0, 4);
    // The point is stored in frame units: (60, 50) in a target ten times the frame becomes (6, 5).
    // Its neighbour at index 3 stays where it was.
    EXPECT_TRUE(Near(burst.Points[4], PointF(6, 5)));
    EXPECT_EQ(burst.Points[3], PointF(6.5f, 3.5f));
    // Index 24 is one past the last point. It is ignored and does not append a point.
    burst.ApplyAdjust(0, 0, 130, 125, 60, 50, 85, 0, 24);
    EXPECT_EQ(burst.Points.GetSize(), 24);
}

TEST_F(BurstDrumHeartTest, DrumPointsAndOutline)
{
    // The constructor takes the corner inset, then the side bulge, then the top bulge. The eight
    // points run clockwise from the top left, with corners at even indexes and edge middles at odd
    // ones.
    CDrumShape comic(30, 0, 0);
    const std::vector<PointF> expected = {{30, 30},   {150, 0},   {270, 30}, {300, 150},
                                          {270, 270}, {150, 300}, {30, 270}, {0, 150}};
    EXPECT_EQ(std::vector<PointF>(comic.Points, comic.Points + 8), expected);
    comic.FigureMode = 11;
    const std::vector<PointF> drawn = Drawn(comic, RectF(0, 0, 600, 600));
    // Four curves, one per edge, share their end points: 1 + 4 * 3 = 13. The corners are at
    // indexes 0, 3, 6 and 9, and index 12 is the first corner again.
    ASSERT_EQ(drawn.size(), 13u);
    EXPECT_TRUE(Near(drawn.front(), PointF(60, 60)));
    EXPECT_TRUE(Near(drawn[3], PointF(540, 60)));
    EXPECT_TRUE(Near(drawn.back(), PointF(60, 60)));
    // The quadratic piece from corner 0 to corner 2 passes the top middle half-way: its control point
    // lies above the frame, 2 x (300, 0) - (60, 60) / 2 - (540, 60) / 2 = (300, -60).
    EXPECT_TRUE(Near(drawn[1], PointF(60 + 2.0f / 3 * 240, 60 - 2.0f / 3 * 120)));

    CDrumShape pulled(0, 20, 30);
    EXPECT_EQ(pulled.Points[1], PointF(150, 30));
    EXPECT_EQ(pulled.Points[7], PointF(20, 150));
    EXPECT_EQ(pulled.Points[3], PointF(280, 150));
}

TEST_F(BurstDrumHeartTest, DrumHandlesAndTheirClamps)
{
    CDrumShape drum(30, 20, 10);
    CPointFArray handles, starts, ends;
    EXPECT_TRUE(drum.GetAdjustHandles(handles, starts, ends, 0, 0, 300, 300));
    // The first two handles have vertical tracks and the third a horizontal one, so each drag
    // changes a single measure: the corner inset, the top bulge or the side bulge.
    EXPECT_EQ(handles, CPointFArray({{20, 30}, {160, 10}, {20, 140}}));
    EXPECT_EQ(starts, CPointFArray({{0, 0}, {0, 0}, {0, 0}}));
    EXPECT_EQ(ends, CPointFArray({{0, 150}, {0, 150}, {150, 0}}));

    handles.RemoveAll();
    starts.RemoveAll();
    ends.RemoveAll();
    EXPECT_TRUE(drum.GetAdjustHandles(handles, starts, ends, 300, 300, -300, -300));
    // Negative sizes mirror both axes, so every handle is subtracted from 300: (20, 30) becomes
    // (280, 270).
    EXPECT_EQ(handles, CPointFArray({{280, 270}, {140, 290}, {280, 160}}));

    struct Case
    {
        int Handle;
        PointF Cursor;
        float Corner, Top, Side;
    };
    const Case cases[] = {
        {0, {0, -20}, 0, 10, 20},   {0, {0, 300}, 147, 10, 20}, {0, {0, 100}, 50, 10, 20},
        {1, {0, 600}, 30, 147, 20}, {2, {60, 0}, 30, 10, 30},   {2, {-10, 0}, 30, 10, 0},
        {5, {60, 60}, 30, 10, 20},
    };
    for (const Case& c : cases)
    {
        CDrumShape dragged(30, 20, 10);
        // The 600 target is twice the frame, so cursor values are halved. The result is the cursor
        // position, not an offset added to the old value: 100 gives 50, not 30 + 50. Values below
        // 0 stop at 0, large ones at 147, and the unknown handle 5 changes nothing.
        dragged.ApplyAdjust(0, 0, 600, 600, c.Cursor.X, c.Cursor.Y, 0, 0, c.Handle);
        EXPECT_NEAR(dragged.CornerInset, c.Corner, 1e-3) << c.Handle;
        EXPECT_NEAR(dragged.TopBulge, c.Top, 1e-3) << c.Handle;
        EXPECT_NEAR(dragged.SideBulge, c.Side, 1e-3) << c.Handle;
        EXPECT_EQ(dragged.Points[0], PointF(dragged.CornerInset, dragged.CornerInset));
    }
    drum.HandlesEnabled = FALSE;
    EXPECT_FALSE(drum.GetAdjustHandles(handles, starts, ends, 0, 0, 300, 300));
}

TEST_F(BurstDrumHeartTest, DrumPreviewAndCopy)
{
    CDrumShape drum(30, 0, 0);
    drum.DesignRect = RectF(0, 0, 600, 600);
    // Assigning DesignRect does not move the eight points, which were computed for the old frame.
    // They have to be computed again before the drum is drawn or copied.
    drum.ComputePoints();
    Gdiplus::GraphicsPath preview;
    drum.AddAdjustedPath(&preview, 0, 0, 600, 600, 0, 100, 0, 0, 0);
    EXPECT_TRUE(Near(Points(preview).front(), PointF(100, 100)));
    EXPECT_FLOAT_EQ(drum.CornerInset, 30);

    drum.FigureMode = 15;
    const auto copy = drum.Clone();
    auto* clone = dynamic_cast<CDrumShape*>(copy.get());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->DesignRect, RectF(0, 0, 600, 600));
    // The copy holds points for the 600 frame: 600 - 30 = 570. With the default frame this corner
    // would be at 270.
    EXPECT_EQ(clone->Points[2], PointF(570, 30));
    EXPECT_EQ(clone->FigureMode, 15);
}

} // namespace
