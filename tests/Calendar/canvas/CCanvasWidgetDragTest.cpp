// The canvas widget's pointer moves with the real canvas core: moves arrive without a button, the
// cursor and the main window's status panes follow them, and a drag previews on its moves and commits
// once at its release.

#include "CanvasInputSupport.h"

#include "Calendar/canvas/CCanvasWidget.h"
#include "platform/ui/WindowMessage.h"

#include <QApplication>
#include <QTest>

namespace
{
// A main window offering the status panes, recording what reaches them.
class PanesWindow : public QWidget, public CanvasStatusPanes
{
public:
    void SetCursorPosText(float x, float y) override { Positions.push_back(PointF(x, y)); }
    void SetShapeSizeText(float w, float h, BOOL show) override
    {
        // A hidden size is recorded as a default SizeF, so each call leaves an entry and a hide
        // cannot pass for the size that came with it.
        Sizes.push_back(show ? SizeF(w, h) : SizeF());
    }
    void SetPromptText(const CString& prompt) override { Prompts.push_back(prompt); }
    std::vector<PointF> Positions;
    std::vector<SizeF> Sizes;
    std::vector<CString> Prompts;
};

class CanvasWidgetDragTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        App();
        CanvasFixture::SetUp();
        Widget = std::make_unique<CCanvasWidget>(*Canvas);
        Widget->resize(400, 300);
        Widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Widget.get()));
        Document->CurrentPage = 0;
        // LayoutPage yields the rectangle the widget is moved to, so page 0 must be current and
        // laid out before the move.
        Widget->MoveWindow(Canvas->LayoutPage(&Album(), 0, TRUE), TRUE);
        Canvas->UpdateScrollSizes();
    }
    void TearDown() override
    {
        // A test may have registered a window on its own stack, already destroyed by now, so the
        // pointer is dropped first.
        SetMainWindow(nullptr);
        // The widget was built on *Canvas, so it goes before the base fixture's teardown.
        Widget.reset();
        CanvasFixture::TearDown();
    }
    QPoint At(float x, float y) const
    {
        const POINT p = Canvas->CanvasToClient(x, y);
        return QPoint(p.x, p.y);
    }
    // A move event carries NoButton as its own button; held buttons go in the separate mask.
    // sendEvent delivers synchronously, so results can be checked right after the call.
    void MoveTo(QPoint at, Qt::MouseButtons buttons = Qt::NoButton)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), Widget->viewport()->mapToGlobal(QPointF(at)),
                         Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(Widget->viewport(), &move);
    }

    std::unique_ptr<CCanvasWidget> Widget;
};

TEST_F(CanvasWidgetDragTest, MovesWithoutAButtonSetTheCursorAndThePanes)
{
    // Qt delivers moves without a button only to a tracking widget. MoveTo sends its events
    // directly and would not notice tracking being off, hence this check.
    EXPECT_TRUE(Widget->viewport()->hasMouseTracking());
    auto picture = std::make_unique<CRendImage>();
    picture->Frame = RectF(20.0f, 20.0f, 60.0f, 40.0f);
    Canvas->ZOrder.Add(static_cast<UINT>(Canvas->Elements.Add(std::move(picture))));
    Canvas->FocusIndex = 0;
    Canvas->SelectElement(0, FALSE);

    // Without a main window the panes are left alone; the cursor still follows.
    MoveTo(At(50.0f, 40.0f));
    // (50, 40) is the frame's centre: 20 + 60 / 2 and 20 + 40 / 2. The later point (25, 30) is
    // inside the frame but off centre, and expects another cursor.
    EXPECT_EQ(Widget->CursorId(), CURSOR_HAND);
    EXPECT_EQ(Widget->viewport()->cursor().shape(), Qt::BitmapCursor);

    PanesWindow frame;
    SetMainWindow(&frame);
    MoveTo(At(25.0f, 30.0f));
    EXPECT_EQ(Widget->CursorId(), CURSOR_PAGE);
    ASSERT_FALSE(frame.Positions.empty());
    const float scale = Canvas->PageParams.GetPageScale();
    // At gives whole pixels, so the position may be off by up to one page unit, scaled like the
    // value itself.
    EXPECT_NEAR(frame.Positions.back().X, 25.0f * scale, scale);
    ASSERT_FALSE(frame.Sizes.empty());
    EXPECT_FLOAT_EQ(frame.Sizes.back().Width, 60.0f * scale);

    MoveTo(At(300.0f, 150.0f));
    EXPECT_EQ(Widget->CursorId(), IDC_ARROW);
    EXPECT_EQ(Widget->viewport()->cursor().shape(), Qt::ArrowCursor);
    // The pointer stays at the same spot outside the picture, so only the tool can account for the
    // new cursor.
    Canvas->ToolMode = TOOL_TEXT;
    MoveTo(At(300.0f, 150.0f));
    EXPECT_EQ(Widget->viewport()->cursor().shape(), Qt::CrossCursor);
    ASSERT_FALSE(frame.Prompts.empty());
    EXPECT_EQ(frame.Prompts.back(), CString("点击左键确定文档位置，移动光标获得文档矩形"));
}

TEST_F(CanvasWidgetDragTest, ADragPreviewsOnItsMovesAndCommitsOnce)
{
    auto picture = std::make_unique<CRendImage>();
    picture->Frame = RectF(20.0f, 20.0f, 60.0f, 40.0f);
    CRendImage* raw = picture.get();
    Canvas->ZOrder.Add(static_cast<UINT>(Canvas->Elements.Add(std::move(picture))));
    const QPoint from = At(30.0f, 30.0f);
    QTest::mousePress(Widget->viewport(), Qt::LeftButton, {}, from);
    ASSERT_EQ(Canvas->ToolMode, DRAG_MOVE);
    // Taken after the press, so only steps added by the moves or the release count.
    const int undo = Canvas->UndoIndex;
    const float z = Canvas->ZoomFactor();
    for (int i = 1; i <= 4; ++i)
    {
        // Offsets run from the press point, not the previous move: at i = 3 the pointer is 30
        // pixels right, and the preview's X is 20 + 30 / z.
        MoveTo(from + QPoint(10 * i, 5 * i), Qt::LeftButton);
        EXPECT_TRUE(Canvas->DragPreviewValid);
        EXPECT_NEAR(Canvas->DragFrame.X, 20.0f + 10.0f * static_cast<float>(i) / z, 1.0f);
        EXPECT_FLOAT_EQ(raw->Frame.X, 20.0f);
        EXPECT_EQ(Canvas->UndoIndex, undo);
    }
    QTest::mouseRelease(Widget->viewport(), Qt::LeftButton, {}, from + QPoint(40, 20));
    EXPECT_NEAR(raw->Frame.X, 20.0f + 40.0f / z, 1.0f);
    EXPECT_NEAR(raw->Frame.Y, 20.0f + 20.0f / z, 1.0f);
    EXPECT_EQ(Canvas->UndoIndex, undo + 1);
    EXPECT_EQ(Canvas->ToolMode, TOOL_SELECT);
}
} // namespace
