// The calendar parameter dialog through its real controls: every handler as one table of control,
// action, field written and flags raised; the palettes of the sample buttons and their picks; the
// edits checked when their editing ends; reset; and the current style and its flags put back at the end.

#include "Calendar/shell/dialogs/CCalendarSetupDlg.h"
#include "Calendar/settings/DesignerView.h"
#include "Calendar/shell/dialogs/DialogMessages.h"
#include "DialogsTestSupport.h"
#include "platform/system/RecordingMessageBox.h"
#include "tests/Calendar/settings/RaisedCalendarFlags.h"

#include <QToolButton>

#include <algorithm>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{
// Stands in for the main view: the fill-effects request of a palette gets a gradient, as a confirmed
// fill-effects dialog writes it.
class FillEffectsView : public QObject, public DesignerView
{
public:
    // Shows that the palette's request arrived once and not repeatedly.
    int Requests = 0;

protected:
    bool event(QEvent* event) override
    {
        if (WindowMessageEvent::MessageOf(event) != WM_FILLEFFECTS)
            return QObject::event(event);
        ++Requests;
        // The answer goes into the shared current style, and StyleChanged = 1 marks it as
        // confirmed. The transparency of 35 is expected again in the date band's edit after the
        // pick.
        CFontstyle& style = *theEnvParam.CurrentStyle;
        style.FillType = 2;
        style.FillColor = RGB(9, 8, 7);
        style.FillColor2 = RGB(7, 8, 9);
        style.FillTransparency = 35;
        theEnvParam.StyleChanged = 1;
        return true;
    }
};

// Hands out a reference to the live settings, so a test that keeps it sees what the dialog writes
// later.
CalendarSettings& Params()
{
    return theEnvParam.CalendarParams;
}

// Turns a flag member into its position by pointer distance, the form in which RaisedFlags lists
// raised flags. The argument must be a member of theEnvParam.CalendarChanges itself; a copy would
// give a meaningless distance.
int FlagIndex(const int& flag)
{
    return int(&flag - &theEnvParam.CalendarChanges[0]);
}

// Takes expected Chinese texts through CString, the same conversion the dialog's own strings go
// through in these comparisons.
QString Text(const char* cp936)
{
    return ToQString(CString(cp936));
}

class CCalendarSetupDlgTest : public ::testing::Test
{
protected:
    // theEnvParam is global and outlives a test, so settings and flags are put into a known state
    // before a dialog reads them.
    void SetUp() override
    {
        TestApp();
        ResetStyleState();
        theEnvParam.SetCalendarDefaults();
        theEnvParam.CalendarChanges.SetAll(0);
    }
    // The dialog goes first, while the settings and the view it may refer to are still in place.
    // CurrentView is cleared because the views are local objects of the tests.
    void TearDown() override
    {
        Dialog.reset();
        theEnvParam.SetCalendarDefaults();
        theEnvParam.CalendarChanges.SetAll(0);
        theEnvParam.CurrentView = nullptr;
    }
    // Settings have to be prepared before this call, since OnInitDialog loads them into the
    // controls. An earlier dialog is destroyed when the new one takes its place.
    void Open()
    {
        Dialog = std::make_unique<CCalendarSetupDlg>();
        Dialog->OnInitDialog();
        Dialog->show();
        QApplication::setActiveWindow(Dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get()));
    }
    // Types into an edit that has the focus, as the user does, without ending the editing.
    void Type(QLineEdit& edit, const QString& text)
    {
        edit.setFocus();
        // Focus can arrive with a later event, and without it there would be no end of editing for
        // Leave to cause.
        ASSERT_TRUE(WaitUntil([&] { return edit.hasFocus(); }));
        edit.selectAll();
        // ASCII characters go in as ordinary key clicks. A character such as 第 has no key code of
        // its own, so it is sent as an unknown key that carries the text.
        for (const QChar c : text)
            if (c.unicode() < 128)
                QTest::keyClick(&edit, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Ends the editing by moving the focus on with Tab.
    void Leave(QLineEdit& edit) { QTest::keyClick(&edit, Qt::Key_Tab); }
    // setCurrentIndex does not emit activated, which Qt reserves for a user's choice, so the
    // signal is emitted by hand. The check on index catches the -1 that findText returns for an
    // item that isn't listed.
    void Choose(QComboBox& combo, int index)
    {
        ASSERT_GE(index, 0);
        combo.setCurrentIndex(index);
        emit combo.activated(index);
    }
    // Opens the palette of sample k and clicks one of its buttons; waits until the palette is gone.
    void Pick(int k, const std::function<CColorButton&(CColorMenu&)>& button)
    {
        // The palette comes into being with this click, which is why the caller passes a function
        // that selects the button and not the button itself.
        QTest::mouseClick(&Dialog->SampleButtons[k], Qt::LeftButton);
        QPointer<CColorMenu> menu = Dialog->ColorMenus[k];
        ASSERT_TRUE(menu);
        ASSERT_TRUE(menu->isVisible());
        QTest::mouseClick(&button(*menu), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return menu.isNull(); }));
    }
    std::unique_ptr<CCalendarSetupDlg> Dialog;
};
} // namespace

TEST_F(CCalendarSetupDlgTest, EveryHandlerWritesItsFieldAndRaisesItsFlags)
{
    using Field = std::function<QString()>;
    // The readers capture the settings field by reference and convert it when called, so a row
    // built before the dialog opens still reads the value its handler wrote.
    const auto number = [](const int& field) -> Field { return [&field] { return QString::number(field); }; };
    const auto real = [](const float& field) -> Field { return [&field] { return QString::number(field); }; };
    const auto text = [](const CString& field) -> Field { return [&field] { return ToQString(field); }; };
    CalendarSettings& p = Params();
    CalendarChangeFlags& f = theEnvParam.CalendarChanges;
    enum Action
    {
        ChooseItem, // pick the combo item whose text is Input
        ChooseIndex,
        TypeText,   // type Input into a size combo
        TypeAndTab, // type Input into an edit and move on with Tab
        Click
    };
    struct Case
    {
        // The control's dialog id, looked up with GetDlgItem after the dialog is open.
        int Id;
        Action Do;
        const char* Input;
        // Used by ChooseIndex rows alone.
        int Index;
        // Runs after the defaults are restored and before the dialog opens, so the controls
        // already show the value it sets.
        std::function<void()> Before;
        Field Read;
        // For control 1420 the stored value is not the item's index. TitleAlign 4 with item 2
        // gives 5, and 8 with item 0 gives 6: the choice moves within a group of three, 3 to 5 or
        // 6 to 8, and keeps the group.
        QString Expected;
        // The complete set, so a surplus flag fails as well as a missing one. Clicking 1145 while
        // Horizontal is 1 expects no flag, because nothing changes; with 0 it expects Geometry.
        // Control 1423 raises two flags.
        std::vector<int> Flags;
    };
    const auto none = [] {};
    // The fill transparencies live in the band fills, which a reset makes anew: read them late.
    const auto transparency = [](int band) -> Field
    {
        return [band]
        {
            // The pointers are fetched at the time of reading, in the order title, weekday, date
            // that the band number counts.
            CalendarSettings& s = Params();
            const CFontstyle* fills[3] = {s.TitleFill.get(), s.WeekdayFill.get(), s.DateFill.get()};
            return QString::number(fills[band]->FillTransparency);
        };
    };
    // The size combos keep the leading number of what is typed: "12pt" is stored as 12 and "abc"
    // as 0. Edit rows at a range's ends, such as 1 and 1000 for the heights or 0 and 100 for the
    // transparencies, show that the limits themselves are accepted.
    const std::vector<Case> cases = {
        {1022, ChooseItem, "黑体", 0, none, text(p.TitleFace), Text("黑体"), {FlagIndex(f.TitleFace)}},
        {1023, ChooseItem, "楷体", 0, none, text(p.WeekdayFace), Text("楷体"), {FlagIndex(f.WeekdayFace)}},
        {1024, ChooseItem, "宋体", 0, none, text(p.DateFace), Text("宋体"), {FlagIndex(f.DateFace)}},
        {1025, ChooseItem, "Arial", 0, none, text(p.LunarFace), u"Arial"_s, {FlagIndex(f.LunarFace)}},
        {1416, ChooseItem, "36", 0, none, number(p.TitleSize), u"36"_s, {FlagIndex(f.TitleSize)}},
        {1417, TypeText, "15", 0, none, number(p.WeekdaySize), u"15"_s, {FlagIndex(f.WeekdaySize)}},
        {1418, TypeText, "12pt", 0, none, number(p.DateSize), u"12"_s, {FlagIndex(f.DateSize)}},
        {1419, TypeText, "abc", 0, none, number(p.LunarSize), u"0"_s, {FlagIndex(f.LunarSize)}},
        {1420,
         ChooseIndex,
         "",
         2,
         [&] { p.TitleAlign = 4; },
         number(p.TitleAlign),
         u"5"_s,
         {FlagIndex(f.Title)}},
        {1420,
         ChooseIndex,
         "",
         0,
         [&] { p.TitleAlign = 8; },
         number(p.TitleAlign),
         u"6"_s,
         {FlagIndex(f.Title)}},
        {1421, ChooseIndex, "", 4, none, number(p.MonthNameStyle), u"4"_s, {FlagIndex(f.Title)}},
        {1422, ChooseIndex, "", 3, none, number(p.WeekdayNameStyle), u"3"_s, {FlagIndex(f.WeekdayNames)}},
        {1423,
         ChooseIndex,
         "",
         2,
         none,
         number(p.SixthWeekMode),
         u"2"_s,
         {FlagIndex(f.DayTexts), FlagIndex(f.Geometry)}},
        {1424, ChooseIndex, "", 1, none, number(p.GridStyle), u"1"_s, {FlagIndex(f.Grid)}},
        {1425, ChooseIndex, "", 2, none, number(p.DateAlign), u"2"_s, {FlagIndex(f.DayTexts)}},
        {1426, ChooseIndex, "", 0, none, number(p.LunarAlign), u"0"_s, {FlagIndex(f.DayTexts)}},
        {1427, ChooseIndex, "", 2, none, number(p.CellVAlign), u"2"_s, {FlagIndex(f.DayTexts)}},
        {1300, TypeAndTab, "55", 0, none, real(p.TitleHeight), u"55"_s, {FlagIndex(f.Geometry)}},
        {1301, TypeAndTab, "1", 0, none, real(p.WeekdayHeight), u"1"_s, {FlagIndex(f.Geometry)}},
        {1302, TypeAndTab, "1000", 0, none, real(p.DateHeight), u"1000"_s, {FlagIndex(f.Geometry)}},
        {1303, TypeAndTab, "44", 0, none, real(p.DateWidth), u"44"_s, {FlagIndex(f.Geometry)}},
        {1304, TypeAndTab, "20", 0, none, number(p.GridWidth), u"20"_s, {FlagIndex(f.Grid)}},
        {1305, TypeAndTab, "40", 0, none, transparency(0), u"40"_s, {FlagIndex(f.TitleFill)}},
        {1306, TypeAndTab, "0", 0, none, transparency(1), u"0"_s, {FlagIndex(f.WeekdayFill)}},
        {1307, TypeAndTab, "100", 0, none, transparency(2), u"100"_s, {FlagIndex(f.DateFill)}},
        {1308, TypeAndTab, "第#", 0, none, text(p.MonthPrefix), Text("第#"), {FlagIndex(f.Title)}},
        {1309, TypeAndTab, "#月", 0, none, text(p.MonthSuffix), Text("#月"), {FlagIndex(f.Title)}},
        {1320, Click, "", 0, none, number(p.Bold[0]), u"1"_s, {FlagIndex(f.Bold[0])}},
        {1323, Click, "", 0, [&] { p.Bold[3] = 1; }, number(p.Bold[3]), u"0"_s, {FlagIndex(f.Bold[3])}},
        {1324, Click, "", 0, none, number(p.Italic[0]), u"1"_s, {FlagIndex(f.Italic[0])}},
        {1326, Click, "", 0, none, number(p.Italic[2]), u"1"_s, {FlagIndex(f.Italic[2])}},
        {1027,
         Click,
         "",
         0,
         [&] { p.LunarOwnLine = 1; },
         number(p.LunarOwnLine),
         u"0"_s,
         {FlagIndex(f.DayTexts)}},
        {1027,
         Click,
         "",
         0,
         [&] { p.LunarOwnLine = 0; },
         number(p.LunarOwnLine),
         u"1"_s,
         {FlagIndex(f.DayTexts)}},
        {1145, Click, "", 0, [&] { p.Horizontal = 1; }, number(p.Horizontal), u"1"_s, {}},
        {1145,
         Click,
         "",
         0,
         [&] { p.Horizontal = 0; },
         number(p.Horizontal),
         u"1"_s,
         {FlagIndex(f.Geometry)}},
        {1146,
         Click,
         "",
         0,
         [&] { p.Horizontal = 1; },
         number(p.Horizontal),
         u"0"_s,
         {FlagIndex(f.Geometry)}},
        {1146, Click, "", 0, [&] { p.Horizontal = 0; }, number(p.Horizontal), u"0"_s, {}},
    };
    // The rows hold acceptable input, so a message box in the whole run is a failure; this is
    // checked once after the loop.
    RecordingMessageBox boxes;
    for (const Case& c : cases)
    {
        // Id alone would not identify a row, as several controls appear twice with different
        // starting values.
        const std::string name = std::to_string(c.Id) + " " + c.Input + " " + std::to_string(c.Index);
        // The order matters: defaults and cleared flags first, then the row's own preparation,
        // then the dialog. Otherwise a row would inherit the previous one's values, or its
        // preparation would be wiped out.
        theEnvParam.SetCalendarDefaults();
        theEnvParam.CalendarChanges.SetAll(0);
        c.Before();
        Open();
        QWidget* control = Dialog->GetDlgItem(c.Id);
        ASSERT_NE(control, nullptr) << name;
        switch (c.Do)
        {
        case ChooseItem:
        {
            auto* combo = qobject_cast<QComboBox*>(control);
            Choose(*combo, combo->findText(Text(c.Input)));
            break;
        }
        case ChooseIndex:
            Choose(*qobject_cast<QComboBox*>(control), c.Index);
            break;
        case TypeText:
        {
            // The size combos are written while typing, so this branch does not leave the field.
            QLineEdit* edit = qobject_cast<QComboBox*>(control)->lineEdit();
            Type(*edit, Text(c.Input));
            break;
        }
        case TypeAndTab:
            // An edit works in two phases: typing must raise no flag, and Tab then ends the
            // editing and writes the field.
            Type(*qobject_cast<QLineEdit*>(control), Text(c.Input));
            EXPECT_TRUE(RaisedFlags().empty()) << name << ": nothing is written while typing";
            Leave(*qobject_cast<QLineEdit*>(control));
            break;
        case Click:
            // Clicks near the left edge, halfway down, which hits the tick or circle of an option
            // control even where the control is wider than its text.
            QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, control->height() / 2));
            break;
        }
        EXPECT_EQ(c.Read(), c.Expected) << name;
        // The vectors are compared element by element, so the row's flags are put in ascending
        // order first; a row may list them in the order that reads best.
        std::vector<int> expected = c.Flags;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(RaisedFlags(), expected) << name;
        // The cast yields null for other controls, which limits the check to the bold and italic
        // toggles.
        if (auto* toggle = qobject_cast<ImageOptionButton*>(control))
        {
            EXPECT_EQ(QString::number(toggle->GetCheck()), c.Expected) << name << ": the tick follows";
        }
        // After a click on the lunar line or a direction, the controls must match the settings,
        // and the two radio buttons must be opposites.
        if (c.Id == 1027 || c.Id == 1145 || c.Id == 1146)
        {
            EXPECT_EQ(Dialog->LunarLineCheck.isChecked(), p.LunarOwnLine != 0) << name;
            EXPECT_EQ(Dialog->HorizontalRadio.isChecked(), p.Horizontal == 1) << name;
            EXPECT_EQ(Dialog->VerticalRadio.isChecked(), p.Horizontal == 0) << name;
        }
    }
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(CCalendarSetupDlgTest, OpeningShowsTheSettings)
{
    CalendarSettings& p = Params();
    // A shortened name and one in lower case: the combos are expected to find "黑体" from "黑" and
    // "Arial" from "arial".
    p.TitleFace = "黑";
    p.WeekdayFace = "arial";
    p.TitleSize = 31;
    // Shown as "40", and 12.2 as "12": the edits cut the fraction off and don't round, or 40.9
    // would read "41".
    p.TitleHeight = 40.9f;
    p.DateWidth = 12.2f;
    p.GridWidth = 3;
    p.TitleAlign = 5;
    p.MonthNameStyle = 3;
    p.SixthWeekMode = 1;
    p.CellVAlign = 2;
    p.Bold[1] = 1;
    p.Italic[3] = 1;
    p.LunarOwnLine = 0;
    p.Horizontal = 0;
    p.MonthPrefix = "第";
    p.DateColor = RGB(10, 20, 30);
    p.WeekdayFill->FillColor = RGB(40, 50, 60);
    p.WeekdayFill->FillType = 1;
    p.WeekdayFill->FillTransparency = 25;
    Open();

    EXPECT_EQ(Dialog->windowTitle(), Text("日历参数设定"));
    // Each face combo lists the families and aliases and selects the first entry beginning with its face.
    EXPECT_GE(Dialog->FaceCombos[0].findText(Text("宋体")), 0);
    EXPECT_GE(Dialog->FaceCombos[0].findText(u"Arial"_s), 0);
    EXPECT_EQ(Dialog->FaceCombos[0].currentText(), Text("黑体"));
    EXPECT_EQ(Dialog->FaceCombos[1].currentText(), u"Arial"_s);
    EXPECT_EQ(Dialog->FaceCombos[3].currentText(), Text("宋体"));
    EXPECT_EQ(Dialog->SizeCombos[0].currentText(), u"31"_s);
    EXPECT_EQ(Dialog->SizeCombos[0].count(), 19);
    EXPECT_EQ(Dialog->Edits[0].text(), u"40"_s);
    EXPECT_EQ(Dialog->Edits[3].text(), u"12"_s);
    EXPECT_EQ(Dialog->Edits[4].text(), u"3"_s);
    EXPECT_EQ(Dialog->Edits[6].text(), u"25"_s);
    EXPECT_EQ(Dialog->Edits[8].text(), Text("第"));
    EXPECT_EQ(Dialog->ChoiceCombos[0].currentText(), Text("右对齐"));
    EXPECT_EQ(Dialog->ChoiceCombos[1].currentText(), Text("繁体中文名"));
    EXPECT_EQ(Dialog->ChoiceCombos[3].currentText(), Text("排在第一周上"));
    EXPECT_EQ(Dialog->ChoiceCombos[7].currentText(), Text("下对齐"));
    EXPECT_EQ(Dialog->BoldButtons[1].GetCheck(), 1);
    EXPECT_EQ(Dialog->BoldButtons[0].GetCheck(), 0);
    EXPECT_EQ(Dialog->ItalicButtons[3].GetCheck(), 1);
    EXPECT_FALSE(Dialog->LunarLineCheck.isChecked());
    EXPECT_TRUE(Dialog->VerticalRadio.isChecked());
    EXPECT_FALSE(Dialog->HorizontalRadio.isChecked());
    // Samples for plain colours show just a colour, while those for the bands show a whole fill.
    // Sample 2 stands for the date colour and sample 5 for the weekday band.
    EXPECT_EQ(Dialog->SampleButtons[2].Mode, SAMPLE_FILLCOLOR);
    EXPECT_EQ(Dialog->SampleButtons[2].Style.FillColor, RGB(10, 20, 30));
    EXPECT_EQ(Dialog->SampleButtons[5].Mode, SAMPLE_FILL);
    EXPECT_EQ(Dialog->SampleButtons[5].Style.FillColor, RGB(40, 50, 60));
    // The title band has kept its default, so its button names the absence of a fill in words.
    EXPECT_EQ(ToQString(Dialog->SampleButtons[4].Caption), Text("无填充颜色"));
    EXPECT_TRUE(RaisedFlags().empty()) << "showing the values is no edit";

    // The ticked toggle shows its ticked image, the other one not; the tool tips name them.
    const QImage ticked = Grab(&Dialog->BoldButtons[1]);
    const QImage plain = Grab(&Dialog->BoldButtons[0]);
    // The same pixel is read from both toggles, so the difference comes from the tick and not from
    // the place examined.
    EXPECT_EQ(At(ticked, 4, 3), Hex(Rgb(49, 106, 197)));
    EXPECT_NE(At(plain, 4, 3), Hex(Rgb(49, 106, 197)));
    EXPECT_EQ(Dialog->BoldButtons[0].toolTip(), Text("粗体字"));
    EXPECT_EQ(Dialog->ItalicButtons[0].toolTip(), Text("斜体字"));
}

TEST_F(CCalendarSetupDlgTest, EachSampleButtonOpensItsPalette)
{
    // Ids 1017 to 1019 are the bands' fills, with entries for no colour and fill effects and white
    // as the automatic colour; the others pick a plain colour with black as automatic.
    struct Case
    {
        int Id;
        int ShowNoColor;
        int ShowFillEffects;
        COLORREF Automatic;
        // The two extra entries of a band's palette add 43 pixels, 244 against 201. Recent colours
        // add 28 to either kind: 201 becomes 229 and 244 becomes 272.
        int Height;
        int HeightWithRecent;
    } cases[] = {{1013, 0, 0, RGB(0, 0, 0), 201, 229},       {1014, 0, 0, RGB(0, 0, 0), 201, 229},
                 {1015, 0, 0, RGB(0, 0, 0), 201, 229},       {1016, 0, 0, RGB(0, 0, 0), 201, 229},
                 {1017, 1, 1, RGB(255, 255, 255), 244, 272}, {1018, 1, 1, RGB(255, 255, 255), 244, 272},
                 {1019, 1, 1, RGB(255, 255, 255), 244, 272}, {1020, 0, 0, RGB(0, 0, 0), 201, 229},
                 {1021, 0, 0, RGB(0, 0, 0), 201, 229}};
    for (int recent : {0, 3})
    {
        // Set before Open so that the palettes are laid out with this count.
        theEnvParam.RecentColorCount = recent;
        Open();
        for (const Case& c : cases)
        {
            // Ids run on from FirstSampleId, so 1017 is sample 4, the index used in SampleButtons
            // and ColorMenus.
            const int k = c.Id - CCalendarSetupDlg::FirstSampleId;
            QTest::mouseClick(Dialog->GetDlgItem(c.Id), Qt::LeftButton);
            CColorMenu* menu = Dialog->ColorMenus[k];
            ASSERT_NE(menu, nullptr) << c.Id;
            EXPECT_TRUE(menu->isVisible()) << c.Id;
            // PendingMenu holds the index of the palette on show and returns to -1 when a click
            // elsewhere hides it.
            EXPECT_EQ(Dialog->PendingMenu, k);
            // The palette opens just below its button.
            const QRect button = Dialog->GetDlgItem(c.Id)->geometry();
            // QRect::bottom is the last row inside the button, so one is added to reach the row
            // below. The button's geometry is relative to the dialog and has to be mapped to the
            // screen, where the palette is placed.
            EXPECT_EQ(menu->geometry(),
                      QRect(Dialog->mapToGlobal(QPoint(button.left(), button.bottom() + 1)),
                            QSize(CColorMenu::Width, recent ? c.HeightWithRecent : c.Height)))
                << c.Id;
            EXPECT_EQ(menu->ShowNoColor, c.ShowNoColor) << c.Id;
            EXPECT_EQ(menu->ShowAuto, 1);
            EXPECT_EQ(menu->ShowTheme, 1);
            EXPECT_EQ(menu->ShowMore, 1);
            EXPECT_EQ(menu->ShowFillEffects, c.ShowFillEffects) << c.Id;
            EXPECT_EQ(menu->AutomaticColor, c.Automatic) << c.Id;
            EXPECT_EQ(menu->Target, COLORTARGET_FILL);
            EXPECT_EQ(ToQString(menu->Captions[0]), Text("无填充颜色"));
            EXPECT_EQ(ToQString(menu->Captions[1]), Text("其它颜色..."));
            EXPECT_EQ(ToQString(menu->Captions[2]), Text("填充效果..."));
            // A click in the dialog hides the palette; it stays and comes back with its button.
            QTest::mouseClick(Dialog.get(), Qt::LeftButton, {}, QPoint(5, 5));
            EXPECT_FALSE(menu->isVisible()) << c.Id;
            EXPECT_EQ(Dialog->PendingMenu, -1);
            QTest::mouseClick(Dialog->GetDlgItem(c.Id), Qt::LeftButton);
            // The same object must come back: a hidden palette is kept and shown again, not built
            // anew.
            EXPECT_EQ(Dialog->ColorMenus[k].data(), menu) << c.Id;
            EXPECT_TRUE(menu->isVisible()) << c.Id;
            QTest::mouseClick(Dialog.get(), Qt::LeftButton, {}, QPoint(5, 5));
        }
        EXPECT_TRUE(RaisedFlags().empty());
        QTest::mouseClick(&Dialog->CancelButton, Qt::LeftButton);
    }
}

TEST_F(CCalendarSetupDlgTest, PicksGoIntoTheSettingsWithTheirFlags)
{
    CalendarSettings& p = Params();
    CalendarChangeFlags& f = theEnvParam.CalendarChanges;
    // Recognisable values, so that the current style can be seen to come from this band when its
    // palette opens.
    p.TitleFill->FillType = 1;
    p.TitleFill->FillColor = RGB(1, 2, 3);
    p.TitleFill->FillTransparency = 30;
    FillEffectsView view;
    theEnvParam.CurrentView = &view;
    Open();

    // A band's palette starts the current style from the band's fill.
    QTest::mouseClick(&Dialog->SampleButtons[4], Qt::LeftButton);
    EXPECT_EQ(theEnvParam.CurrentStyle->FillColor, RGB(1, 2, 3));
    EXPECT_EQ(theEnvParam.CurrentStyle->FillTransparency, 30);
    // Done by hand and not through Pick, because the current style had to be examined between
    // opening the palette and choosing.
    QTest::mouseClick(&Dialog->ColorMenus[4]->NoColorButton, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return Dialog->ColorMenus[4].isNull(); }));
    EXPECT_EQ(p.TitleFill->FillType, -1) << "a band without fill";
    // The sample has to change along with the setting, or the dialog would go on showing the old
    // fill.
    EXPECT_EQ(Dialog->SampleButtons[4].Style.FillType, -1);
    EXPECT_EQ(RaisedFlags(), std::vector<int>{FlagIndex(f.TitleFill)});
    EXPECT_EQ(Dialog->PendingMenu, -1);

    // Field and Flag point into the live settings and flags, so they are read after the pick. The
    // grid colour in sample 7 raises the general Grid flag, whereas the other samples listed have
    // a colour flag each.
    struct Case
    {
        int Sample;
        int Standard; // -1: the automatic colour
        const COLORREF* Field;
        const int* Flag;
    } cases[] = {{0, 1, &p.TitleColor, &f.TitleColor}, {1, 2, &p.WeekdayColor, &f.WeekdayColor},
                 {2, 3, &p.DateColor, &f.DateColor},   {3, 4, &p.SaturdayColor, &f.SaturdayColor},
                 {7, 5, &p.GridColor, &f.Grid},        {8, -1, &p.SundayColor, &f.SundayColor}};
    for (const Case& c : cases)
    {
        // Cleared per case; otherwise the flag of the previous pick would still be raised and the
        // comparison with a single flag would fail.
        f.SetAll(0);
        Pick(c.Sample,
             [&](CColorMenu& menu) -> CColorButton&
             { return c.Standard < 0 ? menu.AutoButton : menu.StandardButtons[c.Standard]; });
        // The automatic colour is black for these samples; the other picks are looked up in the
        // shared table of standard colours.
        const COLORREF expected = c.Standard < 0 ? RGB(0, 0, 0) : theEnvParam.StandardColors[c.Standard];
        EXPECT_EQ(*c.Field, expected) << c.Sample;
        EXPECT_EQ(Dialog->SampleButtons[c.Sample].Style.FillColor, expected) << c.Sample;
        EXPECT_EQ(RaisedFlags(), std::vector<int>{FlagIndex(*c.Flag)}) << c.Sample;
        // The dialog has to take back the mark a pick leaves on the shared style, so that it isn't
        // mistaken for a change to the selected text.
        EXPECT_EQ(theEnvParam.StyleChanged, 0);
    }

    // The fill-effects dialog's fill, with its transparency, becomes the date band's.
    f.SetAll(0);
    Pick(6, [](CColorMenu& menu) -> CColorButton& { return menu.FillEffectsButton; });
    EXPECT_EQ(view.Requests, 1);
    EXPECT_EQ(p.DateFill->FillType, 2);
    EXPECT_EQ(p.DateFill->FillColor2, RGB(7, 8, 9));
    EXPECT_EQ(Dialog->SampleButtons[6].Style.FillType, 2);
    // The transparency of the gradient arrives in the edit too, although nobody typed there and no
    // further flag is raised.
    EXPECT_EQ(Dialog->Edits[7].text(), u"35"_s);
    EXPECT_EQ(RaisedFlags(), std::vector<int>{FlagIndex(f.DateFill)});

    // Cancel keeps what was written.
    QTest::mouseClick(&Dialog->CancelButton, Qt::LeftButton);
    // Cancel ends as Rejected but is no undo for the settings: picks and finished edits are
    // written at once.
    EXPECT_EQ(Dialog->result(), QDialog::Rejected);
    EXPECT_EQ(p.DateColor, theEnvParam.StandardColors[3]);
    EXPECT_EQ(p.DateFill->FillType, 2);
}

TEST_F(CCalendarSetupDlgTest, CurrentStyleAndItsFlagsComeBackAfterTheDialog)
{
    CFontstyle& style = *theEnvParam.CurrentStyle;
    style.FillType = 1;
    style.FillColor = RGB(200, 100, 50);
    style.FillTransparency = 12;
    // Flags already raised before the dialog, one of them a spare, show that the old state is put
    // back and not merely cleared.
    theEnvParam.BoldChanged = 1;
    theEnvParam.SpareChangeFlags[2] = 1;
    FillEffectsView view;
    theEnvParam.CurrentView = &view;
    // Captures nothing and reads through theEnvParam on each call, so it would notice a replaced
    // style object as well as changed values.
    const auto state = []
    {
        const CFontstyle& s = *theEnvParam.CurrentStyle;
        return std::vector<int>{int(s.FillType),
                                int(s.FillColor),
                                s.FillTransparency,
                                theEnvParam.StyleChanged,
                                theEnvParam.FillChanged,
                                theEnvParam.BoldChanged,
                                theEnvParam.SpareChangeFlags[2],
                                theEnvParam.TransparencyChanged};
    };
    const std::vector<int> before = state();
    // The current style is just a working area for the palettes here, so OK and Cancel must
    // restore it alike.
    for (bool ok : {true, false})
    {
        Open();
        Pick(5, [](CColorMenu& menu) -> CColorButton& { return menu.FillEffectsButton; });
        Pick(1, [](CColorMenu& menu) -> CColorButton& { return menu.StandardButtons[2]; });
        EXPECT_EQ(theEnvParam.FillChanged, 1) << "the palettes raise the style's fill flag";
        // A palette still open at the end goes with the dialog.
        QTest::mouseClick(&Dialog->SampleButtons[2], Qt::LeftButton);
        // The dialog object still exists when this is checked, so the palette has to be deleted by
        // the ending of the dialog and can't rely on its destructor.
        QPointer<CColorMenu> open = Dialog->ColorMenus[2];
        QTest::mouseClick(ok ? &Dialog->OkButton : &Dialog->CancelButton, Qt::LeftButton);
        EXPECT_EQ(Dialog->result(), ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_TRUE(open.isNull());
        EXPECT_EQ(state(), before) << (ok ? "OK" : "Cancel");
        // The style must be the same object with its contents restored, because references such as
        // this one are held outside the dialog.
        EXPECT_EQ(theEnvParam.CurrentStyle.get(), &style);
        // The settings keep the picks in both rounds, Cancel included.
        EXPECT_EQ(Params().WeekdayFill->FillType, 2);
        EXPECT_EQ(Params().WeekdayColor, theEnvParam.StandardColors[2]);
    }
}

TEST_F(CCalendarSetupDlgTest, EditsAreCheckedWhenTheirEditingEnds)
{
    RecordingMessageBox boxes;
    Open();
    QLineEdit& title = Dialog->Edits[0];
    // Partial and invalid entries while typing show nothing and write nothing.
    for (const char* typed : {"", "-", "0", "abc", "301"})
    {
        Type(title, QString::fromLatin1(typed));
        // An empty text sends no key at all, so Backspace removes the selected entry to produce
        // the empty state.
        if (!*typed)
            QTest::keyClick(&title, Qt::Key_Backspace);
    }
    EXPECT_TRUE(boxes.Texts().empty());
    // Still the default, although "301" has passed through "3" and "30", which are both valid: a
    // partial number must not be written.
    EXPECT_FLOAT_EQ(Params().TitleHeight, 40.0f);

    // Leaving with "301": one refusal, the focus back in the edit, nothing written.
    Leave(title);
    // Exactly one box: taking the focus back for the correction must not count as another end of
    // editing.
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(ToQString(boxes.Texts()[0]), Text("请输入1到300之间的整数。"));
    EXPECT_TRUE(WaitUntil([&] { return title.hasFocus(); }));
    // The refused entry stays and is selected, so the next key replaces it.
    EXPECT_EQ(title.selectedText(), u"301"_s);
    EXPECT_FLOAT_EQ(Params().TitleHeight, 40.0f);
    EXPECT_TRUE(RaisedFlags().empty());

    // Enter ends the editing too, and leaves the dialog open.
    boxes.Clear();
    // In a Qt dialog Enter can also press the default button, so the test checks that the dialog
    // is still open after a refused and after an accepted entry.
    QTest::keyClick(&title, Qt::Key_Return);
    EXPECT_EQ(boxes.Texts().size(), 1u);
    EXPECT_TRUE(Dialog->isVisible());
    boxes.Clear();
    Type(title, u"120"_s);
    QTest::keyClick(&title, Qt::Key_Return);
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_FLOAT_EQ(Params().TitleHeight, 120.0f);
    EXPECT_EQ(theEnvParam.CalendarChanges.Geometry, 1);

    // OK refuses an invalid entry once, though pressing it also ends the editing.
    Type(Dialog->Edits[4], u"21"_s);
    QTest::mouseClick(&Dialog->OkButton, Qt::LeftButton);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    // 21 is the first value above the range of the grid width.
    EXPECT_EQ(ToQString(boxes.Texts()[0]), Text("请输入1到20之间的整数。"));
    EXPECT_TRUE(Dialog->isVisible());
    // The default is unchanged, and a refused OK leaves the dialog open with the focus on the
    // faulty edit.
    EXPECT_EQ(Params().GridWidth, 1);
    EXPECT_TRUE(WaitUntil([&] { return Dialog->Edits[4].hasFocus(); }));

    // A valid entry still being typed is written by OK.
    boxes.Clear();
    Type(Dialog->Edits[4], u"4"_s);
    // Moving on to this edit ends the editing of the grid width, so the month suffix is the one
    // still being typed when OK is pressed.
    Type(Dialog->Edits[9], Text("日"));
    QTest::mouseClick(&Dialog->OkButton, Qt::LeftButton);
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Params().GridWidth, 4);
    EXPECT_EQ(ToQString(Params().MonthSuffix), Text("日"));
    EXPECT_EQ(theEnvParam.CalendarChanges.Grid, 1);
    EXPECT_EQ(theEnvParam.CalendarChanges.Title, 1);
}

TEST_F(CCalendarSetupDlgTest, CancelDropsTheEntryBeingTypedWithoutAMessage)
{
    RecordingMessageBox boxes;
    Open();
    // 77 would be acceptable, so its absence from the settings afterwards shows that Cancel
    // dropped it and not the range check.
    Type(Dialog->Edits[2], u"77"_s);
    QTest::mouseClick(&Dialog->CancelButton, Qt::LeftButton);
    EXPECT_EQ(Dialog->result(), QDialog::Rejected);
    Open();
    // 999 is out of range; Escape has to close the dialog without the refusal that leaving the
    // edit would bring.
    Type(Dialog->Edits[1], u"999"_s);
    QTest::keyClick(&Dialog->Edits[1], Qt::Key_Escape);
    EXPECT_EQ(Dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_TRUE(boxes.Texts().empty());
    // Both heights keep their defaults, 40 and 30, over the two rounds.
    EXPECT_FLOAT_EQ(Params().DateHeight, 40.0f);
    EXPECT_FLOAT_EQ(Params().WeekdayHeight, 30.0f);
    EXPECT_TRUE(RaisedFlags().empty());
}

TEST_F(CCalendarSetupDlgTest, SpinArrowsStopAtTheirRangeWhileTypingAcceptsMore)
{
    RecordingMessageBox boxes;
    Open();
    QLineEdit& height = Dialog->Edits[2];
    Type(height, u"5"_s);
    Leave(height);
    EXPECT_FLOAT_EQ(Params().DateHeight, 5.0f) << "typing accepts 5";
    // Typing 5 has raised the geometry flag already, so it is cleared to let the arrows prove that
    // they raise it themselves.
    theEnvParam.CalendarChanges.SetAll(0);
    SpinButtons& spin = Dialog->Spins[2];
    struct Case
    {
        // From 5, below the arrows' range, a step down goes up to the lower bound 10, and a second
        // one stays there. Up gives 11, and down returns to 10.
        QToolButton* Arrow;
        const char* Shown;
    } cases[] = {
        {spin.DownButton, "10"}, {spin.DownButton, "10"}, {spin.UpButton, "11"}, {spin.DownButton, "10"}};
    for (const Case& c : cases)
    {
        QTest::mouseClick(c.Arrow, Qt::LeftButton);
        EXPECT_EQ(height.text(), QString::fromLatin1(c.Shown));
        EXPECT_FLOAT_EQ(Params().DateHeight, height.text().toFloat()) << "a step ends the editing";
    }
    EXPECT_EQ(theEnvParam.CalendarChanges.Geometry, 1);
    // The arrow keys in the edit step as the arrows do.
    QTest::keyClick(&height, Qt::Key_Up);
    // Two steps from 10 give 12, and the setting follows without leaving the edit.
    QTest::keyClick(&height, Qt::Key_Up);
    EXPECT_EQ(height.text(), u"12"_s);
    EXPECT_FLOAT_EQ(Params().DateHeight, 12.0f);
    // The grid width's arrows go down to 1, the transparencies' to 0.
    Dialog->Edits[4].setText(u"2"_s);
    QTest::mouseClick(Dialog->Spins[4].DownButton, Qt::LeftButton);
    // 2 goes to 1, and the second click stays at 1.
    QTest::mouseClick(Dialog->Spins[4].DownButton, Qt::LeftButton);
    EXPECT_EQ(Params().GridWidth, 1);
    // Here 1 goes to 0 and stays, and the steps raise the date band's fill flag.
    Dialog->Edits[7].setText(u"1"_s);
    QTest::mouseClick(Dialog->Spins[7].DownButton, Qt::LeftButton);
    QTest::mouseClick(Dialog->Spins[7].DownButton, Qt::LeftButton);
    EXPECT_EQ(Dialog->Edits[7].text(), u"0"_s);
    EXPECT_EQ(theEnvParam.CalendarChanges.DateFill, 1);
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(CCalendarSetupDlgTest, ResetAsksAndEndsAsOkWithTheDefaults)
{
    RecordingMessageBox boxes;
    CalendarSettings& p = Params();
    // Month and year are given values to be recognised later: the reset brings back the appearance
    // but must leave the month on show alone.
    p.Month = 7;
    p.Year = 2031;
    p.TitleHeight = 90.0f;
    p.Bold[2] = 1;
    Open();
    // Answers are prepared before the click, because the question is asked while the click is
    // being handled.
    boxes.Answer({IDNO});
    QTest::mouseClick(&Dialog->ResetButton, Qt::LeftButton);
    ASSERT_EQ(boxes.Records().size(), 1u);
    // A copy, so it stays valid when the second question adds another record.
    const RecordingMessageBox::Record box = boxes.Records()[0];
    EXPECT_EQ(ToQString(box.Text), Text("是否要放弃所作的日历参数修改并重置成缺省参数值?"));
    EXPECT_EQ(ToQString(box.Caption), Text("提示"));
    // The type word also carries icon and default-button bits; the mask leaves the set of buttons.
    EXPECT_EQ(box.Type & MB_TYPEMASK, MB_YESNO);
    EXPECT_TRUE(Dialog->isVisible());
    // Answering No leaves the dialog open with the changed height and raises nothing.
    EXPECT_FLOAT_EQ(p.TitleHeight, 90.0f);
    EXPECT_TRUE(RaisedFlags().empty());

    boxes.Answer({IDYES});
    QTest::mouseClick(&Dialog->ResetButton, Qt::LeftButton);
    EXPECT_FALSE(Dialog->isVisible());
    // Yes ends the dialog as OK would, so the caller treats the defaults as a confirmed change.
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(p.TitleHeight, 40.0f);
    EXPECT_EQ(p.Bold[2], 0);
    EXPECT_EQ(p.Month, 7);
    EXPECT_EQ(p.Year, 2031);
    // Every flag is raised, since a reset may have changed any field and the calendar has to be
    // rebuilt from all of them.
    EXPECT_EQ(int(RaisedFlags().size()), CalendarChangeFlags::Count);
    // The controls show the defaults again, even though the dialog is already closed.
    EXPECT_EQ(Dialog->Edits[0].text(), u"40"_s);
}

TEST_F(CCalendarSetupDlgTest, PaletteClosingNoticeForgetsEveryPalette)
{
    Open();
    QTest::mouseClick(&Dialog->SampleButtons[0], Qt::LeftButton);
    // Opening this palette hides the first but doesn't delete it, so two exist when the notice
    // arrives.
    QTest::mouseClick(&Dialog->SampleButtons[5], Qt::LeftButton);
    ASSERT_TRUE(Dialog->ColorMenus[0]);
    ASSERT_TRUE(Dialog->ColorMenus[5]);
    // The message names no palette, so the dialog has to let go of the hidden one as well as the
    // one on show. It is sent and not posted, which is why the pointers can be checked straight
    // away.
    EXPECT_EQ(SendWindowMessage(Dialog.get(), WM_COLORMENUCLOSED), 0);
    for (const QPointer<CColorMenu>& menu : Dialog->ColorMenus)
        EXPECT_TRUE(menu.isNull());
}
