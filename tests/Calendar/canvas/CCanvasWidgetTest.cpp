// The canvas widget: Qt's events reach the canvas's handlers as the canvas expects them, the bars
// follow the canvas, and a paint shows the composed page.

#include "CanvasTestSupport.h"

#include "Calendar/canvas/CCanvasWidget.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>

#include <string>

namespace
{
// A canvas that writes down the input it is given.
class RecordingCanvas : public CCanvasView
{
public:
    using CCanvasView::CCanvasView;
    void OnLButtonDown(UINT, POINT point) override { Log += "down(" + Where(point) + ") "; }
    void OnLButtonUp(UINT, POINT point) override { Log += "up(" + Where(point) + ") "; }
    void OnLButtonDblClk(UINT, POINT point) override { Log += "dblclk(" + Where(point) + ") "; }
    void OnChar(UINT byte, UINT, UINT) override { Bytes.push_back(static_cast<unsigned char>(byte)); }
    void OnKeyDown(UINT key, UINT, UINT) override { Keys.push_back(key); }

    static std::string Where(POINT point) { return std::to_string(point.x) + "," + std::to_string(point.y); }
    std::string Log;
    std::vector<unsigned char> Bytes;
    std::vector<UINT> Keys;
};

class CanvasWidgetTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        App();
        CanvasFixture::SetUp();
        Recording = std::make_unique<RecordingCanvas>(CanvasHosts{&Parent, &Doc, nullptr, nullptr});
        Widget = std::make_unique<CCanvasWidget>(*Recording);
        Widget->resize(400, 300);
        Widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Widget.get()));
        Document->CurrentPage = 0;
        const RECT rect = Recording->LayoutPage(&Album(), 0, TRUE);
        Widget->MoveWindow(rect, TRUE);
        Recording->UpdateScrollSizes();
    }
    void TearDown() override
    {
        Widget.reset();
        Recording.reset();
        CanvasFixture::TearDown();
    }

    std::unique_ptr<RecordingCanvas> Recording;
    std::unique_ptr<CCanvasWidget> Widget;
};

TEST_F(CanvasWidgetTest, ADoubleClickReachesOnlyTheDoubleClickHandler)
{
    QWindow* window = Widget->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint inViewport(30, 40);
    QTest::mouseDClick(window, Qt::LeftButton, {}, Widget->viewport()->mapTo(Widget.get(), inViewport));
    EXPECT_EQ(Recording->Log, "down(30,40) up(30,40) dblclk(30,40) up(30,40) ");

    // A double click that comes without its press.
    Recording->Log.clear();
    QTest::mouseDClick(Widget->viewport(), Qt::LeftButton, {}, QPoint(5, 6));
    EXPECT_EQ(Recording->Log, "dblclk(5,6) ");

    // Two separate clicks stay two clicks.
    Recording->Log.clear();
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(7, 8), 10);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(7, 8), 10);
    EXPECT_EQ(Recording->Log, "down(7,8) up(7,8) down(7,8) up(7,8) ");
}

TEST_F(CanvasWidgetTest, TypedAndComposedTextArrivesAsCodePage936Bytes)
{
    QTest::keyClick(Widget.get(), Qt::Key_A);
    QTest::keyClick(Widget.get(), Qt::Key_Left);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral(u"中"));
    QApplication::sendEvent(Widget.get(), &typed);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral(u"文"));
    QApplication::sendEvent(Widget.get(), &commit);
    EXPECT_EQ(Recording->Bytes, (std::vector<unsigned char>{'a', 0xD6, 0xD0, 0xCE, 0xC4}));
    ASSERT_GE(Recording->Keys.size(), 2u);
    EXPECT_EQ(Recording->Keys[0], UINT('A'));
    EXPECT_EQ(Recording->Keys[1], VK_LEFT);
}

TEST_F(CanvasWidgetTest, TheInputMethodLearnsWhereTheCaretIs)
{
    Recording->Caret.TopX = 10.0f;
    Recording->Caret.TopY = 20.0f;
    Recording->Caret.BottomX = 10.0f;
    Recording->Caret.BottomY = 35.0f;
    const QRect rect = Widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QPoint origin = Widget->viewport()->geometry().topLeft();
    EXPECT_EQ(rect, QRect(origin + QPoint(10, 20), QSize(1, 16)));
}

TEST_F(CanvasWidgetTest, TheBarsFollowTheCanvasAndTheirActionsScrollIt)
{
    Recording->SetZoom(3);
    QScrollBar* bar = Widget->horizontalScrollBar();
    // 1000 view pixels across in a viewport of the widget's width.
    EXPECT_EQ(bar->maximum(), 1000 - Widget->viewport()->width());
    const int before = Recording->ScrollPosX;
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Recording->ScrollPosX, before + 10);
    EXPECT_EQ(bar->value(), before + 10);
    EXPECT_EQ(Recording->LastScrollAxis, 0);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->value(), before + 210);
    Widget->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(Recording->ScrollPosY, 0);
    EXPECT_EQ(Recording->LastScrollAxis, 1);
}

TEST_F(CanvasWidgetTest, APaintShowsThePageWhereTheCanvasPutsIt)
{
    Recording->RedrawPage(FALSE, TRUE, TRUE);
    const QImage shot = Widget->viewport()->grab().toImage();
    // The page fills the canvas window: white inside, the view background outside it.
    const RECT page = Recording->PageParams.PageRect;
    EXPECT_EQ(shot.pixelColor(page.left + 5, page.top + 5), QColor(Qt::white));
    EXPECT_EQ(Parent.Of(WM_DOCUMENTLOADED).size(), 0u);

    // After New the paint hands over once, however often it is repeated.
    Doc.Origin = 1;
    Widget->viewport()->grab();
    Widget->viewport()->grab();
    EXPECT_EQ(Parent.Of(WM_DOCUMENTLOADED).size(), 1u);
}
} // namespace

namespace
{
// A paint shows a composition made outside it only while it fits the window: once the window is resized
// the page is composed again over the whole window; a paint that composes nothing (a document being
// handed over) fills what the last composition does not cover. No part of the window is left unpainted.
TEST_F(CanvasWidgetTest, APaintCoversTheWholeWindowAfterAResize)
{
    const struct
    {
        const char* What;
        int Origin;
        QColor Outside;
    } cases[] = {
        {"the page shown: the canvas's background beside it", -1, QColor(0xAB, 0xAB, 0xAB)},
        {"a document being handed over: the window's background", 1, Widget->palette().window().color()},
    };
    const RECT page = Recording->PageParams.PageRect;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.What);
        Doc.Origin = -1;
        Widget->MoveWindow(Recording->PageParams.PageRect2, TRUE);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Widget->viewport()->width() == page.Width(); }));
        // Composed outside a paint for the window as it is now.
        Recording->RedrawPage(TRUE, TRUE, TRUE);
        ASSERT_EQ(Recording->ViewImage.size(), Widget->viewport()->size());
        Doc.Origin = c.Origin;
        Widget->resize(Widget->width() + 200, Widget->height() + 150);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Widget->viewport()->width() == page.Width() + 200; }));
        const QImage shot = Widget->viewport()->grab().toImage();
        EXPECT_EQ(shot.pixelColor(page.left + 5, page.top + 5).name(), QColor(Qt::white).name());
        for (const QPoint at : {QPoint(page.right + 100, 5), QPoint(5, page.bottom + 70),
                                QPoint(shot.width() - 2, shot.height() - 2)})
            EXPECT_EQ(shot.pixelColor(at).name(), c.Outside.name()) << at.x() << "," << at.y();
    }
}
} // namespace
