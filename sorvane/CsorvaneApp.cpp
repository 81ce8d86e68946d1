/*
 * Sets the program's identity and message-box caption, lends out its own Qt message-box handler
 * when none is installed, and runs the installer dialog to its end.
 */
#include "CsorvaneApp.h"

#include "CsorvaneDlg.h"
#include "platform/system/MessageBox.h"
#include "platform/system/QtMessageBoxHandler.h"

#include <QCoreApplication>

CsorvaneApp::CsorvaneApp() = default;

CsorvaneApp::~CsorvaneApp()
{
    // Only its own handler is withdrawn, before m_messageBoxes frees it; a handler the host
    // installed stays in place.
    if (m_messageBoxes && GetMessageBoxHandler() == m_messageBoxes.get())
        SetMessageBoxHandler(nullptr);
}

BOOL CsorvaneApp::InitInstance(const CString& commandLine)
{
    if (commandLine.IsEmpty())
        return FALSE;

    QCoreApplication::setOrganizationName(ToQString("Harvelo系统升级软件"));
    QCoreApplication::setApplicationName(QStringLiteral(u"sorvane"));
    SetMessageBoxCaption("sorvane");
    // A handler installed by the host (a test answering the boxes) is kept.
    if (!GetMessageBoxHandler())
    {
        m_messageBoxes = std::make_unique<QtMessageBoxHandler>();
        SetMessageBoxHandler(m_messageBoxes.get());
    }

    CsorvaneDlg dialog(commandLine);
    dialog.DoModal();
    return FALSE;
}
