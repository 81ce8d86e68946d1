#include "CMainFrame.h"

#include "CChildView.h"
#include "CdownloadDlg.h"
#include "DownloadThread.h"
#include "ProductCode.h"

#include "platform/system/AppProfile.h"
#include "platform/system/Processes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <thread>

namespace
{

constexpr int kMaxTipBytes = 127;
constexpr int kPopupWidth = 250;
constexpr int kPopupHeight = 100;

// The program's icon: a blue disc with a white downward arrow.
QIcon ProgramIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 110, 200));
    painter.drawEllipse(1, 1, 30, 30);
    painter.setBrush(Qt::white);
    painter.drawRect(13, 7, 6, 11);
    const QPointF arrow[] = {{8, 17}, {24, 17}, {16, 26}};
    painter.drawPolygon(arrow, 3);
    return QIcon(pixmap);
}

// The text cut to at most maxBytes bytes without splitting a double-byte character.
CString CutToBytes(const CString& text, int maxBytes)
{
    const std::string& bytes = text.Bytes();
    if (static_cast<int>(bytes.size()) <= maxBytes)
        return text;
    int end = 0;
    while (end < maxBytes)
    {
        const int step = static_cast<unsigned char>(bytes[end]) >= 0x81 ? 2 : 1;
        if (end + step > maxBytes)
            break;
        end += step;
    }
    return CString(std::string_view(bytes).substr(0, static_cast<size_t>(end)));
}

} // namespace

CMainFrame::CMainFrame(const CString& trayArgument, CEnvParam& env) : TrayArgument(trayArgument), m_env(env)
{
    setWindowTitle(QStringLiteral("update"));
    setWindowIcon(ProgramIcon());
    resize(480, 320);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state)
            {
                // Leaving the program hides the popup, as clicking anywhere else does.
                if (state != Qt::ApplicationActive && ProgressDialog)
                    ProgressDialog->hide();
            });
}

CMainFrame::~CMainFrame()
{
    OnDestroy();
}

bool CMainFrame::OnCreate()
{
    View = new CChildView(m_env, this);
    setCentralWidget(View);
    // The window's own menu: Exit is a close request, which before the hand-off only hides the window.
    QMenu* fileMenu = menuBar()->addMenu(ToQString("文件(&F)"));
    connect(fileMenu->addAction(ToQString("退出(&X)")), &QAction::triggered, this, &QWidget::close);

    ProgressDialog = new CdownloadDlg(m_env, this);
    ProgressDialog->hide();

    m_tray = new TrayIcon(this);
    m_tray->SetIcon(windowIcon());
    connect(m_tray, &TrayIcon::Notified, this,
            [this](int message) { OnTrayNotify(IDR_MAINFRAME, static_cast<LPARAM>(message)); });

    const ProductCode* product = ProductCode::Find(m_env.ProductCode);
    const CString title = product ? product->BalloonTitle : "";
    CString tip;
    CString balloon;
    if (!TrayArgument.IsEmpty())
    {
        tip = product ? product->BalloonTextArgument : "";
        balloon = tip;
    }
    else
    {
        tip = "已下载升级文件：0k......";
        balloon = product ? product->BalloonTextNoArgument : "";
    }
    m_tray->SetToolTip(ToQString(CutToBytes(tip, kMaxTipBytes)));
    m_tray->ShowBalloon(ToQString(title), ToQString(balloon));
    m_tray->Show();

    StartDownloadThread();
    return true;
}

void CMainFrame::StartDownloadThread()
{
    KeepRunning = 1;
    ThreadRunning = 1;
    m_env.DownloadContinue = 1;
    m_env.DownloadActive = 1;
    WorkerThread = std::thread(DownloadThreadProc, this);
}

LRESULT CMainFrame::OnTrayNotify(WPARAM wParam, LPARAM lParam)
{
    if (wParam != IDR_MAINFRAME)
        return 1;
    switch (lParam)
    {
    case TrayIcon::MouseMove:
        m_tray->SetToolTip(ToQString(CutToBytes(m_env.GetDownloadStatusText(), kMaxTipBytes)));
        break;
    case TrayIcon::LeftButtonDown:
    {
        // Near the cursor at the bottom of the work area, never past its right edge.
        const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
        const int x = std::min(QCursor::pos().x(), area.x() + area.width() - 125);
        const int left = std::max(area.x(), x - 126);
        const int top = area.y() + area.height() - 110;
        if (ProgressDialog)
        {
            ProgressDialog->PlaceAt(QRect(left, top, kPopupWidth, kPopupHeight));
            ProgressDialog->raise();
            ProgressDialog->SetProgress(m_env.Progress);
        }
        break;
    }
    case TrayIcon::RightButtonUp:
        TrayMenu()->popup(QCursor::pos());
        break;
    default:
        break;
    }
    return 0;
}

QMenu* CMainFrame::TrayMenu()
{
    if (!m_trayMenu)
    {
        m_trayMenu = new QMenu(ToQString("托盘菜单"), this);
        const struct
        {
            UINT Id;
            const char* Label;
        } items[] = {
            {ID_SHOWFILELIST, "升级文件清单"}, {ID_VISITHOMEPAGE, "访问主页"}, {ID_EXITDOWNLOAD, "退出下载"}};
        for (const auto& item : items)
        {
            QAction* action = m_trayMenu->addAction(ToQString(item.Label));
            action->setData(item.Id);
            const UINT id = item.Id;
            // Queued, so that the menu has closed before the command runs.
            connect(
                action, &QAction::triggered, this, [this, id] { OnCommand(id); }, Qt::QueuedConnection);
        }
    }
    return m_trayMenu;
}

void CMainFrame::OnCommand(UINT id)
{
    // The view handles no commands of its own; the frame's follow.
    switch (id)
    {
    case ID_SHOWFILELIST:
        OnShowFileList();
        break;
    case ID_VISITHOMEPAGE:
        OnVisitHomePage();
        break;
    case ID_EXITDOWNLOAD:
        OnExitDownload();
        break;
    default:
        break;
    }
}

void CMainFrame::OnShowFileList()
{
    ActivateFrame();
}

void CMainFrame::ActivateFrame()
{
    if (ProgressDialog)
        ProgressDialog->hide();
    showNormal();
    raise();
    activateWindow();
}

void CMainFrame::OnVisitHomePage()
{
    // The maker's home page is a setting of the installation: [Settings] HomePage in the updater's
    // profile.
    AppProfile profile(AppProfile::DefaultFilePath(QStringLiteral("update")));
    const QString address = ToQString(profile.GetProfileString("Settings", "HomePage"));
    const QUrl url(address, QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https"))
        QDesktopServices::openUrl(url);
}

void CMainFrame::PostPendingList(const CArray<tagRESPARAM>& list)
{
    QMetaObject::invokeMethod(
        this,
        [this, list]
        {
            m_env.PendingResources.Copy(list);
            if (View)
                View->update();
        },
        Qt::QueuedConnection);
}

void CMainFrame::PostEndNotice()
{
    QMetaObject::invokeMethod(
        this, [this] { OnCommand(ID_EXITDOWNLOAD); }, Qt::QueuedConnection);
}

void CMainFrame::StopDownloadThread()
{
    KeepRunning = 0;
    m_env.DownloadActive = 0;
    m_env.DownloadContinue = 0;
}

void CMainFrame::WaitForDownloadThread()
{
    if (ThreadRunning)
    {
        StopDownloadThread();
        // The worker may still ask a question on this thread (a message box), so events keep flowing.
        while (ThreadRunning)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // After ThreadRunning has fallen the worker only posts its end notice and returns.
    if (WorkerThread.joinable())
        WorkerThread.join();
}

void CMainFrame::OnExitDownload()
{
    // The worker's end notice may arrive after a hand-off asked for by the user has run.
    if (m_handOffStarted)
        return;
    if (ThreadRunning)
    {
        // Asked for from the menu while the worker runs: the worker is stopped, and the end notice it posts
        // as its last act runs the hand-off. Waiting for it here could wait for ever: the command may run
        // inside the event loop of a message box the worker waits on, which cannot return before this does.
        StopDownloadThread();
        return;
    }
    m_handOffStarted = true;

    WaitForDownloadThread();

    const ProductCode* product = ProductCode::Find(m_env.ProductCode);
    if (product && !IsProcessRunning(product->ProgramFile))
    {
        const CString installer = m_env.ProgramFolder + INSTALLER_PROGRAM;
        if (ProgramFileExists(installer))
        {
            CString parameters;
            parameters.Format("%d,%s", static_cast<int>(m_env.ProductCode),
                              m_env.SystemInfo.PressDate.GetString());
            StartProgram(installer, {parameters});
        }
    }

    CloseRequested = 1;
    close();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!CloseRequested)
    {
        // Before the hand-off a close request only hides the window.
        event->ignore();
        hide();
        return;
    }
    event->accept();
    OnDestroy();
    emit Closed();
}

void CMainFrame::OnDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    WaitForDownloadThread();
    if (m_tray)
        m_tray->Hide();
    if (ProgressDialog)
        ProgressDialog->hide();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        hide();
}

void CMainFrame::focusInEvent(QFocusEvent* event)
{
    QMainWindow::focusInEvent(event);
    if (View)
        View->setFocus();
}
