#include "Calendar/outlines/CBSpline.h"
#include "Calendar/outlines/CFontPolyline.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CRendImage.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "ShapeTestSupport.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Matrix.h"

#include <gtest/gtest.h>

namespace
{
using ShapeTest::Pixel;

// A word-art text path between two polylines (preset 505) on a 300 x 300 frame: the upper line's handle
// sits on its first point (0, 100) and slides from (0, 50) to (0, 150).
struct TextPathObject : CRendImage
{
    explicit TextPathObject(RectF frame = RectF(0, 0, 300, 300))
    {
        Kind = KIND_ARTFONT;
        Frame = frame;
        SetShape(505);
    }
    PointF Mapped(int element, int point)
    {
        auto* polyline = static_cast<CFontPolyline*>(OutlineElements[element]);
        return polyline->MapPoint(polyline->Points[point], Frame.X, Frame.Y, Frame.Width, Frame.Height);
    }
    void DragTo(PointF p)
    {
        FreehandPoints.RemoveAll();
        FreehandPoints.Add(p);
        ApplyAdjustDrag();
    }
};

TEST(AdjustHandles, DiamondBelowTheHandlePointHits)
{
    struct Case
    {
        float X, Y;
        bool Hit;
    } cases[] = {{0, 101, true}, {0, 110, true},  {2, 105, true},
                 {0, 99, false}, {8, 105, false}, {0, 112, false}};
    for (const Case& c : cases)
    {
        TextPathObject object;
        EXPECT_EQ(object.HitTestAdjustHandle(c.X, c.Y) != FALSE, c.Hit) << c.X << "," << c.Y;
        if (c.Hit)
        {
            EXPECT_EQ(object.AdjustElement, 0);
            EXPECT_EQ(object.AdjustHandle, 0);
            EXPECT_EQ(object.AdjustPos, PointF(0, 100));
            EXPECT_EQ(object.AdjustTrackStart, PointF(0, 50));
            EXPECT_EQ(object.AdjustTrackEnd, PointF(0, 150));
        }
        else
        {
            EXPECT_EQ(object.AdjustElement, -1);
        }
    }
}

// The handle moves only along its track (x frozen, y clamped to the track's ends, the other way round on
// a mirrored frame), and the linked lower line follows by its own weights.
TEST(AdjustHandles, DragFollowsTheTrackAndLinkedElements)
{
    struct Case
    {
        RectF Frame;
        PointF Handle;
        PointF Drag;
        float UpperY;
        float LowerY;
    } cases[] = {
        {RectF(0, 0, 300, 300), PointF(0, 100), PointF(40, 120), 120, 180},
        {RectF(0, 0, 300, 300), PointF(0, 100), PointF(0, 400), 150, 150},
        {RectF(0, 0, 300, 300), PointF(0, 100), PointF(0, 10), 50, 250},
        // Mirrored vertically: the track runs from 250 up to 150 and the handle is drawn 6 units above its
        // point, so the points end 6 units beyond the clamped handle.
        {RectF(0, 300, 300, -300), PointF(0, 194), PointF(0, 100), 156, 144},
        {RectF(0, 300, 300, -300), PointF(0, 194), PointF(0, 290), 256, 44},
    };
    for (const Case& c : cases)
    {
        TextPathObject object(c.Frame);
        ASSERT_TRUE(object.HitTestAdjustHandle(c.Handle.X, c.Handle.Y + 2));
        object.DragTo(c.Drag);
        const PointF upper = object.Mapped(0, 0);
        EXPECT_FLOAT_EQ(upper.X, 0);
        EXPECT_NEAR(upper.Y, c.UpperY, 1e-3);
        EXPECT_NEAR(object.Mapped(0, 3).Y, c.UpperY, 1e-3);
        EXPECT_NEAR(object.Mapped(1, 0).Y, c.LowerY, 1e-3);
        EXPECT_NEAR(object.Mapped(1, 1).Y, c.Frame.Y + c.Frame.Height, 1e-3) << "an unweighted point stays";
        EXPECT_TRUE(object.Dirty);
    }
}

// The canvas commits the drag at every mouse move: the outline ends as one commit at the release leaves it.
TEST(AdjustHandles, CommitAtEveryMoveEqualsOneCommit)
{
    TextPathObject live;
    TextPathObject once;
    ASSERT_TRUE(live.HitTestAdjustHandle(0, 102));
    ASSERT_TRUE(once.HitTestAdjustHandle(0, 102));
    for (float y : {110.0f, 140.0f, 170.0f, 130.0f})
        live.DragTo(PointF(5, y));
    once.DragTo(PointF(5, 130));
    for (int e = 0; e < 2; ++e)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(live.Mapped(e, i), once.Mapped(e, i)) << e << "/" << i;
    EXPECT_EQ(live.AdjustPos, PointF(0, 130));
}

// A free-form shape mirrored on one axis records the mirror in FlipFlags once per drag, however often the
// drag is committed; mirrored on both axes, or between two paths, it does not.
TEST(AdjustHandles, FreeFormDragTogglesTheMirrorOnce)
{
    struct Case
    {
        RectF Frame;
        int Layout;
        int Flip;
    } cases[] = {{RectF(200, 0, -100, 100), 3, 1},
                 {RectF(200, 100, -100, -100), 3, 0},
                 {RectF(100, 0, 100, 100), 3, 0},
                 {RectF(200, 0, -100, 100), 2, 0}};
    for (const Case& c : cases)
    {
        CShapeImage once(CShapeImage::SHAPE_SPLINE);
        CShapeImage live(CShapeImage::SHAPE_SPLINE);
        for (CShapeImage* shape : {&once, &live})
        {
            const PointF points[] = {PointF(0, 0), PointF(50, 80), PointF(100, 20), PointF(100, 100)};
            auto spline = std::make_unique<CBSpline>(points, 4, CBSpline::OPEN);
            spline->DesignRect = RectF(0, 0, 100, 100);
            shape->OutlineElements.Add(std::move(spline));
            shape->Frame = c.Frame;
            shape->OutlineLayout = c.Layout;
            CPointFArray handles, starts, ends;
            shape->OutlineElements[0]->GetAdjustHandles(handles, starts, ends, c.Frame.X, c.Frame.Y,
                                                        c.Frame.Width, c.Frame.Height);
            ASSERT_TRUE(shape->HitTestAdjustHandle(handles[1].X, handles[1].Y + 3));
            ASSERT_EQ(shape->AdjustHandle, 1);
        }
        for (float d : {5.0f, 10.0f, 15.0f})
        {
            live.FreehandPoints.RemoveAll();
            live.FreehandPoints.Add(PointF(150 + d, 50));
            live.ApplyAdjustDrag();
        }
        once.FreehandPoints.Add(PointF(165, 50));
        once.ApplyAdjustDrag();
        EXPECT_EQ(once.FlipFlags & 1, c.Flip);
        EXPECT_EQ(live.FlipFlags, once.FlipFlags);
        EXPECT_EQ(live.Frame, once.Frame);
        auto* a = static_cast<CBSpline*>(live.OutlineElements[0]);
        auto* b = static_cast<CBSpline*>(once.OutlineElements[0]);
        EXPECT_EQ(a->Side, b->Side);
        ASSERT_EQ(a->ThroughPoints.GetSize(), b->ThroughPoints.GetSize());
        for (int i = 0; i < a->ThroughPoints.GetSize(); ++i)
            EXPECT_EQ(a->ThroughPoints[i], b->ThroughPoints[i]);
        EXPECT_EQ(b->ThroughPoints[1], PointF(165, 50));
    }
}

TEST(AdjustHandles, NothingToCommitWithoutPointOrHandle)
{
    TextPathObject object;
    object.DragTo(PointF(0, 140));
    EXPECT_EQ(object.Mapped(0, 0), PointF(0, 100)) << "no handle hit";
    ASSERT_TRUE(object.HitTestAdjustHandle(0, 102));
    object.FreehandPoints.RemoveAll();
    object.ApplyAdjustDrag();
    EXPECT_EQ(object.Mapped(0, 0), PointF(0, 100)) << "no pointer";
}

// A freehand stroke inside a 6 x 6 square becomes the object's only outline: an open B-spline in a frame
// around the stroke, with its track relative to that frame.
TEST(FreehandStroke, BecomesABSplineOutline)
{
    CRendImage object;
    object.Kind = KIND_ARTFONT;
    object.SetShape(505);
    object.ShapeId = 505;
    const PointF stroke[] = {PointF(10, 10), PointF(16, 11), PointF(11, 13),
                             PointF(15, 14), PointF(12, 16), PointF(16, 16)};
    for (const PointF& p : stroke)
        object.FreehandPoints.Add(p);
    object.FinishFreehandShape(10, 12, 16, 12, 1.0f, CBSpline::OPEN);
    object.ClearFreehandStroke();

    EXPECT_TRUE(object.FreehandPoints.IsEmpty());
    EXPECT_EQ(object.Frame, RectF(10, 10, 6, 6));
    EXPECT_EQ(object.OutlineLayout, 3);
    EXPECT_EQ(object.ShapeId, -1);
    ASSERT_EQ(object.OutlineElements.GetSize(), 1);
    auto* spline = dynamic_cast<CBSpline*>(object.OutlineElements[0]);
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->ClosedMode, CBSpline::OPEN);
    EXPECT_EQ(spline->DesignRect, RectF(0, 0, 6, 6));
    EXPECT_EQ(spline->TrackStart, PointF(0, 2));
    EXPECT_EQ(spline->TrackEnd, PointF(6, 2));
    EXPECT_EQ(spline->Side, 1);
    ASSERT_EQ(spline->ThroughPoints.GetSize(), 6);
    EXPECT_EQ(spline->ThroughPoints[1], PointF(6, 1));
    EXPECT_GT(spline->ControlPoints.GetSize(), 0);
}

TEST(FreehandStroke, ShortOrSinglePointStrokes)
{
    CRendImage few;
    for (int i = 0; i < 3; ++i)
        few.FreehandPoints.Add(PointF(10.0f * i, 5));
    few.FinishFreehandShape(0, 0, 0, 0, 1.0f, CBSpline::CLOSED);
    EXPECT_TRUE(few.OutlineElements.IsEmpty());
    EXPECT_EQ(few.OutlineLayout, 0);

    CRendImage spot;
    for (int i = 0; i < 4; ++i)
        spot.FreehandPoints.Add(PointF(40, 40));
    spot.FinishFreehandShape(0, 0, 0, 0, 1.0f, CBSpline::CLOSED);
    EXPECT_EQ(spot.Frame.Width, 6);
    EXPECT_EQ(spot.Frame.Height, 6);
    ASSERT_EQ(spot.OutlineElements.GetSize(), 1);
    EXPECT_EQ(static_cast<CBSpline*>(spot.OutlineElements[0])->ClosedMode, CBSpline::CLOSED);
}

// The outline and its handles drawn at twice the size: the dashed green path and the yellow diamond of the
// handle; the preview of a drag draws the outline where the drag leaves it.
TEST(AdjustHandles, OutlineHandlesAndPreviewDrawn)
{
    TextPathObject object(RectF(100, 100, 300, 300));
    Gdiplus::Bitmap canvas(700, 700);
    {
        Gdiplus::Graphics g(&canvas);
        g.Clear(Gdiplus::Color(0xFFFFFFFF));
        object.DrawOutline(&g, 0, 0, 600, 600, TRUE);
    }
    // The handle of the upper line is at (0, 100) of the frame's 300 units: (0, 200) here, its diamond
    // 8 pixels tall below that point.
    EXPECT_EQ(Pixel(&canvas, 1, 204).GetValue(), 0xFFFFFF00u);
    EXPECT_EQ(Pixel(&canvas, 300, 300).GetValue(), 0xFFFFFFFFu);

    ASSERT_TRUE(object.HitTestAdjustHandle(100, 202));
    object.FreehandPoints.Add(PointF(100, 240));
    Gdiplus::Bitmap preview(700, 700);
    {
        Gdiplus::Graphics g(&preview);
        g.Clear(Gdiplus::Color(0xFFFFFFFF));
        object.DrawAdjustPreview(&g, 0, 0, 600, 600);
    }
    // The upper line's middle segment stays at y 0; its ends moved down to 140 units (280 pixels).
    int orange = 0;
    for (int y = 270; y < 290; ++y)
        orange += Pixel(&preview, 1, y).GetR() == 0xFF && Pixel(&preview, 1, y).GetB() == 0 ? 1 : 0;
    EXPECT_GT(orange, 0);
    for (int y = 190; y < 210; ++y)
        EXPECT_EQ(Pixel(&preview, 1, y).GetValue(), 0xFFFFFFFFu) << y;

    // Committed live at that position, the preview shows the outline as it now is, not moved again.
    object.ApplyAdjustDrag();
    Gdiplus::Bitmap after(700, 700);
    {
        Gdiplus::Graphics g(&after);
        g.Clear(Gdiplus::Color(0xFFFFFFFF));
        object.DrawAdjustPreview(&g, 0, 0, 600, 600);
    }
    int stillThere = 0;
    for (int y = 270; y < 290; ++y)
        stillThere += Pixel(&after, 1, y).GetValue() != 0xFFFFFFFFu ? 1 : 0;
    EXPECT_GT(stillThere, 0);
    // Moved twice, the upper line would end at 180 units (360 pixels).
    for (int y = 340; y < 380; ++y)
        EXPECT_EQ(Pixel(&after, 1, y).GetValue(), 0xFFFFFFFFu) << y;
}
} // namespace

namespace
{
// The stroke being drawn, up to the mouse, in red on the view (scale 2, moved by 10, 20), turned back by
// the object's rotation about its frame centre.
TEST(FreehandStroke, DrawnUpToTheMouse)
{
    for (double angle : {0.0, 180.0})
    {
        CRendImage object;
        object.Frame = RectF(0, 0, 100, 100);
        object.Angle = angle;
        for (float x : {10.0f, 20.0f, 30.0f, 40.0f})
            object.FreehandPoints.Add(PointF(x, 30));
        Gdiplus::Bitmap view(240, 240);
        Gdiplus::Graphics g(&view);
        g.Clear(Gdiplus::Color(0xFFFFFFFF));
        object.DrawFreehandStroke(&g, 50, 30, 0, 0, 240, 240, 2.0f, 10, 20);
        // The stroke runs along y = 30 (view y 80) from x 10 to the mouse at 50 (view x 30 to 110); turned
        // by 180 degrees about the frame centre (view 110, 120) it runs along view y 160 from x 110 to 190.
        const int y = angle == 0 ? 80 : 160;
        const int x = angle == 0 ? 70 : 150;
        bool red = false;
        for (int dy = -1; dy <= 1; ++dy)
            red = red || Pixel(&view, x, y + dy).GetValue() == 0xFFFF0000u;
        EXPECT_TRUE(red) << angle;
        EXPECT_EQ(Pixel(&view, angle == 0 ? 150 : 70, angle == 0 ? 160 : 80).GetValue(), 0xFFFFFFFFu);
        EXPECT_EQ(object.FreehandPoints.GetSize(), 4) << "the object is not changed";
    }
}
} // namespace

namespace
{
// The outline matrix moves the handles of a word-art text path fitted to its frame, not of one kept as
// it is.
TEST(AdjustHandles, OutlineMatrixAppliesToFittedWordArt)
{
    for (BOOL fit : {TRUE, FALSE})
    {
        CArtfont art;
        art.Frame = RectF(0, 0, 300, 300);
        art.SetShape(505);
        art.FitToFrame = fit;
        art.OutlineMatrix = std::make_unique<Gdiplus::Matrix>(1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 50.0f);
        EXPECT_EQ(art.HitTestAdjustHandle(0, 152) != FALSE, fit == TRUE) << fit;
        EXPECT_EQ(art.HitTestAdjustHandle(0, 102) != FALSE, fit == FALSE) << fit;
    }
}
} // namespace

namespace
{
// Every handle of every built-in preset: a drag committed at each move ends as one committed once.
TEST(AdjustHandles, EveryPresetDragEndsTheSameLiveOrOnce)
{
    auto outlineBytes = [](CRendImage& object)
    { return ShapeTest::Store([&](CArchive& ar) { object.OutlineElements.Serialize(ar); }); };
    for (int id = 501; id <= 537; ++id)
    {
        CRendImage probe;
        probe.Kind = KIND_ARTFONT;
        probe.Frame = RectF(20, 10, 300, 240);
        probe.SetShape(id);
        std::vector<PointF> handles;
        for (int i = 0; i < probe.OutlineElements.GetSize(); ++i)
        {
            CPointFArray points, starts, ends;
            if (probe.OutlineElements[i]->GetAdjustHandles(points, starts, ends, 20, 10, 300, 240))
                handles.insert(handles.end(), points.begin(), points.end());
        }
        for (const PointF& handle : handles)
        {
            SCOPED_TRACE(testing::Message() << id << " handle " << handle.X << "," << handle.Y);
            CRendImage live, once;
            for (CRendImage* object : {&live, &once})
            {
                object->Kind = KIND_ARTFONT;
                object->Frame = RectF(20, 10, 300, 240);
                object->SetShape(id);
                ASSERT_TRUE(object->HitTestAdjustHandle(handle.X, handle.Y + 3));
            }
            for (float d : {7.0f, 25.0f, -12.0f, 18.0f})
            {
                live.FreehandPoints.RemoveAll();
                live.FreehandPoints.Add(PointF(handle.X + d, handle.Y + d));
                live.ApplyAdjustDrag();
            }
            once.FreehandPoints.Add(PointF(handle.X + 18, handle.Y + 18));
            once.ApplyAdjustDrag();
            EXPECT_EQ(outlineBytes(live), outlineBytes(once));
            EXPECT_EQ(live.Frame, once.Frame);
            EXPECT_EQ(live.AdjustPos, once.AdjustPos);
        }
    }
}
} // namespace
