#pragma once
// The designer's update check, once per start after the main view has created its canvas. Either the
// post-update installer is older than this build needs, and its pack "sorvanepack.pak" is fetched from
// the FTP server and unpacked by a background download; or the server row announces a newer program
// version or newer update data, and the updater "update" is started with the product code "10". The
// installer itself is started at every exit; a running download is finished first.

#include "Calendar/settings/CEnvParam.h"
#include "platform/core/CString.h"

#include <atomic>
#include <thread>

// Registry key (HKEY_CURRENT_CONFIG) and values of the designer's update record.
inline constexpr char CalendarRecordKey[] = "VelmoSoftware\\CalendarRecord";
inline constexpr char PackVersionValue[] = "UPDATEPACKVERSION";
inline constexpr char UpdateWaitingValue[] = "UPDATED";
inline constexpr char UpdateDateValue[] = "UPDATEDATE";

// What the registry records of past updates; missing or unreadable values keep their defaults.
struct UpdateRecord
{
    LONG PackVersion = 0; // the installer pack last unpacked completely
    LONG Waiting = 0;     // 1: an update pack is downloaded and not yet installed
    CString UpdateDate;   // date of the last installed update
};
UpdateRecord ReadUpdateRecord();

// Compares two version texts by their dotted parts ("1.0.10" is newer than "1.0.9"): parts that are both
// numbers compare as numbers, any other pair as text, and a missing part counts as lower. <0, 0 or >0.
int CompareVersions(const CString& left, const CString& right);

// True when the server row announces a newer program version than programVersion or a newer update date
// than localDate (dates compared as "yyyy/mm/dd" after NormaliseDate). An empty server value is never
// newer.
bool IsServerNewer(const tagSYSTEMINFO& server, const CString& programVersion, const CString& localDate);

// The later of the recorded update date and the program's release date, as "yyyy/mm/dd" (empty when
// neither is a date).
CString LocalUpdateDate(const CString& recordedDate, const CString& programDate);

// The background download of the installer pack: logs in to FTP server 0, retrieves
// "update/sorvanepack.pak" into the temporary folder, unpacks it into the installer's folder (the program
// folder, or the user's data folder where the program folder cannot be written) and records the pack
// version only when every entry was placed. Failures are silent; the next start tries again. The FTP port
// is VELMO_FTP_PORT when set (tests serve on a free port), else the standard port.
class InstallerPackDownload
{
public:
    explicit InstallerPackDownload(CEnvParam& env = theEnvParam);
    // Finishes a running download (Finish).
    ~InstallerPackDownload();
    InstallerPackDownload(const InstallerPackDownload&) = delete;
    InstallerPackDownload& operator=(const InstallerPackDownload&) = delete;

    // Starts the thread; nothing when one was started already.
    void Start();
    // Stops a running transfer and waits for the thread; an unpacking in progress completes first, so
    // the installer never starts while its files are being written.
    void Finish();
    bool WasStarted() const { return m_thread.joinable() || m_started; }
    // True once the thread has ended on its own or after Finish.
    bool HasEnded() const { return m_ended; }

private:
    void Run();

    CEnvParam& m_env;
    std::thread m_thread;
    bool m_started = false;
    std::atomic<bool> m_ended{false};
};

// The process's one installer-pack download: started by the main view's update check, finished by the
// installer start at exit (and at the latest when the process ends).
InstallerPackDownload& TheInstallerPackDownload();

// Where the installer pack is unpacked and where the installer is looked for.
CString InstallerPackFolder(const CEnvParam& env);
CString InstallerProgramFile(const CEnvParam& env);

enum class UpdateCheckResult
{
    Nothing,
    PackDownloadStarted,
    UpdaterStarted
};

// The check itself (the main view calls it once, when it is created). The updater is not started while
// the private temporary folder cannot be used.
UpdateCheckResult CheckForUpdates(InstallerPackDownload& download, CEnvParam& env = theEnvParam);

// The installer start at exit: finishes a running download, then starts the installer ("sorvane.exe",
// user data folder first) with "10,<server update date>" when it exists and the private temporary folder,
// where its pack lies, can be used. TRUE when it was started.
BOOL StartInstallerAtExit(InstallerPackDownload* download, CEnvParam& env = theEnvParam);
