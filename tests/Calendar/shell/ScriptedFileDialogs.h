#pragma once
// Answers the designer's file dialogs from a script while it exists: a path confirms, an empty entry or
// an exhausted script cancels. With ShowsWindow each dialog is also a window while it is answered. The
// printer and page set-up dialogs are answered by their functions, as a user would fill them in; without one
// they are cancelled. Every dialog is recorded.

#include "platform/core/CString.h"
#include "platform/ui/FileDialog.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

class ScriptedFileDialogs : public FileDialogHandler
{
public:
    ScriptedFileDialogs() : m_previous(SetFileDialogHandler(this)) {}
    ~ScriptedFileDialogs() override { SetFileDialogHandler(m_previous); }
    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

    BOOL Run(FileDialogRequest& request) override
    {
        Requests.push_back(request);
        if (ShowsWindow)
            ShowWindowUntilActive(request.Title);
        if (Answers.empty())
            return FALSE;
        const CString answer = Answers.front();
        Answers.pop_front();
        if (answer.IsEmpty())
            return FALSE;
        request.FileName = answer;
        return TRUE;
    }
    BOOL RunPrinterDialog(QPrinter& printer) override
    {
        ++PrinterDialogs;
        return PrinterDialog ? PrinterDialog(printer) : FALSE;
    }
    BOOL RunPageSetupDialog(QPrinter& printer) override
    {
        ++PageSetupDialogs;
        return PageSetupDialog ? PageSetupDialog(printer) : FALSE;
    }

    // Each dialog is a real window while it is answered, as the program's own file dialog is: without
    // a parent, application-modal, answered once it has become the active window (with the keyboard)
    // and closed, giving the keyboard up as it goes.
    bool ShowsWindow = false;
    std::deque<CString> Answers;
    std::vector<FileDialogRequest> Requests;
    int PrinterDialogs = 0;
    int PageSetupDialogs = 0;
    // Fill in the dialog on the printer given and answer it: TRUE confirms.
    std::function<BOOL(QPrinter&)> PrinterDialog;
    std::function<BOOL(QPrinter&)> PageSetupDialog;

private:
    static void ShowWindowUntilActive(const CString& title)
    {
        QDialog window;
        window.setWindowTitle(ToQString(title));
        const QDeadlineTimer deadline(10000);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &window,
                         [&]
                         {
                             if (window.isActiveWindow() || deadline.hasExpired())
                                 window.accept();
                         });
        poll.start(5);
        window.exec();
    }

    FileDialogHandler* m_previous;
};
