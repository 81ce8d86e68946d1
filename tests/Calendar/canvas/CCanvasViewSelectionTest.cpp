// Selection, focus and the hit tests of the canvas: handle codes at several zooms, the drag a handle
// starts, the selection order and its guards.

#include "CanvasInputSupport.h"

#include "../pageobjects/CartoonTestSupport.h"
#include "Calendar/pageobjects/CCartoonImage.h"
#include "Calendar/pageobjects/CModelArea.h"

#include <cmath>

namespace
{
// Adds nothing to CanvasInputFixture; it gives the selection tests a suite name of their own while
// Canvas, Zoom, AddPicture, Add, IndexOf and Selected come from the base.
class CanvasSelectionTest : public CanvasInputFixture
{
};

// Page coordinates stay fixed while these factors change, so a distance meant in screen pixels has
// to be divided by the factor. Twenty pixels are 20 page units at 1.0, 8 at 2.5 and 4 at 5.0.
constexpr float Zooms[] = {1.0f, 1.5f, 2.5f, 5.0f};

// The knob's distance is constant on the screen and therefore shrinks on the page: above the top
// edge at 50 it stands at y 30 for zoom 1, 42 for zoom 2.5 and 46 for zoom 5.
TEST_F(CanvasSelectionTest, TheRotationKnobTwentyScreenPixelsOutHitsTheObjectAndStartsARotation)
{
    CRendImage* picture = AddPicture(RectF(100.0f, 50.0f, 80.0f, 40.0f));
    for (float z : Zooms)
    {
        Zoom(z);
        // The previous round left the picture focused, so the focus is cleared again before the
        // hits on an unselected object are tested.
        Canvas->FocusIndex = -1;
        const float knobY = 50.0f - 20.0f / z;
        EXPECT_EQ(Canvas->HitTestElements(-1, 140.0f, knobY), IndexOf(picture)) << z;
        // Four more screen pixels outwards already miss, which bounds the knob's reach at each
        // zoom and not just at the first.
        EXPECT_EQ(Canvas->HitTestElements(-1, 140.0f, knobY - 4.0f / z), -1) << z;
        Canvas->FocusIndex = IndexOf(picture);
        EXPECT_EQ(Canvas->HitTestFocusHandles(140.0f, knobY), DRAG_ROTATE) << z;
        // The knob of an object flipped upside down stands beyond the frame's y the other way.
        picture->Frame = RectF(100.0f, 90.0f, 80.0f, -40.0f);
        // With Y 90 and height -40 the stored top edge is the lower one on the screen, so the knob
        // lies below it, at y 98 for zoom 2.5.
        EXPECT_EQ(Canvas->HitTestHandles(picture, z, TRUE, FALSE, PointF(140.0f, 90.0f + 20.0f / z)),
                  HIT_ROTATE);
        // The upright frame has to be back before the next zoom, because knobY is computed from a
        // top edge at 50.
        picture->Frame = RectF(100.0f, 50.0f, 80.0f, 40.0f);
    }
}

// Handle names belong to the stored frame and not to what is seen. X is the left edge even when a
// negative width puts it at the right, so a drag that starts there changes the stored field its
// name stands for.
TEST_F(CanvasSelectionTest, HandlesOfAMirroredFrameNameTheStoredEdgesAndCorners)
{
    // Stored x is 180 with a negative width: on the screen the frame runs from 100 to 180.
    CRendImage* picture = AddPicture(RectF(180.0f, 90.0f, -80.0f, -40.0f));
    Canvas->FocusIndex = IndexOf(picture);
    struct Case
    {
        // Code is the answer of HitTestHandles for the object and Mode the drag that
        // HitTestFocusHandles derives from the same point. A miss is HIT_NONE in the first and -1
        // in the second.
        PointF Point;
        int Code;
        int Mode;
    } cases[] = {
        {{180.0f, 70.0f}, HIT_EDGE_LEFT, DRAG_EDGE_LEFT},   // drawn at the right of the screen
        {{100.0f, 70.0f}, HIT_EDGE_RIGHT, DRAG_EDGE_RIGHT}, // drawn at the left
        {{140.0f, 90.0f}, HIT_EDGE_TOP, DRAG_EDGE_TOP},
        {{140.0f, 50.0f}, HIT_EDGE_BOTTOM, DRAG_EDGE_BOTTOM},
        {{180.0f, 90.0f}, HIT_CORNER_TL, DRAG_CORNER_TL},
        {{100.0f, 50.0f}, HIT_CORNER_BR, DRAG_CORNER_BR},
        {{100.0f, 90.0f}, HIT_CORNER_TR, DRAG_CORNER_TR},
        {{180.0f, 50.0f}, HIT_CORNER_BL, DRAG_CORNER_BL},
        {{120.0f, 60.0f}, HIT_INSIDE, DRAG_MOVE},
        {{140.0f, 70.0f}, HIT_PICTURE_CENTRE, DRAG_PICTURE_MARK},
        {{300.0f, 70.0f}, HIT_NONE, -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Canvas->HitTestHandles(picture, 1.0f, TRUE, FALSE, c.Point), c.Code)
            << c.Point.X << "," << c.Point.Y;
        // This call takes no object: it works on FocusIndex, which is why the picture was focused
        // before the table.
        EXPECT_EQ(Canvas->HitTestFocusHandles(c.Point.X, c.Point.Y), c.Mode) << c.Point.X << "," << c.Point.Y;
    }
}

// The points tell a turned test from an unturned one: without the angle (180, 70) would be the
// middle of the right edge, and (140, 110) would lie 20 units below the frame.
TEST_F(CanvasSelectionTest, HandlesFollowTheRotationOfTheObject)
{
    CRendImage* picture = AddPicture(RectF(100.0f, 50.0f, 80.0f, 40.0f));
    picture->Angle = 90.0;
    // Turned a quarter about (140, 70): the right edge's middle (180, 70) now stands at (140, 110), and
    // the knob 20 units above the top edge at (180, 70).
    EXPECT_EQ(Canvas->HitTestHandles(picture, 1.0f, TRUE, FALSE, PointF(140.0f, 110.0f)), HIT_EDGE_RIGHT);
    EXPECT_EQ(Canvas->HitTestHandles(picture, 1.0f, TRUE, FALSE, PointF(180.0f, 70.0f)), HIT_ROTATE);
}

// The frame has no height, so there is no inside to be hit. The line answers within a band around
// it instead, and its two ends answer as the top left and bottom right corners.
TEST_F(CanvasSelectionTest, AFlatLineIsHitOnlyNearItsLine)
{
    CShapeImage* line =
        Add(std::make_unique<CShapeImage>(CShapeImage::SHAPE_POLYLINE), RectF(100.0f, 80.0f, 100.0f, 0.0f));
    for (float z : Zooms)
    {
        EXPECT_EQ(Canvas->HitTestHandles(line, z, TRUE, FALSE, PointF(150.0f, 80.0f)), HIT_INSIDE) << z;
        // The band is measured in page units: 3 units off the line hit and 5 units miss at all
        // four zooms. The end handles below are approached by one screen pixel, 1/z, instead.
        EXPECT_EQ(Canvas->HitTestHandles(line, z, TRUE, FALSE, PointF(150.0f, 83.0f)), HIT_INSIDE) << z;
        EXPECT_EQ(Canvas->HitTestHandles(line, z, TRUE, FALSE, PointF(150.0f, 85.0f)), HIT_NONE) << z;
        EXPECT_EQ(Canvas->HitTestHandles(line, z, TRUE, FALSE, PointF(150.0f, 75.0f)), HIT_NONE) << z;
        // Ten units past the end at x 200 is a miss although the point is level with the line, so
        // the band does not run on beyond the ends.
        EXPECT_EQ(Canvas->HitTestHandles(line, z, TRUE, FALSE, PointF(210.0f, 80.0f)), HIT_NONE) << z;
        EXPECT_EQ(Canvas->HitTestHandles(line, z, TRUE, FALSE, PointF(100.0f + 1.0f / z, 80.0f)),
                  HIT_CORNER_TL)
            << z;
        EXPECT_EQ(Canvas->HitTestHandles(line, z, TRUE, FALSE, PointF(200.0f, 80.0f - 1.0f / z)),
                  HIT_CORNER_BR)
            << z;
    }
    // A vertical line.
    line->Frame = RectF(100.0f, 20.0f, 0.0f, 100.0f);
    EXPECT_EQ(Canvas->HitTestHandles(line, 1.0f, TRUE, FALSE, PointF(102.0f, 70.0f)), HIT_INSIDE);
    EXPECT_EQ(Canvas->HitTestHandles(line, 1.0f, TRUE, FALSE, PointF(105.0f, 70.0f)), HIT_NONE);
}

// The same point, one unit right of and below the centre (140, 70), is asked for twice with only
// the kind changed. Another kind has no centre square there, so its inside answers and the drag is
// a plain move.
TEST_F(CanvasSelectionTest, TheCentreSquareStartsAPictureMarkForPicturesOnly)
{
    CRendImage* group = AddPicture(RectF(100.0f, 50.0f, 80.0f, 40.0f));
    group->Kind = KIND_BLOCKIMAGE;
    Canvas->FocusIndex = IndexOf(group);
    EXPECT_EQ(Canvas->HitTestFocusHandles(141.0f, 71.0f), DRAG_MOVE);
    group->Kind = KIND_PICTURE;
    EXPECT_EQ(Canvas->HitTestFocusHandles(141.0f, 71.0f), DRAG_PICTURE_MARK);
    // The square is upright on the page even when the picture is turned.
    group->Angle = 45.0;
    EXPECT_EQ(Canvas->HitTestFocusHandles(143.5f, 68.5f), DRAG_PICTURE_MARK);
}

TEST_F(CanvasSelectionTest, WordArtAndCalendarBordersMove)
{
    for (int kind : {KIND_ARTFONT, KIND_CALENDAR, KIND_PICTURE})
    {
        CRendImage* object = AddPicture(RectF(100.0f, 50.0f, 80.0f, 40.0f));
        object->Kind = kind;
        // The three kinds share one frame and one set of points, and only this flag decides which
        // answers are expected.
        const bool border = kind != KIND_PICTURE;
        Canvas->FocusIndex = IndexOf(object);
        for (PointF p :
             {PointF(101.0f, 60.0f), PointF(179.5f, 80.0f), PointF(120.0f, 51.0f), PointF(160.0f, 89.0f)})
        {
            // The points lie half a unit or one unit inside an edge, away from the corners and the
            // edge middles, whose resize handles would answer first. For a picture this strip
            // belongs to neither a handle nor the inside.
            EXPECT_EQ(Canvas->HitTestHandles(object, 1.0f, TRUE, FALSE, p),
                      border ? HIT_TEXT_BORDER : HIT_NONE)
                << kind << " " << p.X << "," << p.Y;
            EXPECT_EQ(Canvas->HitTestFocusHandles(p.X, p.Y), border ? DRAG_MOVE : -1);
        }
        // The next round puts its object on the same frame, so this one is taken out of play
        // first.
        object->Deleted = TRUE;
    }
}

// The adjust handle at (60, 30) sits exactly on the centre of the frame, 20 + 80 / 2 and 10 + 40 /
// 2. Once the handle is skipped, the centre square beneath it answers, which shows that the skip
// happened.
TEST_F(CanvasSelectionTest, AdjustHandlesAreSkippedWhileOneIsDragged)
{
    CRendImage* picture = Add(std::make_unique<AdjustablePicture>(), RectF(20.0f, 10.0f, 80.0f, 40.0f));
    Canvas->FocusIndex = IndexOf(picture);
    EXPECT_EQ(Canvas->HitTestFocusHandles(60.0f, 30.0f), DRAG_ADJUST);
    // An unselected object is hit on its adjust handle too.
    Canvas->FocusIndex = -1;
    EXPECT_EQ(Canvas->HitTestElements(-1, 60.0f, 30.0f), IndexOf(picture));
    Canvas->ToolMode = DRAG_ADJUST;
    EXPECT_EQ(Canvas->HitTestHandles(picture, 1.0f, TRUE, FALSE, PointF(60.0f, 30.0f)), HIT_PICTURE_CENTRE);
}

TEST_F(CanvasSelectionTest, HitTestElementsTakesTheTopmostLiveObject)
{
    CRendImage* bottom = AddPicture(RectF(10.0f, 10.0f, 100.0f, 100.0f));
    CRendImage* top = AddPicture(RectF(50.0f, 50.0f, 100.0f, 100.0f));
    EXPECT_EQ(Canvas->HitTestElements(-1, 70.0f, 70.0f), IndexOf(top));
    // The first argument is the element to start beneath; -1 starts at the top. Passing the last
    // hit therefore reaches the object under it.
    EXPECT_EQ(Canvas->HitTestElements(IndexOf(top), 70.0f, 70.0f), IndexOf(bottom));
    top->Deleted = TRUE;
    EXPECT_EQ(Canvas->HitTestElements(-1, 70.0f, 70.0f), IndexOf(bottom));
    // Holes and stale entries of the paint order are passed over.
    Canvas->ZOrder.Add(static_cast<UINT>(-1));
    // With two elements 57 is out of range. Both entries were appended at the end, the top of the
    // paint order, so the search meets them before the real objects.
    Canvas->ZOrder.Add(57);
    EXPECT_EQ(Canvas->HitTestElements(-1, 70.0f, 70.0f), IndexOf(bottom));
    EXPECT_EQ(Canvas->HitTestElements(-1, 300.0f, 180.0f), -1);
}

TEST_F(CanvasSelectionTest, AddingToTheSelectionKeepsThePaintOrder)
{
    for (int i = 0; i < 5; ++i)
        AddPicture(RectF(10.0f * i, 10.0f, 20.0f, 20.0f));
    // Paint order 3, 0, 4, 1, 2.
    Canvas->ZOrder.RemoveAll();
    for (UINT i : {3u, 0u, 4u, 1u, 2u})
        Canvas->ZOrder.Add(i);
    // The elements are picked in an order that differs from both the index order and the paint
    // order, so the expected list can come only from sorting by ZOrder.
    for (int i : {2, 0, 1, 3, 4})
        EXPECT_TRUE(Canvas->SelectElement(i, TRUE));
    EXPECT_EQ(Selected(), (std::vector<int>{3, 0, 4, 1, 2}));
    // Toggling removes; invalid and deleted elements are refused.
    EXPECT_TRUE(Canvas->SelectElement(4, TRUE));
    EXPECT_EQ(Selected(), (std::vector<int>{3, 0, 1, 2}));
    EXPECT_FALSE(Canvas->SelectElement(9, TRUE));
    EXPECT_FALSE(Canvas->SelectElement(-1, TRUE));
    // Element 4 was toggled off just before, so the refusal is checked on an element that would
    // otherwise be added again.
    Canvas->Elements[4]->Deleted = TRUE;
    EXPECT_FALSE(Canvas->SelectElement(4, TRUE));
    EXPECT_EQ(Selected(), (std::vector<int>{3, 0, 1, 2}));
}

TEST_F(CanvasSelectionTest, SelectingGuardsTheEditedTextAndTheOnlySelection)
{
    auto* art = Add(std::make_unique<CArtfont>(), RectF(10.0f, 10.0f, 60.0f, 20.0f));
    AddPicture(RectF(100.0f, 10.0f, 60.0f, 20.0f));
    EXPECT_TRUE(Canvas->SelectElement(0, FALSE));
    // Cleared by hand so that the checks below can tell whether a call asked for a new render.
    art->Dirty = FALSE;
    // The only selection selected again: no change, no new render.
    EXPECT_FALSE(Canvas->SelectElement(0, FALSE));
    EXPECT_FALSE(art->Dirty);
    // Shift on the text being edited changes nothing; otherwise it removes the element.
    Canvas->TextEditState = 1;
    EXPECT_FALSE(Canvas->SelectElement(0, TRUE));
    EXPECT_EQ(Selected(), (std::vector<int>{0}));
    Canvas->TextEditState = 0;
    // The same call that was refused during the edit now toggles the element off, and the word art
    // is marked for rendering again.
    EXPECT_TRUE(Canvas->SelectElement(0, TRUE));
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(art->Dirty);
    // Clearing reports a change only when something was selected.
    EXPECT_FALSE(Canvas->SelectElement(-1, FALSE));
    // Something must be selected again, or the next clearing would report no change like the one
    // above.
    Canvas->SelectElement(1, FALSE);
    EXPECT_TRUE(Canvas->SelectElement(-1, FALSE));
    EXPECT_TRUE(Selected().empty());
}

// With a single element index 7 is out of range, and the queries must answer without reading the
// array there. An element still being rendered has a valid index but is held back all the same.
TEST_F(CanvasSelectionTest, FocusQueriesAnswerOnlyForValidElements)
{
    CRendImage* picture = AddPicture(RectF(10.0f, 10.0f, 60.0f, 20.0f));
    Canvas->FocusIndex = 7;
    EXPECT_EQ(Canvas->GetFocusElement(), nullptr);
    EXPECT_EQ(Canvas->GetFocusElementType(), -1);
    EXPECT_FALSE(Canvas->IsElementValid(-1));
    Canvas->FocusIndex = 0;
    EXPECT_EQ(Canvas->GetFocusElement(), picture);
    EXPECT_EQ(Canvas->GetFocusElementType(), KIND_PICTURE);
    picture->Rendering = TRUE;
    EXPECT_EQ(Canvas->GetFocusElement(), nullptr);
}

TEST_F(CanvasSelectionTest, LockedModelAreasDoNotHoldTheirPictures)
{
    CRendImage* picture = AddPicture(RectF(10.0f, 10.0f, 60.0f, 20.0f));
    Canvas->ModelAreas.Add(std::make_unique<CModelArea>());
    picture->ModelAreaIndex = 0;
    EXPECT_EQ(Canvas->GetElementModelArea(0), 0);
    Canvas->ModelAreas[0]->Locked = TRUE;
    EXPECT_EQ(Canvas->GetElementModelArea(0), -1);
    // Neither a stored area index beyond the one existing area nor an element index beyond the one
    // element may be used to read an array; both give -1.
    picture->ModelAreaIndex = 3;
    EXPECT_EQ(Canvas->GetElementModelArea(0), -1);
    EXPECT_EQ(Canvas->GetElementModelArea(5), -1);
}

TEST_F(CanvasSelectionTest, ComicPartsStartTheirOwnDrags)
{
    auto comic = std::make_unique<CCartoonImage>();
    comic->Frame = RectF(200.0f, 20.0f, 100.0f, 75.0f);
    comic->Parts.Add(CartoonTest::Part(RectF(0.0f, 0.0f, 100.0f, 60.0f), {PointF(25.0f, 75.0f)}));
    comic->ApplyPartDrag(0);
    // Read after ApplyPartDrag so that Add gets the frame as that call leaves it, and copied
    // before the move, because the pointer is empty once its object is handed over.
    const RectF frame = comic->Frame;
    CCartoonImage* raw = Add(std::move(comic), frame);
    Canvas->FocusIndex = IndexOf(raw);
    // The knob lies halfway between the centre of the part's box (50, 30) and its point (25, 75),
    // at (37.5, 52.5) in the comic's own coordinates.
    const PointF knob = raw->LocalToPage(PointF((50.0f + 25.0f) / 2.0f, (30.0f + 75.0f) / 2.0f));
    const PointF rightEdge = raw->LocalToPage(PointF(101.0f, 30.0f));
    const PointF box = raw->LocalToPage(PointF(30.0f, 20.0f));

    EXPECT_EQ(Canvas->HitTestHandles(raw, 1.0f, TRUE, FALSE, knob), HIT_PART_MARKER);
    EXPECT_EQ(Canvas->HitTestFocusHandles(knob.X, knob.Y), CLICK_PART_KNOB);
    // The hit test on the focused comic has a side effect: it also sets the edit mode and the part
    // that belong to what was hit.
    EXPECT_EQ(raw->EditMode, CCartoonImage::EDIT_KNOB);

    // The code is DRAG_PART_BOX plus a number for the place on the box: 1 for the right edge, hit
    // here one unit outside x 100, and 8 for the inside.
    EXPECT_EQ(Canvas->HitTestFocusHandles(rightEdge.X, rightEdge.Y), DRAG_PART_BOX + 1);
    EXPECT_EQ(raw->EditMode, CCartoonImage::EDIT_TEXT);
    EXPECT_EQ(raw->EditPart, 0);
    EXPECT_EQ(Canvas->HitTestFocusHandles(box.X, box.Y), DRAG_PART_BOX + 8);

    // While a part is dragged, the parts are not hit again: the comic answers as any object.
    Canvas->ToolMode = DRAG_PART_BOX + 8;
    EXPECT_EQ(Canvas->HitTestHandles(raw, 1.0f, TRUE, FALSE, box), HIT_INSIDE);

    // Selecting another object ends the comic's part editing.
    Canvas->ToolMode = TOOL_SELECT;
    raw->EditMode = CCartoonImage::EDIT_TEXT;
    Canvas->SelectElement(IndexOf(raw), FALSE);
    CRendImage* other = AddPicture(RectF(10.0f, 10.0f, 20.0f, 20.0f));
    Canvas->SelectElement(IndexOf(other), FALSE);
    EXPECT_EQ(raw->EditMode, CCartoonImage::EDIT_NONE);
}
} // namespace
