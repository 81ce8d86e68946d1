// CMainFrame: the ribbon's style dialogs. The format dialog edits the current style and applies it to
// the selection through the main view itself; the spacing dialog's values are applied by the main view
// once the dialog has been confirmed.

#include "Calendar/shell/CMainFrame.h"

#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/PageObjectKinds.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerView.h"
#include "Calendar/shell/FrameSelection.h"
#include "Calendar/shell/dialogs/CArtfontstylesetDlg.h"
#include "Calendar/shell/dialogs/CSetfontLeading.h"
#include "Calendar/shell/dialogs/DialogMessages.h"

namespace
{

// The text the format command works on: word art itself, the selected item of a calendar or the text
// of a comic shape under edit; null for anything else.
CArtfont* FormatTarget(const FrameSelection& selection)
{
    if (selection.FocusKind == KIND_ARTFONT)
        return dynamic_cast<CArtfont*>(selection.Focus);
    if (selection.CalendarItem != nullptr)
        return selection.CalendarItem;
    return selection.ComicText;
}

// The text whose background the background command formats: word art, or a calendar's selected item.
CArtfont* BackgroundTarget(const FrameSelection& selection)
{
    if (selection.FocusKind == KIND_ARTFONT)
        return dynamic_cast<CArtfont*>(selection.Focus);
    if (selection.FocusKind == KIND_CALENDAR)
        return selection.CalendarItem;
    return nullptr;
}

} // namespace

void CMainFrame::OnFontStyle()
{
    CArtfont* text = FormatTarget(FrameSelection::Current());
    if (text == nullptr)
        return;
    text->GetSelectionStyle(*theEnvParam.CurrentStyle);
    theEnvParam.StyleTarget = 1;
    RunFormatDialog(CArtfontstylesetDlg::ModeWordArt);
}

void CMainFrame::OnShapeStyle()
{
    RunFormatDialog(CArtfontstylesetDlg::ModeShape);
}

void CMainFrame::OnFontBackground()
{
    CArtfont* text = BackgroundTarget(FrameSelection::Current());
    if (text == nullptr)
        return;
    theEnvParam.CurrentStyle->Copy(text->BackgroundStyle);
    theEnvParam.StyleTarget = 0;
    RunFormatDialog(CArtfontstylesetDlg::ModeBackground);
}

void CMainFrame::OnFontGap()
{
    CSetfontLeading dialog(this);
    dialog.OnInitDialog();
    // Cancel changes nothing: no style message, so no undo step and no modified document.
    if (dialog.exec() != QDialog::Accepted)
        return;
    ApplySpacing(dialog);
    PostStyleChanged();
}

void CMainFrame::RunFormatDialog(int mode)
{
    if (FormatDialog == nullptr)
        FormatDialog = std::make_unique<CArtfontstylesetDlg>(this);
    FormatDialog->Mode = mode;
    FormatDialog->DoModal();
}
