#pragma once
// DownloadEnvironment: what the FTP client reads and writes of a program's state object. The updater's
// and the designer's CEnvParam derive from it; they hold their server row differently, so the client
// reaches the FTP addresses and the re-read of the row through these functions. The flags and counters
// are shared with the user-interface thread: flags and counters are atomic, the status text is guarded.

#include "platform/core/CString.h"

#include <atomic>
#include <cstdint>
#include <mutex>

// The FTP fields of a SYSTEMINFO row: server 0 and server 1.
struct FtpServerInfo
{
    CString FTPAddress;
    CString FTPUser;
    CString FTPPassword;
    CString FTPAddress2;
    CString FTPUser2;
    CString FTPPassword2;
};

class DownloadEnvironment
{
public:
    virtual ~DownloadEnvironment() = default;

    // The FTP fields of the program's server row as it stands.
    virtual FtpServerInfo GetFtpServerInfo() const = 0;
    // Reads the program's server row again and stores it (the updater's ReadSystemInfo, the designer's
    // ReadUpdateInfo); called when the row holds no FTP address.
    virtual void RereadServerInfo() = 0;
    // Folder of the listing file, ending in a separator.
    virtual CString GetTempFolder() const = 0;

    CString GetDownloadStatusText() const;
    void SetDownloadStatusText(const CString& text);

    // 1 while a download may run; a transfer that ends while it is 0 fails.
    std::atomic<std::int32_t> DownloadActive{0};
    // A reporting transfer stops when it is 0.
    std::atomic<std::int32_t> DownloadContinue{0};
    std::atomic<std::uint32_t> DownloadedBytes{0};
    std::atomic<std::uint32_t> DownloadTotalBytes{0};
    // 0 to 200.
    std::atomic<std::int32_t> Progress{0};

private:
    mutable std::mutex m_statusLock;
    CString m_downloadStatusText;
};
