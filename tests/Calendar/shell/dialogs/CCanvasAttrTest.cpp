// The canvas attribute dialog through its real edits, unit buttons and OK: the conversions between
// millimetres and whole pixels, what a unit switch checks, the ranges checked at OK in the unit shown,
// and millimetres handed back from pixels.

#include "Calendar/shell/dialogs/CCanvasAttr.h"
#include "Calendar/shell/dialogs/DialogLayout.h"
#include "DialogsTestSupport.h"
#include "platform/core/CString.h"
#include "platform/system/RecordingMessageBox.h"

namespace
{
// Drives one dialog per Open call through simulated clicks and keys, then reads its public members
// back. Index 0 of Edits is the width, 1 the height and 2 the resolution in every test here. Open
// must run before any other helper, since they all dereference Dialog.
class CCanvasAttrTest : public ::testing::Test
{
protected:
    void SetUp() override { TestApp(); }
    void Open(float width, float height, float resolution)
    {
        // Assigning a new dialog destroys the one before it, so a test can call Open in a loop and
        // start each case fresh. The three values must be set before OnInitDialog, which puts them
        // into the edits.
        Dialog = std::make_unique<CCanvasAttr>();
        Dialog->Width = width;
        Dialog->Height = height;
        Dialog->Resolution = resolution;
        Dialog->OnInitDialog();
        Dialog->show();
        // An edit reports hasFocus only while its window is the active one, so the focus checks
        // depend on this.
        QApplication::setActiveWindow(Dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get()));
    }
    // A click on the button's circle, where a user clicks it.
    static void ClickUnit(QRadioButton& button)
    {
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(6, button.height() / 2));
    }
    void ClickMillimetres() { ClickUnit(Dialog->MillimetreButton); }
    void ClickPixels() { ClickUnit(Dialog->PixelButton); }
    void Type(int edit, const char* text)
    {
        // Select and delete first, so that the new text replaces the old and an empty string
        // leaves the edit empty.
        Dialog->Edits[edit].selectAll();
        QTest::keyClick(&Dialog->Edits[edit], Qt::Key_Delete);
        QTest::keyClicks(&Dialog->Edits[edit], QString::fromLatin1(text));
    }
    double Shown(int edit)
    {
        // Text that is no number fails the test and prints itself; the caller then goes on with 0.
        bool ok = false;
        const double value = Dialog->Edits[edit].text().toDouble(&ok);
        EXPECT_TRUE(ok) << Dialog->Edits[edit].text().toStdString();
        return value;
    }
    QString Text(int edit) { return Dialog->Edits[edit].text(); }
    void ExpectUnit(int unit)
    {
        // The stored unit and both radio buttons have to agree, as a click changes the button by
        // itself, whatever the dialog decides.
        EXPECT_EQ(Dialog->Unit, unit);
        EXPECT_EQ(Dialog->MillimetreButton.isChecked(), unit == CCanvasAttr::UNIT_MILLIMETRES);
        EXPECT_EQ(Dialog->PixelButton.isChecked(), unit == CCanvasAttr::UNIT_PIXELS);
    }

    // Declared before Dialog and so destroyed after it: the recorder outlives the dialog under
    // test.
    RecordingMessageBox Boxes;
    // Held by pointer because a widget can only be constructed once a QApplication exists, and
    // SetUp runs after the fixture's constructor.
    std::unique_ptr<CCanvasAttr> Dialog;
};

QString Refusal(double low, double high)
{
    return ToQString(NumberRangeText(low, high));
}
} // namespace

TEST_F(CCanvasAttrTest, OpensInMillimetresWithTheCallersValues)
{
    Open(290.0f, 210.0f, 300.0f);
    EXPECT_EQ(Dialog->windowTitle(), ToQString(CString("画布属性设置")));
    EXPECT_EQ(Text(0), QStringLiteral("290"));
    EXPECT_EQ(Text(1), QStringLiteral("210"));
    EXPECT_EQ(Text(2), QStringLiteral("300"));
    ExpectUnit(CCanvasAttr::UNIT_MILLIMETRES);
    EXPECT_EQ(Dialog->UnitBox.title(), ToQString(CString("单位")));
    EXPECT_EQ(Dialog->MillimetreButton.text(), ToQString(CString("毫米")));
    EXPECT_EQ(Dialog->PixelButton.text(), ToQString(CString("像素")));
}

TEST_F(CCanvasAttrTest, UnitSwitchesConvertTheSize)
{
    Open(290.0f, 210.0f, 300.0f);
    // "毫米" while millimetres are shown changes nothing.
    ClickMillimetres();
    EXPECT_EQ(Text(0), QStringLiteral("290"));
    ExpectUnit(CCanvasAttr::UNIT_MILLIMETRES);

    ClickPixels();
    ExpectUnit(CCanvasAttr::UNIT_PIXELS);
    // 290 / 25.4 * 300 is 3425.2 and 210 / 25.4 * 300 is 2480.3; the fraction is dropped.
    EXPECT_EQ(Text(0), QStringLiteral("3425"));
    EXPECT_EQ(Text(1), QStringLiteral("2480"));
    EXPECT_EQ(Text(2), QStringLiteral("300"));
    ClickPixels();
    EXPECT_EQ(Text(0), QStringLiteral("3425"));
    ExpectUnit(CCanvasAttr::UNIT_PIXELS);

    // The pixel step truncated: back in millimetres the size is a little smaller than at the start.
    ClickMillimetres();
    ExpectUnit(CCanvasAttr::UNIT_MILLIMETRES);
    EXPECT_NEAR(Shown(0), 289.98, 0.005);
    EXPECT_NEAR(Shown(1), 209.97, 0.005);

    // The same pixels again, however often the user switches.
    for (int i = 0; i < 3; ++i)
    {
        // Truncating on each pass could lose a pixel every time: a displayed 289.98 mm gives
        // 3424.96, which would truncate to 3424. The count has to stay at 3425.
        ClickPixels();
        EXPECT_EQ(Text(0), QStringLiteral("3425"));
        EXPECT_EQ(Text(1), QStringLiteral("2480"));
        ClickMillimetres();
    }
    EXPECT_TRUE(Boxes.Texts().empty());
}

TEST_F(CCanvasAttrTest, ConversionUsesTheResolutionTyped)
{
    Open(254.0f, 25.4f, 300.0f);
    // The typed 100 has to count, not the 300 the dialog was opened with: 254 / 25.4 * 100 is 1000
    // pixels.
    Type(2, "100");
    ClickPixels();
    EXPECT_EQ(Text(0), QStringLiteral("1000"));
    EXPECT_EQ(Text(1), QStringLiteral("100"));
    Type(2, "200");
    Type(0, "1001");
    ClickMillimetres();
    // 1001 * 25.4 / 200 is 127.127, and the untouched 100 pixels of height become 12.7.
    EXPECT_EQ(Text(0), QStringLiteral("127.127"));
    EXPECT_EQ(Text(1), QStringLiteral("12.7"));
}

TEST_F(CCanvasAttrTest, OkInPixelsHandsBackMillimetres)
{
    // Opens at 100 mm so that the values expected below can only come from the typed pixels.
    Open(100.0f, 100.0f, 300.0f);
    ClickPixels();
    Type(0, "3425");
    Type(1, "2480");
    QTest::mouseClick(&Dialog->OkButton, Qt::LeftButton);
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_NEAR(Dialog->Width, 289.98, 0.005);
    EXPECT_NEAR(Dialog->Height, 209.97, 0.005);
    EXPECT_EQ(Dialog->Resolution, 300.0f);
    EXPECT_TRUE(Boxes.Texts().empty());
}

TEST_F(CCanvasAttrTest, OkChecksTheRangesInTheUnitShown)
{
    struct Case
    {
        bool pixels;
        int edit;
        const char* typed;
        double low, high;
    } cases[] = {
        {false, 0, "5", 10, 30000},    {true, 0, "5", 10, 30000},    {false, 2, "5000", 10, 3000},
        {true, 1, "30001", 10, 30000}, {false, 1, "abc", 10, 30000}, {false, 2, "9.5", 10, 3000},
        {false, 0, "nan", 10, 30000},  {true, 2, "", 10, 3000},
    };
    for (const Case& c : cases)
    {
        Open(290.0f, 210.0f, 300.0f);
        if (c.pixels)
            ClickPixels();
        // Cleared after the unit switch, so the single box counted below belongs to OK.
        Boxes.Clear();
        Type(c.edit, c.typed);
        QTest::mouseClick(&Dialog->OkButton, Qt::LeftButton);
        EXPECT_TRUE(Dialog->isVisible()) << c.typed;
        EXPECT_NE(Dialog->result(), QDialog::Accepted) << c.typed;
        ASSERT_EQ(Boxes.Texts().size(), 1u) << c.typed;
        EXPECT_EQ(ToQString(Boxes.Texts()[0]), Refusal(c.low, c.high)) << c.typed;
        EXPECT_TRUE(WaitUntil([&] { return Dialog->Edits[c.edit].hasFocus(); })) << c.typed;
        // The refused text is selected, ready to be typed over. In the empty case both sides are
        // empty.
        EXPECT_EQ(Dialog->Edits[c.edit].selectedText(), Dialog->Edits[c.edit].text()) << c.typed;
    }
}

TEST_F(CCanvasAttrTest, LimitsThemselvesAreAccepted)
{
    // 30000 mm at 3000 dpi is a page no one can render; the dialog takes it, export and printing cope.
    Open(30000.0f, 10.0f, 3000.0f);
    // Both ends are inclusive: width and resolution sit on their upper limits, height on its lower
    // one.
    QTest::mouseClick(&Dialog->OkButton, Qt::LeftButton);
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Dialog->Width, 30000.0f);
    EXPECT_EQ(Dialog->Height, 10.0f);
    EXPECT_EQ(Dialog->Resolution, 3000.0f);
    EXPECT_TRUE(Boxes.Texts().empty());
}

TEST_F(CCanvasAttrTest, SwitchChecksOnlyNumbersAndTheResolution)
{
    // A size out of range still converts, but it must be a finite number, and 1e999 overflows a
    // double. The resolution is held to its range because the conversion uses it. The limits
    // matter only in refused rows.
    struct Case
    {
        int edit;
        const char* typed;
        bool refused;
        double low, high;
    } cases[] = {
        {0, "5", false, 10, 30000},    {1, "50000", false, 10, 30000}, {0, "abc", true, 10, 30000},
        {1, "1e999", true, 10, 30000}, {2, "5000", true, 10, 3000},    {2, "x", true, 10, 3000},
    };
    for (const Case& c : cases)
    {
        Open(290.0f, 210.0f, 300.0f);
        Boxes.Clear();
        Type(c.edit, c.typed);
        ClickPixels();
        if (c.refused)
        {
            ASSERT_EQ(Boxes.Texts().size(), 1u) << c.typed;
            EXPECT_EQ(ToQString(Boxes.Texts()[0]), Refusal(c.low, c.high)) << c.typed;
            // Qt has already checked the pixel button by the time the switch is refused, so the
            // dialog has to set the millimetre button again and leave the typed text alone.
            ExpectUnit(CCanvasAttr::UNIT_MILLIMETRES);
            EXPECT_EQ(Text(c.edit), QString::fromLatin1(c.typed));
            EXPECT_TRUE(WaitUntil([&] { return Dialog->Edits[c.edit].hasFocus(); })) << c.typed;
        }
        else
        {
            EXPECT_TRUE(Boxes.Texts().empty()) << c.typed;
            ExpectUnit(CCanvasAttr::UNIT_PIXELS);
        }
    }
    // 5 mm at 300 dpi is 59 pixels; OK refuses it in pixels too.
    Open(5.0f, 210.0f, 300.0f);
    ClickPixels();
    EXPECT_EQ(Text(0), QStringLiteral("59"));
}

TEST_F(CCanvasAttrTest, SizeAbovePixelRangeSwitchesBackToMillimetres)
{
    Open(290.0f, 210.0f, 3000.0f);
    ClickPixels();
    // 290 / 25.4 * 3000 is 34251.97, so this tells truncation from rounding, which would give
    // 34252.
    EXPECT_EQ(Text(0), QStringLiteral("34251"));
    EXPECT_EQ(Text(1), QStringLiteral("24803"));
    // Too many pixels for OK...
    QTest::mouseClick(&Dialog->OkButton, Qt::LeftButton);
    ASSERT_EQ(Boxes.Texts().size(), 1u);
    EXPECT_EQ(ToQString(Boxes.Texts()[0]), Refusal(10, 30000));
    EXPECT_TRUE(Dialog->isVisible());
    // ...but the way back to millimetres stays open.
    Boxes.Clear();
    ClickMillimetres();
    EXPECT_TRUE(Boxes.Texts().empty());
    ExpectUnit(CCanvasAttr::UNIT_MILLIMETRES);
    // Truncation costs less than one pixel, and at 3000 dpi a pixel is about 0.0085 mm, within the
    // tolerance.
    EXPECT_NEAR(Shown(0), 290.0, 0.01);
    QTest::mouseClick(&Dialog->OkButton, Qt::LeftButton);
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_NEAR(Dialog->Width, 290.0, 0.01);
    EXPECT_NEAR(Dialog->Height, 210.0, 0.01);
}

TEST_F(CCanvasAttrTest, CancelEndsWithoutChecking)
{
    Open(290.0f, 210.0f, 300.0f);
    // Text that OK would refuse, so a check run on Cancel would show up as a box.
    Type(0, "abc");
    QTest::mouseClick(&Dialog->CancelButton, Qt::LeftButton);
    EXPECT_EQ(Dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_TRUE(Boxes.Texts().empty());
}

TEST_F(CCanvasAttrTest, MnemonicsReachTheEdits)
{
    Open(290.0f, 210.0f, 300.0f);
    // W comes last, when the focus is in edit 2, so reaching edit 0 takes a real move.
    const struct
    {
        Qt::Key key;
        int edit;
    } cases[] = {{Qt::Key_H, 1}, {Qt::Key_P, 2}, {Qt::Key_W, 0}};
    for (const auto& c : cases)
    {
        QTest::keyClick(Dialog.get(), c.key, Qt::AltModifier);
        EXPECT_TRUE(WaitUntil([&] { return Dialog->Edits[c.edit].hasFocus(); })) << c.edit;
    }
}
