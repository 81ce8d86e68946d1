// The press, double click, wheel and release of the canvas core through fake hosts: tool presses, point
// input, selection by click and band, and the commits of moves, resizes, rotations and placements.

#include "CanvasInputSupport.h"

#include "Calendar/calendar/CCalendarImage.h"
#include "Calendar/outlines/CBSpline.h"
#include "Calendar/outlines/CPolyShape.h"
#include "Calendar/pageobjects/CModelArea.h"

#include <cmath>

namespace
{
// Fixture for the mouse tests. It adds a grid helper to CanvasInputFixture, whose fake window,
// parent and input hosts let a test drive the canvas with page coordinates and then read back the
// tool mode, selection, frames, undo index and recorded messages. Tests that don't call the helper
// or set ShowGrid themselves don't rely on snapping.
class CanvasMouseTest : public CanvasInputFixture
{
protected:
    // Shows the grid with cells of 25 page units at offset 0.
    void GridOf25()
    {
        // The snapping tests expect lines at multiples of 25, so the computed 25.2 has to end up
        // as a whole cell of 25. The 0.2 on top keeps float error from pulling the value below 25
        // before it is cut.
        theEnvParam.ShowGrid = 1;
        theEnvParam.GridSpacing = 100;
        // cell = 200 * 100 * 25.4 / 100 / DpiY = 25.2
        Album().DpiY = 200.0f * 100.0f * 25.4f / 100.0f / 25.2f;
        // With the grid shown, a press near one of these two lines drags the line instead of an
        // object. At 500 they are right of and below every point the snapping tests press, so
        // those presses reach the pictures.
        Canvas->GridLineX = 500.0f;
        Canvas->GridLineY = 500.0f;
    }
};

// ----- Presses

TEST_F(CanvasMouseTest, ShiftHoldsPolylineSegmentsToAxesAndDiagonals)
{
    // Each press is measured from the first point (100, 100). Near a diagonal the shorter leg
    // decides: (150, 60) is 50 right and 40 up, so the point becomes 40 by 40 away, at (140, 60).
    // (130, 150) has legs of 30 and 50 and gives (130, 130).
    struct Case
    {
        PointF Press;
        PointF Expected;
    } cases[] = {
        {{103.0f, 0.0f}, {100.0f, 0.0f}},     // 3 right, 100 up: vertical
        {{100.0f, 20.0f}, {100.0f, 20.0f}},   // exactly above
        {{150.0f, 50.0f}, {150.0f, 50.0f}},   // 45 degrees
        {{150.0f, 60.0f}, {140.0f, 60.0f}},   // near the diagonal: held on it
        {{130.0f, 150.0f}, {130.0f, 130.0f}}, // steeper side of the diagonal
        {{180.0f, 110.0f}, {180.0f, 100.0f}}, // flat: horizontal
    };
    for (const Case& c : cases)
    {
        // The points and their kinds are parallel lists in the shared settings, so both are
        // emptied and refilled together. Each case then starts from exactly one point, and index 1
        // is the one the press added.
        theEnvParam.InputPoints.RemoveAll();
        theEnvParam.InputPointKinds.RemoveAll();
        theEnvParam.InputPoints.Add(PointF(100.0f, 100.0f));
        theEnvParam.InputPointKinds.Add(1);
        Canvas->ToolMode = TOOL_POLYLINE;
        Press(c.Press.X, c.Press.Y, MK_SHIFT);
        ASSERT_EQ(theEnvParam.InputPoints.GetSize(), 2);
        EXPECT_FLOAT_EQ(theEnvParam.InputPoints[1].X, c.Expected.X) << c.Press.X << "," << c.Press.Y;
        EXPECT_FLOAT_EQ(theEnvParam.InputPoints[1].Y, c.Expected.Y) << c.Press.X << "," << c.Press.Y;
        // A press during point input adds its point and is finished: the tool stays on for the
        // next point and no drag begins, so the mouse is not captured.
        EXPECT_EQ(Canvas->ToolMode, TOOL_POLYLINE);
        EXPECT_FALSE(Canvas->MouseCaptured);
    }
}

// Control is held on all three presses, yet the kinds come out as 1, 4, 1. The first press has
// just the start point before it and no segment, so it stays straight. The second follows that
// straight segment and becomes a curve, kind 4. The third follows the curve and is straight again.
TEST_F(CanvasMouseTest, ControlMakesACurveAfterAStraightSegment)
{
    theEnvParam.InputPoints.Add(PointF(10.0f, 10.0f));
    theEnvParam.InputPointKinds.Add(1);
    Canvas->ToolMode = TOOL_POLYLINE;
    Press(50.0f, 10.0f, MK_CONTROL);
    Press(90.0f, 50.0f, MK_CONTROL);
    Press(120.0f, 50.0f, MK_CONTROL);
    EXPECT_EQ(theEnvParam.InputPointKinds.GetSize(), 4);
    EXPECT_EQ(theEnvParam.InputPointKinds[1], 1u);
    EXPECT_EQ(theEnvParam.InputPointKinds[2], 4u);
    EXPECT_EQ(theEnvParam.InputPointKinds[3], 1u);
}

TEST_F(CanvasMouseTest, TheShapeToolOutsideThePageIsASelectPress)
{
    CRendImage* picture = AddPicture(RectF(10.0f, 10.0f, 60.0f, 40.0f));
    Focus(picture);
    theEnvParam.CurrentShapeId = CShapeImage::SHAPE_FIRST_PRESET;
    Canvas->ToolMode = TOOL_SHAPE;
    // The view is 400 by 200 units, so y = 250 lies below the page. No shape is added, the focused
    // picture is deselected and a selection band begins, as with a press of the select tool on an
    // empty spot.
    Press(300.0f, 250.0f);
    EXPECT_EQ(Canvas->ToolMode, DRAG_RUBBERBAND);
    EXPECT_EQ(Canvas->Elements.GetSize(), 1);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(CanvasMouseTest, PolylineAndSplineShapesStartPointInput)
{
    for (int shape : {CShapeImage::SHAPE_POLYLINE, CShapeImage::SHAPE_SPLINE})
    {
        CRendImage* picture = AddPicture(RectF(10.0f, 10.0f, 60.0f, 40.0f));
        Focus(picture);
        theEnvParam.CurrentShapeId = shape;
        Canvas->ToolMode = TOOL_SHAPE;
        // This press both ends the shape tool and gives the first point. In the second round the
        // point of the first round is still stored, so the expected count of 1 also shows that
        // starting an input clears the old points.
        Press(200.0f, 100.0f);
        EXPECT_EQ(Canvas->ToolMode, shape == CShapeImage::SHAPE_SPLINE ? TOOL_SPLINE : TOOL_POLYLINE);
        EXPECT_EQ(Canvas->FocusIndex, -1);
        EXPECT_TRUE(Selected().empty());
        ASSERT_EQ(theEnvParam.InputPoints.GetSize(), 1);
        EXPECT_FLOAT_EQ(theEnvParam.InputPoints[0].X, 200.0f);
        // The release must not end the input, because the remaining points come from later clicks
        // and a double click finishes the outline.
        Release(200.0f, 100.0f);
        EXPECT_EQ(Canvas->ToolMode, shape == CShapeImage::SHAPE_SPLINE ? TOOL_SPLINE : TOOL_POLYLINE);
    }
}

TEST_F(CanvasMouseTest, NewShapesOnTheRightHalfTakeTheRightPageAtEveryZoom)
{
    theEnvParam.CurrentShapeId = CShapeImage::SHAPE_FIRST_PRESET;
    for (float z : {1.0f, 1.5f, 2.5f, 4.0f, 5.0f})
    {
        Zoom(z);
        // The halves meet at x = 200, and a press exactly there still counts as left; 202 is the
        // first value tried on the right. Repeating this at each zoom shows that the side is
        // decided in page units and not in window pixels.
        for (float x : {100.0f, 200.0f, 202.0f, 300.0f})
        {
            Canvas->ToolMode = TOOL_SHAPE;
            Press(x, 100.0f);
            CRendImage* shape = Canvas->GetFocusElement();
            ASSERT_NE(shape, nullptr);
            EXPECT_EQ(shape->Kind, KIND_SHAPEIMAGE);
            EXPECT_EQ(shape->PageSide, x <= 200.0f ? 1 : 2) << z << " " << x;
            ExpectFrame(shape->Frame, RectF(x, 100.0f, 20.0f, 10.0f));
            // Releasing where the press was leaves the default frame of 20 by 10 and finishes the
            // placement before the next round sets the tool again.
            Release(x, 100.0f);
        }
    }
}

TEST_F(CanvasMouseTest, APressInAMultiSelectionKeepsItAndShiftRemovesAndRefocuses)
{
    CRendImage* a = AddPicture(RectF(10.0f, 10.0f, 60.0f, 40.0f));
    CRendImage* b = AddPicture(RectF(100.0f, 10.0f, 60.0f, 40.0f));
    Canvas->SelectElement(IndexOf(a), TRUE);
    Canvas->SelectElement(IndexOf(b), TRUE);
    // The point lies in b, which is already selected. The press can't yet tell a click from the
    // start of a move of the whole group, so it keeps both objects selected and just moves the
    // focus to b. The release decides.
    Press(120.0f, 20.0f);
    EXPECT_EQ(Canvas->ToolMode, DRAG_MOVE);
    EXPECT_EQ(Canvas->FocusIndex, IndexOf(b));
    // The extra parentheses are needed: the macro would otherwise split its arguments at the comma
    // inside the braces.
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(Input.Captured);
    Canvas->OnLButtonUp(0, Client(120.0f, 20.0f));
    EXPECT_FALSE(Input.Captured);
    // A release without movement leaves the pressed object the only selection.
    EXPECT_EQ(Selected(), (std::vector<int>{1}));

    // The release left b selected alone. Adding a back restores the pair, so the Shift press below
    // has something to remove.
    Canvas->SelectElement(IndexOf(a), TRUE);
    // Messages from the earlier steps are dropped, so the single selection message counted below
    // can only come from the Shift press.
    Parent.Messages.clear();
    // Shift on a selected object takes it out. Since b also had the focus, the focus passes to the
    // remaining a, and no drag starts on the object just removed.
    Press(120.0f, 20.0f, MK_SHIFT);
    EXPECT_EQ(Selected(), (std::vector<int>{0}));
    EXPECT_EQ(Canvas->FocusIndex, IndexOf(a));
    EXPECT_EQ(Canvas->ToolMode, TOOL_SELECT);
    const auto changed = Parent.Of(WM_SELECTIONCHANGED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].WParam, 1u);
    EXPECT_EQ(Parent.Of(WM_UNDOSTATECHANGED).at(0).LParam, MAKELONG(1, 1));
}

TEST_F(CanvasMouseTest, ResizingTheEditedWordArtKeepsCaretEditing)
{
    auto* art = Add(std::make_unique<CArtfont>(), RectF(100.0f, 50.0f, 80.0f, 40.0f));
    art->Text = "abc";
    Focus(art);
    Canvas->EditElement = IndexOf(art);
    Canvas->TextEditState = 1;
    // (180, 70) is the middle of the right side, 100 + 80. The edit state goes to 2 while the side
    // is dragged and back to 1 at the release, so the caret session outlives the resize. The 40
    // units of movement turn the width of 80 into 120.
    Press(180.0f, 70.0f);
    EXPECT_EQ(Canvas->ToolMode, DRAG_EDGE_RIGHT);
    EXPECT_EQ(Canvas->TextEditState, 2);
    Release(220.0f, 70.0f);
    EXPECT_EQ(Canvas->TextEditState, 1);
    EXPECT_EQ(Canvas->ToolMode, TOOL_SELECT);
    EXPECT_NEAR(art->Frame.Width, 120.0f, 1e-3f);
}

TEST_F(CanvasMouseTest, TheGridLinesAreDraggedBeforeObjects)
{
    theEnvParam.ShowGrid = 1;
    Canvas->GridLineX = 50.0f;
    Canvas->GridLineY = 60.0f;
    AddPicture(RectF(10.0f, 10.0f, 100.0f, 100.0f));
    // All three presses lie inside the picture, so a hit test that tried objects first would start
    // a move. This one is 2 units from the vertical line and 1 from the horizontal and takes both;
    // the next two are each near one line and take that line alone.
    Press(52.0f, 61.0f);
    EXPECT_EQ(Canvas->ToolMode, DRAG_GRIDLINES);
    Release(52.0f, 61.0f);
    Press(52.0f, 90.0f);
    EXPECT_EQ(Canvas->ToolMode, DRAG_GRIDLINE_V);
    Release(52.0f, 90.0f);
    Press(90.0f, 58.0f);
    EXPECT_EQ(Canvas->ToolMode, DRAG_GRIDLINE_H);
}

// ----- Double clicks and the wheel

TEST_F(CanvasMouseTest, ASplineNeedsFourPointsAndIsAtLeastSixBySix)
{
    theEnvParam.CurrentShapeId = CShapeImage::SHAPE_SPLINE;
    Canvas->ToolMode = TOOL_SPLINE;
    // The points are put in directly instead of through presses, so the count at each double click
    // is exact. A spline is expected to be made without any entry in the list of kinds.
    for (PointF p : {PointF(250.0f, 50.0f), PointF(260.0f, 52.0f), PointF(270.0f, 50.0f)})
        theEnvParam.InputPoints.Add(p);
    // Three points are too few, and the double click doesn't count as a fourth. The input is not
    // thrown away: the tool stays on, so the user can add a point and double click again.
    DoubleClick(270.0f, 50.0f);
    EXPECT_EQ(Canvas->Elements.GetSize(), 0);
    EXPECT_EQ(Canvas->ToolMode, TOOL_SPLINE);

    theEnvParam.InputPoints.Add(PointF(280.0f, 51.0f));
    const int undo = Canvas->UndoIndex;
    DoubleClick(280.0f, 51.0f);
    ASSERT_EQ(Canvas->Elements.GetSize(), 1);
    auto* shape = dynamic_cast<CShapeImage*>(Canvas->Elements[0]);
    ASSERT_NE(shape, nullptr);
    EXPECT_FALSE(shape->Closed);
    // The points span 30 units across but only 2 down, from y = 50 to 52, so it is the height that
    // the minimum of six has to raise. A frame that flat would be hard to grab or scale.
    EXPECT_GE(shape->Frame.Width, 6.0f);
    EXPECT_GE(shape->Frame.Height, 6.0f);
    ASSERT_EQ(shape->OutlineElements.GetSize(), 1);
    auto* spline = dynamic_cast<CBSpline*>(shape->OutlineElements[0]);
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->ClosedMode, CBSpline::OPEN);
    // The outline starts at x = 250, right of the middle at 200, so the shape belongs to the right
    // page.
    EXPECT_EQ(shape->PageSide, 2);
    EXPECT_EQ(Canvas->FocusIndex, 0);
    EXPECT_EQ(Selected(), (std::vector<int>{0}));
    EXPECT_EQ(Canvas->ToolMode, TOOL_SELECT);
    EXPECT_EQ(Canvas->UndoIndex, undo + 1);
    ASSERT_FALSE(Input.Prompts.empty());
    EXPECT_EQ(Input.Prompts.back(), "");
}

// The line from (20, 20) to (80, 20) has no height at all. Its width of 60 is kept as drawn while
// the height is raised to at least six. The two kinds entered with the points must arrive in the
// outline's own list, or its curves would be lost.
TEST_F(CanvasMouseTest, APolylineKeepsItsKindsAndNeedsTwoPoints)
{
    theEnvParam.CurrentShapeId = CShapeImage::SHAPE_POLYLINE;
    Canvas->ToolMode = TOOL_POLYLINE;
    theEnvParam.InputPoints.Add(PointF(20.0f, 20.0f));
    theEnvParam.InputPointKinds.Add(1);
    DoubleClick(20.0f, 20.0f);
    EXPECT_EQ(Canvas->Elements.GetSize(), 0);
    theEnvParam.InputPoints.Add(PointF(80.0f, 20.0f));
    theEnvParam.InputPointKinds.Add(1);
    DoubleClick(80.0f, 20.0f);
    ASSERT_EQ(Canvas->Elements.GetSize(), 1);
    EXPECT_EQ(Canvas->Elements[0]->PageSide, 1);
    EXPECT_FLOAT_EQ(Canvas->Elements[0]->Frame.Width, 60.0f);
    EXPECT_GE(Canvas->Elements[0]->Frame.Height, 6.0f);
    auto* shape = dynamic_cast<CShapeImage*>(Canvas->Elements[0]);
    ASSERT_NE(shape, nullptr);
    EXPECT_FALSE(shape->Closed);
    auto* polyline = dynamic_cast<CPolyShape*>(shape->OutlineElements[0]);
    ASSERT_NE(polyline, nullptr);
    EXPECT_EQ(polyline->ClosedMode, CPolyShape::OPEN);
    EXPECT_EQ(polyline->SegmentKinds.GetSize(), 2);
}

TEST_F(CanvasMouseTest, ADoubleClickOnWordArtStartsCaretEditing)
{
    auto* art = Add(std::make_unique<CArtfont>(), RectF(100.0f, 50.0f, 80.0f, 40.0f));
    art->Text = "abc";
    const int undo = Canvas->UndoIndex;
    // One double click focuses the word art, opens the caret session and takes an undo snapshot at
    // its start, so that undo can return to the text as it was before typing.
    DoubleClick(140.0f, 70.0f);
    EXPECT_EQ(Canvas->FocusIndex, IndexOf(art));
    EXPECT_EQ(Canvas->TextEditState, 1);
    EXPECT_EQ(Canvas->EditElement, IndexOf(art));
    EXPECT_EQ(Canvas->UndoIndex, undo + 1);
    ASSERT_FALSE(Input.Timers.empty());
    EXPECT_EQ(Input.Timers.back(), (std::pair<UINT, UINT>{IDT_CARETBLINK, 100u}));
}

// Fixture for the wheel tests: a focused picture of 1000 by 500 source pixels whose crop of 800 by
// 400 is centred on (500, 250). Source, crop and frame share the ratio 2 to 1, so a crop scaled
// about its centre reaches the source's borders on both axes together.
class CanvasWheelTest : public CanvasMouseTest
{
protected:
    void SetUp() override
    {
        CanvasMouseTest::SetUp();
        Picture = AddPicture(RectF(100.0f, 50.0f, 80.0f, 40.0f));
        Picture->SourceWidth = 1000.0f;
        Picture->SourceHeight = 500.0f;
        Picture->CropBase = RectF(100.0f, 50.0f, 800.0f, 400.0f);
        Focus(Picture);
    }
    void Wheel(short delta, UINT flags = 0)
    {
        const POINT client = Client(140.0f, 70.0f);
        // The wheel message carries screen coordinates, unlike the button messages, so the client
        // point is shifted by the fake window's screen origin of (1000, 500). Without it the
        // canvas would look for the picture in the wrong place.
        Canvas->OnMouseWheel(flags, delta, POINT{client.x + 1000, client.y + 500});
    }
    CRendImage* Picture = nullptr;
};

TEST_F(CanvasWheelTest, EachNotchCropsTenPercent)
{
    // A notch up multiplies the crop by 1.1 about its centre: 800 by 400 becomes 880 by 440, and
    // the left side moves to 500 - 440 = 60. A notch down multiplies by 0.9, giving 792 by 396.
    // The two don't cancel out: one of each leaves 99 percent of the size.
    Wheel(120);
    ExpectFrame(Picture->CropBase, RectF(60.0f, 30.0f, 880.0f, 440.0f));
    Wheel(-120);
    ExpectFrame(Picture->CropBase, RectF(104.0f, 52.0f, 792.0f, 396.0f));
    // Fractions of a notch add up to one step.
    Wheel(60);
    ExpectFrame(Picture->CropBase, RectF(104.0f, 52.0f, 792.0f, 396.0f));
    Wheel(60);
    ExpectFrame(Picture->CropBase, RectF(64.4f, 32.2f, 871.2f, 435.6f));
}

TEST_F(CanvasWheelTest, AFullCropScrollsTheZoomedViewInstead)
{
    // The crop now covers the whole source and can't grow, so a wheel up has nothing to do on the
    // picture. At the starting zoom there is nothing to scroll either, and both crop and scroll
    // position stay put.
    Picture->CropBase = RectF(0.0f, 0.0f, 1000.0f, 500.0f);
    Wheel(120);
    ExpectFrame(Picture->CropBase, RectF(0.0f, 0.0f, 1000.0f, 500.0f));
    EXPECT_EQ(Window.Position[SB_VERT], 0);

    Canvas->ZoomLevel = 3; // 2.5
    Window.RangeMax[SB_VERT] = 2000;
    // The window's scroll bar and the canvas each hold the position, so both are set to the same
    // 200 before the wheel. One notch up takes 50 off, and both must then read 150.
    Window.Position[SB_VERT] = 200;
    Canvas->ScrollPosY = 200;
    Wheel(120);
    ExpectFrame(Picture->CropBase, RectF(0.0f, 0.0f, 1000.0f, 500.0f));
    EXPECT_EQ(Window.Position[SB_VERT], 150);
    EXPECT_EQ(Canvas->ScrollPosY, 150);
    EXPECT_EQ(Canvas->LastScrollAxis, 1);
    EXPECT_NEAR(Canvas->ScrollY, (150.0f + 150.0f) / 2.5f * 0.5f, 1e-3f);
    // Down over empty page: scrolls the other way.
    Canvas->FocusIndex = -1;
    Wheel(-240);
    EXPECT_EQ(Window.Position[SB_VERT], 250);
}

// ----- Releases

TEST_F(CanvasMouseTest, AMoveNeedsOneWholeUnit)
{
    // At this zoom a tenth of a unit is a whole pixel or more, so the 0.9 units below are a real
    // mouse movement and not lost in rounding.
    Zoom(10.0f);
    CRendImage* a = AddPicture(RectF(10.0f, 10.0f, 20.0f, 10.0f));
    CRendImage* b = AddPicture(RectF(40.0f, 10.0f, 20.0f, 10.0f));
    Canvas->SelectElement(0, TRUE);
    Canvas->SelectElement(1, TRUE);
    // 0.9 units is less than one, so nothing moves and the release acts as a plain click, leaving
    // b as the only selection. That is why a has to be selected again before the second drag.
    Drag(PointF(45.0f, 13.0f), PointF(45.9f, 13.0f));
    ExpectFrame(b->Frame, RectF(40.0f, 10.0f, 20.0f, 10.0f));
    EXPECT_EQ(Selected(), (std::vector<int>{1}));

    Canvas->SelectElement(0, TRUE);
    const int undo = Canvas->UndoIndex;
    Drag(PointF(45.0f, 13.0f), PointF(46.0f, 13.0f));
    ExpectFrame(b->Frame, RectF(41.0f, 10.0f, 20.0f, 10.0f));
    ExpectFrame(a->Frame, RectF(11.0f, 10.0f, 20.0f, 10.0f));
    EXPECT_EQ(Canvas->UndoIndex, undo + 1);
    EXPECT_EQ(Canvas->ToolMode, TOOL_SELECT);
}

// The direction of the drag picks the side that is measured: the right side for a move to the
// right, the left side for a move to the left. The picture's size never changes, so the other side
// follows.
TEST_F(CanvasMouseTest, MovesSnapTheirLeadingSideToTheGrid)
{
    GridOf25();
    CRendImage* picture = AddPicture(RectF(103.0f, 60.0f, 40.0f, 30.0f));
    Drag(PointF(120.0f, 70.0f), PointF(130.0f, 70.0f));
    // Right side 153 goes to the nearest line, 150; the top stays on or above 60.
    ExpectFrame(picture->Frame, RectF(110.0f, 50.0f, 40.0f, 30.0f));

    // The first drag left the picture at (110, 50), so the frame is set back. For the second, the
    // nearest line to 93 would be 100; expecting 75 tells rounding down apart from rounding to the
    // nearest.
    picture->Frame = RectF(103.0f, 60.0f, 40.0f, 30.0f);
    Drag(PointF(120.0f, 70.0f), PointF(110.0f, 70.0f));
    // Left side 93 goes to the line at or before it, 75.
    ExpectFrame(picture->Frame, RectF(75.0f, 50.0f, 40.0f, 30.0f));
}

TEST_F(CanvasMouseTest, OnlyUprightObjectsSnap)
{
    GridOf25();
    CRendImage* picture = AddPicture(RectF(103.0f, 60.0f, 40.0f, 30.0f));
    picture->Angle = 30.0;
    // The press is about 10 units from the centre (123, 75), so it hits the picture at both
    // angles. At 30 degrees the move of 10 is taken as it is; at 90 the sides are parallel to the
    // grid again and the result equals that of an unturned picture, with 153 going to 150.
    Drag(PointF(113.0f, 72.0f), PointF(123.0f, 72.0f));
    ExpectFrame(picture->Frame, RectF(113.0f, 60.0f, 40.0f, 30.0f));

    picture->Frame = RectF(103.0f, 60.0f, 40.0f, 30.0f);
    picture->Angle = 90.0;
    Drag(PointF(113.0f, 72.0f), PointF(123.0f, 72.0f));
    ExpectFrame(picture->Frame, RectF(110.0f, 50.0f, 40.0f, 30.0f));
}

// The side opposite the handle is the anchor and doesn't move. A negative width or height means
// the picture is mirrored, and X or Y plus that size still gives the far side. Dragging the left
// side to 202 passes the anchor at 200 by 2, is widened to six, and gives X = 206 with width -6.
TEST_F(CanvasMouseTest, EdgesKeepSixUnitsAndMirrorPastTheirAnchor)
{
    CRendImage* picture = AddPicture(RectF(100.0f, 50.0f, 100.0f, 60.0f));
    struct Case
    {
        PointF Handle;
        PointF To;
        RectF Expected;
    } cases[] = {
        {{100.0f, 80.0f}, {197.0f, 80.0f}, {194.0f, 50.0f, 6.0f, 60.0f}},
        {{100.0f, 80.0f}, {202.0f, 80.0f}, {206.0f, 50.0f, -6.0f, 60.0f}},
        {{100.0f, 80.0f}, {250.0f, 80.0f}, {250.0f, 50.0f, -50.0f, 60.0f}},
        {{200.0f, 80.0f}, {103.0f, 80.0f}, {100.0f, 50.0f, 6.0f, 60.0f}},
        {{150.0f, 50.0f}, {150.0f, 40.0f}, {100.0f, 40.0f, 100.0f, 70.0f}},
        {{150.0f, 110.0f}, {150.0f, 40.0f}, {100.0f, 50.0f, 100.0f, -10.0f}},
    };
    for (const Case& c : cases)
    {
        // Each case starts from the same frame, because its handle position is worked out from it:
        // 100 and 200 for the sides, 50 and 110 for top and bottom.
        picture->Frame = RectF(100.0f, 50.0f, 100.0f, 60.0f);
        Focus(picture);
        Drag(c.Handle, c.To);
        ExpectFrame(picture->Frame, c.Expected);
    }
}

TEST_F(CanvasMouseTest, EdgesSnapToTheGrid)
{
    GridOf25();
    CRendImage* picture = AddPicture(RectF(100.0f, 50.0f, 100.0f, 60.0f));
    Focus(picture);
    // The lines around the dragged side are 200 and 225, with the midpoint at 212.5. 212 therefore
    // falls back to 200 and leaves the frame unchanged, so the same handle can be used again, and
    // 213 goes on to 225.
    Drag(PointF(200.0f, 80.0f), PointF(212.0f, 80.0f));
    ExpectFrame(picture->Frame, RectF(100.0f, 50.0f, 100.0f, 60.0f));
    Drag(PointF(200.0f, 80.0f), PointF(213.0f, 80.0f));
    ExpectFrame(picture->Frame, RectF(100.0f, 50.0f, 125.0f, 60.0f));
}

TEST_F(CanvasMouseTest, CornersKeepAPicturesAspectButNotWordArts)
{
    CRendImage* picture = AddPicture(RectF(100.0f, 50.0f, 80.0f, 40.0f));
    Focus(picture);
    // Bottom-right to (260, 70): kx 2, ky 0.5; the larger factor wins, the top-left corner stays.
    Drag(PointF(180.0f, 90.0f), PointF(260.0f, 70.0f));
    ExpectFrame(picture->Frame, RectF(100.0f, 50.0f, 160.0f, 80.0f));
    // Top-left pulled towards the anchor keeps at least six units on each axis before the aspect.
    picture->Frame = RectF(100.0f, 50.0f, 80.0f, 40.0f);
    // The corner leaves 40 by 1, and the height is raised to 6. The factors are 0.5 and 0.15, the
    // larger wins, and the size becomes 40 by 20. The bottom-right corner stays at (180, 90),
    // which puts the top-left at (140, 70).
    Drag(PointF(100.0f, 50.0f), PointF(140.0f, 89.0f));
    ExpectFrame(picture->Frame, RectF(140.0f, 70.0f, 40.0f, 20.0f));

    auto* art = Add(std::make_unique<CArtfont>(), RectF(100.0f, 120.0f, 80.0f, 40.0f));
    Focus(art);
    // The same pull as the picture's first one, but each axis keeps its own factor: width 80 * 2 =
    // 160 and height 40 * 0.5 = 20.
    Drag(PointF(180.0f, 160.0f), PointF(260.0f, 140.0f));
    ExpectFrame(art->Frame, RectF(100.0f, 120.0f, 160.0f, 20.0f));
}

TEST_F(CanvasMouseTest, APictureHeldByItsModelAreaIsNotResizedOrTurned)
{
    CRendImage* picture = AddPicture(RectF(100.0f, 50.0f, 80.0f, 40.0f));
    Canvas->ModelAreas.Add(std::make_unique<CModelArea>());
    picture->ModelAreaIndex = 0;
    const int undo = Canvas->UndoIndex;
    // The three presses aim at the right side, the bottom-right corner and the rotation knob 20
    // units above the top. The model area sets the picture's size and angle, so each drag must end
    // without a change and without a snapshot that would make undo do nothing visible.
    for (auto [from, to] : {std::pair{PointF(180.0f, 70.0f), PointF(220.0f, 70.0f)},
                            std::pair{PointF(180.0f, 90.0f), PointF(220.0f, 120.0f)},
                            std::pair{PointF(140.0f, 30.0f), PointF(200.0f, 70.0f)}})
    {
        Focus(picture);
        Drag(from, to);
        EXPECT_EQ(Canvas->ToolMode, TOOL_SELECT);
    }
    ExpectFrame(picture->Frame, RectF(100.0f, 50.0f, 80.0f, 40.0f));
    EXPECT_EQ(picture->Angle, 0.0);
    EXPECT_EQ(Canvas->UndoIndex, undo);
}

TEST_F(CanvasMouseTest, RotationsGiveWholeDegreesWithinATurn)
{
    CRendImage* picture = AddPicture(RectF(100.0f, 50.0f, 80.0f, 40.0f));
    picture->Angle = 350.0;
    Focus(picture);
    // The drag state is set by hand in place of a press, so the start angle is exactly 0 degrees
    // about the centre (140, 70) and doesn't depend on where the knob of a picture turned by 350
    // degrees is drawn.
    Canvas->ToolMode = DRAG_ROTATE;
    Canvas->MouseCaptured = TRUE;
    // From straight right of the centre to 20.5 degrees below it.
    Canvas->DragStartX = 240.0f;
    Canvas->DragStartY = 70.0f;
    const double a = 20.5 * 3.14159265359 / 180.0;
    // 350 + 20.5 = 370.5 wraps to 10.5 and is cut to 10; the other way, 329.5 is cut to 329. The
    // half degree keeps the result clear of a whole number when the client point is rounded to a
    // pixel.
    Canvas->OnLButtonUp(0, Client(140.0f + 100.0f * std::cos(a), 70.0f + 100.0f * std::sin(a)));
    EXPECT_GE(picture->Angle, 0.0);
    EXPECT_LT(picture->Angle, 360.0);
    EXPECT_EQ(picture->Angle, std::floor(picture->Angle));
    // 20 degrees on from 350, whichever way the page's y axis turns the knob.
    EXPECT_TRUE(picture->Angle == 10.0 || picture->Angle == 329.0) << picture->Angle;
}

TEST_F(CanvasMouseTest, AMoveKeepsEachObjectOnItsOwnHalf)
{
    CRendImage* left = AddPicture(RectF(20.0f, 50.0f, 40.0f, 40.0f));
    CRendImage* right = AddPicture(RectF(170.0f, 50.0f, 40.0f, 40.0f));
    Canvas->SelectElement(0, TRUE);
    Canvas->SelectElement(1, TRUE);
    right->ModelAreaIndex = 0;
    Canvas->ModelAreas.Add(std::make_unique<CModelArea>());
    // Focus on the left object, released on the left half; the other lands with its centre at 210.
    Drag(PointF(30.0f, 60.0f), PointF(50.0f, 60.0f));
    ExpectFrame(left->Frame, RectF(40.0f, 50.0f, 40.0f, 40.0f));
    ExpectFrame(right->Frame, RectF(190.0f, 50.0f, 40.0f, 40.0f));
    EXPECT_EQ(left->PageSide, 1);
    EXPECT_EQ(right->PageSide, 2);
    EXPECT_EQ(right->ModelAreaIndex, -1);
}

TEST_F(CanvasMouseTest, TheBandSelectsWhatItEnclosesAndDropsEmptyTextInOneStep)
{
    CRendImage* inside = AddPicture(RectF(20.0f, 20.0f, 40.0f, 20.0f));
    CRendImage* partly = AddPicture(RectF(20.0f, 100.0f, 40.0f, 20.0f));
    // Unturned, this picture would end at y = 120 and fit in the band, which ends at 125. Turned
    // by 45 degrees about (40, 110) it reaches about 21 units from its centre, to y = 131, so the
    // test fails if the band looks at the plain frame.
    partly->Angle = 45.0;
    auto* empty = Add(std::make_unique<CArtfont>(), RectF(80.0f, 20.0f, 40.0f, 20.0f));
    // Spaces and line breaks alone count as empty text. Deleting sets a flag and keeps the object
    // in the list, so the indices of the others stay valid.
    empty->Text = "  \r\n ";
    CRendImage* second = AddPicture(RectF(130.0f, 20.0f, 40.0f, 20.0f));
    const int undo = Canvas->UndoIndex;
    Drag(PointF(10.0f, 10.0f), PointF(180.0f, 125.0f));
    EXPECT_TRUE(empty->Deleted);
    EXPECT_FALSE(inside->Deleted);
    EXPECT_EQ(Selected(), (std::vector<int>{IndexOf(inside), IndexOf(second)}));
    EXPECT_EQ(Canvas->FocusIndex, IndexOf(second));
    EXPECT_EQ(Canvas->UndoIndex, undo + 1);
    EXPECT_TRUE(Doc.Modified);
    // One undo brings the text back, since the deletion is part of the band's single step. The
    // result is read through Elements and not through the earlier pointers, so the check doesn't
    // depend on undo keeping the same objects.
    Canvas->Undo();
    ASSERT_EQ(Canvas->Elements.GetSize(), 4);
    EXPECT_FALSE(Canvas->Elements[2]->Deleted);

    // Nothing deleted: no snapshot.
    const int after = Canvas->UndoIndex;
    Drag(PointF(10.0f, 10.0f), PointF(70.0f, 50.0f));
    EXPECT_EQ(Canvas->UndoIndex, after);
    EXPECT_EQ(Selected(), (std::vector<int>{0}));
}

TEST_F(CanvasMouseTest, ZoomRectanglesSetTheCustomFactor)
{
    // The factor is the view size over the rectangle: 400 / 100 and 200 / 50 both give 4. A
    // rectangle of 50 by 25 would give 8 and is held at 5, and an empty one, which has no size to
    // divide by, gets 5 as well.
    struct Case
    {
        PointF End;
        float Factor;
    } cases[] = {{{200.0f, 100.0f}, 4.0f}, {{150.0f, 75.0f}, 5.0f}, {{100.0f, 50.0f}, 5.0f}};
    for (const Case& c : cases)
    {
        // Cleared for each case, so the comparison below proves that one drag sends exactly one
        // zoom command.
        Parent.Messages.clear();
        Canvas->ToolMode = TOOL_ZOOMRECT;
        Drag(PointF(100.0f, 50.0f), c.End);
        EXPECT_FLOAT_EQ(theEnvParam.ZoomFactors[6], c.Factor);
        EXPECT_EQ(Parent.Of(WM_COMMAND), (std::vector<ParentMessage>{{false, WM_COMMAND, IDC_ZOOM_FIT, 0}}));
        EXPECT_EQ(Canvas->ToolMode, TOOL_SELECT);
    }
    EXPECT_NEAR(Canvas->ScrollX, 100.0f * 0.5f, 1e-3f);
}

TEST_F(CanvasMouseTest, ShortPlacementsKeepTheDefaultFrame)
{
    theEnvParam.CurrentShapeId = CShapeImage::SHAPE_FIRST_PRESET;
    // Both sides must be long enough for the drag to set the frame: 6 by 100 still counts as a
    // click and keeps 20 by 10. With Shift the shorter side makes a square, so 60 by 80 becomes 60
    // by 60.
    struct Case
    {
        PointF End;
        UINT Flags;
        RectF Expected;
    } cases[] = {
        {{100.0f, 50.0f}, 0, {100.0f, 50.0f, 20.0f, 10.0f}},
        {{106.0f, 150.0f}, 0, {100.0f, 50.0f, 20.0f, 10.0f}},
        {{160.0f, 130.0f}, 0, {100.0f, 50.0f, 60.0f, 80.0f}},
        {{160.0f, 130.0f}, MK_SHIFT, {100.0f, 50.0f, 60.0f, 60.0f}},
    };
    for (const Case& c : cases)
    {
        Canvas->ToolMode = TOOL_SHAPE;
        const int undo = Canvas->UndoIndex;
        Drag(PointF(100.0f, 50.0f), c.End, c.Flags);
        ExpectFrame(Canvas->GetFocusElement()->Frame, c.Expected);
        // The undo history is full at index 3 here. Four placements run past that, and from then
        // on a new snapshot leaves the index where it is.
        EXPECT_EQ(Canvas->UndoIndex, std::min(undo + 1, 3));
    }
}

TEST_F(CanvasMouseTest, TheTextToolPlacesNewWordArtForEditing)
{
    Canvas->ToolMode = TOOL_TEXT;
    Press(100.0f, 50.0f);
    auto* art = dynamic_cast<CArtfont*>(Canvas->GetFocusElement());
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(Canvas->TextEditState, 1);
    // The default size is copied before the release, so the test can compare with it without
    // fixing its numbers. The release is 3 by 2 units away, too short a drag to resize the new
    // word art, and editing that began at the press goes on.
    const RectF placed = art->Frame;
    EXPECT_GT(placed.Width, 0.0f);
    Release(103.0f, 52.0f);
    ExpectFrame(art->Frame, placed);
    EXPECT_EQ(Canvas->TextEditState, 1);
    ASSERT_FALSE(Input.Timers.empty());
    EXPECT_EQ(Input.Timers.back().first, IDT_CARETBLINK);

    Canvas->ToolMode = TOOL_TEXT;
    Drag(PointF(200.0f, 60.0f), PointF(300.0f, 120.0f));
    ExpectFrame(Canvas->GetFocusElement()->Frame, RectF(200.0f, 60.0f, 100.0f, 60.0f));
}

TEST_F(CanvasMouseTest, EveryCommitTakesOneSnapshot)
{
    // Ten levels keep the history from filling up, so each snapshot shows as a step of the index.
    theEnvParam.UndoLevels = 10;
    CRendImage* picture = AddPicture(RectF(100.0f, 50.0f, 80.0f, 40.0f));
    Focus(picture);
    Canvas->SaveUndoState(TRUE);
    // The frame is changed behind the canvas's back, after the snapshot with top 50. The drag must
    // save this state with top 60 before it resizes, so the first undo gives 60 and the second 50.
    // A snapshot taken too late would bring back 30.
    picture->Frame = RectF(100.0f, 60.0f, 80.0f, 40.0f);
    const int undo = Canvas->UndoIndex;
    Drag(PointF(140.0f, 60.0f), PointF(140.0f, 30.0f));
    ExpectFrame(picture->Frame, RectF(100.0f, 30.0f, 80.0f, 70.0f));
    EXPECT_EQ(Canvas->UndoIndex, undo + 1);
    Canvas->Undo();
    ExpectFrame(Canvas->Elements[0]->Frame, RectF(100.0f, 60.0f, 80.0f, 40.0f));
    Canvas->Undo();
    ExpectFrame(Canvas->Elements[0]->Frame, RectF(100.0f, 50.0f, 80.0f, 40.0f));
}

TEST_F(CanvasMouseTest, AnAdjustDragTakesItsSnapshotAtThePressAndRecordsThePair)
{
    theEnvParam.UndoLevels = 10;
    auto* picture = Add(std::make_unique<AdjustablePicture>(), RectF(20.0f, 10.0f, 80.0f, 40.0f));
    Focus(picture);
    const int undo = Canvas->UndoIndex;
    // The press is at the middle of the frame and starts an adjustment. Its snapshot is taken
    // right here, and the release must not add a second one, or one drag would need two undos.
    Press(60.0f, 30.0f);
    EXPECT_EQ(Canvas->ToolMode, DRAG_ADJUST);
    EXPECT_EQ(Canvas->UndoIndex, undo + 1);
    // Cleared after the press, so the flag checked below can only have been set by the release.
    picture->Dirty = FALSE;
    Release(70.0f, 35.0f);
    ASSERT_EQ(picture->FreehandPoints.GetSize(), 2);
    // The pair is stored with the release point first and the press point second. The frame
    // doesn't change, because the drag changes the picture's content and not its place.
    EXPECT_FLOAT_EQ(picture->FreehandPoints[0].X, 70.0f);
    EXPECT_FLOAT_EQ(picture->FreehandPoints[0].Y, 35.0f);
    EXPECT_FLOAT_EQ(picture->FreehandPoints[1].X, 60.0f);
    EXPECT_FLOAT_EQ(picture->FreehandPoints[1].Y, 30.0f);
    EXPECT_TRUE(picture->Dirty);
    EXPECT_EQ(picture->Applied, 0);
    ExpectFrame(picture->Frame, RectF(20.0f, 10.0f, 80.0f, 40.0f));
    EXPECT_EQ(Canvas->UndoIndex, undo + 1);
    EXPECT_EQ(Canvas->DragSourceBitmap, nullptr);
    EXPECT_EQ(Canvas->ToolMode, TOOL_SELECT);
}

TEST_F(CanvasMouseTest, AFreePathFinishedByADoubleClickDropsItsStroke)
{
    auto* art = Add(std::make_unique<CArtfont>(), RectF(20.0f, 20.0f, 80.0f, 40.0f));
    art->Text = "abc";
    Focus(art);
    Canvas->ToolMode = TOOL_FREEPATH;
    for (PointF p :
         {PointF(30.0f, 100.0f), PointF(80.0f, 120.0f), PointF(130.0f, 100.0f), PointF(180.0f, 130.0f)})
    {
        // Each click adds one point to the focused word art, though the clicks lie below its
        // frame, which ends at y = 60. The release leaves the tool on, so the path can go on until
        // the double click.
        Press(p.X, p.Y);
        Release(p.X, p.Y);
    }
    EXPECT_EQ(art->FreehandPoints.GetSize(), 4);
    EXPECT_EQ(Canvas->ToolMode, TOOL_FREEPATH);
    const int undo = Canvas->UndoIndex;
    DoubleClick(180.0f, 130.0f);
    EXPECT_EQ(Canvas->ToolMode, TOOL_SELECT);
    // The collected points are input for the finished path and are emptied with it, so a later
    // path on the same object starts from nothing.
    EXPECT_EQ(art->FreehandPoints.GetSize(), 0);
    EXPECT_EQ(Canvas->UndoIndex, std::min(undo + 1, 3));
}

TEST_F(CanvasMouseTest, TheCalendarToolPlacesABlockAndTheItemToolPutsTheCaretInAnItem)
{
    Canvas->ToolMode = TOOL_CALENDAR;
    const int undo = Canvas->UndoIndex;
    // The calendar block is placed whole by the press, with its snapshot, and no mouse capture
    // follows, so there is no sizing drag as with shapes. Its crop starts at (0, 0) because it is
    // measured within the block.
    Press(250.0f, 20.0f);
    auto* block = dynamic_cast<CCalendarImage*>(Canvas->GetFocusElement());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Canvas->UndoIndex, undo + 1);
    EXPECT_EQ(block->PageSide, 2);
    EXPECT_FLOAT_EQ(block->Frame.X, 250.0f);
    EXPECT_GT(block->Frame.Width, 0.0f);
    ExpectFrame(block->CropBase, RectF(0.0f, 0.0f, block->Frame.Width, block->Frame.Height));
    EXPECT_EQ(Selected(), (std::vector<int>{IndexOf(block)}));
    EXPECT_FALSE(Canvas->MouseCaptured);
    Release(250.0f, 20.0f);
    EXPECT_EQ(Canvas->ToolMode, TOOL_SELECT);

    // The page redraw lays the block's items out; then a day item with its text takes the caret and caret
    // editing starts.
    block->LayoutCells();
    int day = -1;
    // Takes the first item after index 0 whose kind is in the thirties and whose text isn't empty.
    // The null check comes first because the list may have empty slots, and the loop stops as soon
    // as day is set.
    for (int i = 1; i < block->Items.GetSize() && day < 0; ++i)
        if (block->Items[i] && block->Items[i]->ItemKind / 10 == 3 && !block->Items[i]->Text.IsEmpty())
            day = i;
    ASSERT_GE(day, 0);
    const RectF item = block->Items[day]->Frame;
    Canvas->ToolMode = TOOL_CALENDARITEM;
    // Item frames are relative to the block, so the block's corner is added before the item's
    // middle is pressed.
    Press(block->Frame.X + item.X + item.Width / 2.0f, block->Frame.Y + item.Y + item.Height / 2.0f);
    EXPECT_EQ(Canvas->Caret.Found, 1);
    EXPECT_EQ(Canvas->TextEditState, 1);
    EXPECT_EQ(Canvas->EditElement, IndexOf(block));
    ASSERT_FALSE(Input.Timers.empty());
    EXPECT_EQ(Input.Timers.back().first, IDT_CARETBLINK);

    // A pick beside every item ends the editing.
    Canvas->ToolMode = TOOL_CALENDARITEM;
    // 30 units right of the block no item can be hit, so the caret session that the last press
    // opened is closed.
    Press(block->Frame.X + block->Frame.Width + 30.0f, block->Frame.Y + 5.0f);
    EXPECT_EQ(Canvas->TextEditState, 0);
}
} // namespace
