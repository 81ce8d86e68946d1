// CColorButton and CDlgButton painted as real widgets: backgrounds by state, swatch, line samples, the
// automatic square, captions, the face rows and the hover and focus frames.

#include "Calendar/shell/dialogs/CColorButton.h"
#include "Calendar/shell/dialogs/CDlgButton.h"
#include "DialogsTestSupport.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace
{
const QRgb Navy = Rgb(0, 0, 128);
const QRgb Face = Rgb(246, 246, 246);
const QRgb HoverFill = Rgb(255, 238, 194);
const QRgb SwatchFrame = Rgb(172, 168, 153);

class OwnerDrawButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        m_host = std::make_unique<TestHost>();
        m_host->ShowAndActivate();
    }
    template <class Button> Button* Make(QRect geometry, const QString& caption = {})
    {
        auto* button = new Button(m_host.get());
        button->setGeometry(geometry);
        button->setText(caption);
        button->show();
        return button;
    }
    // The mouse moves into the button (hover starts) or to a point of the host outside it.
    static void MoveInto(QWidget* button) { QTest::mouseMove(button, button->rect().center()); }
    void MoveAway() { QTest::mouseMove(m_host.get(), QPoint(295, 295)); }

    std::unique_ptr<TestHost> m_host;
};

TEST_F(OwnerDrawButtonTest, ColorButtonBackgroundsByState)
{
    struct Case
    {
        const char* Name;
        bool Hover, Pressed, Checked, Disabled;
        QRgb Fill;
        QRgb Frame; // the corner pixel
    } cases[] = {
        {"resting", false, false, false, false, Face, Face},
        {"hover", true, false, false, false, HoverFill, Navy},
        {"pressed", false, true, false, false, Rgb(255, 192, 111), Navy},
        {"hover and pressed", true, true, false, false, Rgb(254, 128, 62), Navy},
        {"checked", false, false, true, false, Rgb(255, 178, 92), Navy},
        {"checked and hover", true, false, true, false, HoverFill, Navy},
        {"disabled", false, false, false, true, TestHost::Background, TestHost::Background},
        {"disabled and checked", false, false, true, true, TestHost::Background, TestHost::Background},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        auto* button = Make<CColorButton>(QRect(10, 10, 60, 22));
        button->CheckMode = 1;
        button->Checked = c.Checked ? 1 : 0;
        button->setEnabled(!c.Disabled);
        if (c.Hover)
            MoveInto(button);
        if (c.Pressed)
            QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        EXPECT_EQ(button->Hover, c.Hover ? 1 : 0);
        const QImage image = Grab(button);
        EXPECT_EQ(At(image, 5, 5), Hex(c.Fill));
        EXPECT_EQ(At(image, 0, 0), Hex(c.Frame));
        EXPECT_EQ(At(image, 59, 21), Hex(c.Frame));
        if (c.Pressed)
            QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
        MoveAway();
        delete button;
    }
}

TEST_F(OwnerDrawButtonTest, HoverEndsWhenTheMouseLeaves)
{
    auto* button = Make<CColorButton>(QRect(10, 10, 60, 22));
    EXPECT_EQ(At(Grab(button), 5, 5), Hex(Face));
    MoveInto(button);
    EXPECT_EQ(button->Tracking, 1);
    EXPECT_EQ(At(Grab(button), 5, 5), Hex(HoverFill));
    MoveAway();
    EXPECT_EQ(button->Hover, 0);
    EXPECT_EQ(button->Tracking, 0);
    EXPECT_EQ(At(Grab(button), 5, 5), Hex(Face));
}

TEST_F(OwnerDrawButtonTest, SwatchInsetByThreePixelsWithItsFrame)
{
    auto* button = Make<CColorButton>(QRect(10, 10, 18, 18));
    button->SwatchMode = 1;
    button->SwatchColor = RGB(200, 30, 40);
    MoveInto(button);
    QImage image = Grab(button);
    EXPECT_EQ(At(image, 0, 0), Hex(Navy));
    EXPECT_EQ(At(image, 2, 2), Hex(HoverFill));
    EXPECT_EQ(At(image, 3, 3), Hex(SwatchFrame));
    EXPECT_EQ(At(image, 14, 14), Hex(SwatchFrame));
    EXPECT_EQ(At(image, 4, 4), Hex(Rgb(200, 30, 40)));
    EXPECT_EQ(At(image, 13, 9), Hex(Rgb(200, 30, 40)));
    EXPECT_EQ(At(image, 15, 15), Hex(HoverFill));

    // Disabled: no background, a grey frame around the look's face colour in place of the swatch.
    MoveAway();
    button->setEnabled(false);
    image = Grab(button);
    EXPECT_EQ(At(image, 1, 1), Hex(TestHost::Background));
    EXPECT_EQ(At(image, 3, 3), Hex(Rgb(192, 192, 192)));
    EXPECT_EQ(At(image, 9, 9), Hex(QApplication::palette().color(QPalette::Button).rgb()));
}

// The runs of line pixels along a row: lengths of alternating on and off stretches, starting with on.
std::vector<int> Runs(const QImage& image, int y, int from, int to, QRgb line)
{
    std::vector<int> runs;
    bool on = true;
    int length = 0;
    for (int x = from; x < to; ++x)
    {
        const bool isLine = (image.pixel(x, y) | 0xFF000000u) == line;
        if (isLine == on)
            ++length;
        else
        {
            runs.push_back(length);
            on = isLine;
            length = 1;
        }
    }
    runs.push_back(length);
    return runs;
}

TEST_F(OwnerDrawButtonTest, LineSampleDashPatterns)
{
    // The GDI+ patterns scaled by the width 3: dash 3,1; dot 1,1; dash-dot 3,1,1,1; dash-dot-dot 3,1,1,1,1,1.
    const std::vector<std::vector<int>> patterns = {{}, {9, 3}, {3, 3}, {9, 3, 3, 3}, {9, 3, 3, 3, 3, 3}};
    for (int dash = 0; dash < 5; ++dash)
    {
        SCOPED_TRACE(dash);
        auto* button = Make<CColorButton>(QRect(10, 10, 124, 20));
        button->LineMode = 1;
        button->DashStyle = dash;
        const QImage image = Grab(button);
        const int m = 10;
        EXPECT_EQ(At(image, 8, m), Hex(Rgb(0, 0, 0)));
        EXPECT_EQ(At(image, 7, m), Hex(Face));
        EXPECT_EQ(At(image, 116, m), Hex(Face));
        EXPECT_EQ(At(image, 8, m - 1), Hex(Rgb(0, 0, 0)));
        EXPECT_EQ(At(image, 8, m + 1), Hex(Rgb(0, 0, 0)));
        EXPECT_EQ(At(image, 8, m - 2), Hex(Face));
        const std::vector<int> runs = Runs(image, m, 8, 116, Rgb(0, 0, 0));
        if (dash == 0)
        {
            EXPECT_EQ(runs, std::vector<int>{108});
        }
        else
        {
            const std::vector<int>& pattern = patterns[dash];
            ASSERT_GE(runs.size(), pattern.size() * 2);
            for (size_t i = 0; i + 1 < runs.size(); ++i)
                EXPECT_NEAR(runs[i], pattern[i % pattern.size()], 1) << "run " << i;
        }
        // Disabled: the same line in light grey.
        button->setEnabled(false);
        const QImage disabled = Grab(button);
        EXPECT_EQ(At(disabled, 8, m), Hex(Rgb(192, 192, 192)));
        EXPECT_EQ(Runs(disabled, m, 8, 116, Rgb(192, 192, 192)), runs);
        delete button;
    }
}

TEST_F(OwnerDrawButtonTest, AutomaticSquareBesideTheCaption)
{
    auto* button = Make<CColorButton>(QRect(10, 10, 180, 20));
    button->AutoMode = 1;
    button->AutoColor = RGB(20, 40, 220);
    const QImage image = Grab(button);
    // From (5, 4) to (H - 3, h - 4) with exclusive edges: x 5..16, y 4..15.
    EXPECT_EQ(At(image, 5, 4), Hex(SwatchFrame));
    EXPECT_EQ(At(image, 16, 15), Hex(SwatchFrame));
    EXPECT_EQ(At(image, 10, 10), Hex(Rgb(20, 40, 220)));
    EXPECT_EQ(At(image, 4, 10), Hex(Face));
    EXPECT_EQ(At(image, 17, 10), Hex(Face));
    EXPECT_EQ(At(image, 10, 3), Hex(Face));
    EXPECT_EQ(At(image, 10, 16), Hex(Face));
}

// The caption's ink inside the frame: pixels whose black coverage over the background is above one half,
// judged by the red channel so that the pressed and the resting background give the same shape.
std::vector<QPoint> Ink(const QImage& image, QRgb background)
{
    std::vector<QPoint> ink;
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            if (qRed(image.pixel(x, y)) * 2 < qRed(background))
                ink.push_back(QPoint(x, y));
    return ink;
}

QRect Box(const std::vector<QPoint>& points)
{
    QRect box;
    for (const QPoint& p : points)
        box |= QRect(p, QSize(1, 1));
    return box;
}

TEST_F(OwnerDrawButtonTest, CaptionCentredAndMovedWhilePressed)
{
    auto* button = Make<CColorButton>(QRect(10, 10, 120, 24), QStringLiteral(u"其它颜色..."));
    const std::vector<QPoint> resting = Ink(Grab(button), Face);
    ASSERT_GT(resting.size(), 20u);
    EXPECT_NEAR(Box(resting).center().x(), 60, 3);
    EXPECT_NEAR(Box(resting).center().y(), 12, 3);

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    std::vector<QPoint> pressed = Ink(Grab(button), Rgb(255, 192, 111));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    std::vector<QPoint> moved;
    for (const QPoint& p : resting)
        moved.push_back(p + QPoint(1, 1));
    // The same glyph coverage one pixel on; the threshold may flip a few edge pixels.
    EXPECT_EQ(Box(pressed), Box(moved));
    std::vector<QPoint> differing;
    std::set_symmetric_difference(
        pressed.begin(), pressed.end(), moved.begin(), moved.end(), std::back_inserter(differing),
        [](QPoint a, QPoint b) { return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x()); });
    EXPECT_LE(differing.size(), resting.size() / 10);

    // Disabled: embossed, grey over a white copy one pixel right and down, on the host's green (a
    // disabled button draws no background); nothing black.
    button->setEnabled(false);
    const QImage disabled = Grab(button);
    int white = 0, grey = 0, dark = 0;
    for (int y = 1; y < 23; ++y)
        for (int x = 1; x < 119; ++x)
        {
            const QRgb c = disabled.pixel(x, y);
            white += qRed(c) > 150 && qGreen(c) > 150 && qBlue(c) > 150;
            grey += qRed(c) >= 100 && qRed(c) <= 170 && std::abs(qRed(c) - qGreen(c)) < 12 &&
                    std::abs(qGreen(c) - qBlue(c)) < 12;
            dark += qGray(c) < 60;
        }
    EXPECT_GT(white, 3);
    EXPECT_GT(grey, 0);
    EXPECT_EQ(dark, 0);
    const QRect whiteBox = [&]
    {
        QRect box;
        for (int y = 1; y < 23; ++y)
            for (int x = 1; x < 119; ++x)
                if (qRed(disabled.pixel(x, y)) > 150 && qGreen(disabled.pixel(x, y)) > 150)
                    box |= QRect(x, y, 1, 1);
        return box;
    }();
    EXPECT_EQ(whiteBox.bottomRight(), Box(resting).bottomRight() + QPoint(1, 1));
}

TEST_F(OwnerDrawButtonTest, DlgButtonFaceRowsDarkenTowardsTheBottom)
{
    // 80 x 26: the face is inset by the edge sizes (2, 2): F = (2, 2, 78, 24), w 76, h 22. Row y takes
    // shade y * 63 / h capped at 63; rows 22 to 24 run past 63.
    struct Case
    {
        const char* Name;
        bool Hover, Default;
        int RedGreenDivisor, BlueDivisor;
    } cases[] = {
        {"resting", false, false, 3, 5},
        {"default", false, true, 3, 4},
        {"hover", true, false, 4, 5},
        {"hover and default", true, true, 4, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        auto* button = Make<CDlgButton>(QRect(10, 10, 80, 26));
        button->setFocusPolicy(Qt::NoFocus);
        button->setDefault(c.Default);
        if (c.Hover)
            MoveInto(button);
        const QImage image = Grab(button);
        const int rows[] = {5, 10, 15, 21, 22};
        for (int y : rows)
        {
            if (c.Hover && y > 21)
                continue; // the hover frame covers the last rows
            const int shade = std::min(63, y * 63 / 22);
            const int rg = 255 - shade / c.RedGreenDivisor;
            EXPECT_EQ(At(image, 40, y), Hex(Rgb(rg, rg, 255 - shade / c.BlueDivisor))) << "row " << y;
        }
        if (!c.Hover)
        {
            // Rows 23 and 24 would be shades 65 and 68: they keep the darkest shade.
            const QRgb darkest =
                Rgb(255 - 63 / c.RedGreenDivisor, 255 - 63 / c.RedGreenDivisor, 255 - 63 / c.BlueDivisor);
            EXPECT_EQ(At(image, 40, 23), Hex(darkest));
            EXPECT_EQ(At(image, 40, 24), Hex(darkest));
            EXPECT_EQ(At(image, 40, 25), Hex(Rgb(0, 0, 0))); // the outer frame
        }
        MoveAway();
        delete button;
    }
}

TEST_F(OwnerDrawButtonTest, DlgButtonHoverAndFocusFrames)
{
    auto* hovered = Make<CDlgButton>(QRect(10, 10, 80, 26));
    hovered->setFocusPolicy(Qt::NoFocus);
    MoveInto(hovered);
    QImage image = Grab(hovered);
    EXPECT_EQ(At(image, 2, 12), Hex(Rgb(250, 196, 88)));   // left
    EXPECT_EQ(At(image, 77, 12), Hex(Rgb(251, 202, 106))); // right
    EXPECT_EQ(At(image, 40, 1), Hex(Rgb(252, 210, 121)));  // top
    EXPECT_EQ(At(image, 40, 24), Hex(Rgb(229, 151, 0)));   // bottom
    MoveAway();
    // Without the frame the face shows: row 12 has shade 12 * 63 / 22 = 34.
    EXPECT_EQ(At(Grab(hovered), 2, 12), Hex(Rgb(255 - 34 / 3, 255 - 34 / 3, 255 - 34 / 5)));

    auto* focused = Make<CDlgButton>(QRect(10, 50, 80, 26));
    focused->setFocus();
    ASSERT_TRUE(focused->hasFocus());
    image = Grab(focused);
    EXPECT_EQ(focused->Focused, 1);
    EXPECT_EQ(focused->ActiveLook, 1);
    EXPECT_EQ(At(image, 3, 12), Hex(Rgb(153, 198, 252)));
    EXPECT_EQ(At(image, 78, 12), Hex(Rgb(162, 189, 252)));
    EXPECT_EQ(At(image, 40, 1), Hex(Rgb(162, 201, 255)));
    EXPECT_EQ(At(image, 40, 24), Hex(Rgb(162, 201, 255)));
    // The focus rectangle inverts every other pixel of the face's outline.
    EXPECT_EQ(At(image, 2, 12), Hex(Rgb(255 - 153, 255 - 198, 255 - 252)));
    EXPECT_EQ(At(image, 2, 13), Hex(Rgb(153, 198, 252)));

    // Hovering a focused button shows the hover frame without the focus rectangle.
    MoveInto(focused);
    image = Grab(focused);
    EXPECT_EQ(At(image, 2, 12), Hex(Rgb(250, 196, 88)));
    EXPECT_EQ(At(image, 2, 13), Hex(Rgb(250, 196, 88)));
}

TEST_F(OwnerDrawButtonTest, DlgButtonCornersShowTheLooksFace)
{
    QPalette palette = QApplication::palette();
    const QColor previous = palette.color(QPalette::Button);
    palette.setColor(QPalette::Button, QColor(210, 220, 230));
    QApplication::setPalette(palette);
    auto* button = Make<CDlgButton>(QRect(10, 10, 80, 26));
    palette.setColor(QPalette::Button, previous);
    QApplication::setPalette(palette);
    EXPECT_EQ(button->FaceColor, RGB(210, 220, 230));
    const QImage image = Grab(button);
    EXPECT_EQ(At(image, 0, 0), Hex(Rgb(210, 220, 230)));
    EXPECT_EQ(At(image, 40, 0), Hex(Rgb(0, 0, 0)));
}
} // namespace
