// The ribbon's calendar setup command with the real dialog run modally on the frame: OK rebuilds the
// focused calendar from the groups the dialog flagged, Cancel and a run without a calendar leave no flag,
// reset rebuilds with the defaults.

#include "Calendar/shell/CMainFrameCalendarSetup.h"
#include "Calendar/shell/dialogs/CCalendarSetupDlg.h"
#include "platform/system/RecordingMessageBox.h"
#include "tests/Calendar/settings/RaisedCalendarFlags.h"
#include "tests/Calendar/shell/MainFrameTestSupport.h"

#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace
{

// Drives the calendar setup dialog through its own widgets and checks what reaches the placed
// calendar. Each test starts from one selected calendar and then calls Run, whose queued callback
// works the dialog from inside its modal loop. Afterwards the tests compare the shared parameters
// in theEnvParam, the calendar's own copies and the change flags, since a value may reach the
// first without the second. theEnvParam outlives a single test, so its calendar defaults and flags
// are put back on both setup and teardown.
class CalendarSetupCommandTest : public MainFrameTest
{
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        theEnvParam.SetCalendarDefaults();
        // Set after the defaults, which could otherwise replace it. The fixed month keeps the
        // title predictable, and the reset test expects month 5 to survive.
        theEnvParam.CalendarParams.Year = 2027;
        theEnvParam.CalendarParams.Month = 5;
        Calendar = AddElement(std::make_unique<CCalendarImage>());
        Calendar->BuildContent(TRUE);
        Select({0}, 0);
        // Cleared last, so that a flag raised by the steps above cannot be mistaken for one left
        // by the command.
        theEnvParam.CalendarChanges.SetAll(0);
    }
    void TearDown() override
    {
        MainFrameTest::TearDown();
        theEnvParam.SetCalendarDefaults();
        theEnvParam.CalendarChanges.SetAll(0);
    }

    // Runs the command; the actions work the dialog once it is up and must end it.
    void Run(const std::function<void(CCalendarSetupDlg&)>& actions, bool throughRibbon = true)
    {
        // A failed ASSERT inside the callback returns from the callback only. The flag then stays
        // false and the check at the end of Run still fails the test.
        bool ran = false;
        // Queued before the command starts, because the command blocks until the dialog closes;
        // the timer fires in the dialog's event loop.
        QTimer::singleShot(0, &Frame(),
                           [&]
                           {
                               CCalendarSetupDlg* dialog = CalendarSetupDialog(Frame());
                               ASSERT_NE(dialog, nullptr);
                               QApplication::setActiveWindow(dialog);
                               ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
                               actions(*dialog);
                               ran = true;
                               // If the actions leave the dialog open, the modal loop would go on
                               // and the command would not return.
                               if (dialog->isVisible())
                                   dialog->reject();
                           });
        // The direct call serves the case without a calendar, where the ribbon command is
        // disabled.
        if (throughRibbon)
            EXPECT_TRUE(Frame().ExecuteCommand(IDC_CALENDARSETUP));
        else
            OnCalendarSetup(Frame());
        EXPECT_TRUE(ran);
    }
    static void TypeAndTab(QLineEdit& edit, const char* text)
    {
        edit.setFocus();
        edit.selectAll();
        QTest::keyClicks(&edit, QString::fromLatin1(text));
        // Tab moves the focus away, which ends the edit as a user would.
        QTest::keyClick(&edit, Qt::Key_Tab);
    }

    // Borrowed: ownership went to AddElement.
    CCalendarImage* Calendar = nullptr;
};

} // namespace

TEST_F(CalendarSetupCommandTest, OkRebuildsTheFocusedCalendarFromTheFlaggedGroupsOnly)
{
    // A grid width written without its flag must not reach the calendar.
    theEnvParam.CalendarParams.GridWidth = 7;
    // The calendar was built before the 7 was written, so this is still the earlier width.
    const int gridWidth = Calendar->GridWidth;
    const CString title = Calendar->Items[0]->Text;
    // Marker values: picking a colour in the dialog must not spill into the current drawing style.
    theEnvParam.CurrentStyle->FillColor = RGB(5, 6, 7);
    theEnvParam.FillChanged = 0;
    Run(
        [&](CCalendarSetupDlg& dialog)
        {
            TypeAndTab(dialog.Edits[0], "77");
            QTest::mouseClick(&dialog.BoldButtons[0], Qt::LeftButton);
            dialog.ChoiceCombos[1].setCurrentIndex(2);
            // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the
            // signal is sent by hand.
            emit dialog.ChoiceCombos[1].activated(2);
            QTest::mouseClick(&dialog.SampleButtons[2], Qt::LeftButton);
            QTest::mouseClick(&dialog.ColorMenus[2]->StandardButtons[3], Qt::LeftButton);
            QTest::mouseClick(&dialog.OkButton, Qt::LeftButton);
        });
    EXPECT_FLOAT_EQ(Calendar->TitleHeight, 77.0f);
    EXPECT_EQ(Calendar->Bold[0], 1);
    EXPECT_EQ(Calendar->MonthNameStyle, 2);
    EXPECT_NE(Calendar->Items[0]->Text, title) << "the title shows the Chinese month name";
    EXPECT_EQ(Calendar->GridWidth, gridWidth);
    EXPECT_TRUE(RaisedFlags().empty());
    EXPECT_EQ(m_canvas.UndoIndex, 1) << "the rebuild can be undone";
    EXPECT_EQ(theEnvParam.CurrentStyle->FillColor, RGB(5, 6, 7));
    EXPECT_EQ(theEnvParam.FillChanged, 0);
    EXPECT_EQ(theEnvParam.StyleChanged, 0);
    EXPECT_EQ(theEnvParam.CalendarParams.DateColor, theEnvParam.StandardColors[3]);
}

TEST_F(CalendarSetupCommandTest, CancelKeepsTheValuesWithoutFlagsOrRebuild)
{
    const float height = Calendar->TitleHeight;
    Run(
        [&](CCalendarSetupDlg& dialog)
        {
            TypeAndTab(dialog.Edits[0], "77");
            QTest::mouseClick(&dialog.BoldButtons[1], Qt::LeftButton);
            QTest::mouseClick(&dialog.ItalicButtons[2], Qt::LeftButton);
            QTest::mouseClick(&dialog.CancelButton, Qt::LeftButton);
        });
    // Edits go straight into the parameters and Cancel does not roll them back: the parameter
    // reads 77 while the calendar keeps its height.
    EXPECT_FLOAT_EQ(theEnvParam.CalendarParams.TitleHeight, 77.0f);
    EXPECT_EQ(theEnvParam.CalendarParams.Bold[1], 1);
    EXPECT_FLOAT_EQ(Calendar->TitleHeight, height);
    EXPECT_EQ(Calendar->Bold[1], 0);
    EXPECT_TRUE(RaisedFlags().empty()) << "bold and italic flags included";
    EXPECT_EQ(m_canvas.UndoIndex, 0);
}

TEST_F(CalendarSetupCommandTest, ResetWithYesRebuildsWithTheDefaults)
{
    RecordingMessageBox boxes;
    theEnvParam.CalendarParams.TitleHeight = 90.0f;
    theEnvParam.CalendarParams.GridWidth = 5;
    Calendar->BuildContent(TRUE);
    // Proves that the start differs from the default of 40; otherwise the height check after the
    // reset would show nothing.
    ASSERT_FLOAT_EQ(Calendar->TitleHeight, 90.0f);
    // Queued beforehand, because the question appears while Run is blocked in the dialog.
    boxes.Answer({IDYES});
    Run([&](CCalendarSetupDlg& dialog) { QTest::mouseClick(&dialog.ResetButton, Qt::LeftButton); });
    EXPECT_EQ(boxes.Texts().size(), 1u);
    EXPECT_FLOAT_EQ(Calendar->TitleHeight, 40.0f);
    EXPECT_EQ(Calendar->GridWidth, 1);
    EXPECT_EQ(Calendar->Month, 5);
    EXPECT_TRUE(RaisedFlags().empty());
}

TEST_F(CalendarSetupCommandTest, OkWithoutACalendarLeavesNoFlag)
{
    Select({}, -1);
    Run(
        [&](CCalendarSetupDlg& dialog)
        {
            // This edit holds the grid width, as the check for 3 below shows.
            TypeAndTab(dialog.Edits[4], "3");
            QTest::mouseClick(&dialog.OkButton, Qt::LeftButton);
        },
        false);
    EXPECT_EQ(theEnvParam.CalendarParams.GridWidth, 3);
    EXPECT_TRUE(RaisedFlags().empty());
    EXPECT_EQ(m_canvas.UndoIndex, 0);
    // The command is offered only with a calendar as focus object.
    EXPECT_FALSE(Probe(IDC_CALENDARSETUP).EnabledSet().value_or(true));
}
