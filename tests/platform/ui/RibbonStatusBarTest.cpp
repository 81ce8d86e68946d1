#include "platform/ui/RibbonStatusBar.h"

#include "platform/ui/RibbonSlider.h"
#include "platform/ui/RibbonStatusPane.h"

#include "RibbonTestSupport.h"

#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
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
