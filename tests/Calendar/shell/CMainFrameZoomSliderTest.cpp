// The status bar's zoom slider dragged in the running designer over a page of large photos, whose
// renders at each level take long enough for the pointer's later moves and the release to queue up
// behind them, as they do when a user drags faster than the page renders.
#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/pageobjects/CRendImage.h"
#include "Calendar/pageobjects/PageObjectKinds.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/CFontstyle.h"
#include "Calendar/shell/CGlimmarkDoc.h"
#include "Calendar/shell/CGlimmarkView.h"
#include "Calendar/shell/CMainFrame.h"
#include "Calendar/shell/CommandIds.h"
#include "platform/ui/RibbonSlider.h"
#include "tests/Calendar/shell/AppTestSupport.h"
#include "tests/platform/ui/QueuedSliderInput.h"

#include <QImage>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{

class ZoomSliderTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartDesigner());
        QApplication::setActiveWindow(m_frame);
        m_slider = qobject_cast<RibbonSlider*>(m_frame->FindByID(ID_STATUS_ZOOMSLIDER));
        ASSERT_NE(m_slider, nullptr);
        ASSERT_EQ(m_canvas->ZoomLevel, 1);
        AddLargePhotos();
    }

    // Three photos of 12 megapixels side by side: every zoom level decodes and draws them anew.
    void AddLargePhotos()
    {
        QImage photo(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
        {
            auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x)
                line[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
        }
        const float width = static_cast<float>(m_canvas->PageParams.PageRect.Width()) / 3.0f;
        for (int i = 0; i < 3; ++i)
        {
            const QString path = m_dir.filePath(u"photo%1.jpg"_s.arg(i));
            ASSERT_TRUE(photo.save(path, "JPEG", 90));
            auto object = std::make_unique<CRendImage>();
            object->Kind = KIND_PICTURE;
            object->PictureName = FromQString(path);
            object->PicStore = STORE_FILE;
            object->Frame = RectF(width * static_cast<float>(i), 0.0f, width, width * 0.75f);
            object->SourceWidth = object->BitmapWidth = static_cast<float>(photo.width());
            object->SourceHeight = object->BitmapHeight = static_cast<float>(photo.height());
            object->CropRect = RectF(0.0f, 0.0f, object->SourceWidth, object->SourceHeight);
            object->CropBase = object->CropRect;
            object->Styles.Add(std::make_unique<CFontstyle>());
            object->Dirty = TRUE;
            m_canvas->ZOrder.Add(static_cast<UINT>(m_canvas->Elements.Add(std::move(object))));
        }
        m_canvas->RedrawPage(TRUE, TRUE, TRUE);
    }

    QSlider* Widget() const { return m_slider->Slider(); }

    QPoint ThumbCentre(int position) const { return ::ThumbCentre(Widget(), position); }

    void Queue(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QueueMouse(Widget(), type, at, button, buttons);
    }
    void QueuePress(int position)
    {
        Queue(QEvent::MouseButtonPress, ThumbCentre(position), Qt::LeftButton, Qt::LeftButton);
    }
    void QueueMove(QPoint at) { Queue(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void QueueRelease(QPoint at) { Queue(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }

    void TakeQueuedEvents() { ASSERT_TRUE(::TakeQueuedEvents(m_frame)); }

    QString ZoomPane() const { return m_frame->FindByID(ID_STATUS_ZOOM)->GetText(); }

    // Puts the canvas at a level through the frame, as a zoom command does.
    void ZoomTo(int level)
    {
        m_canvas->SetZoom(static_cast<unsigned>(level));
        m_frame->UpdateZoomPanes(level);
    }

    RibbonSlider* m_slider = nullptr;
};

struct DragCase
{
    const char* Name;
    int StartLevel;
    // Positions the thumb is dragged through with the button down, each move queued behind the last.
    std::vector<int> Moves;
    // Where the button goes up: a position, and pixels past its thumb's centre.
    int ReleasePosition;
    int ReleaseOvershoot;
    // The pointer moving on without the button after the release.
    std::optional<int> MoveAfterRelease;
    int Position;
    int Level;
    const char* Pane;
};

} // namespace

// The zoom applied is where the thumb was let go: the window system may merge a drag's last moves into a
// later one while a render keeps the program busy, so the release can come where no move went before it.
TEST_F(ZoomSliderTest, DragReleasedWhileThePageRendersLandsWhereReleased)
{
    const DragCase cases[] = {
        {"released at the end after moves that stopped short",
         1,
         {10, 25, 35},
         50,
         12,
         std::nullopt,
         50,
         6,
         "500%"},
        {"the pointer moves on after the release", 1, {20, 35, 50}, 50, 0, 30, 50, 6, "500%"},
        {"dragged back to the start", 6, {40, 20, 10}, 0, -12, std::nullopt, 0, 1, "100%"},
        {"released in the middle after moves past it", 1, {20, 45}, 25, 0, std::nullopt, 25, 3, "250%"},
    };
    for (const DragCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        theEnvParam.ZoomFactors[6] = 3.75f; // a zoom rectangle's factor, which the slider's end replaces
        ZoomTo(c.StartLevel);
        const int start = m_slider->GetPos();

        QueuePress(start);
        for (int position : c.Moves)
            QueueMove(ThumbCentre(position));
        QueueRelease(ThumbCentre(c.ReleasePosition) + QPoint(c.ReleaseOvershoot, 0));
        if (c.MoveAfterRelease)
            Queue(QEvent::MouseMove, ThumbCentre(*c.MoveAfterRelease), Qt::NoButton, Qt::NoButton);
        ASSERT_NO_FATAL_FAILURE(TakeQueuedEvents());

        EXPECT_FALSE(Widget()->isSliderDown());
        EXPECT_EQ(m_slider->GetPos(), c.Position);
        EXPECT_EQ(m_canvas->ZoomLevel, c.Level);
        if (c.Level == 6)
        {
            EXPECT_FLOAT_EQ(theEnvParam.ZoomFactors[6], 5.0f);
        }
        EXPECT_EQ(ZoomPane(), QString::fromLatin1(c.Pane));
    }
}

// The frame puts the slider at the canvas's level after its own zoom changes. One that comes while the
// user holds the thumb, or before the drag's command has run, carries a level the user has already left:
// the thumb stays where the user put it and the drag's command zooms to it.
TEST_F(ZoomSliderTest, FrameSyncDuringADragKeepsTheUsersPosition)
{
    QueuePress(0);
    QueueMove(ThumbCentre(50));
    QMetaObject::invokeMethod(
        m_frame, [&] { m_frame->UpdateZoomPanes(m_canvas->ZoomLevel); }, Qt::QueuedConnection);
    QueueMove(ThumbCentre(50));
    QMetaObject::invokeMethod(
        m_frame, [&] { m_frame->UpdateZoomPanes(1); }, Qt::QueuedConnection);
    QueueRelease(ThumbCentre(50));
    ASSERT_NO_FATAL_FAILURE(TakeQueuedEvents());

    EXPECT_EQ(m_slider->GetPos(), 50);
    EXPECT_EQ(m_canvas->ZoomLevel, 6);
    EXPECT_EQ(ZoomPane(), u"500%"_s);

    // The canvas leaves the drag's level while the thumb is held (a page taken up meanwhile brings its
    // own level): the release zooms to the thumb again.
    QueuePress(50);
    QueueMove(ThumbCentre(30));
    ASSERT_TRUE(WaitFor([&] { return m_canvas->ZoomLevel == 4; }));
    ZoomTo(1);
    EXPECT_EQ(m_slider->GetPos(), 30);
    QueueRelease(ThumbCentre(30));
    ASSERT_NO_FATAL_FAILURE(TakeQueuedEvents());
    EXPECT_EQ(m_slider->GetPos(), 30);
    EXPECT_EQ(m_canvas->ZoomLevel, 4);
    EXPECT_EQ(ZoomPane(), u"350%"_s);

    // Once the thumb is let go, the frame's own zoom changes move it again.
    ZoomTo(3);
    EXPECT_EQ(m_slider->GetPos(), 20);
    EXPECT_EQ(ZoomPane(), u"250%"_s);
}
