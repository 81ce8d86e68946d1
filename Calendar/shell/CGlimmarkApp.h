#pragma once
// CGlimmarkApp: the designer's application object. It runs start-up (settings, splash, profile, the
// document with its frame and view, the command line, shell registration, the first show) and
// shutdown (the post-update installer), and handles the application's commands: About, New, Open, the
// printer set-up, the recent files and Exit. The designer listens for hand-overs from its start on: a second
// start with a path hands the path to the running designer (HandOverListener.h), which opens it as a
// dropped file once the document of its own command line is open and no dialog, message box, menu or
// drag of its own is running and no mouse button is held; paths handed over meanwhile are opened one after
// another, each after its save question. The designer holds its lock and takes paths until its exit has
// written the settings and starts a program: paths handed over while it closes go to one new designer
// started at the exit, and the installer then waits for a later exit. The installer takes the lock in its
// turn while it asks and installs; a start meanwhile waits until it has ended (its window is on the
// screen meanwhile) and then becomes the designer.

#include "Calendar/shell/FrameApplication.h"
#include "platform/core/CString.h"
#include "platform/ui/CommandTarget.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>

class AppProfile;
class CGlimmarkDoc;
class CGlimmarkView;
class CMainFrame;
class HandOverListener;
class QPrinter;
class QTimer;
class QWidget;
class RecentFileList;
class SingleInstanceLock;

// The start's command line: nothing, a path to open, or "/p" with a path to print that file and end.
// Only the class library's switches ("/p", "/pt", "/dde", "/Automation", "/Embedding", "/Register",
// "/RegServer", "/Unregister", "/Unregserver", "/nologo", each also with "-") are switches; "/p" prints,
// the others change nothing here. The first other argument is the file, whatever it starts with.
struct ShellCommand
{
    enum Kind
    {
        FileNew,
        FileOpen,
        FilePrint
    };
    Kind Action = FileNew;
    CString Path;
};
ShellCommand ParseShellCommand(const QStringList& arguments);

class CGlimmarkApp : public QObject, public FrameApplication, public CommandTarget
{
    Q_OBJECT

public:
    CGlimmarkApp();
    ~CGlimmarkApp() override;

    // The clipboard format of copied pages (registered; nothing uses it yet).
    QString AlbumPageFormat;

    // Start-up with the program's arguments (without the program name). FALSE: the process ends before
    // the event loop, which is also the case after a print from the command line or a path handed over
    // to the running designer.
    virtual BOOL InitInstance(const QStringList& arguments);
    // Shutdown: the windows go first (the view writes the settings) while the lock is held; then the lock
    // is given up and a new designer is started for the paths handed over while this one closed or, when
    // there are none, the post-update installer when it is there and no other designer holds the lock.
    // Returns the exit code. A start that handed its path to the running designer ends without any of it.
    virtual int ExitInstance();

    void OnAppAbout();
    void OnFileNew();
    void OnFileOpen();
    // "打印设置(&U)": the page set-up dialog on the application's printer (FrameApplication::Printer).
    void OnFilePrintSetup();
    // FALSE: the document stays unsaved (cancelled or failed).
    BOOL OnFileSave();
    void OnFileSaveAs();
    // Opens a ".cal" file as the open document; FALSE after the file's message.
    BOOL OpenDocumentFile(const CString& path);
    // Asks to save a modified document: FALSE when the user cancels or the save does not happen.
    BOOL SaveModified();

    CGlimmarkDoc* Document() const { return m_document.get(); }
    CGlimmarkView* View() const { return m_view; }
    CMainFrame* MainFrame() const { return m_frame.get(); }
    RecentFileList* RecentFiles() const { return m_recent.get(); }
    QWidget* Splash() const { return m_splash; }
    // The path of the local socket over which a second start hands its path over.
    static QString ShellOpenSocketPath();
    // True while the installer of the designer's product runs: it holds its own lock and, while it asks
    // and installs, the designer's lock as well.
    static bool InstallerRuns();
    // A start with a path that finds the designer's lock held: it hands the path to the designer once that
    // listens, or takes the lock once it is given up. A designer that holds the lock and does not listen
    // is waited for a few seconds; the installer as long as it runs, as its window is on the screen. True
    // when the path was taken; false when this start is to open the path itself, with the lock when it
    // could take it.
    static bool HandOverOrTakeTheLock(SingleInstanceLock& lock, const CString& path);
    // A start that finds the designer's lock held and is to open no path or its path itself: it waits
    // while the installer runs, and takes the designer's lock once it comes free. Otherwise it runs beside
    // the designer holding it and takes the lock of the designers beside (besideLock), shared, which keeps
    // the installer from installing under it. True when it has taken the designer's lock.
    static bool TakeALockOnceTheInstallerEnds(SingleInstanceLock& lock, SingleInstanceLock& besideLock);

protected:
    // While the splash shows: the server's update row read and the start counted (ServerAccess.h).
    virtual void ReadServerInfo();
    // The printer "/p" prints on: the system's default printer.
    virtual std::unique_ptr<QPrinter> CreateDefaultPrinter();
    // The program a new designer is started from for paths handed over while this one closed: this
    // program's own file.
    virtual CString DesignerProgramFile();
    // Opens the file of the command line into the shown window.
    virtual BOOL OpenCommandLineFile(const CString& path);
    // At the exit, with nothing handed over, the socket gone and the lock held: the lock is given up and
    // the installer started (StartInstallerAtExit). TRUE when it was started.
    virtual BOOL StartInstaller();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowSplash();
    void DestroySplash();
    void CreateDocumentWindows();
    // The frame and the view go; the view writes the page size and the settings as it goes.
    void DestroyDocumentWindows();
    // Shows the window, then opens the command line's file into it under the wait cursor.
    BOOL ShowWindowAndOpen(const ShellCommand& command);
    void ListenForShellOpen();
    // Once the designer is going to end (the close is decided): no path is opened into it any more. It
    // keeps its lock and goes on taking paths until the exit starts a program.
    void StopOpeningHandedPaths();
    // At the exit: the socket goes (the lock stays) and every path handed over and not opened is taken,
    // oldest first.
    std::deque<CString> StopListeningAndTakeLastPaths();
    // Takes the lock when it is free (or keeps it): true when this designer holds it now.
    bool TakeTheLock();
    // Just before a program is started at the exit, so that the program or a later start takes it. A
    // designer beside gives up the lock of the designers beside as well.
    void GiveUpTheLock();
    // One designer for all the paths: the first on its command line, the others handed to it once it
    // listens. The lock is given up first.
    void StartDesignerForHandedPaths(const std::deque<CString>& paths);
    // Moves the listener's paths to the paths waiting to be opened and opens them.
    void TakeAndOpenHandedPaths();
    void OpenHandedPaths();
    void OnOpenRecentFile(UINT id);

    std::unique_ptr<AppProfile> m_profile;
    std::unique_ptr<RecentFileList> m_recent;
    std::unique_ptr<CGlimmarkDoc> m_document;
    std::unique_ptr<CMainFrame> m_frame;
    CGlimmarkView* m_view = nullptr;
    QWidget* m_splash = nullptr;
    std::unique_ptr<SingleInstanceLock> m_instanceLock;
    // Held, shared, by a designer that runs beside the one holding m_instanceLock's lock.
    std::unique_ptr<SingleInstanceLock> m_besideLock;
    bool m_handedOver = false;
    HandOverListener* m_listener = nullptr;
    std::deque<CString> m_handedPaths;
    // Handed paths wait until the command line's document is open.
    bool m_commandLineDone = false;
    bool m_openingHandedPaths = false;
    bool m_closing = false;
    // Tries the waiting paths again while another event loop runs.
    QTimer* m_handOverRetry = nullptr;
};
