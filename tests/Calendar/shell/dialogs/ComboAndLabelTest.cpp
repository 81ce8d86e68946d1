// CComboButton in every sample mode with and without focus, and CTStatic's fill, frame and text.

#include "Calendar/shell/dialogs/CComboButton.h"
#include "Calendar/shell/dialogs/CTStatic.h"
#include "Calendar/shell/dialogs/OwnerDrawHelpers.h"
#include "DialogsTestSupport.h"

#include <functional>

namespace
{
// Paints the combo button and the label on a shown host window and compares single pixels and
// pixel counts of the grabbed image with expected colours. Tables give each combo case its style,
// focus and colours; a new button is built for a row and deleted before the next. SetSample gives
// the button the focus, so unfocused cases hand it to the fixture's spare widget before grabbing.
// The label tests instead change one label and grab it again.
const QRgb White = Rgb(255, 255, 255);
const QRgb Black = Rgb(0, 0, 0);
const QRgb FocusBlue = Rgb(49, 106, 197);

class ComboAndLabelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        m_host = std::make_unique<TestHost>();
        m_host->ShowAndActivate();
        // Something else to hold the focus while a combo button should not have it.
        m_other = new QWidget(m_host.get());
        m_other->setFocusPolicy(Qt::StrongFocus);
        // Clear of the controls at (10, 10) and (10, 40): Grab renders an area of the host, so an
        // overlapping sibling would show in the image.
        m_other->setGeometry(250, 250, 10, 10);
        m_other->show();
    }
    std::unique_ptr<TestHost> m_host;
    // Owned by m_host as its child widget and deleted with it.
    QWidget* m_other = nullptr;
};

// Geometry of a 120 x 24 combo button: frame inset 2, arrow at (102, 2), focus fill S = (2, 2)-(102, 19),
// sample rectangle (4, 4, 96, 13) whose frame runs on x 4 and 100, y 4 and 17; the line row is 11.
struct ComboCase
{
    const char* Name;
    int Mode;
    std::function<void(CFontstyle&)> Setup;
    bool Focus;
    // With a caption this pixel is not compared, as a letter may cover it; the colour then serves
    // only as the background for counting ink.
    QRgb Inside;  // at (50, 8), inside the sample
    // 0 skips the check, for the dotted frame whose pixel may be on or off. Black is 0xFF000000,
    // not 0, and so is still checked.
    QRgb Frame;   // at (4, 8), the sample's left frame
    bool Caption; // the caption's ink shows
};

TEST_F(ComboAndLabelTest, ComboButtonSampleModes)
{
    const auto blended = [](COLORREF c, int alpha, QRgb under)
    {
        // Adding 127 rounds the division by 255 to the nearest value. Blue (0, 0, 255) at alpha
        // 127 over white gives red (0 + 255 * 128 + 127) / 255 = 128, so the result is (128, 128,
        // 255).
        const auto mix = [&](int top, int bottom)
        { return (top * alpha + bottom * (255 - alpha) + 127) / 255; };
        return Rgb(mix(GetRValue(c), qRed(under)), mix(GetGValue(c), qGreen(under)),
                   mix(GetBValue(c), qBlue(under)));
    };
    const COLORREF shadow = RGB(0, 0, 255);
    const ComboCase cases[] = {
        {"fill none", SAMPLE_FILL, [](CFontstyle& s) { s.FillType = -1; }, false, White, White, true},
        {"fill none focused", SAMPLE_FILL, [](CFontstyle& s) { s.FillType = -1; }, true, White, 0, true},
        {"fill solid", SAMPLE_FILL,
         [](CFontstyle& s)
         {
             s.FillType = 1;
             s.FillColor = RGB(200, 20, 20);
             s.FillTransparency = 0;
         },
         false, Rgb(200, 20, 20), Black, false},
        {"fill solid focused", SAMPLE_FILL,
         [](CFontstyle& s)
         {
             s.FillType = 1;
             s.FillColor = RGB(200, 20, 20);
             s.FillTransparency = 0;
         },
         true, Rgb(200, 20, 20), Black, false},
        {"line colour, no line", SAMPLE_LINECOLOR, [](CFontstyle& s) { s.LineStyle = 5; }, false, White,
         White, true},
        {"line colour", SAMPLE_LINECOLOR,
         [](CFontstyle& s)
         {
             s.LineStyle = 0;
             s.LineColor = RGB(20, 160, 20);
         },
         false, Rgb(20, 160, 20), Black, false},
        {"line colour focused", SAMPLE_LINECOLOR,
         [](CFontstyle& s)
         {
             // Styles 0 and 3 both fill the sample with the plain line colour in this mode; style
             // 5 brings the caption instead.
             s.LineStyle = 3;
             s.LineColor = RGB(20, 160, 20);
         },
         true, Rgb(20, 160, 20), Black, false},
        {"no line focused", SAMPLE_LINECOLOR, [](CFontstyle& s) { s.LineStyle = 5; }, true, White, 0, true},
        {"shadow semi-transparent", SAMPLE_SHADOW,
         [&](CFontstyle& s)
         {
             s.ShadowType = 1;
             // Transparency runs against alpha: 128 gives 255 - 128 = 127, the alpha passed to
             // blended.
             s.ShadowTransparency = 128;
             s.ShadowColor = shadow;
         },
         false, blended(shadow, 127, White), Black, false},
        {"shadow semi-transparent focused", SAMPLE_SHADOW,
         [&](CFontstyle& s)
         {
             s.ShadowType = 1;
             s.ShadowTransparency = 128;
             s.ShadowColor = shadow;
         },
         true, blended(shadow, 127, FocusBlue), Black, false},
        {"shadow opaque", SAMPLE_SHADOW,
         [&](CFontstyle& s)
         {
             s.ShadowType = 1;
             s.ShadowTransparency = 0;
             s.ShadowColor = shadow;
         },
         false, RgbOf(shadow), Black, false},
        {"no shadow", SAMPLE_SHADOW, [](CFontstyle& s) { s.ShadowType = 0; }, false, White, White, true},
        {"fill colour", SAMPLE_FILLCOLOR, [](CFontstyle& s) { s.FillColor = RGB(1, 2, 3); }, false,
         Rgb(1, 2, 3), Black, false},
        {"second colour", SAMPLE_FILLCOLOR2, [](CFontstyle& s) { s.FillColor2 = RGB(4, 5, 6); }, true,
         Rgb(4, 5, 6), Black, false},
        {"pattern foreground", SAMPLE_HATCHFORE, [](CFontstyle& s) { s.HatchForeColor = RGB(7, 8, 9); },
         false, Rgb(7, 8, 9), Black, false},
        {"pattern background", SAMPLE_HATCHBACK, [](CFontstyle& s) { s.HatchBackColor = RGB(10, 11, 12); },
         false, Rgb(10, 11, 12), Black, false},
    };
    for (const ComboCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        auto* button = new CComboButton(m_host.get());
        button->setGeometry(10, 10, 120, 24);
        button->show();
        CFontstyle style;
        c.Setup(style);
        button->SetSample(c.Mode, style, CString("无填充颜色"));
        if (!c.Focus)
            m_other->setFocus();
        // The colours below depend on the focus, so the test ends here if it did not land as the
        // row asks.
        ASSERT_EQ(button->hasFocus(), c.Focus);
        const QImage image = Grab(button);
        EXPECT_EQ(button->Focused, c.Focus ? 1 : 0);
        EXPECT_EQ(button->ActiveLook, c.Focus ? 1 : 0);
        EXPECT_EQ(At(image, 0, 0), Hex(Rgb(127, 157, 185)));
        EXPECT_EQ(At(image, 1, 1), Hex(White));
        // (3, 3) lies between the corner of the focus fill and the sample, and x 101 is the last
        // column before the arrow, so both show what is painted behind the sample.
        EXPECT_EQ(At(image, 3, 3), Hex(c.Focus ? FocusBlue : White));
        EXPECT_EQ(At(image, 101, 10), Hex(c.Focus ? FocusBlue : White));
        EXPECT_EQ(At(image, 102, 20), Hex(White)); // below the focus fill and the sample
        // The arrow bitmap: 322 while focused, else 321.
        const QImage arrow = DropDownArrowBitmap(c.Focus ? IDB_DROPDOWN_ARROW_ACTIVE : IDB_DROPDOWN_ARROW);
        EXPECT_EQ(image.copy(104, 2, 14, 18).convertToFormat(QImage::Format_RGB32),
                  arrow.convertToFormat(QImage::Format_RGB32));

        if (!c.Caption)
        {
            EXPECT_EQ(At(image, 50, 8), Hex(c.Inside));
        }
        if (c.Frame)
        {
            EXPECT_EQ(At(image, 4, 8), Hex(c.Frame));
        }
        // Counts the pixels more than 60 away from the background in some channel, over 12 rows of
        // 95 pixels. More than 10 of these 1140 mean a caption; a plain fill must stay at or below
        // that.
        int ink = 0;
        for (int y = 5; y < 17; ++y)
            for (int x = 5; x < 100; ++x)
                ink += !Near(image.pixel(x, y), c.Inside, 60);
        EXPECT_EQ(ink > 10, c.Caption);
        if (c.Caption)
        {
            // The empty look: white, framed with a dotted line only while focused.
            EXPECT_EQ(At(image, 6, 6), Hex(White));
            // The left frame has 14 pixels, y 4 to 17. With the focus at least 4 must be black and
            // 4 not, which neither a solid nor a missing frame can meet.
            int dots = 0, gaps = 0;
            for (int y = 4; y <= 17; ++y)
                (image.pixel(4, y) | 0xFF000000u) == Black ? ++dots : ++gaps;
            if (c.Focus)
            {
                EXPECT_GT(dots, 3);
                EXPECT_GT(gaps, 3);
            }
            else
                EXPECT_EQ(dots, 0);
        }
        // The next button takes the same place on the host, so this one must not stay behind as a
        // sibling.
        delete button;
    }
}

TEST_F(ComboAndLabelTest, ComboButtonLineSamples)
{
    struct Case
    {
        const char* Name;
        int LineStyle;
        bool Focus;
        // Style 5 is drawn in light grey with or without the focus; the other styles here are
        // black, or white on the focus fill.
        QRgb Line;
        QRgb Under;
        bool Dotted;
    } cases[] = {
        {"no line", 5, false, Rgb(192, 192, 192), White, false},
        {"no line focused", 5, true, Rgb(192, 192, 192), FocusBlue, false},
        {"solid", 0, false, Black, White, false},
        {"solid focused", 0, true, White, FocusBlue, false},
        {"dotted focused", 2, true, White, FocusBlue, true},
        {"dash", 1, false, Black, White, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        auto* button = new CComboButton(m_host.get());
        button->setGeometry(10, 10, 120, 24);
        button->show();
        CFontstyle style;
        style.LineStyle = c.LineStyle;
        button->SetSample(SAMPLE_DASH, style, CString());
        if (!c.Focus)
            m_other->setFocus();
        const QImage image = Grab(button);
        // The line runs from x 6 to 98 over rows 10 to 12; the sample is not filled in this mode.
        EXPECT_EQ(At(image, 6, 11), Hex(c.Line));
        EXPECT_EQ(At(image, 5, 11), Hex(c.Under));
        EXPECT_EQ(At(image, 99, 11), Hex(c.Under));
        // Row 8 is above the line, so it shows the background even at the middle of the button.
        EXPECT_EQ(At(image, 50, 8), Hex(c.Under));
        // x 6 to 98 makes 93 pixels. A sum of 93 means that each is exactly the line or the
        // background colour, with no blended ones between; a background pixel among them is a gap
        // in the line.
        int line = 0, under = 0;
        for (int x = 6; x < 99; ++x)
        {
            const QRgb p = image.pixel(x, 11) | 0xFF000000u;
            line += p == c.Line;
            under += p == c.Under;
        }
        EXPECT_EQ(line + under, 93);
        EXPECT_EQ(under > 0, c.Dotted);
        delete button;
    }
}

TEST_F(ComboAndLabelTest, SetSampleKeepsAPrivateCopyAndTakesTheFocus)
{
    auto* button = new CComboButton(m_host.get());
    button->setGeometry(10, 10, 120, 24);
    button->show();
    // The focus starts elsewhere, so hasFocus below shows that SetSample moved it.
    m_other->setFocus();
    CFontstyle style;
    style.FillColor = RGB(9, 9, 9);
    button->SetSample(SAMPLE_FILLCOLOR, style, CString("无"));
    // Changed after the call: a button that only referred to the caller's style would now hold and
    // paint 99 instead of 9.
    style.FillColor = RGB(99, 99, 99);
    EXPECT_TRUE(button->hasFocus());
    EXPECT_EQ(button->Style.FillColor, RGB(9, 9, 9));
    EXPECT_EQ(At(Grab(button), 50, 8), Hex(Rgb(9, 9, 9)));
}

TEST_F(ComboAndLabelTest, LabelPlainAndRounded)
{
    auto* label = new CTStatic(m_host.get());
    label->setGeometry(10, 10, 80, 20);
    label->FillColor = RGB(230, 240, 200);
    label->show();
    // Without Rounded there is no frame, so the corner and the top edge both carry the fill
    // colour.
    QImage image = Grab(label);
    EXPECT_EQ(At(image, 0, 0), Hex(Rgb(230, 240, 200)));
    EXPECT_EQ(At(image, 40, 0), Hex(Rgb(230, 240, 200)));

    label->Rounded = 1;
    label->FrameColor = RGB(100, 0, 0);
    // Grabbing paints the label afresh, so the fields set directly need no update call. The edge
    // points checked are the middles of the four sides of 80 x 20, away from the rounded corners.
    image = Grab(label);
    EXPECT_EQ(At(image, 40, 0), Hex(Rgb(100, 0, 0)));
    EXPECT_EQ(At(image, 0, 10), Hex(Rgb(100, 0, 0)));
    EXPECT_EQ(At(image, 79, 10), Hex(Rgb(100, 0, 0)));
    EXPECT_EQ(At(image, 40, 19), Hex(Rgb(100, 0, 0)));
    EXPECT_EQ(At(image, 40, 10), Hex(Rgb(230, 240, 200)));
    EXPECT_EQ(At(image, 0, 0), Hex(TestHost::Background)); // the rounded corner
}

TEST_F(ComboAndLabelTest, LabelTakesTheWindowTextBackAfterAnEmptyText)
{
    const auto make = [&](const QString& windowText)
    {
        auto* label = new CTStatic(m_host.get());
        label->setGeometry(10, 40, 80, 20);
        // Only the window text is set here. No SetText precedes the first grab, and Text is
        // expected to equal the window text after it.
        label->setText(windowText);
        label->TextColor = RGB(0, 0, 200);
        label->show();
        return label;
    };
    CTStatic* label = make(QStringLiteral(u"日期"));
    const QImage windowText = Grab(label);
    EXPECT_EQ(label->Text, CString("日期"));

    label->SetText(CString("月份名称"), DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    const QImage own = Grab(label);
    EXPECT_NE(own, windowText);
    // Text in (0, 0, 200) passes both limits, while a white or grey pixel fails because its red is
    // as high as its blue.
    int blue = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x)
            blue += qBlue(own.pixel(x, y)) > 150 && qRed(own.pixel(x, y)) < 100;
    EXPECT_GT(blue, 5);

    // The empty text hands the label back to its window text. The image must equal the first one
    // pixel for pixel, so nothing of the centred text may remain.
    label->SetText(CString(), DT_SINGLELINE | DT_VCENTER);
    EXPECT_EQ(Grab(label), windowText);
    EXPECT_EQ(label->Text, CString("日期"));
}
} // namespace
