#include "Calendar/shell/CMainFrameCalendarSetup.h"

#include "Calendar/calendar/CCalendarImage.h"
#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/pageobjects/PageObjectKinds.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/shell/CMainFrame.h"
#include "Calendar/shell/CommandIds.h"
#include "Calendar/shell/FrameSelection.h"
#include "Calendar/shell/dialogs/CCalendarSetupDlg.h"
#include "platform/system/MessageBox.h"

void AddCalendarSetupCommand(CMainFrame& frame)
{
    frame.OnCommand(IDC_CALENDARSETUP, [&frame] { OnCalendarSetup(frame); });
}

CCalendarSetupDlg* CalendarSetupDialog(CMainFrame& frame)
{
    return frame.findChild<CCalendarSetupDlg*>(QString(), Qt::FindDirectChildrenOnly);
}

void OnCalendarSetup(CMainFrame& frame)
{
    CCalendarSetupDlg* dialog = CalendarSetupDialog(frame);
    if (!dialog)
        dialog = new CCalendarSetupDlg(&frame);
    const int result = dialog->DoModal();
    const FrameSelection selection = FrameSelection::Current();
    if (result == IDOK && selection.FocusKind == KIND_CALENDAR && selection.Canvas)
    {
        // A rebuild is an edit of the page: it can be undone and the document asks to be saved.
        selection.Canvas->SaveUndoState(TRUE);
        static_cast<CCalendarImage*>(selection.Focus)->BuildContent(FALSE);
        selection.Canvas->RedrawPage(TRUE, TRUE, TRUE);
    }
    // Without a rebuild the flags of this run must not ride on the next one.
    theEnvParam.CalendarChanges.SetAll(0);
}
