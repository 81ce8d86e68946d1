// Update delivery throughput: downloading a 200 MB file from the loopback FTP server (pyftpdlib) with
// CftpOp against a plain read of the same file from the same server (the least an FTP download costs:
// one passive retrieval read into a large buffer and written out) and against curl, and unpacking a
// 200 MB pack against copying the same bytes. Compare the bytes_per_second counters of each group.

#include "platform/system/RecordingMessageBox.h"
#include "shared/CftpOp.h"
#include "shared/UpdatePack.h"
#include "tests/shared/FtpTestServers.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr qint64 FileSize = 200LL * 1024 * 1024;

// A 200 MB file and a pack of the same bytes, made once, and the server that serves the file.
struct Fixture
{
    Fixture()
    {
        QDir(root.path()).mkpath(QStringLiteral("update"));
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (int i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>((i * 131) ^ (i >> 7));
        QFile file(root.filePath(QStringLiteral("update/big.pak")));
        file.open(QIODevice::WriteOnly);
        QFile pack(root.filePath(QStringLiteral("unpack.pak")));
        pack.open(QIODevice::WriteOnly);
        const qint32 count = 1;
        const QByteArray name("big.bin");
        const quint32 size = static_cast<quint32>(FileSize);
        pack.write(reinterpret_cast<const char*>(&count), 4);
        pack.write(QByteArray(1, static_cast<char>(name.size())) + name);
        pack.write(reinterpret_cast<const char*>(&size), 4);
        for (qint64 done = 0; done < FileSize; done += block.size())
        {
            file.write(block);
            pack.write(block);
        }
        QDir(root.path()).mkpath(QStringLiteral("target"));
        server = std::make_unique<PythonServer>(
            QStringLiteral("ftp_server.py"),
            QStringList{root.path(), QStringLiteral("maker"), QStringLiteral("s3cret")});
    }
    QTemporaryDir root;
    std::unique_ptr<PythonServer> server;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_CftpOpRetr(benchmark::State& state)
{
    Fixture& f = Shared();
    TestDownloadEnvironment env;
    env.Servers = {"127.0.0.1", "maker", "s3cret", "", "", ""};
    env.TempFolder = FromQString(f.root.path() + QStringLiteral("/"));
    env.DownloadActive = 1;
    env.DownloadContinue = 1;
    env.DownloadTotalBytes = static_cast<std::uint32_t>(FileSize);
    CftpOp ftp(env);
    ftp.SetServerPort(f.server->Port());
    if (ftp.Login(0) != 0 || ftp.Cwd("update") != 0)
    {
        state.SkipWithError("login failed");
        return;
    }
    const CString local = FromQString(f.root.filePath(QStringLiteral("ftp.out")));
    for (auto _ : state)
    {
        env.DownloadedBytes = 0;
        if (ftp.Retr("big.pak", local, TRUE) != 0)
            state.SkipWithError("download failed");
    }
    state.SetBytesProcessed(state.iterations() * FileSize);
}
BENCHMARK(BM_CftpOpRetr)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A blocking IPv4 connection to 127.0.0.1 for the plain read; closed when it goes.
class PlainConnection
{
public:
    explicit PlainConnection(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~PlainConnection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PlainConnection(const PlainConnection&) = delete;
    PlainConnection& operator=(const PlainConnection&) = delete;
    int Fd() const { return m_fd; }

    // Reads reply lines until one starts with three digits and a space; its code, or -1. The line is
    // kept in lastLine.
    int ReadReply(std::string* lastLine = nullptr)
    {
        for (;;)
        {
            const size_t end = m_pending.find('\n');
            if (end == std::string::npos)
            {
                char buffer[4096];
                const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    return -1;
                m_pending.append(buffer, static_cast<size_t>(n));
                continue;
            }
            const std::string line = m_pending.substr(0, end + 1);
            m_pending.erase(0, end + 1);
            if (line.size() >= 4 && line[3] == ' ')
            {
                if (lastLine)
                    *lastLine = line;
                return std::atoi(line.c_str());
            }
        }
    }
    // Sends a command line and reads its reply.
    int Command(const std::string& command, std::string* replyLine = nullptr)
    {
        const std::string line = command + "\r\n";
        if (::send(m_fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
            return -1;
        return ReadReply(replyLine);
    }
    // The data port of a "227 ... (h1,h2,h3,h4,p1,p2)" reply to PASV, or 0.
    int PassivePort()
    {
        std::string reply;
        if (Command("PASV", &reply) != 227)
            return 0;
        int h1, h2, h3, h4, p1, p2;
        const size_t open = reply.find('(');
        if (open == std::string::npos ||
            std::sscanf(reply.c_str() + open, "(%d,%d,%d,%d,%d,%d)", &h1, &h2, &h3, &h4, &p1, &p2) != 6)
            return 0;
        return p1 * 256 + p2;
    }

private:
    int m_fd = -1;
    std::string m_pending;
};

// The plain read: log in, one passive retrieval into a 1 MB buffer written straight to the file.
bool PlainRetrieve(int port, const char* remotePath, const QString& localPath)
{
    PlainConnection control(port);
    if (control.Fd() < 0 || control.ReadReply() != 220 || control.Command("USER maker") != 331 ||
        control.Command("PASS s3cret") != 230 || control.Command("TYPE I") != 200)
        return false;
    const int dataPort = control.PassivePort();
    if (dataPort == 0)
        return false;
    PlainConnection data(dataPort);
    if (data.Fd() < 0 || control.Command(std::string("RETR ") + remotePath) != 150)
        return false;
    const int fd =
        ::open(localPath.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::vector<char> buffer(1 << 20);
    long long received = 0;
    bool ok = true;
    for (;;)
    {
        const ssize_t n = ::recv(data.Fd(), buffer.data(), buffer.size(), 0);
        if (n <= 0)
        {
            ok = n == 0;
            break;
        }
        received += n;
        if (::write(fd, buffer.data(), static_cast<size_t>(n)) != n)
        {
            ok = false;
            break;
        }
    }
    ::close(fd);
    return ok && received == FileSize && control.ReadReply() == 226;
}

void BM_PlainRetr(benchmark::State& state)
{
    Fixture& f = Shared();
    const QString local = f.root.filePath(QStringLiteral("plain.out"));
    for (auto _ : state)
    {
        if (!PlainRetrieve(f.server->Port(), "/update/big.pak", local))
            state.SkipWithError("plain read failed");
    }
    state.SetBytesProcessed(state.iterations() * FileSize);
}
BENCHMARK(BM_PlainRetr)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CurlRetr(benchmark::State& state)
{
    Fixture& f = Shared();
    const QString url =
        QStringLiteral("ftp://maker:s3cret@127.0.0.1:%1/update/big.pak").arg(f.server->Port());
    const QString local = f.root.filePath(QStringLiteral("curl.out"));
    for (auto _ : state)
    {
        QProcess curl;
        curl.start(QStringLiteral("/usr/bin/curl"), {QStringLiteral("-s"), QStringLiteral("-o"), local, url});
        if (!curl.waitForFinished(120000) || curl.exitCode() != 0)
            state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(state.iterations() * FileSize);
}
BENCHMARK(BM_CurlRetr)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ExtractPack(benchmark::State& state)
{
    Fixture& f = Shared();
    RecordingMessageBox boxes;
    const CString pack = FromQString(f.root.filePath(QStringLiteral("unpack.pak")));
    const CString target = FromQString(f.root.filePath(QStringLiteral("target")));
    for (auto _ : state)
    {
        if (!ExtractPack(pack, target, PackBuild::Installer))
            state.SkipWithError("unpack failed");
    }
    state.SetBytesProcessed(state.iterations() * FileSize);
}
BENCHMARK(BM_ExtractPack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CopySameBytes(benchmark::State& state)
{
    Fixture& f = Shared();
    const QString from = f.root.filePath(QStringLiteral("unpack.pak"));
    const QString to = f.root.filePath(QStringLiteral("copy.bin"));
    for (auto _ : state)
    {
        QFile::remove(to);
        if (!QFile::copy(from, to))
            state.SkipWithError("copy failed");
    }
    state.SetBytesProcessed(state.iterations() * FileSize);
}
BENCHMARK(BM_CopySameBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace
