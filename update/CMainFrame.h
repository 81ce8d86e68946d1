#pragma once
// The updater's hidden main window. It owns the notification-area icon, the progress popup and the
// client view with the pending list, starts the download worker, and runs the hand-off to the
// installer once: when the worker reports its end, or when the user chooses "退出下载" (while the worker
// runs, that choice stops it, and its end notice then runs the hand-off).
//
// Mouse activity on the icon arrives as OnTrayNotify(icon id, mouse message); commands as
// OnCommand(id), from the tray menu or from the worker's end notice. The worker reaches the frame only by
// queued calls and never waits for it; the frame waits for the worker (dispatching events meanwhile) and
// joins it before it closes.

#include "CEnvParam.h"
#include "CdownloadDlg.h"

#include "platform/ui/TrayIcon.h"

#include <QMainWindow>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <thread>

class CChildView;
class QMenu;

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr UINT WM_TRAYNOTIFY = 0x0400 + 100; // WM_USER + 100
constexpr UINT IDR_MAINFRAME = 128;          // the frame, its icon and the tray icon's id
constexpr UINT IDR_TRAYMENU = 310;
constexpr UINT ID_SHOWFILELIST = 32774;
constexpr UINT ID_VISITHOMEPAGE = 32775;
constexpr UINT ID_EXITDOWNLOAD = 32776;

class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    // trayArgument: the command line's only argument when there was exactly one, else empty.
    CMainFrame(const CString& trayArgument, CEnvParam& env = theEnvParam);
    ~CMainFrame() override;

    // Creates the view, the hidden popup and the tray icon and starts the worker; false when the view
    // cannot be made.
    bool OnCreate();

    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    // Runs a command of the tray menu or the worker's end notice; the view is offered it first.
    void OnCommand(UINT id);
    void OnExitDownload();
    void OnVisitHomePage();
    void OnShowFileList();

    // Called by the worker: the pending list it is about to fetch (stored on the user-interface thread).
    void PostPendingList(const CArray<tagRESPARAM>& list);
    // Called by the worker as its last act: posts the end notice, command ID_EXITDOWNLOAD.
    void PostEndNotice();

    CEnvParam& Env() { return m_env; }
    TrayIcon& Tray() { return *m_tray; }
    CdownloadDlg* Popup() const { return ProgressDialog; }
    CChildView* ViewWindow() const { return View; }
    // The tray menu (menu 310, popup 0), made on first use.
    QMenu* TrayMenu();
    // True while the hand-off runs or once it has run.
    bool HandOffStarted() const { return m_handOffStarted; }

    std::thread WorkerThread;
    std::atomic<LONG> ThreadRunning{0};
    std::atomic<LONG> KeepRunning{0};
    LONG CloseRequested = 0;
    CString TrayArgument;
    QPointer<CdownloadDlg> ProgressDialog;
    CChildView* View = nullptr;

signals:
    // The frame has closed for good (after the hand-off); the application ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void StartDownloadThread();
    // Tells the worker to stop its transfers and end.
    void StopDownloadThread();
    // Stops the worker and waits until it has finished, dispatching events meanwhile; then joins it.
    void WaitForDownloadThread();
    void OnDestroy();
    // Hides the popup, then shows and activates the window.
    void ActivateFrame();

    CEnvParam& m_env;
    TrayIcon* m_tray = nullptr;
    QMenu* m_trayMenu = nullptr;
    bool m_handOffStarted = false;
    bool m_destroyed = false;
};

// The executable name of the installer in the product folder.
inline constexpr char INSTALLER_PROGRAM[] = "sorvane.exe";
