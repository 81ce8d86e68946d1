#pragma once
// The ribbon command IDC_CALENDARSETUP ("设置" of the calendar panel): the calendar parameter dialog run
// modally on the frame; after OK a focused calendar is rebuilt from the groups the dialog flagged and
// the page redrawn, after anything else every calendar change flag is cleared.

class CCalendarSetupDlg;
class CMainFrame;

// Adds the command's handler to the frame.
void AddCalendarSetupCommand(CMainFrame& frame);
// Runs the command.
void OnCalendarSetup(CMainFrame& frame);
// The frame's calendar parameter dialog; it lives as long as the frame once first run, null before.
// The frame passes WM_COLORMENUCLOSED on to it (SendWindowMessage).
CCalendarSetupDlg* CalendarSetupDialog(CMainFrame& frame);
