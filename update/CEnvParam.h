#pragma once
// The updater's process-wide state: one global instance, theEnvParam, made before the application
// starts and destroyed at process exit. The user-interface thread and the download worker share the
// download flags, counters and status text of DownloadEnvironment (atomics, and the text under a lock),
// through which the FTP client also reaches the server row; the rest is written at start-up or by the
// worker alone.

#include "platform/core/CArray.h"
#include "platform/core/CObject.h"
#include "platform/core/CString.h"
#include "platform/db/CDbConnection.h"
#include "shared/DownloadEnvironment.h"

#include <atomic>
#include <memory>

// One SYSTEMINFO row: the product's newest version and update date and its two FTP servers.
struct tagSYSTEMINFO
{
    CString VersionID;
    CString PressDate;
    LONG NeedDownload = 0;
    CString FTPAddress;
    CString FTPUser;
    CString FTPPassword;
    CString FTPAddress2;
    CString FTPUser2;
    CString FTPPassword2;

    bool operator==(const tagSYSTEMINFO&) const = default;
};

// One RESOURCEMAN row: a downloadable resource pack.
struct tagRESPARAM
{
    CString Category; // "root" means the product folder itself
    CString ResName;
    CString FileName; // empty: the row counts as installed
    CString LocalDir; // sub-folder below the category folder
    CString UpdateDate;
    CString DirAttribute;
    CString FileName2; // the pack file that is downloaded
    CString Status;
    CString StoreDir;
    CString Description;
    CString Versions; // the product codes the resource applies to
    LONG FileSizeKB = 0;
    LONG ServerIndex = 0; // FTP server 0 or 1
    LONG Level = 0;       // 4 and above are not offered
    LONG Spare = 0;

    bool operator==(const tagRESPARAM&) const = default;
};

class CEnvParam : public CObject, public DownloadEnvironment
{
    DECLARE_RUNTIME_CLASS(CEnvParam)

public:
    CEnvParam();
    ~CEnvParam() override;
    CEnvParam(const CEnvParam&) = delete;
    CEnvParam& operator=(const CEnvParam&) = delete;

    tagSYSTEMINFO SystemInfo;
    CString ProgramFolder; // ends in a separator
    CString TempFolder;    // ends in a separator; empty when the private temporary folder is refused
    std::atomic<LONG> MainPackDone{0};
    // Progress, DownloadContinue, DownloadActive, the status text (GetDownloadStatusText,
    // SetDownloadStatusText), DownloadedBytes and DownloadTotalBytes come from DownloadEnvironment.
    // Opened on demand by OpenDBConnection and kept; each thread that uses it has its own handle.
    std::unique_ptr<CDbConnection> Connection;
    LONG ProductCode = 1;
    LONG MainPackWanted = 1;
    // Filled by the worker; the pending-list window reads it only while the worker does not fill it.
    CArray<tagRESPARAM> PendingResources;

    // DownloadEnvironment: the FTP servers of SystemInfo, re-read through ReadSystemInfo.
    FtpServerInfo GetFtpServerInfo() const override;
    void RereadServerInfo() override;
    CString GetTempFolder() const override { return TempFolder; }
};

extern CEnvParam theEnvParam;
