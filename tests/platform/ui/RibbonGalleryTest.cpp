#include "platform/ui/RibbonGallery.h"

#include "RibbonTestSupport.h"

#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <vector>

using namespace Qt::StringLiterals;

namespace
{

// Opens the gallery by its arrow and clicks an item of the palette.
void PickItem(RibbonGallery* gallery, int index)
{
    QMenu* menu = gallery->Menu();
    QTimer::singleShot(0, menu,
                       [gallery, index]
                       {
                           QWidget* palette = gallery->Palette();
                           ASSERT_TRUE(palette->isVisible());
                           QTest::mouseClick(palette, Qt::LeftButton, {}, gallery->ItemRect(index).center());
                       });
    QToolButton* button = gallery->Button();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, button->height() / 2));
}

} // namespace

// Items are numbered through the groups; a pick reports its number, the button itself -1.
TEST_F(RibbonTest, GalleryNumbersItemsThroughGroupsAndReportsPicks)
{
    auto* gallery = Find<RibbonGallery>(35270);
    ASSERT_NE(gallery, nullptr);
    std::vector<int> picks;
    Frame().OnCommand(35270, [&] { picks.push_back(gallery->GetLastSelectedItem()); });
    WaitForIdlePass();

    ASSERT_EQ(gallery->GetGroupCount(), 2);
    EXPECT_EQ(gallery->GetCount(), 5);
    // The second group's first item (3) sits under its heading, below the first group's items.
    EXPECT_GT(gallery->ItemRect(3).top(), gallery->ItemRect(2).bottom());
    EXPECT_TRUE(gallery->ItemRect(5).isEmpty());

    PickItem(gallery, 3);
    PickItem(gallery, 1);
    QTest::mouseClick(gallery->Button(), Qt::LeftButton, {}, QPoint(4, gallery->Button()->height() / 2));
    EXPECT_EQ(picks, (std::vector<int>{3, 1, -1}));
    EXPECT_EQ(gallery->GetSelectedItem(), 1); // the button itself keeps the highlight
    gallery->SelectItem(-1);
    EXPECT_EQ(gallery->GetSelectedItem(), -1);

    // Rebuilt at run time, as a colour gallery with a third group is.
    gallery->Clear();
    QList<QIcon> swatches;
    for (int i = 0; i < 4; ++i)
    {
        QPixmap swatch(18, 18);
        swatch.fill(QColor::fromHsv(i * 60, 255, 255));
        swatches.append(QIcon(swatch));
    }
    gallery->SetIconsInRow(2);
    gallery->AddGroup(u"主题颜色"_s, swatches);
    gallery->AddGroup(u"最近使用的颜色"_s, swatches.mid(0, 1));
    EXPECT_EQ(gallery->GetCount(), 5);
    PickItem(gallery, 4);
    EXPECT_EQ(picks.back(), 4);
    // Two to a row: item 2 starts the second row.
    EXPECT_EQ(gallery->ItemRect(2).left(), gallery->ItemRect(0).left());
    EXPECT_GT(gallery->ItemRect(2).top(), gallery->ItemRect(0).top());
}

// The sub-items under the palette run their own commands, and are updated as the palette opens.
TEST_F(RibbonTest, GallerySubItemRunsItsCommand)
{
    auto* gallery = Find<RibbonGallery>(35270);
    int more = 0;
    Frame().OnCommand(35270, [] {});
    Frame().OnCommand(35273, [&more] { ++more; });
    WaitForIdlePass();
    RibbonElement* item = Find(35273);
    ASSERT_NE(item, nullptr);
    QMenu* menu = gallery->Menu();
    QTimer::singleShot(
        0, menu,
        [menu, item]
        { QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item->Action()).center()); });
    QToolButton* button = gallery->Button();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, button->height() / 2));
    EXPECT_EQ(more, 1);
}
