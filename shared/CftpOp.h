#pragma once
// CftpOp: a small blocking FTP client that downloads single files from the maker's servers. It logs in,
// changes folder, asks a file's size through a listing and retrieves files in image mode over a passive
// data connection, falling back to an active one. Progress and stop flags live in the program's state
// (DownloadEnvironment). Every wait has a time-out, and a stop request ends a running transfer.

#include "DownloadEnvironment.h"
#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"
#include "platform/net/TcpSocket.h"

#include <map>
#include <string>

// The updater uses the full client; the designer's build differs in messages, status text and counters.
enum class FtpBuild
{
    Updater,
    Designer
};

class CftpOp
{
public:
    explicit CftpOp(DownloadEnvironment& environment, FtpBuild build = FtpBuild::Updater);
    // Sends QUIT and closes the control connection.
    virtual ~CftpOp();
    CftpOp(const CftpOp&) = delete;
    CftpOp& operator=(const CftpOp&) = delete;

    // Reply results: 0 the expected code, 1 another code, -1 the connection closed, failed or timed out.
    // Login: 0 on success, -1 when the connection cannot be set up, else the failing step's result. The
    // designer's build always uses server 0.
    int Login(int serverIndex = 0);
    int Quit();
    int TypeAscii();
    int TypeBinary();
    int Rest(int offset);
    int Pwd();
    int Cwd(const char* folder);
    // 0 when the file was received; 1 when the data transfer failed (the local file is deleted); else
    // the failing step's result.
    int Retr(const char* remoteName, const char* localPath, BOOL report);
    // The size from a listing line (0 when none gives one), or a failing command's non-zero result.
    int GetRemoteFileSize(const char* remoteName);

    // The servers' port; 21 unless a test serves elsewhere.
    void SetServerPort(int port) { m_serverPort = port; }
    // Time-outs of connecting and of every wait for data or a reply.
    void SetTimeouts(int connectMs, int receiveMs);

    CString ServerAddress;
    CString UserName;
    CString Password;
    CString LocalAddress;
    TcpSocket ControlSocket;
    int Passive = 0;

protected:
    int GetReply(CString& reply, int expectedCode);
    // True when the reply lines read so far form a whole reply: a single line, or a multi-line reply
    // ("ddd-" first) whose last line starts with the code and a space.
    static bool IsReplyComplete(const CString& reply);
    int Pasv(TcpSocket& dataSocket);
    int Port(TcpSocket& dataSocket);
    BOOL ReceiveData(TcpSocket& dataSocket, const char* localPath, BOOL expect226, BOOL report);

private:
    // Sends "command argument CR LF" and reads the reply; a reply result.
    int Command(const CString& line, int expectedCode, CString* reply = nullptr);
    // Reads one line (with its line end) from the control connection into line; false on close,
    // error, time-out or an overlong line.
    bool ReadControlLine(std::string& line);
    // Opens the data connection of a transfer, passive first; sets Passive. A reply result or 1.
    int OpenDataConnection(TcpSocket& dataSocket);
    // After a failed transfer: reads the server's closing reply if it is still due.
    void SkipTransferReply();

    DownloadEnvironment& m_environment;
    FtpBuild m_build;
    int m_serverPort = 21;
    int m_connectTimeoutMs = 20000;
    int m_receiveTimeoutMs = 60000;
    // Control bytes received after the last complete reply line (the start of the next reply).
    std::string m_pending;
    // Data bytes received by the last transfer.
    unsigned long long m_lastReceived = 0;
    // True while the closing reply of the last transfer has not been read.
    bool m_awaitingTransferReply = false;
    // Sizes found by GetRemoteFileSize, checked against what Retr receives.
    std::map<std::string, long long> m_listedSizes;
};

// Applies the FTP settings of the environment to a client: the port of the environment variable
// VELMO_FTP_PORT when set (tests serve on a free port), else the standard port.
void ConfigureFtpClient(CftpOp& ftp);
