// The canvas widget with the real canvas core: a click selects, a drag moves, a double click edits text
// through the double-click handler alone.

#include "CanvasInputSupport.h"
#include "CanvasWidgetSupport.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace
{
// The real canvas, counting the presses and double clicks it is given.
class CountingCanvas : public CCanvasView
{
public:
    using CCanvasView::CCanvasView;
    void OnLButtonDown(UINT flags, POINT point) override
    {
        ++Presses;
        CCanvasView::OnLButtonDown(flags, point);
    }
    void OnLButtonDblClk(UINT flags, POINT point) override
    {
        ++DoubleClicks;
        CCanvasView::OnLButtonDblClk(flags, point);
    }
    int Presses = 0;
    int DoubleClicks = 0;
};

class CanvasWidgetInputTest : public CanvasWidgetFixture<CountingCanvas>
{
protected:
    template <class T> T* Put(std::unique_ptr<T> object, RectF frame)
    {
        object->Frame = frame;
        object->Styles.Add(std::make_unique<CFontstyle>());
        T* raw = object.get();
        View->ZOrder.Add(static_cast<UINT>(View->Elements.Add(std::move(object))));
        return raw;
    }
    QPoint At(float x, float y) const
    {
        const POINT p = View->CanvasToClient(x, y);
        return QPoint(p.x, p.y);
    }
};

TEST_F(CanvasWidgetInputTest, AClickSelectsAndADragMoves)
{
    CRendImage* picture = Put(std::make_unique<CRendImage>(), RectF(20.0f, 20.0f, 60.0f, 40.0f));
    QTest::mouseClick(Widget->viewport(), Qt::LeftButton, {}, At(30.0f, 30.0f));
    EXPECT_EQ(View->FocusIndex, 0);
    ASSERT_EQ(View->Selection.GetSize(), 1);
    EXPECT_EQ(View->ToolMode, TOOL_SELECT);
    EXPECT_FALSE(View->MouseCaptured);

    const QPoint from = At(30.0f, 30.0f), to = from + QPoint(40, 20);
    QTest::mousePress(Widget->viewport(), Qt::LeftButton, {}, from, 600);
    EXPECT_EQ(View->ToolMode, DRAG_MOVE);
    QTest::mouseRelease(Widget->viewport(), Qt::LeftButton, {}, to, 10);
    const float z = View->ZoomFactor();
    EXPECT_NEAR(picture->Frame.X, 20.0f + 40.0f / z, 1.0f);
    EXPECT_NEAR(picture->Frame.Y, 20.0f + 20.0f / z, 1.0f);
    EXPECT_EQ(View->ToolMode, TOOL_SELECT);
}

TEST_F(CanvasWidgetInputTest, ADoubleClickOnWordArtEditsItWithoutASecondPress)
{
    auto* art = Put(std::make_unique<CArtfont>(), RectF(20.0f, 20.0f, 80.0f, 40.0f));
    art->Text = "abc";
    QSignalSpy prompts(Widget.get(), &CCanvasWidget::PromptChanged);
    // Through the window, so that Qt sends the press, release, second press and double click.
    QWindow* window = Widget->windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::mouseDClick(window, Qt::LeftButton, {}, Widget->viewport()->mapTo(Widget.get(), At(40.0f, 30.0f)));
    EXPECT_EQ(View->Presses, 1);
    EXPECT_EQ(View->DoubleClicks, 1);
    EXPECT_EQ(View->TextEditState, 1);
    EXPECT_EQ(View->EditElement, 0);
    // The release after the double click ends with the prompt emptied.
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_EQ(prompts.last().at(0).toString(), QString());
}
} // namespace
