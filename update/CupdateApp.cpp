#include "CupdateApp.h"

#include "CMainFrame.h"
#include "ProductCode.h"
#include "ServerCatalog.h"

#include "shared/CommandLineCode.h"

#include "platform/system/Folders.h"
#include "platform/system/MessageBox.h"
#include "platform/system/QtMessageBoxHandler.h"

#include <QApplication>

#include <string>

UpdateCommandLine ParseUpdateCommandLine(const QStringList& arguments)
{
    UpdateCommandLine result;
    if (arguments.size() == 1)
        result.TrayArgument = FromQString(arguments.front());
    const CString line = FromQString(arguments.join(u' '));
    if (line.IsEmpty())
        return result;
    // A code that is not plain digits, or does not fit, serves no product.
    result.ProductCode = ReadCommandLineCode(line).value_or(0);
    const int comma = line.Find(',');
    if (comma >= 0)
    {
        // Read as atoi reads it (blanks, a sign, digits), but only whether it is 0 matters, so a long
        // number cannot overflow.
        const std::string flag = line.Mid(comma + 1).Bytes();
        size_t position = flag.find_first_not_of(" \t\n\v\f\r");
        if (position != std::string::npos && (flag[position] == '+' || flag[position] == '-'))
            ++position;
        bool nonZero = false;
        for (; position < flag.size() && flag[position] >= '0' && flag[position] <= '9'; ++position)
            nonZero = nonZero || flag[position] != '0';
        result.MainPackWanted = nonZero ? 1 : 0;
    }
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

    QCoreApplication::setApplicationName(QStringLiteral("update"));
    SetMessageBoxCaption("update");
    // Boxes are shown by Qt unless a handler is installed already (tests answer them from a script).
    if (!GetMessageBoxHandler())
    {
        m_messageBoxes = std::make_unique<QtMessageBoxHandler>();
        SetMessageBoxHandler(m_messageBoxes.get());
    }

    // Without its private temporary folder the updater can keep neither its lock nor a download.
    if (const CString refusal = TempFolderRefusal(); !refusal.IsEmpty())
    {
        ShowMessageBox(refusal, MB_ICONERROR);
        return FALSE;
    }
    m_instanceLock = std::make_unique<SingleInstanceLock>("update");
    if (!m_instanceLock->TryLock())
        return FALSE;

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
