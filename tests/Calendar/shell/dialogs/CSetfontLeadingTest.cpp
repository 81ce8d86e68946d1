// The spacing dialog through its real lists and edits: the presets selected at opening, a preset
// writing its value, the custom items moving the focus, the range check at OK, and Cancel.

#include "Calendar/shell/dialogs/CSetfontLeading.h"
#include "Calendar/shell/dialogs/DialogLayout.h"
#include "DialogsTestSupport.h"
#include "platform/system/RecordingMessageBox.h"

namespace
{
// Shows the real spacing dialog on values seeded in theEnvParam, drives its lists, edits and
// buttons, and checks the widgets and the stored values afterwards. SetUp seeds the environment
// before a test calls Open, because the dialog picks its presets from it while opening. The
// choices of an accepted dialog reach theEnvParam through ApplySpacing, which the preset test
// calls itself. A last test, without the fixture, checks the range messages and the conversion of
// dialog units to pixels.
class CSetfontLeadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application must exist before the first widget is built. ResetStyleState installs a
        // new CurrentStyle, so a CharSpacing set before it would be lost.
        TestApp();
        ResetStyleState();
        theEnvParam.CurrentStyle->CharSpacing = 100;
        theEnvParam.CurrentLineSpacing = 100;
        theEnvParam.CurrentMarginStart = 50;
        theEnvParam.CurrentMarginEnd = 200;
        theEnvParam.SpacingChanged = 0;
    }
    void Open()
    {
        Dialog = std::make_unique<CSetfontLeading>();
        Dialog->OnInitDialog();
        Dialog->show();
        // An edit can only hold the focus in the active window, and the waits on hasFocus depend
        // on that.
        QApplication::setActiveWindow(Dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get()));
    }
    std::unique_ptr<CSetfontLeading> Dialog;
};
} // namespace

TEST_F(CSetfontLeadingTest, OpeningSelectsThePresetOfEachValue)
{
    struct Case
    {
        int topGap;
        const char* item;
    } cases[] = {{200, "较大"}, {150, "自定义"}, {20, "很小"}, {300, "很大"}};
    for (const Case& c : cases)
    {
        // The value goes in before Open. 150 matches no preset, so the list shows the custom item
        // while the edit still holds 150.
        theEnvParam.CurrentMarginEnd = c.topGap;
        Open();
        EXPECT_EQ(Dialog->TopGapCombo.currentText(), ToQString(CString(c.item))) << c.topGap;
        EXPECT_EQ(Dialog->Edits[3].text(), QString::number(c.topGap));
    }
    EXPECT_EQ(Dialog->CharSpacingCombo.currentText(), ToQString(CString("常规")));
    EXPECT_EQ(Dialog->LineSpacingCombo.currentText(), ToQString(CString("单倍行距")));
    EXPECT_EQ(Dialog->SideGapCombo.currentText(), ToQString(CString("较小")));
}

TEST_F(CSetfontLeadingTest, PresetsWriteTheirValueAndCustomItemsMoveTheFocus)
{
    Open();
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the test
    // emits it to run the preset's handler.
    Dialog->LineSpacingCombo.setCurrentIndex(1);
    emit Dialog->LineSpacingCombo.activated(1);
    EXPECT_EQ(Dialog->Edits[1].text(), QStringLiteral("150"));
    EXPECT_EQ(Dialog->LineSpacingCombo.currentText(), ToQString(CString("1.5倍行距")));

    // The focus starts elsewhere, so finding it in Edits[1] later shows that the custom item moved
    // it.
    Dialog->CancelButton.setFocus();
    Dialog->LineSpacingCombo.setCurrentIndex(3);
    emit Dialog->LineSpacingCombo.activated(3);
    EXPECT_EQ(Dialog->Edits[1].text(), QStringLiteral("150"));
    EXPECT_TRUE(WaitUntil([&] { return Dialog->Edits[1].hasFocus(); }));

    QTest::mouseClick(&Dialog->OkButton, Qt::LeftButton);
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    ApplySpacing(*Dialog);
    EXPECT_EQ(theEnvParam.CurrentLineSpacing, 150);
    EXPECT_EQ(theEnvParam.CurrentStyle->CharSpacing, 100);
    EXPECT_EQ(theEnvParam.CurrentMarginEnd, 200);
    EXPECT_EQ(theEnvParam.SpacingChanged, 1);
}

TEST_F(CSetfontLeadingTest, OkRefusesAValueOutOfRange)
{
    RecordingMessageBox boxes;
    Open();
    struct Case
    {
        int edit;
        const char* typed;
        const char* message;
    } cases[] = {{2, "5", "请输入10到500之间的整数。"},
                 {3, "501", "请输入10到500之间的整数。"},
                 {0, "1001", "请输入-1000到1000之间的整数。"}};
    for (const Case& c : cases)
    {
        boxes.Clear();
        // The old text goes back at the end of the round, so that one edit at a time is out of
        // range and the last OK can succeed.
        const QString kept = Dialog->Edits[c.edit].text();
        Dialog->Edits[c.edit].setText(QString::fromLatin1(c.typed));
        QTest::mouseClick(&Dialog->OkButton, Qt::LeftButton);
        EXPECT_TRUE(Dialog->isVisible()) << c.typed;
        ASSERT_EQ(boxes.Texts().size(), 1u) << c.typed;
        EXPECT_EQ(ToQString(boxes.Texts()[0]), ToQString(CString(c.message)));
        EXPECT_TRUE(WaitUntil([&] { return Dialog->Edits[c.edit].hasFocus(); })) << c.typed;
        Dialog->Edits[c.edit].setText(kept);
    }
    boxes.Clear();
    QTest::mouseClick(&Dialog->OkButton, Qt::LeftButton);
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(CSetfontLeadingTest, CancelChangesNothing)
{
    Open();
    // 300 would be an acceptable value, so it is Cancel and not the range check that keeps it out.
    Dialog->Edits[0].setText(QStringLiteral("300"));
    QTest::mouseClick(&Dialog->CancelButton, Qt::LeftButton);
    EXPECT_EQ(Dialog->result(), QDialog::Rejected);
    EXPECT_EQ(theEnvParam.CurrentStyle->CharSpacing, 100);
    EXPECT_EQ(theEnvParam.SpacingChanged, 0);
    EXPECT_EQ(theEnvParam.StyleChanged, 0);
}

TEST(DialogLayoutTest, RangeTextsAndDialogUnits)
{
    EXPECT_EQ(ToQString(IntegerRangeText(0, 100)), ToQString(CString("请输入0到100之间的整数。")));
    EXPECT_EQ(ToQString(NumberRangeText(0.5, 10)), ToQString(CString("请输入0.5到10之间的数值。")));
    TestApp();
    const QFont font = DialogFont(10);
    const QSize base = DialogBaseUnits(font);
    const QRect rect = DialogUnitsToPixels(font, 8, 16, 40, 24);
    EXPECT_EQ(rect.x(), 8 * base.width() / 4);
    EXPECT_EQ(rect.y(), 16 * base.height() / 8);
    // Edges are converted from summed units: 8 + 40 = 48 across, 16 + 24 = 40 down. With base
    // units of 7 by 16 the right edge is 48 * 7 / 4 = 84. QRect::right() is the last pixel inside,
    // hence the + 1.
    EXPECT_EQ(rect.right() + 1, 48 * base.width() / 4);
    EXPECT_EQ(rect.bottom() + 1, 40 * base.height() / 8);
}
