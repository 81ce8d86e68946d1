// Pointer moves over the canvas core through fake hosts: the status panes, prompts and cursors, the
// previews of moves, resizes, rotations and new objects (which leave the objects as they were), grid
// lines and bands, and the live drags of outline handles, point input, text selection, glyphs and comic
// parts.

#include "CanvasInputSupport.h"

#include "../pageobjects/CartoonTestSupport.h"
#include "Calendar/outlines/CFontPolyline.h"
#include "Calendar/pageobjects/CCartoonImage.h"
#include "platform/graphics/Bitmap.h"

#include <cmath>
#include <optional>

namespace
{
// Keeps the cursor ids in the order they were set, so a test can ask for the last one or find that
// none was set. The wait cursor calls are dropped and leave no entry.
class FakeCursors : public CanvasCursors
{
public:
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void SetCursor(int cursor) override { Ids.push_back(cursor); }
    // Returns 0 when nothing was set, the same value the cursor table below uses for an unchanged
    // cursor.
    int Last() const { return Ids.empty() ? 0 : Ids.back(); }
    std::vector<int> Ids;
};

// An object that records, at each render, the skew and first-style shadow it was rendered with.
template <class Base> class RecordingRender : public Base
{
public:
    // Records before handing over to the base class, so the entries hold the values the caller had
    // in place for this render, even if it puts others back right afterwards.
    Gdiplus::Bitmap* GetBitmap(int left, int top, int right, int bottom, float scale,
                               Gdiplus::Bitmap* picture, int option) override
    {
        // One sum stands for all four skew fields. The tests set a single field to a positive
        // value, so a sum of 0 cannot come from values that cancel out.
        Skews.push_back(this->SkewX + this->SkewY + this->SkewBase + this->SkewZ);
        // -1 marks an object without styles, which keeps it apart from a first style whose shadow
        // type is 0.
        Shadows.push_back(this->Styles.IsEmpty() ? -1 : this->Styles[0]->ShadowType);
        return Base::GetBitmap(left, top, right, bottom, scale, picture, option);
    }
    std::vector<double> Skews;
    std::vector<int> Shadows;
};

// Drives the mouse handlers with page coordinates and reads the result from the fake hosts and the
// canvas's drag fields. A gesture starts either with Press, which lets the canvas choose the mode
// by hit test, or with Begin, which forces a mode; Drop ends it, so the next case does not start
// captured.
class CanvasDragTest : public CanvasInputFixture
{
protected:
    void SetUp() override
    {
        // Word art measures its text and the rotation label is drawn with a font.
        App();
        CanvasInputFixture::SetUp();
        // The hosts are handed over as plain addresses of fixture members, after the base fixture
        // has run its own set-up.
        Canvas->SetHosts(CanvasHosts{.Parent = &Parent,
                                     .Document = &Doc,
                                     .Window = &Window,
                                     .Cursors = &Cursors,
                                     .Input = &Input,
                                     .Panes = &Panes});
    }
    // Calls the handler directly and synchronously, so its effects can be checked on the next
    // line. Client turns the page point into the view's pixels.
    void Move(float x, float y, UINT flags = 0) { Canvas->OnMouseMove(flags, Client(x, y)); }
    // Ends a gesture without committing it.
    void Drop()
    {
        // The drag's results, such as DragFrame, are not reset here. Without the cleared capture
        // the next Move would still count as part of the drag.
        Canvas->MouseCaptured = FALSE;
        Canvas->ToolMode = TOOL_SELECT;
    }
    // A captured drag of the mode on the focus object from the page point.
    void Begin(int mode, PointF start)
    {
        // Sets by hand the state a press would leave, without any hit test. The start point
        // therefore need not lie on the handle that belongs to the mode.
        Canvas->ToolMode = mode;
        Canvas->MouseCaptured = TRUE;
        Canvas->DragStartX = start.X;
        Canvas->DragStartY = start.Y;
        // A preview left over from an earlier case must not pass for one made by this drag.
        Canvas->DragPreviewValid = FALSE;
    }
    // The placeholder separates "no prompt was ever written" from an empty prompt, which several
    // cases expect.
    std::string LastPrompt() const { return Input.Prompts.empty() ? "<none>" : Input.Prompts.back(); }

    FakePanes Panes;
    FakeCursors Cursors;
};

// ----- Panes, prompts and cursors

TEST_F(CanvasDragTest, PanesShowMillimetresAndTheFocusSize)
{
    // The fixture's page: 400 page units for 200 mm, so half a millimetre a unit.
    CRendImage* picture = AddPicture(RectF(20.0f, 20.0f, 80.0f, 40.0f));
    // At half a millimetre a unit the point (50, 100) must read 25 mm and 50 mm.
    Move(50.0f, 100.0f);
    ASSERT_TRUE(Panes.Position);
    EXPECT_FLOAT_EQ(Panes.Position->X, 25.0f);
    EXPECT_FLOAT_EQ(Panes.Position->Y, 50.0f);
    EXPECT_EQ(Panes.SizeShown, FALSE);

    // With a focus object the size pane appears as well: 80 x 40 units read 40 x 20 mm.
    Focus(picture);
    Move(50.0f, 100.0f);
    EXPECT_EQ(Panes.SizeShown, TRUE);
    EXPECT_FLOAT_EQ(Panes.Size.Width, 40.0f);
    EXPECT_FLOAT_EQ(Panes.Size.Height, 20.0f);

    // A mirrored frame shows its size without the sign.
    picture->Frame = RectF(100.0f, 20.0f, -80.0f, 40.0f);
    Move(50.0f, 100.0f);
    EXPECT_FLOAT_EQ(Panes.Size.Width, 40.0f);

    // Over the ruler corner only the arrow shows; without rulers the corner is part of the view.
    theEnvParam.ShowRulers = 1;
    // Moving the page to (20, 20) leaves a strip of 20 pixels above and to the left of it. The
    // pixel (5, 5) used below lies where the two strips meet.
    Canvas->PageParams.PageRect = RECT{20, 20, 420, 220};
    // The panes are checked by their write count, since an unchanged value alone would not show
    // that nothing was written.
    const int writes = Panes.Writes;
    Canvas->OnMouseMove(0, POINT{5, 5});
    EXPECT_EQ(Panes.Writes, writes);
    EXPECT_EQ(Cursors.Last(), IDC_ARROW);
    theEnvParam.ShowRulers = 0;
    Canvas->OnMouseMove(0, POINT{5, 5});
    EXPECT_GT(Panes.Writes, writes);

    // Without a panes host nothing is written and nothing fails.
    Canvas->SetHosts(CanvasHosts{&Parent, &Doc, &Window, &Cursors, &Input});
    // The host list just set ends before the panes, so that pointer stays null while the fake
    // still exists and can prove that it was not reached.
    const int before = Panes.Writes;
    Move(60.0f, 60.0f);
    EXPECT_EQ(Panes.Writes, before);
}

// Moves without a captured button, so each tool shows what it would do at the next press. The last
// two rows use the arrow, and for them the pane count is not checked.
TEST_F(CanvasDragTest, PlacementToolsPromptAndShowACrossBeforeThePress)
{
    struct Case
    {
        int Tool;
        const char* Prompt;
        int Cursor;
    } cases[] = {
        {TOOL_TEXT, "点击左键确定文档位置，移动光标获得文档矩形", IDC_CROSS},
        {TOOL_SHAPE, "点击左键确定图形位置，移动光标获得图形大小", IDC_CROSS},
        {TOOL_CALENDAR, "在画册区中点击左键确定日历位置", IDC_CROSS},
        {TOOL_CALENDARITEM, "在选中的日历上选中需要编辑的日历内容。", IDC_ARROW},
        {TOOL_SELECT, "", IDC_ARROW},
    };
    for (const Case& c : cases)
    {
        Canvas->ToolMode = c.Tool;
        // Taken afresh for each case, because the rows with an arrow cursor may write the panes.
        const int writes = Panes.Writes;
        Move(300.0f, 150.0f);
        EXPECT_EQ(LastPrompt(), c.Prompt) << c.Tool;
        EXPECT_EQ(Cursors.Last(), c.Cursor) << c.Tool;
        if (c.Cursor == IDC_CROSS)
        {
            EXPECT_EQ(Panes.Writes, writes) << "the position pane waits for the press";
        }
    }
}

// Each row presses first and then moves, since these prompts belong to the drag that sizes a new
// shape. Shape 703 stands for shapes without a Shift form and expects an empty prompt.
TEST_F(CanvasDragTest, NewShapesPromptTheirShiftShape)
{
    struct Case
    {
        int Shape;
        const char* Prompt;
    } cases[] = {{700, "按下Shift键，可画出正方形。"},
                 {701, "按下Shift键，可画出圆形。"},
                 {702, "按下Shift键，可画出带圆角的正方形。"},
                 {717, "按下Shift键，可画出带正五角星。"},
                 {703, ""}};
    for (const Case& c : cases)
    {
        // Must be set before the press, which creates the shape from the current id.
        theEnvParam.CurrentShapeId = c.Shape;
        Canvas->ToolMode = TOOL_SHAPE;
        Press(50.0f, 50.0f);
        // The press must leave the shape tool active; otherwise the move would test another
        // gesture.
        ASSERT_EQ(Canvas->ToolMode, TOOL_SHAPE);
        Move(90.0f, 80.0f);
        EXPECT_EQ(LastPrompt(), c.Prompt) << c.Shape;
        Drop();
    }
}

// The prompt depends on how many points are already in. A spline keeps its first prompt for one
// and two points and reaches the last at four, while a polyline changes with every point and
// reaches its last at three.
TEST_F(CanvasDragTest, PointInputPromptsFollowThePointCount)
{
    const char* spline[] = {"单击鼠标左键拾取画布上的点，用于构造样条。", "双击鼠标左键，可完成样条输入。",
                            "单击右键弹出菜单或双击鼠标左键，可完成样条输入。"};
    const char* polyline[] = {"按下Shift键，可画出水平线、垂直线或45度线。", "按下Ctrl键，可画出任意曲线。",
                              "单击右键弹出菜单或双击鼠标左键，可完成折线输入。"};
    struct Case
    {
        int Tool;
        int Points;
        const char* Prompt;
    } cases[] = {
        {TOOL_SPLINE, 1, spline[0]},     {TOOL_SPLINE, 2, spline[0]},     {TOOL_SPLINE, 3, spline[1]},
        {TOOL_SPLINE, 4, spline[2]},     {TOOL_POLYLINE, 1, polyline[0]}, {TOOL_POLYLINE, 2, polyline[1]},
        {TOOL_POLYLINE, 3, polyline[2]},
    };
    for (const Case& c : cases)
    {
        // The points and their kinds live in the global environment and outlast a case. The two
        // arrays run in parallel, so they are cleared and filled together.
        theEnvParam.InputPoints.RemoveAll();
        theEnvParam.InputPointKinds.RemoveAll();
        for (int i = 0; i < c.Points; ++i)
        {
            // Places the points 30 units apart on one line: x = 20, 50, 80 and 110 for a count of
            // four.
            theEnvParam.InputPoints.Add(PointF(20.0f + 30.0f * static_cast<float>(i), 50.0f));
            theEnvParam.InputPointKinds.Add(1);
        }
        Canvas->ToolMode = c.Tool;
        Move(200.0f, 120.0f);
        EXPECT_EQ(LastPrompt(), c.Prompt) << c.Tool << " " << c.Points;
        EXPECT_EQ(Cursors.Last(), IDC_CROSS);
        // Between clicks the preview segment follows the pointer.
        EXPECT_FLOAT_EQ(theEnvParam.RubberPointX, 200.0f);
    }
}

TEST_F(CanvasDragTest, TheCursorTellsWhatAPressWouldStart)
{
    CRendImage* picture = AddPicture(RectF(100.0f, 50.0f, 80.0f, 40.0f));
    auto* art = Add(std::make_unique<CArtfont>(), RectF(220.0f, 100.0f, 100.0f, 40.0f));
    Add(std::make_unique<AdjustablePicture>(), RectF(20.0f, 10.0f, 60.0f, 30.0f));
    Focus(picture);
    // The focus picture spans x 100 to 180 and y 50 to 90. So (100, 70) is its left edge, (140,
    // 90) its bottom edge, (180, 90) a corner, (140, 30) the rotation handle 20 units above it and
    // (140, 70) its centre; (110, 60) is inside but on no handle. (60, 30) lies on the adjustable
    // picture, (240, 110) on the word art and (350, 180) on blank page.
    struct Case
    {
        PointF At;
        int Tool;
        BOOL Captured;
        // Nonzero while the word art is being edited. It turns the cursor over that text into an
        // I-beam and takes the hand away from the centre of the picture.
        int TextState;
        int Cursor; // 0: unchanged
    } cases[] = {
        {{100.0f, 70.0f}, TOOL_SELECT, FALSE, 0, CURSOR_SIZE_WE},
        {{140.0f, 90.0f}, TOOL_SELECT, FALSE, 0, CURSOR_SIZE_NS},
        {{140.0f, 30.0f}, TOOL_SELECT, FALSE, 0, CURSOR_ROTATE},
        {{180.0f, 90.0f}, TOOL_SELECT, FALSE, 0, CURSOR_SIZE_DIAG},
        {{140.0f, 70.0f}, TOOL_SELECT, FALSE, 0, CURSOR_HAND},
        {{140.0f, 70.0f}, TOOL_SELECT, FALSE, 1, IDC_ARROW},
        {{60.0f, 30.0f}, TOOL_SELECT, FALSE, 0, CURSOR_SMALL_ARROW},
        {{110.0f, 60.0f}, TOOL_SELECT, FALSE, 0, CURSOR_PAGE},
        {{240.0f, 110.0f}, TOOL_SELECT, FALSE, 1, IDC_IBEAM},
        {{240.0f, 110.0f}, TOOL_SELECT, FALSE, 0, CURSOR_PAGE},
        {{350.0f, 180.0f}, TOOL_SELECT, FALSE, 0, IDC_ARROW},
        {{350.0f, 180.0f}, TOOL_ZOOMRECT, FALSE, 0, CURSOR_ZOOM},
        {{350.0f, 180.0f}, TOOL_INSERTNODE, FALSE, 0, IDC_CROSS},
        {{180.0f, 90.0f}, DRAG_MOVE, TRUE, 0, CURSOR_SIZE_DIAG},
        {{100.0f, 70.0f}, DRAG_ROTATE, TRUE, 0, IDC_CROSS},
        {{350.0f, 180.0f}, DRAG_MOVE, TRUE, 0, 0},
    };
    for (const Case& c : cases)
    {
        Canvas->ToolMode = c.Tool;
        Canvas->MouseCaptured = c.Captured;
        // Starting the drag at the tested point makes the captured rows moves of zero length, so
        // the cursor depends on the position and the mode alone.
        Canvas->DragStartX = c.At.X;
        Canvas->DragStartY = c.At.Y;
        Canvas->TextEditState = c.TextState;
        // The edited element and the text state are set as a pair: the word art's index while
        // editing, -1 otherwise.
        Canvas->EditElement = c.TextState ? IndexOf(art) : -1;
        // Emptied so that the row expecting no change can tell "not set" from "set to the same
        // cursor again".
        Cursors.Ids.clear();
        Move(c.At.X, c.At.Y);
        if (c.Cursor == 0)
            EXPECT_TRUE(Cursors.Ids.empty()) << c.At.X << "," << c.At.Y;
        else
            EXPECT_EQ(Cursors.Last(), c.Cursor) << c.At.X << "," << c.At.Y << " tool " << c.Tool;
    }
}

// All points but the last lie inside the picture, so any result other than the body comes from a
// grid line taking precedence over the object.
TEST_F(CanvasDragTest, GridLinesHideObjectsFromTheCursor)
{
    AddPicture(RectF(100.0f, 50.0f, 80.0f, 40.0f));
    theEnvParam.ShowGrid = 1;
    Canvas->GridLineX = 140.0f;
    Canvas->GridLineY = 70.0f;
    // The crossing of both lines moves them together. One unit beside the vertical line, or two
    // below the horizontal one, still hits that line; (110, 60) is 30 and 10 units away and falls
    // through to the picture.
    EXPECT_EQ(Canvas->HitTestCursor(140.0f, 70.0f), HOVER_MOVE);
    EXPECT_EQ(Canvas->HitTestCursor(141.0f, 60.0f), HOVER_SIZE_WE);
    EXPECT_EQ(Canvas->HitTestCursor(110.0f, 72.0f), HOVER_SIZE_NS);
    EXPECT_EQ(Canvas->HitTestCursor(110.0f, 60.0f), HOVER_BODY);
    EXPECT_EQ(Canvas->HitTestCursor(300.0f, 150.0f), HOVER_NONE);
}

// ----- Previews

TEST_F(CanvasDragTest, PreviewsLeaveTheObjectAndRecordTheirFrame)
{
    CRendImage* picture = AddPicture(RectF(100.0f, 50.0f, 80.0f, 40.0f));
    auto* art = Add(std::make_unique<CArtfont>(), RectF(100.0f, 50.0f, 80.0f, 40.0f));
    art->Text = "ab";
    // All rows start from the frame (100, 50, 80, 40). Dragging the left edge from 100 to 177
    // would leave 3 units, so the width is held at 6 and x becomes 180 - 6 = 174. In the bottom
    // right corner the factors are 160 / 80 = 2 and 20 / 40 = 0.5, and 2 wins, giving 160 x 80.
    struct Case
    {
        bool Art;
        PointF Press;
        int Mode;
        PointF To;
        RectF Expected;
        // In every row this is the previewed width over the original 80: 100 / 80 = 1.25 for the
        // right edge, -20 / 80 = -0.25 for the mirrored picture and -10 / 80 = -0.125 for the word
        // art.
        double Scale;
    } cases[] = {
        {false, {120.0f, 60.0f}, DRAG_MOVE, {150.0f, 80.0f}, {130.0f, 70.0f, 80.0f, 40.0f}, 1.0},
        {false, {180.0f, 70.0f}, DRAG_EDGE_RIGHT, {200.0f, 70.0f}, {100.0f, 50.0f, 100.0f, 40.0f}, 1.25},
        {false, {100.0f, 70.0f}, DRAG_EDGE_LEFT, {177.0f, 70.0f}, {174.0f, 50.0f, 6.0f, 40.0f}, 0.075},
        // Aspect kept: the larger factor wins.
        {false, {180.0f, 90.0f}, DRAG_CORNER_BR, {260.0f, 70.0f}, {100.0f, 50.0f, 160.0f, 80.0f}, 2.0},
        // Past the opposite corner: a negative factor on both axes.
        {false, {100.0f, 50.0f}, DRAG_CORNER_TL, {200.0f, 100.0f}, {200.0f, 100.0f, -20.0f, -10.0f}, -0.25},
        // Word art mirrors only the axis dragged past its anchor.
        {true, {180.0f, 90.0f}, DRAG_CORNER_BR, {90.0f, 120.0f}, {100.0f, 50.0f, -10.0f, 70.0f}, -0.125},
    };
    for (const Case& c : cases)
    {
        CRendImage* object = c.Art ? static_cast<CRendImage*>(art) : picture;
        // Both objects share one frame, so the z-order is cut down to the tested one; otherwise
        // the press could hit the other.
        Canvas->ZOrder.RemoveAll();
        Canvas->ZOrder.Add(static_cast<UINT>(IndexOf(object)));
        Focus(object);
        Press(c.Press.X, c.Press.Y);
        ASSERT_EQ(Canvas->ToolMode, c.Mode) << c.Press.X << "," << c.Press.Y;
        // Cleared after the press, so a set flag further down can only come from the move.
        object->Dirty = FALSE;
        Move(c.To.X, c.To.Y);
        EXPECT_FALSE(object->Dirty) << "the cached rendering serves the preview";
        EXPECT_TRUE(Canvas->DragPreviewValid);
        ExpectFrame(Canvas->DragFrame, c.Expected);
        EXPECT_NEAR(Canvas->DragScale, c.Scale, 1e-6);
        // The preview lives in DragFrame. The object's own frame must stay as it was, since
        // nothing has been committed.
        ExpectFrame(object->Frame, RectF(100.0f, 50.0f, 80.0f, 40.0f));
        EXPECT_EQ(Canvas->DragLabelX, static_cast<int>(c.To.X));
        Drop();
    }
}

TEST_F(CanvasDragTest, ATurnedObjectsMovePreviewFollowsThePointer)
{
    auto* shape = Add(std::make_unique<CShapeImage>(CShapeImage::SHAPE_FIRST_PRESET),
                      RectF(100.0f, 50.0f, 80.0f, 40.0f));
    shape->Styles[0]->FillType = 1;
    shape->Styles[0]->FillColor = 0x0000FF;
    shape->Angle = 90.0;
    Focus(shape);
    Press(140.0f, 70.0f);
    ASSERT_EQ(Canvas->ToolMode, DRAG_MOVE);
    Move(240.0f, 70.0f);
    // Turned a quarter, the moved shape's outline runs round x 220 to 260 and y 30 to 110; unturned it
    // would have run round x 200 to 280 and y 50 to 90.
    auto column = [&](float x, float y0, float y1)
    {
        int marked = 0;
        for (float y = y0; y <= y1; y += 1.0f)
        {
            // Samples three pixels across for each unit of height, so an outline that rounds to a
            // neighbouring pixel is still found. Anything that is not white counts as drawn.
            const POINT p = Client(x, y);
            for (int dx = -1; dx <= 1; ++dx)
                marked += Canvas->ViewImage.pixelColor(p.x + dx, p.y) != QColor(255, 255, 255) ? 1 : 0;
        }
        return marked;
    };
    // The column has 61 rows of three samples, so more than ten marks means a line running along
    // it and not just a crossing. At x = 200, the left edge of an unturned preview, there must be
    // none.
    EXPECT_GT(column(220.0f, 40.0f, 100.0f), 10);
    EXPECT_EQ(column(200.0f, 50.0f, 90.0f), 0);
    ExpectFrame(shape->Frame, RectF(100.0f, 50.0f, 80.0f, 40.0f));
}

TEST_F(CanvasDragTest, APictureMovePreviewStopsAtThePageEdgeButTextFollows)
{
    CRendImage* picture = AddPicture(RectF(20.0f, 20.0f, 40.0f, 20.0f));
    Focus(picture);
    Press(30.0f, 25.0f);
    ASSERT_EQ(Canvas->ToolMode, DRAG_MOVE);
    Move(35.0f, 25.0f);
    // The pointer went 5 units to the right, so the frame goes from x = 20 to 25.
    EXPECT_FLOAT_EQ(Canvas->DragFrame.X, 25.0f);
    // The centre would land at x = -50.
    Move(-60.0f, 25.0f);
    // The refused position is dropped and not clamped to the edge: the preview stays where the
    // last accepted move put it.
    EXPECT_FLOAT_EQ(Canvas->DragFrame.X, 25.0f);
    Drop();

    // The same distance as for the picture, 90 units to the left, also takes this centre to x =
    // -50. Word art accepts it, and its frame goes to 20 - 90 = -70.
    auto* art = Add(std::make_unique<CArtfont>(), RectF(20.0f, 100.0f, 40.0f, 20.0f));
    Focus(art);
    Press(40.0f, 110.0f);
    ASSERT_EQ(Canvas->ToolMode, DRAG_MOVE);
    Move(-50.0f, 110.0f);
    EXPECT_FLOAT_EQ(Canvas->DragFrame.X, -70.0f);
    ExpectFrame(art->Frame, RectF(20.0f, 100.0f, 40.0f, 20.0f));
}

TEST_F(CanvasDragTest, AnOpenShapeMayBeDraggedFlatByItsLineCornersOnly)
{
    auto* shape =
        Add(std::make_unique<CShapeImage>(CShapeImage::SHAPE_POLYLINE), RectF(100.0f, 50.0f, 80.0f, 40.0f));
    shape->Closed = FALSE;
    Focus(shape);
    // Both rows drag 39 units down from the top, which leaves 40 - 39 = 1 unit of height. The top
    // right corner holds the minimum of 6, while the top left one lets the open shape go down to
    // 1.
    struct Case
    {
        int Mode;
        PointF To;
        float Height;
    } cases[] = {{DRAG_CORNER_TR, {150.0f, 89.0f}, 6.0f}, {DRAG_CORNER_TL, {150.0f, 89.0f}, 1.0f}};
    for (const Case& c : cases)
    {
        // The same start serves both corners although the top right one lies at x = 180, because
        // the height depends on the vertical distance from the start alone.
        Begin(c.Mode, PointF(100.0f, 50.0f));
        Move(c.To.X, c.To.Y);
        EXPECT_FLOAT_EQ(Canvas->DragFrame.Height, c.Height) << c.Mode;
        ExpectFrame(shape->Frame, RectF(100.0f, 50.0f, 80.0f, 40.0f));
        // The shape rendered at the previewed size is marked for a new render at its own.
        EXPECT_TRUE(shape->Dirty);
        Drop();
    }
}

TEST_F(CanvasDragTest, NewObjectsKeepSixUnitsOrTheShiftSquare)
{
    Canvas->ToolMode = TOOL_TEXT;
    Press(50.0f, 50.0f);
    CRendImage* text = Canvas->GetFocusElement();
    ASSERT_NE(text, nullptr);
    // The frame the press gave the new object, kept to show that the preview does not touch it.
    const RectF made = text->Frame;
    Move(120.0f, 50.0f);
    EXPECT_EQ(Canvas->TextEditState, 2);
    // The pointer did not move vertically, and a distance of zero takes the negative side of the
    // minimum: -6 instead of 6. The pane shows it without the sign as 3 mm.
    ExpectFrame(Canvas->DragFrame, RectF(50.0f, 50.0f, 70.0f, -6.0f));
    EXPECT_FLOAT_EQ(Panes.Size.Height, 3.0f);
    ExpectFrame(text->Frame, made);
    Drop();

    theEnvParam.CurrentShapeId = 700;
    Canvas->ToolMode = TOOL_SHAPE;
    Press(50.0f, 120.0f);
    CRendImage* shape = Canvas->GetFocusElement();
    ASSERT_NE(shape, nullptr);
    const RectF placed = shape->Frame;
    // The press was at (50, 120), and every row is measured from there, not from the row before.
    // Without Shift each side is held to at least 6 with its sign, so -2 becomes -6. With Shift
    // both sides take the smaller distance and keep their signs: -10 and 30 give -10 and 10, and 3
    // and 30 give 3 x 3, below the minimum.
    struct Case
    {
        PointF To;
        UINT Flags;
        SizeF Expected;
    } cases[] = {{{53.0f, 150.0f}, 0, {6.0f, 30.0f}},
                 {{53.0f, 150.0f}, MK_SHIFT, {3.0f, 3.0f}},
                 {{40.0f, 150.0f}, MK_SHIFT, {-10.0f, 10.0f}},
                 {{48.0f, 100.0f}, 0, {-6.0f, -20.0f}}};
    for (const Case& c : cases)
    {
        Move(c.To.X, c.To.Y, c.Flags);
        EXPECT_FLOAT_EQ(Canvas->DragFrame.Width, c.Expected.Width) << c.To.X << " " << c.Flags;
        EXPECT_FLOAT_EQ(Canvas->DragFrame.Height, c.Expected.Height) << c.To.X << " " << c.Flags;
        ExpectFrame(shape->Frame, placed);
        // As with the open shape, rendering at the previewed size marks the shape for a new render
        // at its own.
        EXPECT_TRUE(shape->Dirty);
    }
}

TEST_F(CanvasDragTest, ARotationPassesZeroAndShowsItsLabel)
{
    CRendImage* picture = AddPicture(RectF(100.0f, 50.0f, 80.0f, 40.0f));
    picture->Angle = 1.0;
    Focus(picture);
    // From straight right of the centre (140, 70) to 1.72 degrees above it.
    Begin(DRAG_ROTATE, PointF(240.0f, 70.0f));
    Move(240.0f, 67.0f);
    // Three units up over a distance of 100 is atan(0.03), about 1.72 degrees. From 1 degree that
    // gives -0.72, which wraps to about 359.28.
    const double expected = 1.0 - std::atan(0.03) * 180.0 / 3.14159265359 + 360.0;
    EXPECT_NEAR(Canvas->DragAngle, expected, 0.01);
    EXPECT_TRUE(Canvas->DragShowAngle);
    // Just under a full turn the label reads 1 degree, not 359.
    EXPECT_EQ(CCanvasView::AngleLabel(Canvas->DragAngle), QString::number(1) + QChar(0x00B0));
    EXPECT_EQ(picture->Angle, 1.0);
    // Straight below the centre is a quarter turn from the start of the drag, so 1 + 90 = 91. The
    // angle is taken from the drag's start and not added to the previous preview.
    Move(140.0f, 170.0f);
    EXPECT_NEAR(Canvas->DragAngle, 91.0, 0.01);
    EXPECT_TRUE(Canvas->DragShowAngle);
}

// The page is 400 x 200 units. A position outside it is refused, not clamped, so the line stays at
// the last good position: 450 and -5 both leave it at 150.
TEST_F(CanvasDragTest, GridLinesStopInsideThePage)
{
    theEnvParam.ShowGrid = 1;
    Canvas->GridLineX = 100.0f;
    Canvas->GridLineY = 100.0f;
    Begin(DRAG_GRIDLINE_V, PointF(100.0f, 50.0f));
    for (PointF p : {PointF(150.0f, 50.0f), PointF(450.0f, 50.0f), PointF(-5.0f, 50.0f)})
        Move(p.X, p.Y);
    EXPECT_FLOAT_EQ(Canvas->GridLineX, 150.0f);
    // Dragging the crossing moves both lines or neither. With y = 250 below the page, x stays at
    // 150 as well, although 200 would have been a valid place for it.
    Begin(DRAG_GRIDLINES, PointF(150.0f, 100.0f));
    Move(200.0f, 250.0f);
    EXPECT_FLOAT_EQ(Canvas->GridLineX, 150.0f);
    EXPECT_FLOAT_EQ(Canvas->GridLineY, 100.0f);
    Move(200.0f, 150.0f);
    EXPECT_FLOAT_EQ(Canvas->GridLineX, 200.0f);
    EXPECT_FLOAT_EQ(Canvas->GridLineY, 150.0f);
}

// ----- Live drags

TEST_F(CanvasDragTest, APresetHandleDraggedInStepsEndsAsOneApplyOnItsTrack)
{
    // Word art on a text path between two lines: the upper line's handle slides along a vertical track.
    auto makeArt = [](RectF frame)
    {
        auto art = std::make_unique<CArtfont>();
        art->Text = "ab";
        art->Frame = frame;
        art->SetShape(505);
        // Set again after SetShape, so that both word arts start from exactly this frame.
        art->Frame = frame;
        return art;
    };
    const RectF frame(50.0f, 20.0f, 150.0f, 150.0f);
    CArtfont* art = Add(makeArt(frame), frame);
    CArtfont* once = Add(makeArt(frame), RectF(250.0f, 20.0f, 150.0f, 150.0f));
    // Gives the second word art the same frame as the first, so their outline points can be
    // compared directly. It is left out of the z-order below and cannot take the press.
    once->Frame = frame;
    Canvas->ZOrder.RemoveAll();
    Canvas->ZOrder.Add(static_cast<UINT>(IndexOf(art)));
    // The handle's diamond below the line's first point.
    PointF handle;
    bool found = false;
    // Walks down the left edge in steps of half a unit to the first point that hits the handle,
    // then goes one unit further so the press lands inside it and not on its rim.
    for (float y = frame.Y; y < frame.Y + frame.Height && !found; y += 0.5f)
        if (art->HitTestAdjustHandle(frame.X, y))
        {
            handle = PointF(frame.X, y + 1.0f);
            found = true;
        }
    ASSERT_TRUE(found);
    // Copied before the drag, as the place the first point must reach but not pass.
    const PointF trackEnd = art->AdjustTrackEnd;
    Focus(art);
    Press(handle.X, handle.Y);
    ASSERT_EQ(Canvas->ToolMode, DRAG_ADJUST);
    // Twenty steps down, well past the track's end.
    const PointF end(handle.X + 5.0f, handle.Y + 120.0f);
    for (int i = 1; i <= 20; ++i)
        Move(handle.X + 5.0f * static_cast<float>(i) / 20.0f,
             handle.Y + 120.0f * static_cast<float>(i) / 20.0f);
    Release(end.X, end.Y);

    // The reference repeats the whole gesture as a single apply. The same hit test comes first,
    // then the pair of points: the pointer's end at index 0 and the grab point at index 1.
    ASSERT_TRUE(once->HitTestAdjustHandle(handle.X, handle.Y));
    once->FreehandPoints.RemoveAll();
    once->FreehandPoints.Add(end);
    once->FreehandPoints.Add(handle);
    once->ApplyAdjustDrag();
    ASSERT_EQ(art->OutlineElements.GetSize(), once->OutlineElements.GetSize());
    auto* dragged = static_cast<CFontPolyline*>(art->OutlineElements[0]);
    auto* applied = static_cast<CFontPolyline*>(once->OutlineElements[0]);
    ASSERT_EQ(dragged->Points.GetSize(), applied->Points.GetSize());
    // Compared exactly, without a tolerance: rounding that added up over the twenty steps, or
    // travel collected past the track's end, would show here.
    for (int i = 0; i < dragged->Points.GetSize(); ++i)
        EXPECT_EQ(dragged->Points[i], applied->Points[i]) << i;
    ExpectFrame(art->Frame, once->Frame);
    // Held on its track: the first point ends at the track's end.
    const PointF first = dragged->MapPoint(dragged->Points[0], frame.X, frame.Y, frame.Width, frame.Height);
    EXPECT_NEAR(first.Y, trackEnd.Y, 0.01f);
}

TEST_F(CanvasDragTest, APictureHandlePreviewIsClippedByTheLiveOutline)
{
    CRendImage* picture = AddPicture(RectF(100.0f, 40.0f, 100.0f, 100.0f));
    picture->CropRect = RectF(0.0f, 0.0f, 100.0f, 100.0f);
    picture->SourceWidth = picture->SourceHeight = 100.0f;
    // A diamond touching the middle of each side, so the four corners of the picture fall outside
    // the outline while its centre stays inside.
    const PointF diamond[] = {PointF(50.0f, 0.0f), PointF(100.0f, 50.0f), PointF(50.0f, 100.0f),
                              PointF(0.0f, 50.0f)};
    auto outline = std::make_unique<CFontPolyline>(diamond, 4);
    outline->DesignRect = RectF(0.0f, 0.0f, 100.0f, 100.0f);
    picture->OutlineElements.Add(std::move(outline));
    Focus(picture);
    Canvas->RedrawPage(FALSE, FALSE, FALSE);
    // Begin skips the press, so the bitmap the drag draws from is put in by hand. Plain red makes
    // clipped and unclipped pixels easy to tell apart.
    Canvas->DragSourceBitmap = std::make_unique<Gdiplus::Bitmap>(100, 100);
    Canvas->DragSourceBitmap->ImageForWriting().fill(QColor(255, 0, 0));
    Begin(DRAG_ADJUST, PointF(150.0f, 90.0f));
    Move(152.0f, 92.0f);

    ASSERT_NE(picture->CacheBitmap, nullptr);
    EXPECT_EQ(picture->CacheBitmap->GetWidth(), 101u);
    ExpectFrame(picture->RenderRect, picture->Frame);
    // The corner point is 3 units in from both sides of the frame, inside the rectangle but well
    // outside the diamond. It must stay white, while the centre shows the red source.
    const POINT centre = Client(150.0f, 90.0f), corner = Client(103.0f, 43.0f);
    EXPECT_EQ(Canvas->ViewImage.pixelColor(centre.x, centre.y), QColor(255, 0, 0));
    EXPECT_EQ(Canvas->ViewImage.pixelColor(corner.x, corner.y), QColor(255, 255, 255));
}

TEST_F(CanvasDragTest, LiveRedrawsDropShadowAndSkewOnlyWhileTheyRender)
{
    auto* picture =
        Add(std::make_unique<RecordingRender<AdjustablePicture>>(), RectF(20.0f, 10.0f, 80.0f, 40.0f));
    picture->CropRect = RectF(0.0f, 0.0f, 80.0f, 40.0f);
    picture->SourceWidth = 80.0f;
    picture->SourceHeight = 40.0f;
    picture->Styles[0]->ShadowType = 2;
    picture->SkewX = 3.0;
    Focus(picture);
    Begin(DRAG_ADJUST, PointF(60.0f, 30.0f));
    // Drops the renders made during set-up, so the entries checked below come from the move.
    picture->Skews.clear();
    picture->Shadows.clear();
    Move(70.0f, 35.0f);
    EXPECT_EQ(picture->Applied, 1);
    ASSERT_FALSE(picture->Skews.empty());
    EXPECT_EQ(picture->Skews.back(), 0.0);
    EXPECT_EQ(picture->Shadows.back(), 0);
    // The render saw no skew and no shadow, yet the picture has both back once the move returns.
    EXPECT_EQ(picture->SkewX, 3.0);
    EXPECT_EQ(picture->Styles[0]->ShadowType, 2);
    // The pair is recorded in object space, the start not advanced.
    EXPECT_EQ(picture->FreehandPoints[0], PointF(70.0f, 35.0f));
    EXPECT_EQ(picture->FreehandPoints[1], PointF(60.0f, 30.0f));
    // With the start kept at 60, each further move is applied over the whole distance from the
    // press, which suits a handle that is worked out afresh each time.
    EXPECT_FLOAT_EQ(Canvas->DragStartX, 60.0f);

    // Glyph drags advance the start and redraw without the skew.
    auto* art = Add(std::make_unique<RecordingRender<CArtfont>>(), RectF(150.0f, 100.0f, 100.0f, 40.0f));
    art->Text = "ab";
    art->SkewY = 2.0;
    Focus(art);
    Canvas->MorphFlag = 1;
    Begin(DRAG_GLYPH_B, PointF(160.0f, 110.0f));
    art->Skews.clear();
    Move(170.0f, 115.0f);
    ASSERT_FALSE(art->Skews.empty());
    EXPECT_EQ(art->Skews.back(), 0.0);
    EXPECT_EQ(art->SkewY, 2.0);
    // Here the start moves on to the pointer, so the next move covers just its own step. The
    // recorded pair still holds the start from before, (160, 110).
    EXPECT_FLOAT_EQ(Canvas->DragStartX, 170.0f);
    EXPECT_FLOAT_EQ(Canvas->DragStartY, 115.0f);
    EXPECT_EQ(art->FreehandPoints[1], PointF(160.0f, 110.0f));
}

TEST_F(CanvasDragTest, PolylineInputHoldsShiftAndControlSegments)
{
    struct Case
    {
        // The kinds of the points already entered; the newest of them is the one at (100, 100).
        std::vector<UINT> Kinds;
        UINT Flags;
        PointF To;
        PointF Expected;
        // The kind the next point will get. Control gives 4 when there are two points and the last
        // is of kind 1. It stays 1 with a single point, after a point of kind 4, or when Shift is
        // held too, as Shift wins.
        int Kind;
    } cases[] = {
        {{1}, MK_SHIFT, {103.0f, 0.0f}, {100.0f, 0.0f}, 1},       // steep: vertical
        {{1}, MK_SHIFT, {100.0f, 150.0f}, {100.0f, 150.0f}, 1},   // straight down
        {{1}, MK_SHIFT, {160.0f, 70.0f}, {130.0f, 70.0f}, 1},     // 2:1, 45 degrees by the shorter delta
        {{1}, MK_SHIFT, {190.0f, 110.0f}, {190.0f, 100.0f}, 1},   // flat: horizontal
        {{1}, MK_CONTROL, {150.0f, 150.0f}, {150.0f, 150.0f}, 1}, // before the second point
        {{1, 1}, MK_CONTROL, {150.0f, 150.0f}, {150.0f, 150.0f}, 4},
        {{1, 4}, MK_CONTROL, {150.0f, 150.0f}, {150.0f, 150.0f}, 1},
        {{1, 1}, MK_SHIFT | MK_CONTROL, {160.0f, 70.0f}, {130.0f, 70.0f}, 1},
    };
    for (const Case& c : cases)
    {
        theEnvParam.InputPoints.RemoveAll();
        theEnvParam.InputPointKinds.RemoveAll();
        for (size_t i = 0; i < c.Kinds.size(); ++i)
        {
            // The last point is (100, 100).
            theEnvParam.InputPoints.Add(
                PointF(100.0f - 40.0f * static_cast<float>(c.Kinds.size() - 1 - i), 100.0f));
            theEnvParam.InputPointKinds.Add(c.Kinds[i]);
        }
        Canvas->ToolMode = TOOL_POLYLINE;
        Move(c.To.X, c.To.Y, c.Flags);
        EXPECT_FLOAT_EQ(theEnvParam.RubberPointX, c.Expected.X) << c.To.X << "," << c.To.Y << " " << c.Flags;
        EXPECT_FLOAT_EQ(theEnvParam.RubberPointY, c.Expected.Y) << c.To.X << "," << c.To.Y << " " << c.Flags;
        EXPECT_EQ(theEnvParam.NextPointKind, c.Kind) << c.Flags;
    }
}

TEST_F(CanvasDragTest, CaretDragsSelectFromThePressPoint)
{
    auto* art = Add(std::make_unique<CArtfont>(), RectF(20.0f, 20.0f, 300.0f, 120.0f));
    art->Text = "abcdefgh\r\nijklmnop";
    Focus(art);
    Canvas->RedrawPage(FALSE, TRUE, FALSE);
    // Asks the word art itself which caret lies at a point. The expected columns come from this
    // and not from fixed numbers, so the test does not depend on the font's metrics.
    auto caretAt = [&](PointF p)
    {
        CaretInfo caret;
        caret.HitX = p.X;
        caret.HitY = p.Y;
        caret.Mode = 1;
        art->HitTestCaret(&caret, &GetViewMeasuringContext());
        return caret;
    };
    // The text has two lines in a frame 120 units high, so a quarter and three quarters of the
    // height, y = 50 and y = 110, fall in the middle of each.
    const float line0 = 20.0f + 120.0f * 0.25f, line1 = 20.0f + 120.0f * 0.75f;
    const PointF press(20.0f + 150.0f, line0), ahead(20.0f + 270.0f, line0), back(20.0f + 30.0f, line0),
        below(20.0f + 60.0f, line1);
    const CaretInfo a = caretAt(press), b = caretAt(ahead), c = caretAt(back), d = caretAt(below);
    // The steps below mean something only if the carets are found and lie in this order around the
    // press, so the test stops here if they do not.
    ASSERT_TRUE(a.Found && b.Found && c.Found && d.Found);
    ASSERT_EQ(a.Line, 0);
    ASSERT_GT(b.Column, a.Column);
    ASSERT_LT(c.Column, a.Column);
    ASSERT_EQ(d.Line, 1);

    // The press inside the edited text starts the drag with an empty selection at its caret.
    Canvas->EditElement = IndexOf(art);
    Canvas->TextEditState = 1;
    Press(press.X, press.Y);
    ASSERT_EQ(Canvas->ToolMode, DRAG_CARET);
    ASSERT_EQ(Canvas->TextEditState, 2);
    // The press caret stays the fixed end, and the selection is stored in text order. Dragging
    // ahead gives press to pointer, dragging back gives pointer to press. The last step returns
    // from the second line and must bring the end line back to 0.
    struct Step
    {
        PointF To;
        int StartLine, StartCol, EndLine, EndCol;
    } steps[] = {
        {ahead, 0, a.Column, 0, b.Column},
        {back, 0, c.Column, 0, a.Column},
        {below, 0, a.Column, 1, d.Column},
        {ahead, 0, a.Column, 0, b.Column},
    };
    for (const Step& s : steps)
    {
        Move(s.To.X, s.To.Y);
        EXPECT_EQ(art->SelStartLine, s.StartLine) << s.To.X << "," << s.To.Y;
        EXPECT_EQ(art->SelStartCol, s.StartCol) << s.To.X << "," << s.To.Y;
        EXPECT_EQ(art->SelEndLine, s.EndLine) << s.To.X << "," << s.To.Y;
        EXPECT_EQ(art->SelEndCol, s.EndCol) << s.To.X << "," << s.To.Y;
    }
    // Back onto the press point: the selection empties and the page shows it.
    art->Dirty = FALSE;
    Move(press.X, press.Y);
    EXPECT_EQ(art->SelStartCol, a.Column);
    EXPECT_EQ(art->SelEndCol, a.Column);
    // Staying there changes nothing and redraws nothing.
    art->Dirty = FALSE;
    // The pointer has not moved since the last call, so the selection is the same and the flag
    // cleared above must stay clear.
    Move(press.X, press.Y);
    EXPECT_FALSE(art->Dirty);
}

class CanvasComicDragTest : public CanvasDragTest
{
protected:
    // Builds a comic with one part, a text box of 100 x 60 with a leader point below it, and
    // focuses it. The canvas takes ownership; the returned pointer is valid as long as the element
    // stays in its list.
    RecordingRender<CCartoonImage>* AddComic()
    {
        auto comic = std::make_unique<RecordingRender<CCartoonImage>>();
        comic->Frame = RectF(200.0f, 20.0f, 100.0f, 75.0f);
        comic->Parts.Add(CartoonTest::Part(RectF(0.0f, 0.0f, 100.0f, 60.0f), {PointF(25.0f, 75.0f)}));
        comic->ApplyPartDrag(0);
        // Read after ApplyPartDrag, so the comic is added with the frame it has once its part is
        // laid out.
        const RectF frame = comic->Frame;
        auto* raw = Add(std::move(comic), frame);
        Focus(raw);
        return raw;
    }
};

TEST_F(CanvasComicDragTest, ATextBoxDragEndsUnderThePointer)
{
    // One jump and five small steps must end in the same place; a step that lost or doubled part
    // of its distance would show in the second round.
    for (int steps : {1, 5})
    {
        // The z-order holds indices into the elements, so both lists are emptied together before a
        // new comic is added.
        Canvas->Elements.RemoveAll();
        Canvas->ZOrder.RemoveAll();
        auto* comic = AddComic();
        comic->Styles[0]->ShadowType = 1;
        // A copy, so the drag cannot change the box it is compared with.
        const RectF box = comic->Parts[0]->TextBox;
        const PointF before = comic->LocalToPage(PointF(box.X, box.Y));
        const PointF grab = comic->LocalToPage(PointF(30.0f, 20.0f));
        Press(grab.X, grab.Y);
        ASSERT_EQ(Canvas->ToolMode, DRAG_PART_BOX + 8);
        for (int i = 1; i <= steps; ++i)
            Move(grab.X + 40.0f * static_cast<float>(i) / static_cast<float>(steps),
                 grab.Y + 30.0f * static_cast<float>(i) / static_cast<float>(steps));
        const RectF moved = comic->Parts[0]->TextBox;
        // Compared on the page and not in the comic's own coordinates, so the check stays right
        // even if the frame changes along with the box.
        const PointF after = comic->LocalToPage(PointF(moved.X, moved.Y));
        EXPECT_NEAR(after.X - before.X, 40.0f, 0.01f) << steps;
        EXPECT_NEAR(after.Y - before.Y, 30.0f, 0.01f) << steps;
        // Part drags move their start on with the pointer, so each step applies just the distance
        // since the one before.
        EXPECT_FLOAT_EQ(Canvas->DragStartX, grab.X + 40.0f);
        // Each step renders without the shadow, which comes back after it.
        ASSERT_FALSE(comic->Shadows.empty());
        EXPECT_EQ(comic->Shadows.back(), 0);
        EXPECT_EQ(comic->Styles[0]->ShadowType, 1);
        Drop();
    }
}

// The width follows the pointer's distance from the centre of the box, and its limits come from
// the shorter side, 60. The limits themselves are refused: a distance of 6 leaves the old width.
TEST_F(CanvasComicDragTest, LeaderWidthsStayBetweenATenthAndAHalfOfTheBox)
{
    CCartoonImage* comic = AddComic();
    comic->AdjustElement = 0;
    // The box is 100 x 60: widths strictly between 6 and 30 are taken.
    struct Case
    {
        float Distance;
        float Expected;
    } cases[] = {{5.0f, 12.0f}, {20.0f, 20.0f}, {29.0f, 29.0f}, {31.0f, 12.0f}, {6.0f, 12.0f}};
    for (const Case& c : cases)
    {
        // Reset to 12 for each case, a value none of the distances has, so an expected 12 means
        // that the drag was refused.
        comic->Parts[0]->LeaderWidth = 12.0f;
        const RectF& box = comic->Parts[0]->TextBox;
        // The box is stored relative to the comic's frame, so the frame's origin is added to get
        // the page point where the drag starts.
        const PointF centre(comic->Frame.X + box.X + box.Width / 2.0f,
                            comic->Frame.Y + box.Y + box.Height / 2.0f);
        Begin(DRAG_PART, centre);
        Move(centre.X + c.Distance, centre.Y);
        EXPECT_NEAR(comic->Parts[0]->LeaderWidth, c.Expected, 0.01f) << c.Distance;
        Drop();
    }
    // Another kind of focus object changes nothing.
    Canvas->DragCartoonPart(nullptr, 10.0f, 10.0f);
}
} // namespace
