#pragma once
// Answers the designer's file dialogs from a script while it exists: a path confirms, an empty entry or
// an exhausted script cancels. The printer dialog is always cancelled; every dialog is recorded.

#include "platform/core/CString.h"
#include "platform/ui/FileDialog.h"

#include <deque>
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
    BOOL RunPrinterDialog(QPrinter&) override
    {
        ++PrinterDialogs;
        return FALSE;
    }

    std::deque<CString> Answers;
    std::vector<FileDialogRequest> Requests;
    int PrinterDialogs = 0;

private:
    FileDialogHandler* m_previous;
};
