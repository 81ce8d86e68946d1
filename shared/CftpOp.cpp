#include "CftpOp.h"

#include "platform/core/CFile.h"
#include "platform/system/Folders.h"
#include "platform/system/MessageBox.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace
{
// Control replies are short: they are read in small pieces.
constexpr size_t BufferSize = 4096;
// Data is received and written in large pieces: a piece costs a wait, a receive, a write and a progress
// report, and small pieces make those costs, not the network, the limit of a download.
constexpr size_t DataPieceSize = 256 * 1024;
// A reply longer than this is not an FTP reply; the connection counts as failed.
constexpr size_t MaxReplyBytes = 64 * 1024;

// The three-digit code at the start of a reply line, or -1.
int ReplyCode(const char* line)
{
    for (int i = 0; i < 3; ++i)
        if (line[i] < '0' || line[i] > '9')
            return -1;
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

// A decimal number as a PASV reply writes it: leading blanks, then digits up to the first non-digit.
// -1 when there are no digits or the value is above 255.
int ReadPortByte(const char* text)
{
    while (*text == ' ')
        ++text;
    int value = -1;
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        value = (value < 0 ? 0 : value) * 10 + (*text - '0');
        if (value > 255)
            return -1;
    }
    return value;
}

// One line of a Unix-style listing: type and permissions, links, owner, group, size, three date fields,
// name.
struct ListingEntry
{
    char Type;
    long long Size;
    std::string Name;
};

// Reads the size and the name of a Unix-style listing line: the size is the fifth field, the name what
// follows the eighth. Fields end at a space and the blanks after a field are dropped; a line that starts
// with a blank, or has no decimal number ended by a space as its fifth field, gives nothing.
std::optional<ListingEntry> ReadListingLine(const std::string& line)
{
    std::string_view rest(line);
    const auto dropField = [&rest]
    {
        const size_t space = rest.find(' ');
        if (space == 0 || space == std::string_view::npos)
            return false;
        rest.remove_prefix(space);
        rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
        return true;
    };
    if (rest.empty())
        return std::nullopt;
    const char type = rest.front();
    for (int i = 0; i < 4; ++i)
    {
        if (!dropField())
            return std::nullopt;
    }
    const size_t space = rest.find(' ');
    if (space == 0 || space == std::string_view::npos)
        return std::nullopt;
    const std::string_view number = rest.substr(0, space);
    if (number.size() > 10 || number.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    ListingEntry entry{type, std::stoll(std::string(number)), std::string()};
    bool named = true;
    for (int i = 0; i < 4 && named; ++i)
        named = dropField();
    if (named)
        entry.Name = std::string(rest);
    return entry;
}

bool HasLineBreakOrNul(const CString& text)
{
    return text.Bytes().find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
}
} // namespace

CftpOp::CftpOp(DownloadEnvironment& environment, FtpBuild build) : m_environment(environment), m_build(build)
{
    ControlSocket.Create();
}

CftpOp::~CftpOp()
{
    // The result is not used, so a server that does not answer is given only a short wait.
    m_receiveTimeoutMs = std::min(m_receiveTimeoutMs, 2000);
    Quit();
    ControlSocket.Close();
}

void CftpOp::SetTimeouts(int connectMs, int receiveMs)
{
    m_connectTimeoutMs = connectMs;
    m_receiveTimeoutMs = receiveMs;
}

bool CftpOp::ReadControlLine(std::string& line)
{
    for (;;)
    {
        const size_t end = m_pending.find('\n');
        if (end != std::string::npos)
        {
            line.assign(m_pending, 0, end + 1);
            m_pending.erase(0, end + 1);
            return true;
        }
        if (m_pending.size() > MaxReplyBytes)
            return false;
        char buffer[BufferSize];
        const long n = ControlSocket.Receive(buffer, sizeof buffer, m_receiveTimeoutMs);
        if (n <= 0)
            return false;
        m_pending.append(buffer, static_cast<size_t>(n));
    }
}

bool CftpOp::IsReplyComplete(const CString& reply)
{
    const std::string& text = reply.Bytes();
    if (text.size() < 4 || text.back() != '\n')
        return !text.empty() && text.back() == '\n';
    const int code = ReplyCode(text.c_str());
    if (code < 0 || text[3] != '-')
        return true;
    // The last line decides: it must begin with the code and a space.
    const size_t lastStart = text.rfind('\n', text.size() - 2);
    if (lastStart == std::string::npos)
        return false;
    const char* last = text.c_str() + lastStart + 1;
    return text.size() - (lastStart + 1) >= 4 && ReplyCode(last) == code && last[3] == ' ';
}

int CftpOp::GetReply(CString& reply, int expectedCode)
{
    reply.Empty();
    std::string text;
    std::string line;
    do
    {
        if (!ReadControlLine(line))
        {
            reply = CString(text);
            return -1;
        }
        text += line;
        if (text.size() > MaxReplyBytes)
        {
            reply = CString(text);
            return -1;
        }
        reply = CString(text);
    } while (!IsReplyComplete(reply));
    return ReplyCode(text.c_str()) == expectedCode ? 0 : 1;
}

int CftpOp::Command(const CString& line, int expectedCode, CString* reply)
{
    // An argument that holds a line break would smuggle a second command to the server.
    if (HasLineBreakOrNul(line))
        return 1;
    const CString command = line + "\r\n";
    if (!ControlSocket.Send(command.GetString(), static_cast<size_t>(command.GetLength()),
                            m_receiveTimeoutMs))
        return -1;
    CString text;
    const int result = GetReply(text, expectedCode);
    if (reply)
        *reply = text;
    return result;
}

int CftpOp::Login(int serverIndex)
{
    // Sockets need no start-up here, so the start-up failure of other platforms cannot occur.
    FtpServerInfo info = m_environment.GetFtpServerInfo();
    if (info.FTPAddress.IsEmpty())
    {
        m_environment.RereadServerInfo();
        info = m_environment.GetFtpServerInfo();
    }
    if (info.FTPAddress.IsEmpty() && info.FTPAddress2.IsEmpty())
        return -1;
    if (m_build == FtpBuild::Designer)
        serverIndex = 0;
    if (serverIndex == 0)
    {
        ServerAddress = info.FTPAddress;
        UserName = info.FTPUser;
        Password = info.FTPPassword;
    }
    else if (serverIndex == 1)
    {
        ServerAddress = info.FTPAddress2;
        UserName = info.FTPUser2;
        Password = info.FTPPassword2;
    }
    else
        return -1;

    m_pending.clear();
    m_listedSizes.clear();
    if (!ControlSocket.Create() || !ControlSocket.Connect(ServerAddress, m_serverPort, m_connectTimeoutMs))
    {
        ControlSocket.Close();
        return -1;
    }
    CString reply;
    int result = GetReply(reply, 220);
    if (result != 0)
        return result;
    if ((result = Command("USER " + UserName, 331)) != 0)
        return result;
    if ((result = Command("PASS " + Password, 230)) != 0)
        return result;
    // The servers must resume transfers; one that refuses REST is not used.
    if ((result = Rest(100)) != 0)
        return result;
    return Rest(0);
}

int CftpOp::Quit()
{
    if (!ControlSocket.IsValid())
        return -1;
    return Command("QUIT", 221);
}

int CftpOp::TypeAscii()
{
    return Command("TYPE A", 200);
}

int CftpOp::TypeBinary()
{
    return Command("TYPE I", 200);
}

int CftpOp::Rest(int offset)
{
    CString line;
    line.Format("REST %d", offset);
    return Command(line, 350);
}

int CftpOp::Pwd()
{
    return Command("PWD", 257);
}

int CftpOp::Cwd(const char* folder)
{
    // Sizes listed in one folder say nothing about the files of another.
    m_listedSizes.clear();
    return Command("CWD " + CString(folder), 250);
}

int CftpOp::Pasv(TcpSocket& dataSocket)
{
    CString reply;
    const int result = Command("PASV", 227, &reply);
    if (result != 0)
        return result;
    // "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)": the port is in the last two numbers. The address
    // named there is ignored: the data connection goes to the server that was logged in to.
    const int lastComma = reply.ReverseFind(',');
    if (lastComma < 0)
        return 1;
    const int p2 = ReadPortByte(reply.GetString() + lastComma + 1);
    const CString head = reply.Left(lastComma);
    const int comma = head.ReverseFind(',');
    if (comma < 0)
        return 1;
    const int p1 = ReadPortByte(head.GetString() + comma + 1);
    const int port = p1 * 256 + p2;
    if (p1 < 0 || p2 < 0 || port == 0)
        return 1;
    if (!dataSocket.Create() || !dataSocket.Connect(ServerAddress, port, m_connectTimeoutMs))
    {
        dataSocket.Close();
        return 1;
    }
    return 0;
}

int CftpOp::Port(TcpSocket& dataSocket)
{
    // The address by which the server reaches this host is the local end of the control connection;
    // the host name may resolve to a loopback or another interface's address.
    LocalAddress = ControlSocket.LocalAddress();
    if (LocalAddress.IsEmpty())
        return 1;
    if (!dataSocket.Create() || !dataSocket.Listen(LocalAddress, 0, 5))
    {
        dataSocket.Close();
        if (m_build == FtpBuild::Designer)
            ShowMessageBox("绑定错误!");
        return 1;
    }
    const int port = dataSocket.LocalPort();
    CString address = LocalAddress;
    address.Replace('.', ',');
    CString line;
    line.Format("PORT %s,%d,%d", address.GetString(), port / 256, port % 256);
    const int result = Command(line, 200);
    if (result != 0)
        dataSocket.Close();
    return result;
}

int CftpOp::OpenDataConnection(TcpSocket& dataSocket)
{
    if (Pasv(dataSocket) == 0)
    {
        Passive = 1;
        return 0;
    }
    Passive = 0;
    return Port(dataSocket);
}

int CftpOp::Retr(const char* remoteName, const char* localPath, BOOL report)
{
    int result = TypeBinary();
    if (result != 0)
        return result;
    TcpSocket dataSocket;
    if ((result = OpenDataConnection(dataSocket)) != 0)
        return result;
    if ((result = Command("RETR " + CString(remoteName), 150)) != 0)
    {
        dataSocket.Close();
        return result;
    }
    // The transfer-complete reply is read after the data; when it came with the 150 reply it is
    // already buffered.
    bool received = ReceiveData(dataSocket, localPath, TRUE, report);
    if (received)
    {
        const auto listed = m_listedSizes.find(remoteName);
        if (listed != m_listedSizes.end() && static_cast<long long>(m_lastReceived) != listed->second)
            received = false;
    }
    if (!received)
    {
        SkipTransferReply();
        ::unlink(CFile::LocalPath(localPath).c_str());
        return 1;
    }
    return 0;
}

BOOL CftpOp::ReceiveData(TcpSocket& dataSocket, const char* localPath, BOOL expect226, BOOL report)
{
    DownloadEnvironment& env = m_environment;
    const TcpSocket::StopCondition stopped = [&env, report]
    { return env.DownloadActive == 0 || (report && env.DownloadContinue == 0); };
    m_lastReceived = 0;
    m_awaitingTransferReply = expect226;
    if (!Passive)
    {
        // Only the server may connect to the listening socket; anyone else is turned away.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(m_receiveTimeoutMs);
        TcpSocket connection;
        for (;;)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            connection = left > 0 ? dataSocket.Accept(static_cast<int>(left), stopped) : TcpSocket();
            if (!connection.IsValid() || connection.PeerAddress() == ServerAddress)
                break;
            connection.Close();
        }
        dataSocket.Close();
        if (!connection.IsValid())
        {
            if (report)
                ShowMessageBox("Accept error ");
            return FALSE;
        }
        dataSocket = std::move(connection);
    }

    if (m_build == FtpBuild::Designer)
        env.DownloadedBytes = 0;
    // Truncated on open, so that a shorter download leaves no stale tail; a link planted at the path is
    // not followed.
    const int fd = ::open(CFile::LocalPath(localPath).c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        if (report)
            ShowMessageBox(m_build == FtpBuild::Designer ? "Fail opening file " : "创建文件失败！");
        dataSocket.Close();
        return FALSE;
    }

    bool ok = true;
    std::vector<char> piece(DataPieceSize);
    char* const buffer = piece.data();
    while (!report || env.DownloadActive != 0)
    {
        const long n = dataSocket.Receive(buffer, piece.size(), m_receiveTimeoutMs, stopped);
        if (n < 0)
        {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (report && env.DownloadContinue == 0)
        {
            ok = false; // stopped: what was received is incomplete
            break;
        }
        env.DownloadedBytes += static_cast<std::uint32_t>(n);
        m_lastReceived += static_cast<unsigned long long>(n);
        if (report)
        {
            const std::uint32_t done = env.DownloadedBytes;
            const std::uint32_t total = env.DownloadTotalBytes;
            CString status;
            status.Format(m_build == FtpBuild::Designer ? "文件下载中(%uK/%uK)......"
                                                        : "已下载升级文件：%uk/%uk......",
                          done / 1024, total / 1024);
            env.SetDownloadStatusText(status);
            // The caller's total may be missing or smaller than what arrives: keep within 0..200.
            const double progress = total ? std::trunc(static_cast<double>(done) * 200.0 / total) : 0.0;
            env.Progress = static_cast<std::int32_t>(std::clamp(progress, 0.0, 200.0));
        }
        const char* data = buffer;
        size_t left = static_cast<size_t>(n);
        while (ok && left > 0)
        {
            const ssize_t written = ::write(fd, data, left);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                ok = false;
            else
            {
                data += written;
                left -= static_cast<size_t>(written);
            }
        }
        if (!ok)
            break;
    }
    if (::close(fd) != 0)
        ok = false;
    dataSocket.Close();
    if (!ok || env.DownloadActive == 0)
        return FALSE;
    if (!expect226)
        return TRUE;
    m_awaitingTransferReply = false;
    CString reply;
    return GetReply(reply, 226) == 0;
}

void CftpOp::SkipTransferReply()
{
    // A transfer that failed on this side still gets the server's closing reply (226, 426 or 451). It is
    // read here, briefly, so that it is not taken for the reply to the next command. A stopped client
    // does not wait for it.
    if (!m_awaitingTransferReply || m_environment.DownloadActive == 0)
        return;
    m_awaitingTransferReply = false;
    const int saved = m_receiveTimeoutMs;
    m_receiveTimeoutMs = std::min(m_receiveTimeoutMs, 2000);
    CString reply;
    GetReply(reply, 226);
    m_receiveTimeoutMs = saved;
}

int CftpOp::GetRemoteFileSize(const char* remoteName)
{
    // Without a temporary folder there is nowhere to put the listing.
    if (m_environment.GetTempFolder().IsEmpty())
        return 0;
    int result = Pwd();
    if (result != 0)
        return result;
    if ((result = TypeAscii()) != 0)
        return result;
    TcpSocket dataSocket;
    if ((result = OpenDataConnection(dataSocket)) != 0)
        return result;
    if ((result = Command("LIST " + CString(remoteName), 150)) != 0)
    {
        dataSocket.Close();
        return result;
    }
    CString listPath = m_environment.GetTempFolder();
    if (!listPath.IsEmpty() && listPath[listPath.GetLength() - 1] != '/' &&
        listPath[listPath.GetLength() - 1] != '\\')
        listPath += '/';
    listPath += "~flen.txt";
    if (!ReceiveData(dataSocket, listPath, TRUE, FALSE))
    {
        SkipTransferReply();
        return 0;
    }

    // The size is the fifth blank-separated field of a Unix-style listing line that holds the name; a
    // later matching line overrides an earlier one. Other listing styles give no size.
    std::ifstream listing(CFile::LocalPath(listPath), std::ios::binary);
    long long size = -1;
    // The size that a retrieval of the name is checked against: only from a line that lists exactly
    // this name as a plain file of the current folder. A longer name that ends in it, a link (whose size
    // is its target's name) or a file of the same name in a sub-folder's section says nothing about the
    // file a retrieval fetches.
    long long checkedSize = -1;
    int checkedLines = 0;
    bool currentFolder = true;
    std::string text;
    while (std::getline(listing, text))
    {
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        const std::optional<ListingEntry> entry = ReadListingLine(text);
        // A recursive or multi-folder listing starts each further folder's section with "name:".
        if (!entry && !text.empty() && text.back() == ':')
            currentFolder = false;
        if (!entry || CString(text).Find(remoteName) < 0)
            continue;
        size = entry->Size;
        if (currentFolder && entry->Type == '-' && entry->Name == remoteName)
        {
            checkedSize = entry->Size;
            ++checkedLines;
        }
    }
    const bool plainName = std::string_view(remoteName).find_first_of("/\\") == std::string_view::npos;
    if (checkedLines == 1 && plainName && checkedSize <= 0x7FFFFFFF)
        m_listedSizes[remoteName] = checkedSize;
    else
        m_listedSizes.erase(remoteName);
    if (size < 0 || size > 0x7FFFFFFF)
        return 0;
    return static_cast<int>(size);
}

void ConfigureFtpClient(CftpOp& ftp)
{
    if (const char* port = std::getenv("VELMO_FTP_PORT"))
    {
        const int number = std::atoi(port);
        if (number > 0 && number < 65536)
            ftp.SetServerPort(number);
    }
}
