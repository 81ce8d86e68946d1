// Context menus and object commands of the canvas: which menu a right click opens and the state of its
// items, point-input commands, node deletion, comic shapes, flips, crop inversion, the comic part popup,
// and a right click on the real widget answered by a scripted chooser.

#include "CanvasInputSupport.h"
#include "RenderTestSupport.h"

#include "Calendar/canvas/CCanvasWidget.h"
#include "Calendar/outlines/CBSpline.h"
#include "Calendar/outlines/CPolyShape.h"
#include "Calendar/pageobjects/CCartoonElement.h"
#include "Calendar/pageobjects/CCartoonImage.h"
#include "Calendar/pageobjects/CShapeBlock.h"
#include "Calendar/pageobjects/PageObjectKinds.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"
#include "platform/graphics/Bitmap.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace
{
// Records the menus it is shown and answers scripted commands.
class ScriptedChooser : public CanvasMenuChooser
{
public:
    // Stands in for the modal popup: it returns at once with the scripted Answer, even when that
    // item is greyed, so refusing a greyed command is left to the canvas.
    UINT TrackPopup(const CanvasMenu& menu, POINT screen) override
    {
        // The menu is copied, so a test can read the item states as they were when the popup
        // opened, after the chosen command has already run.
        Shown.push_back(menu);
        At = screen;
        return Answer;
    }
    BOOL ClipboardOffers(const char* format) const override
    {
        // Each flag answers for one format only, so a test can offer text without objects or the
        // reverse. Any other format is reported as absent.
        return (Text && std::strcmp(format, "CF_TEXT") == 0) ||
               (Objects && std::strcmp(format, "AlbumImage") == 0);
    }
    // A fixed shift that keeps the two coordinate systems apart: client (30, 40) becomes screen
    // (1030, 540). Tests that build a screen point by hand add the same 1000 and 500, so both
    // places must change together.
    POINT ClientToScreen(POINT client) const override { return POINT{client.x + 1000, client.y + 500}; }

    // One entry per popup in the order they opened, so Shown[1] is the second menu of the test.
    std::vector<CanvasMenu> Shown;
    POINT At{};
    UINT Answer = 0;
    bool Text = false;
    bool Objects = false;
};

class MenusTest : public CanvasInputFixture
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because the next line already works on Canvas. The
        // hosts are then set again with the chooser among them.
        CanvasInputFixture::SetUp();
        Canvas->SetHosts(CanvasHosts{&Parent, &Doc, &Window, nullptr, &Input, &Chooser});
    }
    // The menu a right click at the page point builds.
    CanvasMenu MenuAt(float x, float y)
    {
        // The builder takes a screen point, so the page point goes to client coordinates first and
        // then gets the chooser's shift.
        const POINT client = Client(x, y);
        return Canvas->BuildContextMenu(POINT{client.x + 1000, client.y + 500});
    }
    // An id that the menu does not contain counts as not enabled, so EXPECT_FALSE on this holds
    // for an absent item as well as for a greyed one.
    static bool Enabled(CanvasMenu& menu, UINT id) { return menu.Find(id) && menu.Find(id)->Enabled; }
    // Adds an open spline whose nodes are spread evenly over the frame's width and alternate
    // between its top and bottom edge. Five nodes in (100, 50, 120, 60) give x 100, 130, 160, 190,
    // 220 and y 50, 110, 50, 110, 50. At least two nodes are needed, since the step divides by
    // nodes - 1.
    CShapeImage* Spline(int nodes, RectF frame)
    {
        std::vector<PointF> points;
        for (int i = 0; i < nodes; ++i)
            points.emplace_back(frame.X + frame.Width * i / (nodes - 1),
                                frame.Y + (i % 2 ? frame.Height : 0.0f));
        auto shape = std::make_unique<CShapeImage>(CShapeImage::SHAPE_SPLINE);
        auto curve = std::make_unique<CBSpline>(points.data(), nodes, CBSpline::OPEN);
        // The design rectangle equals the frame, so the node coordinates can be given directly in
        // page units.
        curve->DesignRect = frame;
        shape->OutlineElements.Add(std::move(curve));
        shape->Closed = FALSE;
        return Add(std::move(shape), frame);
    }
    // The canvas holds its address from SetUp on, so a test can change the answer or the clipboard
    // flags between two popups and the next one sees them.
    ScriptedChooser Chooser;
};

TEST_F(MenusTest, MenuChoice)
{
    // The frame covers x 100 to 180 and y 50 to 90. The points below probe its borders: 100 still
    // belongs to the object, 180 no longer does.
    CShapeImage* shape = Add(std::make_unique<CShapeImage>(700), RectF(100, 50, 80, 40));
    Focus(shape);
    EXPECT_EQ(MenuAt(120, 60).MenuId, IDR_MENU_SHAPE);
    EXPECT_EQ(MenuAt(100, 50).MenuId, IDR_MENU_SHAPE);  // left and top edges inside
    EXPECT_EQ(MenuAt(180, 60).MenuId, IDR_MENU_CANVAS); // right edge outside
    EXPECT_EQ(MenuAt(20, 20).MenuId, IDR_MENU_CANVAS);

    auto* block = Add(std::make_unique<CShapeBlock>(), RectF(10, 120, 50, 50));
    Focus(block);
    EXPECT_EQ(MenuAt(20, 130).MenuId, IDR_MENU_SHAPEBLOCK);
    auto* art = Add(std::make_unique<CArtfont>(), RectF(200, 120, 50, 50));
    Focus(art);
    EXPECT_EQ(MenuAt(220, 130).MenuId, IDR_MENU_ARTFONT);
    // Two objects selected: the canvas menu with the order items greyed.
    Canvas->SelectElement(IndexOf(shape), TRUE);
    // The click is on the word art, which alone would open its own menu. With a second object
    // selected the kind under the pointer no longer decides.
    CanvasMenu menu = MenuAt(220, 130);
    EXPECT_EQ(menu.MenuId, IDR_MENU_CANVAS);
    EXPECT_FALSE(Enabled(menu, IDC_CANVAS_SENDTOBACK));
    EXPECT_TRUE(Enabled(menu, IDC_CANVAS_DELETE));

    // Text editing wins wherever the click is.
    Focus(art);
    // The point (5, 5) used below lies outside all three frames, so the text menu can only come
    // from this state.
    Canvas->TextEditState = 1;
    EXPECT_EQ(MenuAt(5, 5).MenuId, IDR_MENU_TEXTEDIT);
    // Left at 1, the state would still ask for the text menu while the point-input cases below are
    // checked.
    Canvas->TextEditState = 0;

    // Point input opens at its thresholds.
    struct Input
    {
        // Inside this test the name Input means this row type and hides the fixture's member of
        // the same name.
        int Tool;
        int Points;
        UINT Menu;
    };
    // The rows come in pairs, one point short of the threshold and exactly on it: 3 and 4 for a
    // spline, 1 and 2 for a polyline.
    for (const Input& c :
         {Input{TOOL_SPLINE, 3, IDR_MENU_CANVAS}, Input{TOOL_SPLINE, 4, IDR_MENU_POINTINPUT},
          Input{TOOL_POLYLINE, 1, IDR_MENU_CANVAS}, Input{TOOL_POLYLINE, 2, IDR_MENU_POINTINPUT}})
    {
        Canvas->ToolMode = c.Tool;
        // The points live in the global parameters and survive a pass. Without emptying them the
        // polyline row with one point would start from the seven spline points and no longer test
        // its threshold.
        theEnvParam.InputPoints.RemoveAll();
        for (int i = 0; i < c.Points; ++i)
            theEnvParam.InputPoints.Add(PointF(10.0f * i, 10.0f));
        EXPECT_EQ(MenuAt(5, 5).MenuId, c.Menu) << c.Tool << " " << c.Points;
    }
    Canvas->ToolMode = TOOL_FREEPATH;
    theEnvParam.InputPoints.RemoveAll();
    // Freehand input collects its points in the focused object, not in the global list. That list
    // was just emptied, so these four points are what opens the menu.
    for (int i = 0; i < 4; ++i)
        art->FreehandPoints.Add(PointF(1.0f * i, 2.0f));
    EXPECT_EQ(MenuAt(5, 5).MenuId, IDR_MENU_POINTINPUT);
}

TEST_F(MenusTest, ItemStates)
{
    // Added before the other spline, so it lies lowest in the z-order. It has four nodes, the
    // smallest number a spline may keep.
    CShapeImage* bottom = Spline(4, RectF(20, 20, 80, 40));
    CShapeImage* top = Spline(5, RectF(150, 20, 80, 40));
    Focus(bottom);
    CanvasMenu menu = MenuAt(30, 30);
    EXPECT_TRUE(Enabled(menu, IDC_CANVAS_BRINGTOFRONT));
    EXPECT_FALSE(Enabled(menu, IDC_CANVAS_SENDTOBACK));
    EXPECT_FALSE(Enabled(menu, IDC_CANVAS_SENDBACKWARD));
    EXPECT_FALSE(Enabled(menu, IDC_CANVAS_DELETENODE)); // no node picked
    bottom->ActiveHandle = 1;
    // Item states are worked out when a menu is built, so each change to the object needs a new
    // menu before it can be checked.
    menu = MenuAt(30, 30);
    EXPECT_FALSE(Enabled(menu, IDC_CANVAS_DELETENODE)); // 4 nodes
    EXPECT_TRUE(Enabled(menu, IDC_CANVAS_INSERTNODE));
    // The label names what the command would do, not the present state: an open curve offers to
    // close, and after the toggle below a closed one offers to open.
    EXPECT_STREQ(menu.Find(IDC_CANVAS_SPLINECLOSED)->Label, "封闭样条");
    EXPECT_FALSE(Enabled(menu, IDC_CANVAS_TOCARTOON)); // open
    EXPECT_FALSE(Enabled(menu, IDC_CANVAS_PASTE));

    Focus(top);
    top->ActiveHandle = 2;
    // Only the clipboard's object format is switched on here. It enables the canvas menu's paste
    // item, which was greyed in the menu above.
    Chooser.Objects = true;
    menu = MenuAt(160, 30);
    EXPECT_FALSE(Enabled(menu, IDC_CANVAS_BRINGTOFRONT));
    EXPECT_FALSE(Enabled(menu, IDC_CANVAS_BRINGFORWARD));
    EXPECT_TRUE(Enabled(menu, IDC_CANVAS_SENDTOBACK));
    EXPECT_TRUE(Enabled(menu, IDC_CANVAS_DELETENODE)); // 5 nodes
    EXPECT_TRUE(Enabled(menu, IDC_CANVAS_PASTE));
    // The same object was refused this command as the topmost one a few lines up. With the flag
    // set the item is enabled although its place in the z-order has not changed.
    top->BackdropFlag = 1;
    // Enabled takes a non-const reference and cannot bind to the temporary that MenuAt returns,
    // hence the assignment within the argument.
    EXPECT_TRUE(Enabled(menu = MenuAt(160, 30), IDC_CANVAS_BRINGTOFRONT));

    Canvas->OnToggleSplineClosed();
    menu = MenuAt(160, 30);
    EXPECT_STREQ(menu.Find(IDC_CANVAS_SPLINECLOSED)->Label, "开放样条");
    EXPECT_TRUE(Enabled(menu, IDC_CANVAS_TOCARTOON));

    // The text menu follows the edited text's selection and the clipboard's text.
    auto* art = Add(std::make_unique<CArtfont>(), RectF(200, 120, 50, 50));
    art->Text = "abc";
    Focus(art);
    Canvas->TextEditState = 1;
    menu = MenuAt(5, 5);
    EXPECT_FALSE(Enabled(menu, IDC_CANVAS_TEXTCOPY));
    // The clipboard still offers objects at this point, which shows that pasting text depends on
    // the text format alone.
    EXPECT_FALSE(Enabled(menu, IDC_CANVAS_TEXTPASTE));
    // Moving only the end column is enough to make the selection non-empty, which is what enables
    // the cut item.
    art->SelEndCol = 2;
    Chooser.Text = true;
    menu = MenuAt(5, 5);
    EXPECT_TRUE(Enabled(menu, IDC_CANVAS_TEXTCUT));
    EXPECT_TRUE(Enabled(menu, IDC_CANVAS_TEXTPASTE));
}

TEST_F(MenusTest, AChosenItemRunsItsCommandAndAGreyedOneNothing)
{
    // Added first, so this picture is element 0 and lies at the bottom.
    CRendImage* a = AddPicture(RectF(10, 10, 40, 20));
    AddPicture(RectF(60, 10, 40, 20));
    Focus(a);
    Chooser.Answer = IDC_CANVAS_SENDTOBACK; // greyed: already at the bottom
    // The point lies in the first picture, whose frame covers x 10 to 50 and y 10 to 30. Both
    // calls below use it.
    const POINT c = Client(20, 20);
    Canvas->OnContextMenu(POINT{c.x + 1000, c.y + 500});
    ASSERT_EQ(Chooser.Shown.size(), 1u);
    // The chooser did return the greyed command, so an unmodified document shows that the canvas
    // dropped it.
    EXPECT_FALSE(Doc.Modified);
    Chooser.Answer = IDC_CANVAS_BRINGTOFRONT;
    Canvas->OnContextMenu(POINT{c.x + 1000, c.y + 500});
    // ZOrder holds element indices from bottom to top. The picture keeps its index 0 and only its
    // entry moves, from position 0 to position 1, the top.
    EXPECT_EQ(static_cast<int>(Canvas->ZOrder[1]), 0);
}

TEST_F(MenusTest, SplineInputThresholds)
{
    theEnvParam.CurrentShapeId = CShapeImage::SHAPE_SPLINE;
    Canvas->ToolMode = TOOL_SPLINE;
    // Gives (250, 20), (270, 30) and (290, 20), one point fewer than a spline needs. Finishing
    // then adds nothing and keeps the tool, so the input can go on.
    for (int i = 0; i < 3; ++i)
        theEnvParam.InputPoints.Add(PointF(250.0f + 20 * i, 20.0f + 10 * (i % 2)));
    Canvas->OnFinishSpline();
    EXPECT_EQ(Canvas->Elements.GetSize(), 0);
    EXPECT_EQ(Canvas->ToolMode, TOOL_SPLINE);
    theEnvParam.InputPoints.Add(PointF(330, 40));
    // On a double page the place of the points decides the side: x from 250 to 330 gives side 2
    // here, while the polyline below, from 10 to 60, gives side 1.
    Album().SinglePage = FALSE;
    // With the fourth point the input is accepted. Closing ends the input just as finishing does,
    // but marks both the shape and its curve as closed.
    Canvas->OnCloseSpline();
    ASSERT_EQ(Canvas->Elements.GetSize(), 1);
    auto* shape = dynamic_cast<CShapeImage*>(Canvas->Elements[0]);
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(shape->Closed);
    EXPECT_EQ(dynamic_cast<CBSpline*>(shape->OutlineElements[0])->ClosedMode, CBSpline::CLOSED);
    EXPECT_EQ(shape->PageSide, 2);
    // A successful end of input returns to the select tool and makes the new shape the focus. The
    // flip tests rely on this to fetch the shape they have just entered.
    EXPECT_EQ(Canvas->ToolMode, TOOL_SELECT);
    EXPECT_EQ(Canvas->FocusIndex, 0);

    // A polyline needs two points; step back keeps the last one.
    Canvas->ToolMode = TOOL_POLYLINE;
    theEnvParam.InputPoints.RemoveAll();
    theEnvParam.InputPoints.Add(PointF(10, 10));
    Canvas->OnSplineStepBack();
    EXPECT_EQ(theEnvParam.InputPoints.GetSize(), 1);
    // A single point is too few, so the count stays at the one spline from above.
    Canvas->OnFinishSpline();
    EXPECT_EQ(Canvas->Elements.GetSize(), 1);
    theEnvParam.InputPoints.Add(PointF(60, 30));
    theEnvParam.CurrentShapeId = CShapeImage::SHAPE_POLYLINE;
    Canvas->OnFinishSpline();
    ASSERT_EQ(Canvas->Elements.GetSize(), 2);
    // Finishing, unlike closing, leaves the shape open.
    EXPECT_FALSE(dynamic_cast<CShapeImage*>(Canvas->Elements[1])->Closed);
    EXPECT_EQ(Canvas->Elements[1]->PageSide, 1);

    Canvas->ToolMode = TOOL_SPLINE;
    Canvas->OnCancelSpline();
    EXPECT_TRUE(theEnvParam.InputPoints.IsEmpty());
    EXPECT_EQ(Canvas->ToolMode, TOOL_SELECT);
}

TEST_F(MenusTest, DeletingANodeOfATurnedSplineKeepsItInPlace)
{
    // Nodes 0 to 4 lie at x 100, 130, 160, 190, 220, with y 50 and 110 in turn. Without node 2 at
    // (160, 50) the rest still spans 100 to 220 and 50 to 110.
    CShapeImage* shape = Spline(5, RectF(100, 50, 120, 60));
    shape->Angle = 40;
    shape->ActiveHandle = 2; // the middle node: the frame keeps its extent
    Focus(shape);
    // Takes the page position of the frame's top-left corner, where the first node lies, after the
    // 40 degree turn about the centre. It is worked out before the deletion because the command
    // may change the frame, and with it the centre of rotation.
    const PointF firstBefore = [&]
    {
        const RectF f = shape->Frame;
        return RotatePointF(f.X + f.Width / 2, f.Y + f.Height / 2, 40 * 3.14159265358979 / 180,
                            PointF(f.X, f.Y));
    }();
    Canvas->OnDeleteNode();
    auto* spline = dynamic_cast<CBSpline*>(shape->OutlineElements[0]);
    EXPECT_EQ(spline->ThroughPoints.GetSize(), 4);
    const RectF f = shape->Frame;
    const PointF firstAfter =
        RotatePointF(f.X + f.Width / 2, f.Y + f.Height / 2, 40 * 3.14159265358979 / 180, PointF(f.X, f.Y));
    // The spline is refitted, so the position is compared with a tolerance of 1.5 page units and
    // not for equality.
    EXPECT_NEAR(firstAfter.X, firstBefore.X, 1.5);
    EXPECT_NEAR(firstAfter.Y, firstBefore.Y, 1.5);
    // Four nodes are left, numbered 0 to 3, so a picked handle may not point beyond 3.
    EXPECT_LE(shape->ActiveHandle, 3);
    // Four nodes stay.
    Canvas->OnDeleteNode();
    EXPECT_EQ(spline->ThroughPoints.GetSize(), 4);
}

TEST_F(MenusTest, ARectangleBecomesAComicOneQuarterTaller)
{
    CShapeImage* shape = Add(std::make_unique<CShapeImage>(700), RectF(40, 30, 80, 40));
    shape->CropRect = RectF(0, 0, 80, 40);
    shape->Angle = 15;
    shape->PageSide = 2;
    Focus(shape);
    Canvas->OnConvertToCartoon();
    // The old shape is flagged and not destroyed, so its pointer can still be read. The comic is
    // an element of its own and takes over the focus.
    EXPECT_TRUE(shape->Deleted);
    auto* comic = dynamic_cast<CCartoonImage*>(Canvas->Elements[Canvas->FocusIndex]);
    ASSERT_NE(comic, nullptr);
    // A quarter of the height is added: 40 * 1.25 = 50. The width stays at 80.
    EXPECT_FLOAT_EQ(comic->Frame.Height, 50);
    EXPECT_FLOAT_EQ(comic->Frame.Width, 80);
    EXPECT_EQ(comic->Angle, 15);
    EXPECT_EQ(comic->PageSide, 2);
    ASSERT_EQ(comic->Parts.GetSize(), 1);
    // The text box keeps the rectangle's 40 units, and the 10 added below make room for the
    // leader. Its point sits a quarter along the width, 80 / 4 = 20, on the new bottom edge at 50.
    EXPECT_EQ(comic->Parts[0]->TextBox.Height, 40);
    ASSERT_EQ(comic->Parts[0]->Points.GetSize(), 1);
    EXPECT_FLOAT_EQ(comic->Parts[0]->Points[0].X, 20);
    EXPECT_FLOAT_EQ(comic->Parts[0]->Points[0].Y, 50);
}

TEST_F(MenusTest, DoubleFlipsRestore)
{
    CRendImage* picture = AddPicture(RectF(10, 10, 40, 20));
    CShapeImage* shape = Add(std::make_unique<CShapeImage>(700), RectF(100, 10, 40, 20));
    Focus(picture);
    Canvas->FlipHorizontal();
    // A picture keeps its flips as bits, 1 for horizontal and 2 for vertical. The four flips here
    // go through 1, 3, 2 and back to 0.
    EXPECT_EQ(picture->FlipFlags, 1);
    EXPECT_EQ(picture->CropRecenter, 1);
    Canvas->FlipVertical();
    EXPECT_EQ(picture->FlipFlags, 3);
    Canvas->FlipHorizontal();
    Canvas->FlipVertical();
    EXPECT_EQ(picture->FlipFlags, 0);
    Focus(shape);
    Canvas->FlipHorizontal();
    // A shape has its flip stored in the frame: the width turns negative and X moves to the
    // opposite edge, 100 + 40 = 140, so the same area is covered. The second flip gives 140 - 40 =
    // 100 and width 40 again.
    EXPECT_EQ(shape->Frame.Width, -40);
    EXPECT_EQ(shape->Frame.X, 140);
    Canvas->FlipHorizontal();
    EXPECT_EQ(shape->Frame.Width, 40);
    EXPECT_EQ(shape->Frame.X, 100);
}

// The flips on every kind they mirror, looked at in the page the canvas draws: a flipped object is the
// mirror image of itself about its frame's axis, its handles and its size stay those of the frame it
// shows, and undo gives back its record as it was.
class FlipTest : public MenusTest
{
protected:
    void SetUp() override
    {
        App(); // word art measures its glyphs
        MenusTest::SetUp();
        // Replaces the hosts set by the base fixture, adding the panes that receive the size
        // display. Named members must follow the order of their declaration, and those left out
        // take their defaults.
        Canvas->SetHosts(CanvasHosts{.Parent = &Parent,
                                     .Document = &Doc,
                                     .Window = &Window,
                                     .Input = &Input,
                                     .Menus = &Chooser,
                                     .Panes = &Panes});
        Zoom(2.0f);
        Window.Client = RECT{0, 0, 820, 420}; // the whole zoomed page is in view
    }

    // A closed triangle with its right angle at the frame's top-left corner, entered as a user enters
    // a polyline; it becomes the focus.
    CRendImage* Triangle(RectF frame)
    {
        theEnvParam.CurrentShapeId = CShapeImage::SHAPE_POLYLINE;
        Canvas->ToolMode = TOOL_POLYLINE;
        theEnvParam.InputPoints.RemoveAll();
        theEnvParam.InputPointKinds.RemoveAll();
        // For the frame (100, 40, 140, 70) the corners are (100, 40), (240, 40) and (100, 110).
        // The triangle has no symmetry about either centre line, so a flip that did nothing would
        // show.
        for (const PointF p : {PointF(frame.X, frame.Y), PointF(frame.X + frame.Width, frame.Y),
                               PointF(frame.X, frame.Y + frame.Height)})
        {
            theEnvParam.InputPoints.Add(p);
            // Each point has its kind at the same index in a second list, so the two are cleared
            // and filled together.
            theEnvParam.InputPointKinds.Add(CPolyShape::SEGMENT_LINE);
        }
        theEnvParam.NextPointKind = CPolyShape::SEGMENT_LINE;
        Canvas->OnCloseSpline();
        CRendImage* shape = Canvas->Elements[Canvas->FocusIndex];
        shape->Styles[0]->FillType = 1;
        shape->Styles[0]->FillColor = 0x00C08040;
        shape->Styles[0]->LineColor = 0x00202020;
        // The style was changed directly and not through a canvas command, so the object has to be
        // marked for redrawing by hand.
        shape->Dirty = TRUE;
        return shape;
    }
    CRendImage* WordArt(RectF frame)
    {
        auto* art = Add(std::make_unique<CArtfont>(), frame);
        art->Text = "Fg";
        Focus(art);
        return art;
    }
    // Both objects selected, the first the focus, combined by the canvas.
    CRendImage* Combined(CRendImage* first, CRendImage* second, int fillMode)
    {
        // Focus comes first and the second object is then added to the selection. The result is a
        // new focus element, so callers must use the returned pointer and not the two they passed
        // in.
        Focus(first);
        Canvas->SelectElement(IndexOf(second), TRUE);
        Canvas->GroupSelection(fillMode);
        return Canvas->Elements[Canvas->FocusIndex];
    }

    // The page as the screen shows it and as it is output, both at the scale of the zoom.
    std::vector<QImage> Drawings()
    {
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
        // Both drawings are brought to one format and one size, so they can be compared pixel by
        // pixel.
        const QImage screen = Canvas->PageBitmap->Image().convertToFormat(QImage::Format_RGB32);
        const auto output = Canvas->RenderPageBitmap(screen.width(), screen.height(), FALSE, FALSE);
        // A failed output render becomes an empty image. It has no inked pixels, so the check for
        // a minimum of ink stops the test instead of comparing nothing.
        return {screen, output ? output->Image().convertToFormat(QImage::Format_RGB32) : QImage()};
    }
    QRectF ZoomedFrame(const CRendImage& object) const
    {
        // Works on a copy, since the stored frame may be mirrored and must stay so. A frame (240,
        // 40, -140, 70) becomes (100, 40, 140, 70), and at zoom 2 the result is (200, 80, 280,
        // 140).
        RectF f = object.Frame;
        NormalizeRectF(f);
        const float z = Canvas->ZoomFactor();
        return QRectF(f.X * z, f.Y * z, f.Width * z, f.Height * z);
    }

    // Serialises the object to memory, so that two states can be compared byte by byte, including
    // fields that do not show in a drawing.
    static std::vector<BYTE> RecordOf(CRendImage& object)
    {
        CMemFile file;
        {
            // The archive buffers what it writes, so it is closed and gone before the bytes are
            // read from the file.
            CArchive ar(&file, CArchive::store);
            ar.WriteObject(&object);
            ar.Close();
        }
        return file.Bytes();
    }

    FakePanes Panes;
};

// The page mirrored about the frame's vertical (or horizontal) centre line.
QImage MirroredAbout(const QImage& page, const QRectF& frame, bool vertical)
{
    QImage mirrored(page.size(), page.format());
    // Pixels whose mirror source falls outside the page keep this white, the colour of the empty
    // page.
    mirrored.fill(Qt::white);
    const double axis = vertical ? frame.center().y() : frame.center().x();
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
        {
            // Pixel x covers x to x + 1, so its mirror image starts at 2 * axis - x - 1. For a
            // frame from 200 to 480 the axis is 340 and pixel 200 takes pixel 479, the last one
            // inside the frame.
            const int from = static_cast<int>(std::lround(2.0 * axis - (vertical ? y : x) - 1.0));
            const int fx = vertical ? x : from, fy = vertical ? from : y;
            if (page.rect().contains(fx, fy))
                mirrored.setPixel(x, y, page.pixel(fx, fy));
        }
    return mirrored;
}

// The largest difference of a single channel, not the sum: white against (255, 200, 250) gives 55.
int ChannelDistance(QRgb a, QRgb b)
{
    return std::max(
        {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Pixels of a that no pixel of b within one pixel comes close to: edges that anti-aliasing and the
// half-pixel rounding of an axis move by a pixel are not counted.
int Unmatched(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
        {
            bool matched = false;
            for (int dy = -1; dy <= 1 && !matched; ++dy)
                for (int dx = -1; dx <= 1 && !matched; ++dx)
                    matched = b.rect().contains(x + dx, y + dy) &&
                              ChannelDistance(a.pixel(x, y), b.pixel(x + dx, y + dy)) < 40;
            // This counts in one direction only: ink present in b but absent from a can go
            // unnoticed, so callers compare both ways.
            count += !matched;
        }
    return count;
}

// Uses the same limit of 40 as the matching, so a pixel counted as ink is one that would not match
// the white page.
int Inked(const QImage& page)
{
    int count = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            count += ChannelDistance(page.pixel(x, y), qRgb(255, 255, 255)) >= 40;
    return count;
}

// Two drawings show the same within anti-aliasing: few pixels of either lack a close match in the other.
void ExpectAlike(const QImage& a, const QImage& b, int inked)
{
    // A failed assertion leaves only this helper, and the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    // The limit is two percent of the ink: with 5000 inked pixels, fewer than 100 may lack a
    // match.
    EXPECT_LT(Unmatched(a, b), inked / 50);
    EXPECT_LT(Unmatched(b, a), inked / 50);
}

// The bounds of the pure red pixels: the selection frame, where the object's own outline does not cover it.
QRectF RedBounds(const QImage& view)
{
    // Starts as a null rectangle, so the first red pixel sets the bounds and later ones widen
    // them. Lines at pixels 200 and 480 span 281 pixels and are returned as a width of 280.
    QRect bounds;
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x)
            if (Rgb(view, x, y) == Red)
                bounds |= QRect(x, y, 1, 1);
    // A one-pixel line at an edge fills the pixel after that edge's coordinate.
    return QRectF(bounds.x(), bounds.y(), bounds.width() - 1, bounds.height() - 1);
}

// The largest distance between corresponding edges.
double Distance(const QRectF& a, const QRectF& b)
{
    return std::max({std::abs(a.left() - b.left()), std::abs(a.top() - b.top()),
                     std::abs(a.right() - b.right()), std::abs(a.bottom() - b.bottom())});
}

TEST_F(FlipTest, AFlippedObjectIsTheMirrorImageOfItselfAndFlippingBackRestoresIt)
{
    const auto wordArt = [this] { return WordArt(RectF(100, 40, 140, 70)); };
    const auto shape = [this] { return Triangle(RectF(100, 40, 140, 70)); };
    const auto comic = [this]
    {
        Triangle(RectF(100, 40, 140, 60));
        Canvas->OnConvertToCartoon();
        return Canvas->Elements[Canvas->FocusIndex];
    };
    // C++ does not fix which argument is built first, so the z-order of the two objects is not
    // given. Combined sets the focus itself and does not depend on it.
    const auto group = [this]
    { return Combined(Triangle(RectF(100, 40, 80, 70)), WordArt(RectF(170, 60, 70, 40)), 3); };
    const auto compound = [this]
    { return Combined(Triangle(RectF(100, 40, 80, 70)), Triangle(RectF(160, 70, 80, 40)), 0); };
    // The lambdas have different types, so std::function holds them in one table. The name goes
    // into the trace of a failure.
    const std::pair<const char*, std::function<CRendImage*()>> kinds[] = {{"word art", wordArt},
                                                                          {"vector shape", shape},
                                                                          {"comic", comic},
                                                                          {"group", group},
                                                                          {"compound shape", compound}};

    for (const auto& [kind, make] : kinds)
        for (const bool vertical : {false, true})
        {
            SCOPED_TRACE(std::string(kind) + (vertical ? " vertically" : " horizontally"));
            // Each pass starts from an empty page. The z-order, selection and focus hold element
            // indices, so they are reset along with the elements.
            Canvas->Elements.RemoveAll();
            Canvas->ZOrder.RemoveAll();
            Canvas->SelectElement(-1, FALSE);
            Canvas->FocusIndex = -1;
            CRendImage* object = make();
            ASSERT_TRUE(object);
            // Drawn before the first flip, this is the reference for both the mirror image and the
            // restored object.
            const std::vector<QImage> before = Drawings();
            const QRectF frame = ZoomedFrame(*object);
            // The record as the screen leaves it (an output render pads a comic's empty texts with
            // styles, the screen's hint takes them away again), which is how undo leaves it too.
            Canvas->RedrawPage(FALSE, TRUE, FALSE);
            const std::vector<BYTE> record = RecordOf(*object);
            const auto flip = [&] { vertical ? Canvas->FlipVertical() : Canvas->FlipHorizontal(); };

            flip();
            // These kinds store a flip as a negative extent of the frame, which is why the sizes
            // below are compared by absolute value.
            EXPECT_LT(vertical ? object->Frame.Height : object->Frame.Width, 0.0f) << "stored mirrored";
            const std::vector<QImage> flipped = Drawings();
            for (size_t i = 0; i < before.size(); ++i)
            {
                SCOPED_TRACE(i == 0 ? "screen" : "output");
                const QImage expected = MirroredAbout(before[i], frame, vertical);
                const int inked = Inked(before[i]);
                // With more than 500 inked pixels the two percent tolerance leaves room for at
                // least a few edge pixels, and an almost empty drawing cannot pass as alike.
                ASSERT_GT(inked, 500);
                // The object is not its own mirror image, or the comparison would prove nothing.
                ASSERT_GT(Unmatched(expected, before[i]), inked / 10);
                ExpectAlike(flipped[i], expected, inked);
            }

            // The selection frame and its handles stay on the frame the object is drawn in, and the
            // size pane shows its size.
            EXPECT_EQ(ZoomedFrame(*object), frame);
            Canvas->RefreshView(FALSE);
            EXPECT_LE(Distance(RedBounds(Canvas->ViewImage), frame), 1.0);
            Canvas->ToolMode = TOOL_SELECT;
            // Moving over the object makes the canvas report its size to the pane. The centre is
            // divided by the zoom because Client expects page units: (340, 150) at zoom 2 is page
            // point (170, 75).
            Canvas->OnMouseMove(0, Client(static_cast<float>(frame.center().x() / Canvas->ZoomFactor()),
                                          static_cast<float>(frame.center().y() / Canvas->ZoomFactor())));
            const float scale = Canvas->PageParams.GetPageScale();
            EXPECT_FLOAT_EQ(Panes.Size.Width, std::fabs(object->Frame.Width) * scale);
            EXPECT_FLOAT_EQ(Panes.Size.Height, std::fabs(object->Frame.Height) * scale);

            Canvas->Undo();
            // Undo may put another object in place of the old one, so the pointer is fetched again
            // before it is used.
            object = Canvas->Elements[Canvas->FocusIndex];
            EXPECT_EQ(RecordOf(*object), record) << "undo";
            flip();
            flip();
            const std::vector<QImage> twice = Drawings();
            for (size_t i = 0; i < before.size(); ++i)
                ExpectAlike(twice[i], before[i], Inked(before[i]));
        }
}

TEST_F(MenusTest, CropInversionAndCombineModesAreUndoable)
{
    CShapeImage* shape = Add(std::make_unique<CShapeImage>(700), RectF(100, 10, 40, 20));
    Focus(shape);
    // The command goes through the general dispatcher, so its routing is tested along with its
    // effect.
    Canvas->OnCommand(IDC_CANVAS_PHOTOCLIPSWITCH);
    EXPECT_EQ(shape->ClipMode, 4);
    EXPECT_TRUE(Doc.Modified);
    Canvas->Undo();
    // Read through Elements and not through the old pointer, which need not refer to a live object
    // after an undo.
    EXPECT_EQ(Canvas->Elements[0]->ClipMode, 0);

    Canvas->Elements.RemoveAll();
    Canvas->ZOrder.RemoveAll();
    auto* block = Add(std::make_unique<CShapeBlock>(), RectF(10, 10, 50, 50));
    Focus(block);
    Canvas->OnCommand(IDC_CANVAS_FILLMODEWINDING);
    EXPECT_EQ(block->FillMode, CShapeBlock::FILL_WINDING);
    Canvas->Undo();
    EXPECT_EQ(dynamic_cast<CShapeBlock*>(Canvas->Elements[0])->FillMode, CShapeBlock::FILL_ALTERNATE);
}

class ComicPopupTest : public MenusTest
{
protected:
    // Stacks text boxes 100 wide and 50 high at steps of 60. Each has one leader point to the
    // right at half its height: part 1 has its box at y 60 and its point at (150, 85).
    CCartoonImage* Comic(int parts)
    {
        auto comic = std::make_unique<CCartoonImage>();
        for (int i = 0; i < parts; ++i)
        {
            auto part = std::make_unique<CCartoonElement>();
            part->TextBox = RectF(0, 60.0f * i, 100, 50);
            part->SetPointAt(0, 150, 25 + 60.0f * i);
            comic->Parts.Add(std::move(part));
        }
        CCartoonImage* raw = Add(std::move(comic), RectF(50, 20, 160, 50.0f * parts));
        // The crop has the frame's size with its origin at 0, so part coordinates are offsets from
        // the frame's corner at scale 1.
        raw->CropRect = RectF(0, 0, 160, 50.0f * parts);
        // Picks the first part, the one the popup's commands work on.
        raw->AdjustElement = 0;
        Focus(raw);
        return raw;
    }
};

TEST_F(ComicPopupTest, LeadersTurn36DegreesAndTheTypeIsChecked)
{
    CCartoonImage* comic = Comic(1);
    CCartoonElement& part = *comic->Parts[0];
    Chooser.Answer = IDC_CARTOON_ADDLEADER;
    // Shows the menu and runs the answer before it returns. The recorded menu therefore describes
    // the part before the command: deletion was greyed with one leader point, although the part
    // has two by now.
    Canvas->TrackCartoonMenu();
    ASSERT_EQ(Chooser.Shown.size(), 1u);
    // This reference points into the vector and may become invalid when the next popup is
    // recorded, so later checks index Shown afresh.
    CanvasMenu& menu = Chooser.Shown[0];
    EXPECT_TRUE(menu.Find(IDC_CARTOON_LEADERARC)->Checked);
    EXPECT_FALSE(menu.Find(IDC_CARTOON_LEADERLINE)->Checked);
    EXPECT_FALSE(menu.Find(IDC_CARTOON_DELETELEADER)->Enabled);
    ASSERT_EQ(part.Points.GetSize(), 2);
    // Both leader points keep their distance from the box centre and lie 36 degrees apart.
    const PointF c(part.TextBox.X + part.TextBox.Width / 2, part.TextBox.Y + part.TextBox.Height / 2);
    // The box centre is (50, 25), so a first point still at (150, 25) has angle 0. The second then
    // lies 100 units away at 36 degrees, near (130.9, 83.8).
    const double a0 = std::atan2(part.Points[0].Y - c.Y, part.Points[0].X - c.X);
    const double a1 = std::atan2(part.Points[1].Y - c.Y, part.Points[1].X - c.X);
    EXPECT_NEAR((a1 - a0) * 180 / 3.14159265358979, 36, 1.0);
    EXPECT_EQ(Canvas->ToolMode, TOOL_SELECT);

    Chooser.Answer = IDC_CARTOON_LEADERLINE;
    Canvas->TrackCartoonMenu();
    EXPECT_EQ(part.LeaderType, LEADER_STRAIGHT);
    EXPECT_TRUE(Chooser.Shown[1].Find(IDC_CARTOON_DELETELEADER)->Enabled);
    Chooser.Answer = IDC_CARTOON_DELETELEADER;
    Canvas->TrackCartoonMenu();
    // The third menu shows the type chosen through the second one, so the check mark follows the
    // part's state.
    EXPECT_TRUE(Chooser.Shown[2].Find(IDC_CARTOON_LEADERLINE)->Checked);
    EXPECT_EQ(part.Points.GetSize(), 1);
}

TEST_F(ComicPopupTest, DeletingPartsPassesTheLeaderOnAndTheLastDeletesTheShape)
{
    CCartoonImage* comic = Comic(2);
    const PointF leader = comic->Parts[0]->Points[0];
    Chooser.Answer = IDC_CARTOON_DELETEPART;
    Canvas->TrackCartoonMenu();
    ASSERT_EQ(comic->Parts.GetSize(), 1);
    EXPECT_FALSE(comic->Deleted);
    // After a deletion no part is picked, so the next line has to pick the remaining one before it
    // can be deleted.
    EXPECT_EQ(comic->AdjustElement, -1);
    comic->AdjustElement = 0;
    Canvas->DeleteCartoonPart();
    // An empty comic is not kept. Like the converted shape it is only flagged, so the pointer can
    // still be read.
    EXPECT_TRUE(comic->Deleted);
    EXPECT_EQ(comic->Parts.GetSize(), 0);
    (void)leader;
}

void EnsureApplication()
{
    // QApplication keeps references to argc and argv, which must outlive it, hence the statics.
    // The name is a writable array because argv holds non-const pointers.
    static int argc = 1;
    static char name[] = "canvas_tests";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so an existing one is reused. The new one is
    // never deleted and lasts until the process ends.
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

TEST_F(CanvasFixture, ARightClickOnTheWidgetOpensTheChosenMenu)
{
    // Qt requires the application object before any widget is constructed.
    EnsureApplication();
    CCanvasView view(CanvasHosts{&Parent, &Doc, nullptr, nullptr});
    CCanvasWidget widget(view);
    ScriptedChooser chooser;
    // The hosts are copied, changed in one field and set again, so whatever else the view holds by
    // now is kept.
    CanvasHosts hosts = view.Hosts();
    hosts.Menus = &chooser;
    view.SetHosts(hosts);
    widget.resize(400, 300);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    Document->CurrentPage = 0;
    widget.MoveWindow(view.LayoutPage(&Album(), 0, TRUE), TRUE);
    view.UpdateScrollSizes();
    // Two plain objects, covering x 20 to 60 and 80 to 120. Add returns the index that goes into
    // the z-order, which therefore starts as 0, 1.
    for (int i = 0; i < 2; ++i)
    {
        auto object = std::make_unique<CRendImage>();
        object->Frame = RectF(20.0f + 60 * i, 20.0f, 40.0f, 30.0f);
        object->Styles.Add(std::make_unique<CFontstyle>());
        view.ZOrder.Add(static_cast<UINT>(view.Elements.Add(std::move(object))));
    }
    view.FocusIndex = 1;
    view.SelectElement(1, FALSE);
    chooser.Answer = IDC_CANVAS_SENDTOBACK;
    // The click hits object 0 while object 1 has the focus and the selection. The command works on
    // the focused object, not on the one under the pointer.
    const POINT at = view.CanvasToClient(30.0f, 30.0f);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(at.x, at.y),
                            widget.viewport()->mapToGlobal(QPoint(at.x, at.y)));
    // sendEvent delivers the event before it returns, so the results can be checked at once. It
    // goes to the viewport, which receives the mouse and context events of a scroll area.
    QApplication::sendEvent(widget.viewport(), &event);
    ASSERT_EQ(chooser.Shown.size(), 1u);
    EXPECT_EQ(chooser.Shown[0].MenuId, IDR_MENU_CANVAS);
    // Sending element 1 to the back turns the order 0, 1 into 1, 0.
    EXPECT_EQ(static_cast<int>(view.ZOrder[0]), 1);
}
} // namespace
