// Arrange commands of the canvas: z-order, delete with undo, grouping and breaking groups, alignment, even
// spacing and same size, on a page of 400 x 200 page units.

#include "CanvasInputSupport.h"

#include "Calendar/pageobjects/CBlockImage.h"
#include "Calendar/pageobjects/CBlockRImage.h"
#include "Calendar/pageobjects/CShapeBlock.h"
#include "Calendar/pageobjects/CShapeElement.h"
#include "Calendar/pageobjects/PageObjectKinds.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Matrix.h"

#include <cmath>

namespace
{
constexpr int Rectangle = 700;

// Objects are told apart by their Memo, which the order tests read back through PaintOrder. The
// pointers the helpers return stay usable after an object is deleted or grouped, because those
// commands set its Deleted flag and leave it in Elements.
class ArrangeTest : public CanvasInputFixture
{
protected:
    CRendImage* Named(const char* name, RectF frame)
    {
        CRendImage* object = AddPicture(frame);
        object->Memo = name;
        return object;
    }
    CShapeImage* Shape(RectF frame, double angle = 0.0)
    {
        CShapeImage* shape = Add(std::make_unique<CShapeImage>(Rectangle), frame);
        shape->Angle = angle;
        return shape;
    }
    // Replaces the selection and makes the first object listed the focus. That position matters
    // where a command takes its measure from the focus, as the same size commands do, so the focus
    // is set explicitly after the selection is complete.
    void SelectAll(std::initializer_list<const CRendImage*> objects)
    {
        Canvas->SelectElement(-1, FALSE);
        for (const CRendImage* object : objects)
            Canvas->SelectElement(IndexOf(object), TRUE);
        Canvas->FocusIndex = IndexOf(*objects.begin());
    }
    using CanvasInputFixture::Focus;
    // Declaring this overload would hide the fixture's Focus that takes an object, so the using
    // declaration above brings that one back.
    CRendImage* Focus() const { return Canvas->Elements[Canvas->FocusIndex]; }
    void Spread() { Album().SinglePage = FALSE; }
};

// Positions count from the bottom of the z-order, and Expected lists the names from bottom to top,
// deleted objects included.
struct OrderCase
{
    const char* Command;
    int FocusPosition;
    std::vector<int> DeletedPositions;
    std::vector<std::string> Expected;
};

TEST_F(ArrangeTest, ZOrderCommands)
{
    // Forward and backward swap the focus with the nearest object that isn't deleted, passing over
    // deleted ones: a with b and c deleted trades places with d, giving d, b, c, a. Where only
    // deleted objects lie in that direction, the swap is with the outermost of them, as b with d
    // in the fifth case. An object already at the end stays put.
    const std::vector<OrderCase> cases = {
        {"front", 1, {}, {"a", "c", "d", "b"}},        {"front", 3, {}, {"a", "b", "c", "d"}},
        {"back", 2, {}, {"c", "a", "b", "d"}},         {"forward", 0, {1, 2}, {"d", "b", "c", "a"}},
        {"forward", 1, {2, 3}, {"a", "d", "c", "b"}},  {"forward", 3, {}, {"a", "b", "c", "d"}},
        {"backward", 3, {1, 2}, {"d", "b", "c", "a"}}, {"backward", 2, {0, 1}, {"c", "b", "a", "d"}},
        {"backward", 0, {}, {"a", "b", "c", "d"}},
    };
    for (const OrderCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.Command) + " from " + std::to_string(c.FocusPosition));
        // Elements, z-order and selection are emptied together, since the z-order and the
        // selection hold indices into Elements. The new objects then start at index 0 again.
        Canvas->Elements.RemoveAll();
        Canvas->ZOrder.RemoveAll();
        Canvas->Selection.RemoveAll();
        std::vector<CRendImage*> objects;
        for (const char* name : {"a", "b", "c", "d"})
            objects.push_back(Named(name, RectF(10, 10, 40, 20)));
        for (int d : c.DeletedPositions)
            objects[static_cast<size_t>(d)]->Deleted = TRUE;
        CRendImage* focus = objects[static_cast<size_t>(c.FocusPosition)];
        // Set beforehand so that the end of the loop can tell the commands that clear the flag
        // from those that keep it.
        focus->BackdropFlag = 1;
        Focus(focus);
        Doc.Modified = FALSE;
        const std::string command = c.Command;
        const UINT id = command == "front"     ? IDC_CANVAS_BRINGTOFRONT
                        : command == "back"    ? IDC_CANVAS_SENDTOBACK
                        : command == "forward" ? IDC_CANVAS_BRINGFORWARD
                                               : IDC_CANVAS_SENDBACKWARD;
        ASSERT_TRUE(Canvas->OnCommand(id));
        std::vector<std::string> order;
        for (const CString& name : PaintOrder())
            order.emplace_back(name.GetString());
        EXPECT_EQ(order, c.Expected);
        // Every command keeps its undo step, even where nothing moved.
        EXPECT_TRUE(Doc.Modified);
        // Moving up clears the flag even if the object was already on top; moving down leaves it
        // set.
        const bool clears = command == "front" || command == "forward";
        EXPECT_EQ(focus->BackdropFlag, clears ? 0 : 1);
    }
}

// Without a focus the commands return before they save an undo state, so no empty step is left
// behind.
TEST_F(ArrangeTest, ZOrderWithoutFocusTakesNoSnapshot)
{
    Named("a", RectF(10, 10, 40, 20));
    Canvas->FocusIndex = -1;
    Canvas->OnMoveToFront();
    Canvas->OnMoveForward();
    EXPECT_EQ(Canvas->UndoIndex, 0);
}

// Deleting marks objects and clears focus and selection but removes nothing from Elements, so
// indices held by the z-order stay valid. After the undo the objects are read from Elements again
// rather than through the earlier pointers.
TEST_F(ArrangeTest, DeleteKeepsObjectsAndUndoBringsThemBack)
{
    CRendImage* a = Named("a", RectF(10, 10, 40, 20));
    CRendImage* b = Named("b", RectF(60, 10, 40, 20));
    Named("c", RectF(110, 10, 40, 20));
    SelectAll({a, b});
    ASSERT_TRUE(Canvas->OnCommand(IDC_CANVAS_DELETE));
    EXPECT_TRUE(a->Deleted);
    EXPECT_TRUE(b->Deleted);
    EXPECT_FALSE(Canvas->Elements[2]->Deleted);
    EXPECT_EQ(Canvas->FocusIndex, -1);
    EXPECT_TRUE(Canvas->Selection.IsEmpty());
    EXPECT_EQ(Canvas->Elements.GetSize(), 3);
    EXPECT_TRUE(Doc.Modified);
    Canvas->Undo();
    ASSERT_EQ(Canvas->Elements.GetSize(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Canvas->Elements[i]->Deleted) << i;
}

// Modes 0 and 2 become the fill mode of a compound shape, provided that the members are shapes.
// Mode 3 asks for a picture group, and a picture among the members leads to one whatever the mode,
// as the third case shows with mode 0.
struct GroupCase
{
    const char* Name;
    bool WithPicture;
    int Mode;
    int Kind;
};

TEST_F(ArrangeTest, GroupingChoosesCompoundShapeOrPictureGroup)
{
    const GroupCase cases[] = {
        {"two shapes, alternate", false, 0, KIND_SHAPEBLOCK},
        {"two shapes, outline", false, 2, KIND_SHAPEBLOCK},
        {"shape and picture", true, 0, KIND_BLOCKIMAGE},
        {"two shapes as a picture", false, 3, KIND_BLOCKIMAGE},
    };
    for (const GroupCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Canvas->Elements.RemoveAll();
        Canvas->ZOrder.RemoveAll();
        Canvas->Selection.RemoveAll();
        CRendImage* first = Shape(RectF(10, 10, 40, 20));
        CRendImage* second =
            c.WithPicture ? AddPicture(RectF(100, 50, 30, 30)) : Shape(RectF(100, 50, 30, 30));
        Named("other", RectF(300, 100, 20, 20));
        SelectAll({first, second});
        Canvas->GroupSelection(c.Mode);
        ASSERT_EQ(Canvas->Elements.GetSize(), 4);
        // The group is appended after the three objects, so it has index 3, and it goes on top of
        // the z-order. Its members stay at 0 and 1, marked as deleted.
        CRendImage* group = Canvas->Elements[3];
        EXPECT_EQ(group->Kind, c.Kind);
        EXPECT_EQ(Canvas->FocusIndex, 3);
        EXPECT_EQ(Selected(), std::vector<int>{3});
        EXPECT_EQ(static_cast<int>(Canvas->ZOrder[Canvas->ZOrder.GetSize() - 1]), 3);
        EXPECT_TRUE(first->Deleted);
        EXPECT_TRUE(second->Deleted);
        EXPECT_FALSE(Canvas->Elements[2]->Deleted);
        // The group's frame is the union of x 10..50 with 100..130 and y 10..30 with 50..80: 120
        // by 70 from (10, 10). The unit of tolerance leaves room for rounding to whole units.
        EXPECT_NEAR(group->Frame.X, 10, 1);
        EXPECT_NEAR(group->Frame.Y, 10, 1);
        EXPECT_NEAR(group->Frame.Width, 120, 1);
        EXPECT_NEAR(group->Frame.Height, 70, 1);
        if (auto* block = dynamic_cast<CShapeBlock*>(group))
        {
            EXPECT_EQ(block->FillMode, c.Mode);
            EXPECT_EQ(block->Elements.GetSize(), 2);
        }
        else
        {
            auto* pictures = dynamic_cast<CBlockImage*>(group);
            ASSERT_NE(pictures, nullptr);
            EXPECT_EQ(pictures->Members.GetSize(), 2);
            EXPECT_EQ(group->CropRect.Width, group->Frame.Width);
        }
    }
}

// A lone object is refused before the undo state is saved, so both the page and the undo history
// stay as they were.
TEST_F(ArrangeTest, GroupingNeedsTwoEntries)
{
    CRendImage* a = Shape(RectF(10, 10, 40, 20));
    Focus(a);
    Canvas->GroupSelection(0);
    EXPECT_EQ(Canvas->Elements.GetSize(), 1);
    EXPECT_EQ(Canvas->UndoIndex, 0);
}

// Both frames lie in the right half of the page, so the result can come only from PageSide: one
// member on side 1 is enough to put the group there. Modes 0 and 3 cover both kinds of group.
TEST_F(ArrangeTest, GroupsLieOnTheLeftPageWhenAMemberDid)
{
    Spread();
    for (int mode : {0, 3})
    {
        SCOPED_TRACE(mode);
        for (bool leftMember : {true, false})
        {
            Canvas->Elements.RemoveAll();
            Canvas->ZOrder.RemoveAll();
            Canvas->Selection.RemoveAll();
            CRendImage* a = Shape(RectF(250, 10, 40, 20));
            CRendImage* b = Shape(RectF(300, 50, 30, 30));
            a->PageSide = leftMember ? 1 : 2;
            b->PageSide = 2;
            SelectAll({a, b});
            Canvas->GroupSelection(mode);
            EXPECT_EQ(Focus()->PageSide, leftMember ? 1 : 2);
        }
    }
}

// Each member's angle is added to the group's and brought below 360: 10 + 30 = 40 for a, and 350 +
// 30 = 380, which becomes 20, for b.
TEST_F(ArrangeTest, BreakingATurnedPictureGroup)
{
    CRendImage* a = Named("a", RectF(0, 0, 40, 20));
    CRendImage* b = Named("b", RectF(60, 40, 40, 20));
    a->Angle = 10;
    b->Angle = 350;
    Named("top", RectF(300, 100, 10, 10));
    SelectAll({a, b});
    Canvas->GroupSelection(3);
    CRendImage* group = Focus();
    // The group keeps its members' turned corners in whole units, so a turned member's size is the one
    // the group shows, a little under its own.
    const RectF shownA = dynamic_cast<CBlockImage*>(group)->Members[0]->Child->Frame;
    ASSERT_NEAR(shownA.Width, 40, 2);
    ASSERT_NEAR(shownA.Height, 20, 2);
    // Moving and turning the group after it was made shows that breaking it uses its present frame
    // and angle, not the members' old places.
    group->Frame.X += 100;
    group->Frame.Y += 50;
    group->Angle = 30;
    const RectF g = group->Frame;
    const PointF centre(g.X + g.Width / 2, g.Y + g.Height / 2);
    const int groupIndex = Canvas->FocusIndex;
    Canvas->BreakGroup();
    ASSERT_EQ(Canvas->Elements.GetSize(), 6);
    EXPECT_TRUE(group->Deleted);
    // Members are taken out last to first, so b's clone is appended at index 4 and a's at 5. The
    // focus ends on the last one appended, which is a.
    CRendImage* na = Canvas->Elements[5];
    CRendImage* nb = Canvas->Elements[4];
    EXPECT_EQ(na->Memo, "a");
    EXPECT_EQ(nb->Memo, "b");
    EXPECT_NEAR(na->Angle, 40, 1e-6);
    EXPECT_NEAR(nb->Angle, 20, 1e-6);
    EXPECT_EQ(Canvas->FocusIndex, 5);
    EXPECT_EQ(Selected().size(), 2u);
    // Members' centres turned by 30 degrees about the group centre: a was at (20, 10) in a group centred
    // at (50, 30), b at (80, 50).
    const double t = 30 * 3.14159265358979 / 180;
    // Takes a member's offset from the group centre before the turn. With y pointing down, (-30,
    // -20) turned by 30 degrees becomes about (-16.0, -32.3). The size of a serves for b as well,
    // since turns of 10 and 350 degrees shrink equal frames alike.
    auto expectCentre = [&](CRendImage* o, float dx, float dy)
    {
        const float cx = o->Frame.X + o->Frame.Width / 2;
        const float cy = o->Frame.Y + o->Frame.Height / 2;
        EXPECT_NEAR(cx, centre.X + dx * std::cos(t) - dy * std::sin(t), 1.0);
        EXPECT_NEAR(cy, centre.Y + dx * std::sin(t) + dy * std::cos(t), 1.0);
        EXPECT_NEAR(o->Frame.Width, shownA.Width, 0.5);
        EXPECT_NEAR(o->Frame.Height, shownA.Height, 0.5);
    };
    expectCentre(na, -30, -20);
    expectCentre(nb, 30, 20);
    // The clones sit where the group was, in the group's order, below the deleted group.
    const std::vector<CString> order = PaintOrder();
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order[2], "top");
    EXPECT_EQ(order[3], "a");
    EXPECT_EQ(order[4], "b");
    EXPECT_EQ(static_cast<int>(Canvas->ZOrder[5]), groupIndex);
}

TEST_F(ArrangeTest, BreakingAMirroredPictureGroup)
{
    CRendImage* a = Named("a", RectF(0, 0, 40, 20));
    CRendImage* b = Named("b", RectF(60, 40, 40, 20));
    a->Angle = 170;
    SelectAll({a, b});
    Canvas->GroupSelection(3);
    CRendImage* group = Focus();
    // A negative width means mirrored, with X at the right edge. Moving X by the width before
    // changing the sign keeps the group over the same area.
    group->Frame.X += group->Frame.Width;
    group->Frame.Width = -group->Frame.Width;
    group->Angle = 10;
    Canvas->BreakGroup();
    CRendImage* na = Canvas->Elements[4];
    CRendImage* nb = Canvas->Elements[3];
    // 180 - 170 = 10, + 10; 180 - 0 = 180, + 10. Mirrored members carry a vertically flipped frame.
    EXPECT_NEAR(na->Angle, 20, 1e-6);
    EXPECT_NEAR(nb->Angle, 190, 1e-6);
    EXPECT_LT(na->Frame.Height, 0);
    EXPECT_LT(nb->Frame.Height, 0);
    // The mirrored group shows a on its right: its centre is right of b's.
    EXPECT_GT(na->Frame.X + na->Frame.Width / 2, nb->Frame.X + nb->Frame.Width / 2);
}

// 350 + 10 is exactly 360, the boundary case, and must come back as 0. Index 4 is a again: two
// originals, the group and b's clone come before it.
TEST_F(ArrangeTest, BrokenMemberAnglesStayBelow360)
{
    CRendImage* a = Named("a", RectF(0, 0, 40, 20));
    CRendImage* b = Named("b", RectF(60, 40, 40, 20));
    a->Angle = 350;
    SelectAll({a, b});
    Canvas->GroupSelection(3);
    Focus()->Angle = 10;
    Canvas->BreakGroup();
    EXPECT_EQ(Canvas->Elements[4]->Angle, 0.0);
}

// Whether a page point lies inside a shape as drawn: its outline on its frame, turned about the frame's
// centre.
bool ShapeCovers(CRendImage& object, float x, float y)
{
    // The outline is laid on the frame unturned and then turned about the frame's centre. Compound
    // blocks and plain shapes take the same route, so a group and the shapes broken out of it can
    // be compared point by point. An object of another type gives an empty path, which covers
    // nothing.
    Gdiplus::GraphicsPath path;
    const RectF f = object.Frame;
    if (auto* shape = dynamic_cast<CShapeImage*>(&object))
        shape->AddShapePath(path, f.X, f.Y, f.Width, f.Height);
    else if (auto* block = dynamic_cast<CShapeBlock*>(&object))
        block->AddToPath(&path, f.X, f.Y, f.Width, f.Height);
    Gdiplus::Matrix turn;
    turn.RotateAt(static_cast<float>(object.Angle), Gdiplus::PointF(f.X + f.Width / 2, f.Y + f.Height / 2));
    path.Transform(&turn);
    return path.IsVisible(x, y);
}

TEST_F(ArrangeTest, BreakingACompoundShapeReturnsTheShapesWhereItDrewThem)
{
    CRendImage* a = Shape(RectF(20, 20, 60, 30));
    // A quarter turn is chosen because the block is stretched later. A rectangle turned by 90
    // degrees stays a rectangle when its group is widened, whereas one at a slanting angle would
    // become skewed, which a frame and an angle can't express.
    CRendImage* b = Shape(RectF(100, 20, 60, 30), 90);
    SelectAll({a, b});
    Canvas->GroupSelection(0);
    auto* block = dynamic_cast<CShapeBlock*>(Focus());
    ASSERT_NE(block, nullptr);
    block->Frame.X += 30;
    block->Frame.Y += 40;
    block->Frame.Width *= 2;
    block->Angle = 30;
    block->NormalizeFrame();

    // Records which points the block covers on a grid of 3 units over the page, before the break.
    // The second pass must walk y and x in the same order, because k pairs its points with these
    // by position alone.
    std::vector<bool> before;
    int inside = 0;
    for (float y = 0; y < 200; y += 3)
        for (float x = 0; x < 400; x += 3)
        {
            before.push_back(ShapeCovers(*block, x, y));
            inside += before.back();
        }
    // Guards against an empty comparison: if the block had covered next to nothing, the two passes
    // would agree whatever the break did.
    ASSERT_GT(inside, 100);

    Canvas->BreakGroup();
    ASSERT_EQ(Canvas->Elements.GetSize(), 5);
    CRendImage* na = Canvas->Elements[4];
    CRendImage* nb = Canvas->Elements[3];
    // The block's turn is added to each shape's own: 0 + 30 and 90 + 30.
    EXPECT_NEAR(na->Angle, 30, 1e-6);
    EXPECT_NEAR(nb->Angle, 120, 1e-6);
    int mismatches = 0;
    size_t k = 0;
    for (float y = 0; y < 200; y += 3)
        for (float x = 0; x < 400; x += 3)
            mismatches += before[k++] != (ShapeCovers(*na, x, y) || ShapeCovers(*nb, x, y));
    // Only points along the outlines may differ.
    EXPECT_LT(mismatches, inside / 20);
}

// On the single page the object goes to (400 - 40) / 2 = 180 and (200 - 20) / 2 = 90. On a spread
// it is centred in its own half, 200 wide: 80 on the left, 200 + 80 = 280 on the right.
TEST_F(ArrangeTest, CentringOneObjectOnThePageOrItsHalf)
{
    CRendImage* a = Named("a", RectF(10, 10, 40, 20));
    Focus(a);
    Canvas->AlignHorzCenter();
    Canvas->AlignVertCenter();
    EXPECT_FLOAT_EQ(a->Frame.X, 180);
    EXPECT_FLOAT_EQ(a->Frame.Y, 90);
    EXPECT_TRUE(Doc.Modified);

    Spread();
    a->Frame = RectF(10, 10, 40, 20);
    a->PageSide = 1;
    Canvas->AlignHorzCenter();
    EXPECT_FLOAT_EQ(a->Frame.X, 80);
    // The object still lies at 80, in the left half, so reaching 280 shows that PageSide decides
    // the half, not the position.
    a->PageSide = 2;
    Canvas->AlignHorzCenter();
    EXPECT_FLOAT_EQ(a->Frame.X, 280);
}

TEST_F(ArrangeTest, CentringTwoObjectsOnTheirBounds)
{
    CRendImage* a = Named("a", RectF(0, 0, 40, 20));
    CRendImage* b = Named("b", RectF(100, 80, 20, 20));
    CRendImage* c = Named("c", RectF(300, 150, 20, 20));
    SelectAll({a, b, c});
    // Deleted after it was selected, so its entry stays in the selection: it still widens the
    // bounds but is not moved itself.
    c->Deleted = TRUE;
    Canvas->AlignHorzCenter();
    // Bounds of all three selected entries: x 0..320, centre 160.
    EXPECT_FLOAT_EQ(a->Frame.X + a->Frame.Width / 2, 160);
    EXPECT_FLOAT_EQ(b->Frame.X + b->Frame.Width / 2, 160);
    EXPECT_FLOAT_EQ(c->Frame.X, 300);
}

// Far picks the edge to compare: right or bottom when set, left or top otherwise. Vertical says
// whether that edge is read along y or x.
struct EdgeCase
{
    const char* Name;
    void (CCanvasView::*Command)();
    bool Vertical;
    float Expected; // the edge every object's turned bounds end at
    bool Far;
};

TEST_F(ArrangeTest, EdgeAlignmentUsesTurnedBounds)
{
    const EdgeCase cases[] = {
        {"left", &CCanvasView::AlignLeft, false, 10, false},
        {"right", &CCanvasView::AlignRight, false, 190, true},
        {"top", &CCanvasView::AlignTop, true, 10, false},
        {"bottom", &CCanvasView::AlignBottom, true, 150, true},
    };
    for (const EdgeCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Canvas->Elements.RemoveAll();
        Canvas->ZOrder.RemoveAll();
        Canvas->Selection.RemoveAll();
        CRendImage* a = Named("a", RectF(10, 10, 40, 20));
        CRendImage* b = Named("b", RectF(150, 100, 60, 20));
        // The turn makes b's frame and its visible bounds differ: the frame reaches x 210 but the
        // bounds end at 190, so aligning by plain frames would miss the expected right edge.
        b->Angle = 90; // turned bounds: x 170..190, y 80..140
        CRendImage* d = Named("d", RectF(60, 130, 20, 20));
        SelectAll({a, b, d});
        Doc.Modified = FALSE;
        (Canvas.get()->*c.Command)();
        EXPECT_TRUE(Doc.Modified);
        for (CRendImage* o : {a, b, d})
        {
            // The bounds helper takes radians while objects keep degrees, hence the conversion.
            const RectF r = RotatedRectBounds(o->Frame.X, o->Frame.Y, o->Frame.Width, o->Frame.Height,
                                              o->Angle * 3.14159265358979 / 180);
            const float edge = c.Vertical ? (c.Far ? r.Y + r.Height : r.Y) : (c.Far ? r.X + r.Width : r.X);
            EXPECT_NEAR(edge, c.Expected, 0.01) << o->Memo.GetString();
        }
    }
}

TEST_F(ArrangeTest, EdgeAlignmentNeedsTwoEntries)
{
    CRendImage* a = Named("a", RectF(10, 10, 40, 20));
    Focus(a);
    Canvas->AlignLeft();
    EXPECT_EQ(Canvas->UndoIndex, 0);
}

// The objects are selected in the order right, left, middle, so the spacing must sort them by
// position. Middle is placed at the end of left plus the gap: (340 - 180) / 2 = 80, and 40 + 80 =
// 120.
TEST_F(ArrangeTest, EvenSpacingKeepsTheEnds)
{
    CRendImage* right = Named("right", RectF(300, 10, 40, 20));
    CRendImage* left = Named("left", RectF(0, 10, 40, 20));
    CRendImage* middle = Named("middle", RectF(50, 10, 100, 20));
    SelectAll({right, left, middle});
    Canvas->SpaceEvenlyHorz();
    EXPECT_FLOAT_EQ(left->Frame.X, 0);
    EXPECT_FLOAT_EQ(right->Frame.X, 300);
    // Span 340, widths 180: gaps of 80.
    EXPECT_FLOAT_EQ(middle->Frame.X, 120);

    // Wider than the span: the gap is negative and the objects overlap by it.
    left->Frame = RectF(0, 10, 100, 20);
    middle->Frame = RectF(10, 10, 100, 20);
    right->Frame = RectF(40, 10, 100, 20);
    Canvas->SpaceEvenlyHorz();
    // Span 140, widths 300: gap -80.
    EXPECT_FLOAT_EQ(middle->Frame.X, 20);
    EXPECT_FLOAT_EQ(right->Frame.X, 40);
}

// Sorted by their tops, c would come last, but tall reaches down to 200 and c only to 120. So tall
// is the fixed end, and c goes between at 20 - 5 = 15; from there 15 + 20 - 5 = 30 meets tall's
// unchanged top.
TEST_F(ArrangeTest, EvenSpacingVerticallyEndsWithTheObjectReachingFurthest)
{
    CRendImage* a = Named("a", RectF(10, 0, 20, 20));
    CRendImage* tall = Named("tall", RectF(10, 30, 20, 170));
    CRendImage* c = Named("c", RectF(10, 100, 20, 20));
    SelectAll({a, tall, c});
    Canvas->SpaceEvenlyVert();
    EXPECT_FLOAT_EQ(a->Frame.Y, 0);
    EXPECT_FLOAT_EQ(tall->Frame.Y, 30);
    // Span 200, heights 210: gap -5; c follows a.
    EXPECT_FLOAT_EQ(c->Frame.Y, 15);
}

// The focus, pattern, gives its size of 80 by 40 to the others and keeps its own. Mirrored objects
// take the size but keep the negative sign of their width.
TEST_F(ArrangeTest, SameSizeKeepsMirrorAndRefitsCrop)
{
    CRendImage* pattern = Named("pattern", RectF(0, 0, 80, 40));
    CShapeImage* mirrored = Shape(RectF(150, 50, -20, 10));
    CRendImage* picture = Named("picture", RectF(200, 100, 20, 20));
    picture->SourceWidth = 100;
    picture->SourceHeight = 100;
    SelectAll({pattern, mirrored, picture});
    Canvas->SameSize();
    EXPECT_FLOAT_EQ(mirrored->Frame.Width, -80);
    EXPECT_FLOAT_EQ(mirrored->Frame.Height, 40);
    // Centre kept: 140, 55.
    EXPECT_FLOAT_EQ(mirrored->Frame.X + mirrored->Frame.Width / 2, 140);
    EXPECT_FLOAT_EQ(mirrored->Frame.Y + mirrored->Frame.Height / 2, 55);
    EXPECT_FLOAT_EQ(picture->Frame.Width, 80);
    EXPECT_FLOAT_EQ(picture->Frame.Height, 40);
    // The crop takes the frame's 2 : 1 shape at the full source width, 100 by 50 of the 100 by 100
    // source, and the scale is then 80 / 100 = 0.8.
    EXPECT_FLOAT_EQ(picture->CropRect.Width, 100);
    EXPECT_FLOAT_EQ(picture->CropRect.Height, 50);
    EXPECT_FLOAT_EQ(picture->PictureScale, 0.8f);
    EXPECT_EQ(pattern->Frame.Width, 80);

    CRendImage* narrow = Named("narrow", RectF(0, 150, 10, 10));
    // Selecting anew makes pattern the focus again. Width and height are then applied one at a
    // time, each leaving the other dimension alone.
    SelectAll({pattern, narrow});
    Canvas->SameWidth();
    EXPECT_FLOAT_EQ(narrow->Frame.Width, 80);
    EXPECT_FLOAT_EQ(narrow->Frame.Height, 10);
    Canvas->SameHeight();
    EXPECT_FLOAT_EQ(narrow->Frame.Height, 40);
}

// Here the undo state is saved before the focus is looked at, unlike in the z-order commands, so
// the index goes to 1 although no size changes.
TEST_F(ArrangeTest, SameSizeWithoutFocusLeavesAnEmptyUndoStep)
{
    CRendImage* a = Named("a", RectF(0, 0, 80, 40));
    CRendImage* b = Named("b", RectF(100, 0, 20, 20));
    SelectAll({a, b});
    Canvas->FocusIndex = -1;
    Canvas->SameSize();
    EXPECT_EQ(Canvas->UndoIndex, 1);
    EXPECT_EQ(b->Frame.Width, 20);
}
} // namespace
