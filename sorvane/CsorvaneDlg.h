#pragma once
// The installer's dialog. Before it is shown it checks the command line (the product code, "," and the
// update date), cleans the designer's temporary-file list and, when the product's record says that an
// update is waiting, takes the designers' locks and asks the user; on Yes it shows the small "installing"
// window while the install thread unpacks the product's update pack into the product folder and records
// the result. While the thread runs, the window cannot be closed; the thread ends it when it is done. The
// designers' locks (ProductLocks.h) are held from the question to the end, so that no designer starts
// meanwhile; while a designer runs, nothing is asked or installed and the update stays waiting for the
// designer's exit.

#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

#include <QDialog>
#include <QIcon>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

class SingleInstanceLock;

class CsorvaneDlg : public QDialog
{
public:
    // One product the installer serves.
    struct Product
    {
        int Code;
        const char* PathKey;   // holds "PATH", the product folder
        const char* RecordKey; // holds "UPDATED" and "UPDATEDATE"
        const char* PackName;  // the main update pack in the temporary folder
        // The lock the product's designer holds while it runs (ProductLocks.h; designers beside it hold
        // the lock named after it); nullptr for a product whose programs are not known here.
        const char* DesignerLock;
    };
    // The product of a code, or nullptr for a code the installer does not know.
    static const Product* FindProduct(int code);

    explicit CsorvaneDlg(const CString& commandLine, QWidget* parent = nullptr);
    ~CsorvaneDlg() override;

    // Runs OnInitDialog and, unless that ended the dialog, shows it modally until the install thread
    // ends it. Returns the dialog's result (IDOK).
    int DoModal();
    // Validation, cleaning, question and the start of the install thread. Always TRUE.
    BOOL OnInitDialog();

    // True once the dialog has been ended (before or after it was shown).
    bool IsEnded() const { return m_ended; }
    // True while the install thread runs.
    bool IsInstalling() const { return m_installing; }
    // The two waits of the install thread, before and after unpacking (1000 ms each); tests shorten them,
    // or replace them with a wait of their own that holds the thread until they have checked its state.
    void SetInstallWait(std::chrono::milliseconds wait)
    {
        m_installWait = [wait] { std::this_thread::sleep_for(wait); };
    }
    void SetInstallWait(std::function<void()> wait) { m_installWait = std::move(wait); }

    // Escape and close requests end the dialog only while no install thread runs.
    void reject() override;

    const CString CommandLine;
    int ProductCode = 1;
    CString UpdateDate;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Queued by the install thread as its last step.
    void OnInstallFinished();
    void EndDialog(int result);
    // The installation; runs on InstallThread and touches no widget.
    void InstallThreadProc();
    // Takes the locks of the product's designers, for as long as the dialog runs. False while a designer
    // runs.
    bool TakeDesignersLocks();

    const Product* m_product = nullptr;
    std::thread InstallThread;
    std::atomic<bool> m_installing{false};
    bool m_ended = false;
    int m_result = 0;
    std::function<void()> m_installWait = []
    { std::this_thread::sleep_for(std::chrono::milliseconds(1000)); };
    std::unique_ptr<SingleInstanceLock> m_installerLock;
    std::unique_ptr<SingleInstanceLock> m_designerLock;
    std::unique_ptr<SingleInstanceLock> m_besideLock;
    QIcon Icon;
};
