// The image option button: check-box behaviour, the three background colours, the two images, the
// border, the tool tip and the caption font; and the caption font built from a logical font.

#include "platform/ui/ImageOptionButton.h"
#include "RibbonTestSupport.h"
#include "platform/ui/LogicalFont.h"

#include <QTest>

namespace
{
// One flat colour, so a single probed pixel tells which image was drawn.
QImage Solid(QColor color)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// A shown host window with the button and a second focusable widget in it. The three backgrounds
// and two images all differ in colour, so single pixels reveal the state. The host owns both
// children, which is why they are plain pointers.
class ImageOptionButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the first widget, because Qt cannot construct a QWidget without a
        // QApplication.
        TestApp();
        m_hostOwner = std::make_unique<QWidget>();
        // A local reference in spite of its prefix; the member is m_hostOwner.
        QWidget& m_host = *m_hostOwner;
        m_host.resize(200, 100);
        m_host.show();
        QApplication::setActiveWindow(&m_host);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_host));
        m_other = new QWidget(&m_host);
        m_other->setFocusPolicy(Qt::StrongFocus);
        m_other->setGeometry(180, 80, 10, 10);
        m_other->show();
        // The focus is parked on this widget so that the button starts at rest and not in its
        // focus colour.
        m_other->setFocus();
        m_button = new ImageOptionButton(&m_host);
        m_button->setGeometry(10, 10, 100, 24);
        m_button->SetBackgroundColor(ImageOptionButton::ColorOut, RGB(200, 0, 0));
        m_button->SetBackgroundColor(ImageOptionButton::ColorIn, RGB(0, 200, 0));
        m_button->SetBackgroundColor(ImageOptionButton::ColorFocus, RGB(0, 0, 200));
        // The first image is for the checked state, the second for the unchecked one.
        m_button->SetImages(Solid(QColor(255, 255, 0)), Solid(QColor(0, 255, 255)));
        m_button->show();
    }
    QImage Grab()
    {
        // Cropping the host's grab to the button makes image coordinates the button's own, 0..99
        // by 0..23 at a device pixel ratio of 1.
        return m_hostOwner->grab(m_button->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Alpha is forced to opaque because qRgb, which the results are compared with, always sets it
    // to 255.
    static QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }

    std::unique_ptr<QWidget> m_hostOwner;
    QWidget* m_other = nullptr;
    ImageOptionButton* m_button = nullptr;
};

TEST_F(ImageOptionButtonTest, BackgroundByStateAndImageByCheck)
{
    // The image sits at the left, vertically centred: x 3..10, y 8..15.
    QImage image = Grab();
    // Column 95 is right of the image and inside the border, so it shows plain background. Point
    // (6, 12) falls in the image, whose top is (24 - 8) / 2 = 8.
    EXPECT_EQ(At(image, 95, 3), qRgb(200, 0, 0));
    EXPECT_EQ(At(image, 6, 12), qRgb(0, 255, 255));
    EXPECT_EQ(At(image, 0, 0), qRgb(200, 0, 0)); // no border while resting

    QTest::mouseMove(m_button, QPoint(50, 12));
    image = Grab();
    EXPECT_TRUE(m_button->IsHovered());
    EXPECT_EQ(At(image, 95, 3), qRgb(0, 200, 0));
    EXPECT_EQ(At(image, 0, 0), qRgb(255, 255, 255)); // raised
    // The opposite corner: white at the top left with grey at the bottom right makes the raised
    // edge, and the checked state below starts with grey instead.
    EXPECT_EQ(At(image, 99, 23), qRgb(128, 128, 128));
    m_button->DrawBorder(false);
    EXPECT_EQ(At(Grab(), 0, 0), qRgb(0, 200, 0));
    m_button->DrawBorder(true);
    // The button covers host columns 10..109, so x 190 is outside it. The hover has to end here
    // for the next check to see the focus colour alone.
    QTest::mouseMove(m_hostOwner.get(), QPoint(190, 5));
    EXPECT_FALSE(m_button->IsHovered());

    m_button->setFocus();
    EXPECT_EQ(At(Grab(), 95, 3), qRgb(0, 0, 200));
    m_other->setFocus();

    m_button->SetCheck(1);
    EXPECT_EQ(m_button->GetCheck(), 1);
    image = Grab();
    EXPECT_EQ(At(image, 6, 12), qRgb(255, 255, 0));
    EXPECT_EQ(At(image, 0, 0), qRgb(128, 128, 128)); // sunken
    m_button->SetCheck(0);
    EXPECT_EQ(At(Grab(), 6, 12), qRgb(0, 255, 255));
}

TEST_F(ImageOptionButtonTest, ClickTogglesTheCheckState)
{
    m_button->SetCheckBox(true);
    EXPECT_TRUE(m_button->IsCheckBox());
    EXPECT_EQ(m_button->GetCheck(), 0);
    QTest::mouseClick(m_button, Qt::LeftButton, {}, QPoint(50, 12));
    EXPECT_EQ(m_button->GetCheck(), 1);
    QTest::mouseClick(m_button, Qt::LeftButton, {}, QPoint(50, 12));
    EXPECT_EQ(m_button->GetCheck(), 0);

    // Outside check-box mode the same click leaves the check state at 0.
    m_button->SetCheckBox(false);
    QTest::mouseClick(m_button, Qt::LeftButton, {}, QPoint(50, 12));
    EXPECT_EQ(m_button->GetCheck(), 0);
}

TEST_F(ImageOptionButtonTest, CaptionBesideTheImageAndToolTip)
{
    m_button->SetTooltipText(QStringLiteral(u"线性渐变"));
    EXPECT_EQ(m_button->toolTip(), QStringLiteral(u"线性渐变"));
    // The baseline: pixels that differ from it once the text is set belong to the caption.
    const QImage blank = Grab();
    m_button->setText(QStringLiteral(u"水平"));
    const QImage captioned = Grab();
    // The caption starts after the image and the gap (x 15) and stays within the button.
    QRect ink;
    // Unites the differing pixels into their bounding box; it stays empty if no caption was drawn.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 100; ++x)
            if (captioned.pixel(x, y) != blank.pixel(x, y))
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    // The left margin of 3, the image's width of 8, then the gap.
    EXPECT_GE(ink.left(), 3 + 8 + ImageOptionButton::CaptionGap);
    EXPECT_LE(ink.height(), 14);
}

TEST(LogicalFontTest, CaptionFontsResolveThroughTheDesignersAliases)
{
    TestApp();
    // The face name asked for is an alias: 仿宋体 resolves to the AR PL UKai CN family, as 宋体 does to
    // AR PL UMing CN below.
    const QFont kai = ToQFont(MakeCaptionLogFont("仿宋体", 13));
    EXPECT_EQ(kai.family(), QStringLiteral(u"AR PL UKai CN"));
    // A positive height is the cell height: the em is smaller.
    EXPECT_GT(kai.pixelSize(), 8);
    EXPECT_LE(kai.pixelSize(), 13);
    EXPECT_EQ(kai.weight(), QFont::Normal);
    // A negative height is the em size itself, so -12 gives exactly 12 pixels, whereas the
    // positive 13 above may give anything from 9 to 13.
    EXPECT_EQ(ToQFont(MakeCaptionLogFont("宋体", -12)).pixelSize(), 12);
    EXPECT_EQ(ToQFont(MakeCaptionLogFont("宋体", -12)).family(), QStringLiteral(u"AR PL UMing CN"));
}
} // namespace
