#include "Calendar/shell/CGlimmarkApp.h"

#include "Calendar/canvas/CCanvasWidget.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/shell/AppDocumentHost.h"
#include "Calendar/shell/CAboutDlg.h"
#include "Calendar/shell/CGlimmarkDoc.h"
#include "Calendar/shell/CGlimmarkView.h"
#include "Calendar/shell/CMainFrame.h"
#include "Calendar/shell/CalDocumentFile.h"
#include "Calendar/shell/CommandIds.h"
#include "Calendar/shell/HandOverListener.h"
#include "Calendar/shell/PageExport.h"
#include "Calendar/shell/ServerAccess.h"
#include "Calendar/shell/ShellRegistration.h"
#include "Calendar/shell/UpdateCheck.h"
#include "platform/system/AppProfile.h"
#include "platform/system/Folders.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Processes.h"
#include "platform/system/SingleInstanceLock.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/RecentFileList.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowMessage.h"
#include "shared/ProductLocks.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPrinter>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace
{
constexpr UINT ID_FILE_NEW = 57600;
constexpr UINT ID_FILE_OPEN = 57601;
constexpr UINT ID_FILE_SAVE = 57603;
constexpr UINT ID_FILE_SAVE_AS = 57604;
constexpr int RecentFileCount = 10;
constexpr int HandOverRetryMs = 100;
// How often a start that waits for the installer looks whether it has ended.
constexpr int InstallerPollMs = 100;
// How long the window may take to appear before the command line's file is opened into it.
constexpr int FirstShowTimeoutMs = 1000;

// The first ".cal" file among dropped URLs.
CString DroppedFile(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls())
        return CString();
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return FromQString(url.toLocalFile());
    return CString();
}

enum class ShellSwitch
{
    None, // not a switch: a file
    Print,
    Other
};

// The switches the class library's command line knows, each written with "/" or "-": the shell's "p",
// "pt" and "dde" exactly as written, the registration and automation ones in any case. Anything else,
// an absolute path such as "/home/a.cal" included, is no switch.
ShellSwitch SwitchOf(const QString& argument)
{
    if (argument.size() < 2 || (argument[0] != QLatin1Char('/') && argument[0] != QLatin1Char('-')))
        return ShellSwitch::None;
    const QString name = argument.mid(1);
    if (name == QLatin1String("p"))
        return ShellSwitch::Print;
    if (name == QLatin1String("pt") || name == QLatin1String("dde"))
        return ShellSwitch::Other;
    for (const char* known :
         {"Automation", "Embedding", "Unregister", "Unregserver", "RegServer", "Register", "nologo"})
        if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return ShellSwitch::Other;
    return ShellSwitch::None;
}

// True while the user is in the middle of something the document's objects take part in: a dialog,
// message box, menu or drag running its own event loop over the designer's, an open popup, or a mouse
// button held down (a shape dragged on the canvas, a ribbon button pressed). The code that started it goes
// on with the document's objects once it ends, and a save question would take the button's release, so a
// handed path must not replace the document meanwhile. The designer's own loop is the first level. The
// window system reports a release outside the window to the window that took the press, so the pressed
// buttons end with the drag wherever the pointer is.
bool HandOverMustWait()
{
    return QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr ||
           QThread::currentThread()->loopLevel() > 1 || QGuiApplication::mouseButtons() != Qt::NoButton ||
           QWidget::mouseGrabber() != nullptr;
}
} // namespace

ShellCommand ParseShellCommand(const QStringList& arguments)
{
    // The first argument that is no switch is the file; later ones (the printer of "/pt") are not read.
    ShellCommand command;
    bool print = false;
    for (const QString& argument : arguments)
    {
        switch (SwitchOf(argument))
        {
        case ShellSwitch::Print:
            print = true;
            break;
        case ShellSwitch::Other:
            break;
        case ShellSwitch::None:
            if (command.Path.IsEmpty())
                command.Path = FromQString(argument);
            break;
        }
    }
    // "/p" without a file has nothing to print: the designer starts with a new document.
    if (!command.Path.IsEmpty())
        command.Action = print ? ShellCommand::FilePrint : ShellCommand::FileOpen;
    return command;
}

CGlimmarkApp::CGlimmarkApp()
{
    AlbumPageFormat = QStringLiteral("application/x-velmo-albumpage");
    OnCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    OnCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    OnCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    OnCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    OnCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    OnCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    OnCommand(IDD_SAVEAS_PNG,
              [this]
              {
                  // The page at the album's resolution, as printed.
                  if (m_document && m_document->Album)
                      ExportPageCommand(*m_document->Album,
                                        [this](int width, int height) -> std::unique_ptr<Gdiplus::Bitmap>
                                        {
                                            if (m_view == nullptr)
                                                return nullptr;
                                            return m_view->RenderPageBitmap(width, height, FALSE, TRUE);
                                        });
              });
    OnCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16,
                   [this](const CommandEvent& event) { OnOpenRecentFile(event.Id); });
}

CGlimmarkApp::~CGlimmarkApp()
{
    DestroySplash();
    // The socket goes before the lock does with this object.
    if (m_listener)
        m_listener->Finish();
    DestroyDocumentWindows();
    m_document.reset();
}

void CGlimmarkApp::DestroyDocumentWindows()
{
    if (m_frame)
    {
        m_frame->removeEventFilter(this);
        if (GetMainWindow() == m_frame.get())
            SetMainWindow(nullptr);
    }
    // The view goes with the frame, before the document it shows.
    if (m_document)
        m_document->TitleChanged = nullptr;
    m_frame.reset();
    m_view = nullptr;
}

QString CGlimmarkApp::ShellOpenSocketPath()
{
    // Without the private folder there is no place for the socket: a bare name would be looked up in the
    // shared temporary folder, where anyone may listen.
    const CString folder = GetTempFolder();
    return folder.IsEmpty() ? QString() : ToQString(folder) + QStringLiteral("Calendar.socket");
}

bool CGlimmarkApp::InstallerRuns()
{
    return SingleInstanceLock::IsHeld(InstallerLockName(DesignerProductCode));
}

bool CGlimmarkApp::HandOverOrTakeTheLock(SingleInstanceLock& lock, const CString& path)
{
    // A designer already running takes the path and opens it. One that holds the lock and does not listen
    // (not yet, or no more as its exit is about to start a program) is waited for a few seconds, until it
    // listens or gives the lock up; one that refuses the path leaves it to this start. The installer,
    // which holds the lock while it asks and installs, is waited for until it ends.
    if (HandOverPathOnceListening(
            ShellOpenSocketPath(), path, [&lock] { return lock.TryLock(); }, &CGlimmarkApp::InstallerRuns))
        return true;
    // The designer may have ended meanwhile: this start then becomes the designer itself.
    lock.TryLock();
    return false;
}

bool CGlimmarkApp::TakeALockOnceTheInstallerEnds(SingleInstanceLock& lock, SingleInstanceLock& besideLock)
{
    while (!lock.TryLock())
    {
        // A designer holds the lock: this start runs beside it, as it always has. The installer takes the
        // lock of the designers beside before it asks; one that has taken it meanwhile is waited for. A
        // lock that cannot be made at all keeps nobody waiting.
        if (!InstallerRuns() && (besideLock.TryLockShared() || !InstallerRuns()))
            return false;
        QEventLoop wait;
        QTimer::singleShot(InstallerPollMs, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return true;
}

BOOL CGlimmarkApp::InitInstance(const QStringList& arguments)
{
    const ShellCommand command = ParseShellCommand(arguments);
    // A start that finds the lock held hands its path to the designer and ends, or waits for the lock; the
    // installer, which holds it while it installs, is always waited for.
    m_instanceLock = std::make_unique<SingleInstanceLock>(CString(CalendarDesignerLock));
    m_besideLock = std::make_unique<SingleInstanceLock>(DesignersBesideLockName(CalendarDesignerLock));
    bool firstInstance = m_instanceLock->TryLock();
    if (!firstInstance && command.Action == ShellCommand::FileOpen)
    {
        if (HandOverOrTakeTheLock(*m_instanceLock, command.Path))
        {
            m_handedOver = true;
            return FALSE;
        }
        firstInstance = m_instanceLock->IsLocked();
    }
    if (!firstInstance)
        firstInstance = TakeALockOnceTheInstallerEnds(*m_instanceLock, *m_besideLock);
    // Listening starts before anything slow (the server read, the command line's document), so that a
    // second start finds the designer at once.
    if (firstInstance && command.Action != ShellCommand::FilePrint)
        ListenForShellOpen();

    theEnvParam.LoadSettings();

    ShowSplash();
    ReadServerInfo();
    DestroySplash();

    // Without its private temporary folder the designer has no document storage: the built-in textures
    // stay blank and no picture can be opened or pasted. The user is told why, and the designer goes on;
    // the updater and the installer are then not started, as they would only say it again.
    if (const CString refusal = TempFolderRefusal(); !refusal.IsEmpty())
        ShowMessageBox(refusal, MB_OK | MB_ICONERROR);

    m_profile = std::make_unique<AppProfile>(AppProfile::DefaultFilePath(QStringLiteral("Calendar")));
    Profile = m_profile.get();
    m_recent = std::make_unique<RecentFileList>(m_profile.get(), RecentFileCount);

    CreateDocumentWindows();
    if (!m_frame)
        return FALSE;

    if (command.Action == ShellCommand::FilePrint)
    {
        // Printed once on the default printer, without a dialog; the program then ends.
        if (OpenDocumentFile(command.Path))
            if (std::unique_ptr<QPrinter> printer = CreateDefaultPrinter())
                m_view->PrintDirect(*printer);
        return FALSE;
    }
    RegisterShellFileTypes(QCoreApplication::applicationFilePath(), UserDataHome());
    if (!ShowWindowAndOpen(command))
        return FALSE;
    m_frame->setAcceptDrops(true);
    // What was handed over meanwhile opens from the event loop, after the command line's document.
    m_commandLineDone = true;
    QMetaObject::invokeMethod(this, &CGlimmarkApp::TakeAndOpenHandedPaths, Qt::QueuedConnection);
    return TRUE;
}

BOOL CGlimmarkApp::ShowWindowAndOpen(const ShellCommand& command)
{
    if (command.Action != ShellCommand::FileOpen)
    {
        m_frame->show();
        return TRUE;
    }
    // A large document takes a while to open: the window shows first, with the wait cursor, so that the
    // user sees the designer start. User input waits until the document is open.
    BOOL opened = FALSE;
    {
        const WaitCursor wait;
        m_frame->show();
        const QDeadlineTimer shown(FirstShowTimeoutMs);
        do
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        while (!m_frame->windowHandle()->isExposed() && !shown.hasExpired());
        m_frame->repaint();
        opened = OpenCommandLineFile(command.Path);
    }
    // A file that cannot be opened has shown its message, and the start ends.
    if (!opened)
        m_frame->hide();
    return opened;
}

BOOL CGlimmarkApp::OpenCommandLineFile(const CString& path)
{
    return OpenDocumentFile(path);
}

void CGlimmarkApp::ReadServerInfo()
{
    ReadServerAtStartup(theEnvParam);
}

std::unique_ptr<QPrinter> CGlimmarkApp::CreateDefaultPrinter()
{
    return std::make_unique<QPrinter>(QPrinter::HighResolution);
}

void CGlimmarkApp::ShowSplash()
{
    auto* splash = new QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
    splash->setObjectName(QStringLiteral("Splash"));
    auto* layout = new QVBoxLayout(splash);
    auto* text = new QLabel(ToQString("正在初始化Velmo日历制作系统......."), splash);
    text->setObjectName(QStringLiteral("158"));
    layout->addWidget(text);
    splash->setStyleSheet(QStringLiteral("QWidget#Splash { background: rgb(212,220,235); }"));
    splash->resize(360, 120);
    splash->show();
    QCoreApplication::processEvents();
    m_splash = splash;
}

void CGlimmarkApp::DestroySplash()
{
    delete m_splash;
    m_splash = nullptr;
}

void CGlimmarkApp::CreateDocumentWindows()
{
    m_document = std::make_unique<CGlimmarkDoc>();
    m_document->OnNewDocument();
    m_frame = std::make_unique<CMainFrame>(*this);
    if (m_frame->OnCreate() != 0)
    {
        m_frame.reset();
        return;
    }
    // New, Open, Save As and a partly read file give the document its title; the window names it.
    m_frame->UpdateFrameTitle(m_document->GetTitle());
    m_document->TitleChanged = [frame = m_frame.get()](const CString& title)
    { frame->UpdateFrameTitle(title); };
    m_view = new CGlimmarkView(*m_document, m_frame.get());
    m_frame->setCentralWidget(m_view);
    // The ribbon's and the quick-access bar's document commands reach the view through the frame and run
    // the same commands as the keys.
    m_view->OnCommand(IDC_DOC_NEW, [this] { OnFileNew(); });
    m_view->OnCommand(IDC_DOC_OPEN, [this] { OnFileOpen(); });
    m_view->OnCommand(IDC_DOC_SAVE, [this] { OnFileSave(); });
    m_view->OnCommand(IDC_DOC_SAVEAS, [this] { OnFileSaveAs(); });
    m_frame->Router().SetTarget(CommandRouter::View, m_view);
    m_frame->Router().SetTarget(CommandRouter::Application, this);
    if (RibbonBar* ribbon = m_frame->GetRibbonBar())
        ribbon->SetRecentFileList(m_recent.get());
    m_frame->installEventFilter(this);
    m_frame->resize(1200, 800);
    SetMainWindow(m_frame.get());
}

BOOL CGlimmarkApp::OpenDocumentFile(const CString& path)
{
    if (!m_document)
        return FALSE;
    AppDocumentHost host(*this);
    return DocumentCommands(host).OpenPath(path);
}

void CGlimmarkApp::OnOpenRecentFile(UINT id)
{
    if (!m_recent)
        return;
    const int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
    const CString path = m_recent->GetAt(index);
    if (path.IsEmpty())
        return;
    if (!SaveModified())
        return;
    // A file that no longer opens has shown its message and leaves the list.
    if (!OpenDocumentFile(path))
        m_recent->Remove(index);
}

void CGlimmarkApp::OnAppAbout()
{
    CAboutDlg dialog(m_frame.get());
    dialog.exec();
}

void CGlimmarkApp::OnFilePrintSetup()
{
    // Paper and orientation stay on the application's printer for every later print and preview.
    RunPageSetupDialog(Printer());
}

void CGlimmarkApp::OnFileNew()
{
    if (!m_document)
        return;
    AppDocumentHost host(*this);
    DocumentCommands(host).New();
}

void CGlimmarkApp::OnFileOpen()
{
    if (!m_document)
        return;
    AppDocumentHost host(*this);
    DocumentCommands(host).Open();
}

BOOL CGlimmarkApp::OnFileSave()
{
    if (!m_document)
        return FALSE;
    AppDocumentHost host(*this);
    return DocumentCommands(host).Save();
}

void CGlimmarkApp::OnFileSaveAs()
{
    if (!m_document)
        return;
    AppDocumentHost host(*this);
    DocumentCommands(host).SaveAs();
}

BOOL CGlimmarkApp::SaveModified()
{
    if (!m_document || !m_document->IsModified())
        return TRUE;
    switch (ShowMessageBox("文件已修改，是否保存?", MB_YESNOCANCEL | MB_ICONQUESTION))
    {
    case IDYES:
        return OnFileSave();
    case IDNO:
        return TRUE;
    default:
        return FALSE;
    }
}

bool CGlimmarkApp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_frame.get())
    {
        switch (event->type())
        {
        case QEvent::Close:
            if (!SaveModified())
            {
                event->ignore();
                return true;
            }
            // The designer ends: nothing more is opened into it. It keeps the lock and goes on taking
            // paths, which go to a new designer at the exit.
            StopOpeningHandedPaths();
            break;
        case QEvent::DragEnter:
        {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            if (!DroppedFile(drag->mimeData()).IsEmpty())
                drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop:
        {
            auto* drop = static_cast<QDropEvent*>(event);
            const CString path = DroppedFile(drop->mimeData());
            if (!path.IsEmpty())
            {
                drop->acceptProposedAction();
                m_frame->activateWindow();
                if (SaveModified())
                    OpenDocumentFile(path);
            }
            return true;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CGlimmarkApp::ListenForShellOpen()
{
    auto* listener = new HandOverListener(this);
    if (!listener->Listen(ShellOpenSocketPath()))
    {
        delete listener;
        return;
    }
    m_listener = listener;
    connect(m_listener, &HandOverListener::PathQueued, this, &CGlimmarkApp::TakeAndOpenHandedPaths,
            Qt::QueuedConnection);
    m_handOverRetry = new QTimer(this);
    m_handOverRetry->setObjectName(QStringLiteral("HandOverRetry"));
    m_handOverRetry->setSingleShot(true);
    m_handOverRetry->setInterval(HandOverRetryMs);
    connect(m_handOverRetry, &QTimer::timeout, this, &CGlimmarkApp::OpenHandedPaths);
}

void CGlimmarkApp::StopOpeningHandedPaths()
{
    m_closing = true;
    if (m_handOverRetry)
        m_handOverRetry->stop();
}

std::deque<CString> CGlimmarkApp::StopListeningAndTakeLastPaths()
{
    // The socket goes before the lock, so that it never removes the socket of a designer started after
    // this one. Starts already connected are still answered.
    if (m_listener)
    {
        m_listener->Finish();
        TakeAndOpenHandedPaths();
    }
    return std::exchange(m_handedPaths, {});
}

bool CGlimmarkApp::TakeTheLock()
{
    if (!m_instanceLock)
        m_instanceLock = std::make_unique<SingleInstanceLock>(CString(CalendarDesignerLock));
    return m_instanceLock->TryLock();
}

void CGlimmarkApp::GiveUpTheLock()
{
    if (m_instanceLock)
        m_instanceLock->Unlock();
    if (m_besideLock)
        m_besideLock->Unlock();
}

void CGlimmarkApp::StartDesignerForHandedPaths(const std::deque<CString>& paths)
{
    // A path that cannot be handed to the designer started (it did not come to listen) starts one of its
    // own, which hands it on in its turn when a designer listens by then.
    const CString program = DesignerProgramFile();
    // The new designer takes the lock: a start that waited for it meanwhile may come first, and then
    // takes the paths in its turn.
    GiveUpTheLock();
    bool started = false;
    for (const CString& path : paths)
    {
        if (started && HandOverPathOnceListening(ShellOpenSocketPath(), path))
            continue;
        if (StartProgram(program, {path}))
            started = true;
        else
            ShowCannotOpenMessage(path);
    }
}

CString CGlimmarkApp::DesignerProgramFile()
{
    return FromQString(QCoreApplication::applicationFilePath());
}

void CGlimmarkApp::TakeAndOpenHandedPaths()
{
    if (m_listener)
    {
        const std::deque<CString> arrived = m_listener->TakePaths();
        m_handedPaths.insert(m_handedPaths.end(), arrived.begin(), arrived.end());
    }
    if (!m_handedPaths.empty())
        OpenHandedPaths();
}

void CGlimmarkApp::OpenHandedPaths()
{
    // The paths are opened one after another, each after its own save question; a path handed over while
    // a question is up waits for its turn. Nothing is opened before the command line's document.
    // A designer that closes opens nothing more; its exit hands the paths on.
    if (m_openingHandedPaths || m_closing || !m_commandLineDone)
        return;
    m_openingHandedPaths = true;
    while (!m_handedPaths.empty() && m_frame)
    {
        if (HandOverMustWait())
        {
            m_handOverRetry->start();
            break;
        }
        const CString path = m_handedPaths.front();
        m_handedPaths.pop_front();
        m_frame->raise();
        m_frame->activateWindow();
        if (SaveModified())
            OpenDocumentFile(path);
    }
    m_openingHandedPaths = false;
}

int CGlimmarkApp::ExitInstance()
{
    // A start that handed its file to the running designer was never the designer: the installer must not
    // replace the program under the one that runs.
    if (m_handedOver)
        return 0;
    StopOpeningHandedPaths();
    // The lock is held and paths are still taken until a program is started: a start meanwhile hands its
    // path over instead of becoming a designer of its own on the settings not yet written.
    // The settings are written before any program starts, so that a new designer reads them and never
    // writes older ones back later.
    DestroyDocumentWindows();
    // A running installer-pack download is finished first, so that nothing starts while its files are
    // being written.
    TheInstallerPackDownload().Finish();
    // Paths handed over while the designer closed go to a new designer. The installer could replace the
    // program's files under it: it waits for a later exit, which starts it as usual.
    if (const std::deque<CString> paths = StopListeningAndTakeLastPaths(); !paths.empty())
    {
        StartDesignerForHandedPaths(paths);
        return 0;
    }
    // A designer started beside the one that holds the lock (without a path, or with one that could not be
    // handed over) leaves the installer to that one's exit.
    if (!TakeTheLock())
        return 0;
    // The installer takes the lock in its turn before it asks; a start that takes it first (one that
    // waited for it) is the designer, and the installer then leaves the update waiting.
    StartInstaller();
    return 0;
}

BOOL CGlimmarkApp::StartInstaller()
{
    GiveUpTheLock();
    return StartInstallerAtExit(&TheInstallerPackDownload(), theEnvParam);
}
