#pragma once
// The installer program: it runs its dialog once for the command line and ends with it.

#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

#include <memory>

class QtMessageBoxHandler;

class CsorvaneApp
{
public:
    CsorvaneApp();
    ~CsorvaneApp();
    CsorvaneApp(const CsorvaneApp&) = delete;
    CsorvaneApp& operator=(const CsorvaneApp&) = delete;

    // Runs the dialog modally for the command line (the program's arguments joined by spaces); an
    // empty command line does nothing and shows nothing. A QApplication must exist unless the command
    // line is empty. Always FALSE: the program ends with the dialog.
    BOOL InitInstance(const CString& commandLine);

private:
    std::unique_ptr<QtMessageBoxHandler> m_messageBoxes;
};
