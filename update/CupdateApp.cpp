#include "CupdateApp.h"

#include "CMainFrame.h"
#include "ProductCode.h"
#include "ServerCatalog.h"

#include "platform/system/MessageBox.h"
#include "platform/system/QtMessageBoxHandler.h"

#include <QApplication>

#include <cstdlib>

UpdateCommandLine ParseUpdateCommandLine(const QStringList& arguments)
{
    UpdateCommandLine result;
    if (arguments.size() == 1)
        result.TrayArgument = FromQString(arguments.front());
    const CString line = FromQString(arguments.join(u' '));
    if (line.IsEmpty())
        return result;
    result.ProductCode = std::atoi(line.GetString());
    const int comma = line.Find(',');
    if (comma >= 0)
        result.MainPackWanted = std::atoi(line.Mid(comma + 1).GetString());
    return result;
}

CupdateApp::CupdateApp(CEnvParam& env) : m_env(env) {}

CupdateApp::~CupdateApp()
{
    m_frame.reset();
    if (m_messageBoxes && GetMessageBoxHandler() == m_messageBoxes.get())
        SetMessageBoxHandler(nullptr);
}

BOOL CupdateApp::InitInstance(const QStringList& arguments)
{
    const UpdateCommandLine commandLine = ParseUpdateCommandLine(arguments);
    m_env.ProductCode = commandLine.ProductCode;
    m_env.MainPackWanted = commandLine.MainPackWanted;
    if (!ProductCode::Find(m_env.ProductCode))
        return FALSE;

    m_instanceLock = std::make_unique<SingleInstanceLock>("update");
    if (!m_instanceLock->TryLock())
        return FALSE;

    QCoreApplication::setApplicationName(QStringLiteral("update"));
    SetMessageBoxCaption("update");
    // Boxes are shown by Qt unless a handler is installed already (tests answer them from a script).
    if (!GetMessageBoxHandler())
    {
        m_messageBoxes = std::make_unique<QtMessageBoxHandler>();
        SetMessageBoxHandler(m_messageBoxes.get());
    }

    if (!ReadProductPath(m_env))
        return FALSE;
    m_env.SystemInfo = ReadSystemInfo(m_env);

    m_frame = std::make_unique<CMainFrame>(commandLine.TrayArgument, m_env);
    if (!m_frame->OnCreate())
        return FALSE;
    m_frame->hide();
    QObject::connect(m_frame.get(), &CMainFrame::Closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    return TRUE;
}

int CupdateApp::ExitInstance()
{
    // Closing the frame stops and joins the worker; the connection goes with the state.
    m_frame.reset();
    m_env.Connection.reset();
    return 0;
}

int RunUpdater(const QStringList& arguments)
{
    QApplication::setQuitOnLastWindowClosed(false);
    CupdateApp app;
    if (!app.InitInstance(arguments))
        return 0;
    const int code = QApplication::exec();
    app.ExitInstance();
    return code;
}
