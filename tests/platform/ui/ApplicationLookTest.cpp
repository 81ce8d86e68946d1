#include "platform/ui/ApplicationLook.h"

#include "RibbonTestSupport.h"

#include <QImage>
#include <QSet>

// Each look gives the tab row its own colour, painted from the look's palette.
TEST_F(RibbonTest, EachLookChangesTheTabRowColour)
{
    QSet<QRgb> seen;
    for (UINT look = ApplicationLook::Office2007Blue; look <= ApplicationLook::Windows7; ++look)
    {
        ASSERT_TRUE(ApplicationLook::Apply(look));
        EXPECT_EQ(ApplicationLook::Current(), look);
        QApplication::processEvents();
        const QImage image = Bar().grab().toImage();
        // Beyond the last tab, inside the tab row.
        const QRect lastTab = Bar().TabRect(Bar().GetCategoryCount() - 1);
        const QPoint probe =
            Bar().TabStrip()->mapTo(&Bar(), QPoint(lastTab.right() + 20, lastTab.center().y()));
        const QRgb colour = image.pixel(probe * image.devicePixelRatio()) & 0xFFFFFF;
        EXPECT_EQ(colour, ApplicationLook::Palette(look).color(QPalette::Window).rgb() & 0xFFFFFF) << look;
        seen.insert(colour);
    }
    EXPECT_EQ(seen.size(), 5);
    // An id that is no look changes nothing.
    EXPECT_FALSE(ApplicationLook::Apply(208));
    EXPECT_EQ(ApplicationLook::Current(), ApplicationLook::Windows7);
    ApplicationLook::Apply(ApplicationLook::Office2007Blue);
}
