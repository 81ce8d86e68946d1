#include "platform/ui/RibbonStatusBar.h"

#include "platform/ui/RibbonSlider.h"
#include "platform/ui/RibbonStatusPane.h"

#include "RibbonTestSupport.h"
#include "tests/platform/ui/QueuedSliderInput.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <vector>

using namespace Qt::StringLiterals;

// A pane is as wide as its template text in the status bar's font, whatever it shows.
TEST_F(RibbonTest, PaneIsAsWideAsItsTemplate)
{
    RibbonStatusBar* bar = Frame().GetStatusBar();
    for (int pointSize : {9, 14})
    {
        QFont font = bar->font();
        font.setPointSize(pointSize);
        bar->setFont(font);
        const QFontMetrics metrics(font);
        for (UINT id : {120u, 121u, 123u})
        {
            auto* pane = qobject_cast<RibbonStatusPane*>(bar->FindByID(id));
            ASSERT_NE(pane, nullptr);
            pane->SetText(u"12345,67890毫米 is longer than the template"_s);
            EXPECT_EQ(pane->TextLabel()->width(), metrics.horizontalAdvance(pane->WidthTemplate()))
                << id << " at " << pointSize;
        }
    }
    // 14 characters against 10.
    auto width = [bar](UINT id)
    { return qobject_cast<RibbonStatusPane*>(bar->FindByID(id))->TextLabel()->width(); };
    EXPECT_GT(width(121), width(120));
    // A pane without a template follows its text.
    auto* zoom = qobject_cast<RibbonStatusPane*>(bar->FindByID(124));
    zoom->SetText(u"100%"_s);
    QApplication::processEvents();
    const int narrow = zoom->TextLabel()->sizeHint().width();
    zoom->SetText(u"100000%"_s);
    EXPECT_GT(zoom->TextLabel()->sizeHint().width(), narrow);
}

// The slider's command runs for the user's moves (drag, zoom buttons), never when code sets it.
TEST_F(RibbonTest, SliderFiresForUserMovesOnly)
{
    auto* slider = qobject_cast<RibbonSlider*>(Frame().FindByID(125));
    ASSERT_NE(slider, nullptr);
    std::vector<int> positions;
    Frame().OnCommand(125, [&] { positions.push_back(slider->GetPos()); });
    WaitForIdlePass();
    EXPECT_EQ(slider->GetRangeMin(), 0);
    EXPECT_EQ(slider->GetRangeMax(), 50);

    slider->SetPos(30);
    slider->SetPos(0);
    EXPECT_TRUE(positions.empty());

    // Drag the handle from the left end to the middle.
    QSlider* widget = slider->Slider();
    QStyleOptionSlider option;
    option.initFrom(widget);
    option.orientation = Qt::Horizontal;
    option.minimum = widget->minimum();
    option.maximum = widget->maximum();
    option.sliderPosition = widget->value();
    option.sliderValue = widget->value();
    const QRect handle =
        widget->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, widget);
    QTest::mousePress(widget, Qt::LeftButton, {}, handle.center());
    QTest::mouseMove(widget, QPoint(widget->width() / 2, handle.center().y()));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, handle.center().y()));
    ASSERT_FALSE(positions.empty());
    EXPECT_GT(positions.back(), 15);
    EXPECT_LT(positions.back(), 35);
    const int dragged = slider->GetPos();

    positions.clear();
    QTest::mouseClick(slider->ZoomInButton(), Qt::LeftButton);
    QTest::mouseClick(slider->ZoomInButton(), Qt::LeftButton);
    QTest::mouseClick(slider->ZoomOutButton(), Qt::LeftButton);
    EXPECT_EQ(positions, (std::vector<int>{dragged + 10, dragged + 20, dragged + 10}));

    positions.clear();
    slider->SetPos(50);
    QTest::mouseClick(slider->ZoomInButton(), Qt::LeftButton); // already at the end: no move
    EXPECT_TRUE(positions.empty());
    EXPECT_EQ(slider->GetPos(), 50);
}

namespace
{

// The status bar's zoom slider, its command recording the position it runs for.
class RibbonSliderDragTest : public RibbonTest
{
protected:
    void SetUp() override
    {
        RibbonTest::SetUp();
        slider = qobject_cast<RibbonSlider*>(Frame().FindByID(125));
        ASSERT_NE(slider, nullptr);
        widget = slider->Slider();
        Frame().OnCommand(125, [this] { positions.push_back(slider->GetPos()); });
        WaitForIdlePass();
    }

    RibbonSlider* slider = nullptr;
    QSlider* widget = nullptr;
    std::vector<int> positions;
};

} // namespace

// While the thumb is dragged, moves that queued up behind a running command run it once, for the thumb's
// newest position; the release runs it for the point where the button went up, even when no move went
// there before it.
TEST_F(RibbonSliderDragTest, MovesRunTheCommandForTheNewestPositionAndTheReleasePoint)
{

    QueueMouse(widget, QEvent::MouseButtonPress, ThumbCentre(widget, 0), Qt::LeftButton, Qt::LeftButton);
    for (int position : {10, 20, 30})
        QueueMouse(widget, QEvent::MouseMove, ThumbCentre(widget, position), Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(TakeQueuedEvents(&Frame()));
    ASSERT_TRUE(widget->isSliderDown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !positions.empty(); }));
    EXPECT_EQ(positions, std::vector<int>{30});

    // A move taken alone runs the command alone.
    QueueMouse(widget, QEvent::MouseMove, ThumbCentre(widget, 35), Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return positions.size() == 2; }));
    EXPECT_EQ(positions.back(), 35);

    // The release comes past the end, where the merged moves went.
    QueueMouse(widget, QEvent::MouseButtonRelease, ThumbCentre(widget, 50) + QPoint(15, 0), Qt::LeftButton,
               Qt::NoButton);
    ASSERT_TRUE(TakeQueuedEvents(&Frame()));
    EXPECT_FALSE(widget->isSliderDown());
    EXPECT_EQ(slider->GetPos(), 50);
    EXPECT_EQ(positions, (std::vector<int>{30, 35, 50}));

    // A release where the thumb already is runs nothing more.
    positions.clear();
    QueueMouse(widget, QEvent::MouseButtonPress, ThumbCentre(widget, 50), Qt::LeftButton, Qt::LeftButton);
    QueueMouse(widget, QEvent::MouseButtonRelease, ThumbCentre(widget, 50), Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(TakeQueuedEvents(&Frame()));
    WaitForIdlePass();
    EXPECT_TRUE(positions.empty());
    EXPECT_EQ(slider->GetPos(), 50);
}

// Code that sets the position while the user holds the thumb, or before the command of the user's move has
// run, leaves the thumb where the user put it; once the thumb is let go, code moves it again.
TEST_F(RibbonSliderDragTest, TheUsersPositionWinsAgainstCodeDuringADrag)
{

    QueueMouse(widget, QEvent::MouseButtonPress, ThumbCentre(widget, 0), Qt::LeftButton, Qt::LeftButton);
    QueueMouse(widget, QEvent::MouseMove, ThumbCentre(widget, 40), Qt::NoButton, Qt::LeftButton);
    // Taken after the move and before its command.
    QMetaObject::invokeMethod(
        &Frame(), [&] { slider->SetPos(0); }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !positions.empty(); }));
    EXPECT_EQ(positions, std::vector<int>{40});
    EXPECT_EQ(slider->GetPos(), 40);

    // Held after its command has run: the program has moved on to another state meanwhile, so the
    // release runs the command again for the thumb.
    slider->SetPos(10);
    EXPECT_EQ(slider->GetPos(), 40);

    QueueMouse(widget, QEvent::MouseButtonRelease, ThumbCentre(widget, 40), Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(TakeQueuedEvents(&Frame()));
    EXPECT_EQ(slider->GetPos(), 40);
    EXPECT_EQ(positions, (std::vector<int>{40, 40}));

    // A position the program sets where the thumb already is changes nothing.
    positions.clear();
    QueueMouse(widget, QEvent::MouseButtonPress, ThumbCentre(widget, 40), Qt::LeftButton, Qt::LeftButton);
    QMetaObject::invokeMethod(
        &Frame(), [&] { slider->SetPos(40); }, Qt::QueuedConnection);
    QueueMouse(widget, QEvent::MouseButtonRelease, ThumbCentre(widget, 40), Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(TakeQueuedEvents(&Frame()));
    WaitForIdlePass();
    EXPECT_TRUE(positions.empty());

    slider->SetPos(10);
    EXPECT_EQ(slider->GetPos(), 10);
    EXPECT_TRUE(positions.empty());
}
