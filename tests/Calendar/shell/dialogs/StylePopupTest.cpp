// The popups of the dialogs go with their dialog: for every dialog that opens a colour palette or the
// line-style popup, and every way of ending the dialog (OK, Cancel, Esc, the close box), the popup opened
// through its real button is hidden once the dialog has closed, and a pick on it afterwards writes
// nothing into the current style, its change flags or the selection.

#include "Calendar/settings/DesignerView.h"
#include "Calendar/shell/dialogs/CArtfontstylesetDlg.h"
#include "Calendar/shell/dialogs/CCalendarSetupDlg.h"
#include "Calendar/shell/dialogs/CFillmodeSet.h"
#include "Calendar/shell/dialogs/DialogMessages.h"
#include "DialogsTestSupport.h"

#include <QWindow>

#include <functional>
#include <vector>

namespace
{
// Stands in for the main view: counts the style messages that would reach the selection.
class StyleMessageView : public QObject, public DesignerView
{
public:
    int Calls = 0;

protected:
    bool event(QEvent* event) override
    {
        if (WindowMessageEvent::MessageOf(event) != WM_CURRENTSTYLECHANGED)
            return QObject::event(event);
        ++Calls;
        theEnvParam.SetStyleChangeFlags(0);
        theEnvParam.StyleChanged = 0;
        return true;
    }
};

enum class Ending
{
    Ok,
    Cancel,
    Escape,
    CloseBox
};

const char* NameOf(Ending ending)
{
    switch (ending)
    {
    case Ending::Ok:
        return "OK";
    case Ending::Cancel:
        return "Cancel";
    case Ending::Escape:
        return "Esc";
    case Ending::CloseBox:
        return "close box";
    }
    return "";
}

// The current style's written fields, its change flags and the view's count, as one comparable value.
struct PickVisibleState
{
    StyleFields Style;
    std::vector<std::string> Flags;
    int StyleChanged;
    int ViewCalls;
    bool operator==(const PickVisibleState&) const = default;
};

void PrintTo(const PickVisibleState& s, std::ostream* os)
{
    PrintTo(s.Style, os);
    *os << " flags";
    for (const std::string& flag : s.Flags)
        *os << " " << flag;
    *os << " changed " << s.StyleChanged << " view " << s.ViewCalls;
}

// One popup of one dialog: how the dialog is made, the button that opens the popup, the popup it opened,
// and a button in the popup whose pick would change the current style.
struct PopupRow
{
    const char* Name;
    std::function<std::unique_ptr<QDialog>()> Make;
    std::function<QAbstractButton*(QDialog&)> Opener;
    std::function<StylePopup*(QDialog&)> Popup;
    std::function<QAbstractButton*(StylePopup&)> Pick;
    std::function<QAbstractButton*(QDialog&)> Ok;
    std::function<QAbstractButton*(QDialog&)> Cancel;
    bool Palette; // a palette ends with its dialog; the line-style popup only hides
};

template <class Dialog> Dialog& As(QDialog& dialog)
{
    return static_cast<Dialog&>(dialog);
}

QAbstractButton* StandardColour(StylePopup& popup)
{
    return &static_cast<CColorMenu&>(popup).StandardButtons[3];
}

std::unique_ptr<QDialog> FormatDialog()
{
    auto dialog = std::make_unique<CArtfontstylesetDlg>();
    dialog->Mode = CArtfontstylesetDlg::ModeShape;
    dialog->OnInitDialog();
    return dialog;
}

std::unique_ptr<QDialog> CalendarDialog()
{
    auto dialog = std::make_unique<CCalendarSetupDlg>();
    dialog->OnInitDialog();
    return dialog;
}

// The fill-effects dialog on a two-colour gradient, on the gradient page or the pattern page.
std::unique_ptr<QDialog> FillEffectsDialog(int tab)
{
    theEnvParam.CurrentStyle->FillType = tab == 2 ? 4 : 2;
    theEnvParam.CurrentStyle->GradientColorMode = 2;
    auto dialog = std::make_unique<CFillmodeSet>();
    dialog->OnInitDialog();
    return dialog;
}

std::vector<PopupRow> Rows()
{
    using Format = CArtfontstylesetDlg;
    using Calendar = CCalendarSetupDlg;
    using Fill = CFillmodeSet;
    const auto formatOk = [](QDialog& d) -> QAbstractButton* { return &As<Format>(d).OkButton; };
    const auto formatCancel = [](QDialog& d) -> QAbstractButton* { return &As<Format>(d).CancelButton; };
    const auto calendarOk = [](QDialog& d) -> QAbstractButton* { return &As<Calendar>(d).OkButton; };
    const auto calendarCancel = [](QDialog& d) -> QAbstractButton* { return &As<Calendar>(d).CancelButton; };
    const auto fillOk = [](QDialog& d) -> QAbstractButton* { return &As<Fill>(d).OkButton; };
    const auto fillCancel = [](QDialog& d) -> QAbstractButton* { return &As<Fill>(d).CancelButton; };
    return {
        {"format dialog, fill palette", FormatDialog,
         [](QDialog& d) -> QAbstractButton* { return &As<Format>(d).FillButton; },
         [](QDialog& d) -> StylePopup* { return As<Format>(d).FillColorMenu.data(); }, StandardColour,
         formatOk, formatCancel, true},
        {"format dialog, line palette", FormatDialog,
         [](QDialog& d) -> QAbstractButton* { return &As<Format>(d).LineColorButton; },
         [](QDialog& d) -> StylePopup* { return As<Format>(d).LineColorMenu.data(); }, StandardColour,
         formatOk, formatCancel, true},
        {"format dialog, shadow palette", FormatDialog,
         [](QDialog& d) -> QAbstractButton* { return &As<Format>(d).ShadowButton; },
         [](QDialog& d) -> StylePopup* { return As<Format>(d).ShadowColorMenu.data(); }, StandardColour,
         formatOk, formatCancel, true},
        {"format dialog, line-style popup", FormatDialog,
         [](QDialog& d) -> QAbstractButton* { return &As<Format>(d).DashButton; },
         [](QDialog& d) -> StylePopup* { return As<Format>(d).LinetypeMenu.data(); },
         [](StylePopup& p) -> QAbstractButton* { return &static_cast<CLinetypeMenu&>(p).DashButtons[1]; },
         formatOk, formatCancel, false},
        {"calendar dialog, colour sample", CalendarDialog,
         [](QDialog& d) -> QAbstractButton* { return &As<Calendar>(d).SampleButtons[0]; },
         [](QDialog& d) -> StylePopup* { return As<Calendar>(d).ColorMenus[0].data(); }, StandardColour,
         calendarOk, calendarCancel, true},
        {"calendar dialog, band fill", CalendarDialog,
         [](QDialog& d) -> QAbstractButton* { return &As<Calendar>(d).SampleButtons[5]; },
         [](QDialog& d) -> StylePopup* { return As<Calendar>(d).ColorMenus[5].data(); }, StandardColour,
         calendarOk, calendarCancel, true},
        {"fill effects, first gradient colour", [] { return FillEffectsDialog(0); },
         [](QDialog& d) -> QAbstractButton* { return &As<Fill>(d).GradientPage->FromColorButton; },
         [](QDialog& d) -> StylePopup* { return As<Fill>(d).GradientPage->FromColorMenu.data(); },
         StandardColour, fillOk, fillCancel, true},
        {"fill effects, second gradient colour", [] { return FillEffectsDialog(0); },
         [](QDialog& d) -> QAbstractButton* { return &As<Fill>(d).GradientPage->ToColorButton; },
         [](QDialog& d) -> StylePopup* { return As<Fill>(d).GradientPage->ToColorMenu.data(); },
         StandardColour, fillOk, fillCancel, true},
        {"fill effects, pattern foreground", [] { return FillEffectsDialog(2); },
         [](QDialog& d) -> QAbstractButton* { return &As<Fill>(d).PatternPage->ForeButton; },
         [](QDialog& d) -> StylePopup* { return As<Fill>(d).PatternPage->ForeColorMenu.data(); },
         StandardColour, fillOk, fillCancel, true},
        {"fill effects, pattern background", [] { return FillEffectsDialog(2); },
         [](QDialog& d) -> QAbstractButton* { return &As<Fill>(d).PatternPage->BackButton; },
         [](QDialog& d) -> StylePopup* { return As<Fill>(d).PatternPage->BackColorMenu.data(); },
         StandardColour, fillOk, fillCancel, true},
    };
}

class StylePopupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        theEnvParam.SetCalendarDefaults();
        theEnvParam.CalendarChanges.SetAll(0);
    }
    void TearDown() override
    {
        theEnvParam.CurrentView = nullptr;
        theEnvParam.FormatPreviewActive = 0;
        theEnvParam.SetCalendarDefaults();
        theEnvParam.CalendarChanges.SetAll(0);
    }
    // A style every pick in the table would change: solid fill, line and shadow in colours no palette
    // offers.
    void ResetStyle()
    {
        ResetStyleState();
        theEnvParam.FormatPreviewActive = 0;
        theEnvParam.CurrentView = &View;
        CFontstyle& style = *theEnvParam.CurrentStyle;
        style.FillType = 1;
        style.FillColor = RGB(1, 1, 1);
        style.FillColor2 = RGB(4, 4, 4);
        style.HatchForeColor = RGB(5, 5, 5);
        style.HatchBackColor = RGB(6, 6, 6);
        style.LineColor = RGB(2, 2, 2);
        style.LineStyle = 0;
        style.ShadowType = 1;
        style.ShadowColor = RGB(3, 3, 3);
        View.Calls = 0;
    }
    PickVisibleState State() const
    {
        return {Fields(), RaisedStyleFlags(), theEnvParam.StyleChanged, View.Calls};
    }
    static void End(QDialog& dialog, const PopupRow& row, Ending ending)
    {
        switch (ending)
        {
        case Ending::Ok:
            QTest::mouseClick(row.Ok(dialog), Qt::LeftButton);
            break;
        case Ending::Cancel:
            QTest::mouseClick(row.Cancel(dialog), Qt::LeftButton);
            break;
        case Ending::Escape:
        {
            QWidget* focus = dialog.focusWidget();
            QTest::keyClick(focus ? focus : &dialog, Qt::Key_Escape);
            break;
        }
        case Ending::CloseBox:
            // What the window manager's close button does: a close request to the dialog's window.
            dialog.windowHandle()->close();
            break;
        }
    }

    StyleMessageView View;
};
} // namespace

TEST_F(StylePopupTest, EndingTheDialogClosesItsPopupAndLaterPicksWriteNothing)
{
    for (const PopupRow& row : Rows())
        for (Ending ending : {Ending::Ok, Ending::Cancel, Ending::Escape, Ending::CloseBox})
        {
            SCOPED_TRACE(std::string(row.Name) + ", ended by " + NameOf(ending));
            ResetStyle();
            std::unique_ptr<QDialog> dialog = row.Make();
            dialog->show();
            QApplication::setActiveWindow(dialog.get());
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
            QTest::mouseClick(row.Opener(*dialog), Qt::LeftButton);
            QPointer<StylePopup> popup = row.Popup(*dialog);
            ASSERT_TRUE(popup);
            ASSERT_TRUE(popup->isVisible());

            End(*dialog, row, ending);
            ASSERT_FALSE(dialog->isVisible());
            EXPECT_TRUE(popup.isNull() || !popup->isVisible());

            // A click on the popup as it was left, before the event loop has run again.
            const PickVisibleState closed = State();
            if (popup)
                row.Pick(*popup)->click();
            EXPECT_EQ(State(), closed);
            // Nothing queued by the popup changes it later either; a palette is gone with its dialog.
            if (row.Palette)
            {
                EXPECT_TRUE(WaitUntil([&] { return popup.isNull(); }));
            }
            QTest::qWait(0);
            EXPECT_EQ(State(), closed);
            if (popup)
            {
                EXPECT_FALSE(popup->isVisible());
                row.Pick(*popup)->click();
                EXPECT_EQ(State(), closed);
            }
        }
}
