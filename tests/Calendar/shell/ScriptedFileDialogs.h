#pragma once
// Answers the designer's file dialogs from a script while it exists: a path confirms, an empty entry or
// an exhausted script cancels. The printer and page set-up dialogs are answered by their functions, as a
// user would fill them in; without one they are cancelled. Every dialog is recorded.

#include "platform/core/CString.h"
#include "platform/ui/FileDialog.h"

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

    std::deque<CString> Answers;
    std::vector<FileDialogRequest> Requests;
    int PrinterDialogs = 0;
    int PageSetupDialogs = 0;
    // Fill in the dialog on the printer given and answer it: TRUE confirms.
    std::function<BOOL(QPrinter&)> PrinterDialog;
    std::function<BOOL(QPrinter&)> PageSetupDialog;

private:
    FileDialogHandler* m_previous;
};
