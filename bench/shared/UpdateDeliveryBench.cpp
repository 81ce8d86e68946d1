// Update delivery throughput: downloading a 200 MB file from the loopback FTP server (pyftpdlib) with
// CftpOp against curl fetching the same file from the same server, and unpacking a 200 MB pack against
// copying the same bytes. Compare the bytes_per_second counters of each pair.

#include "platform/system/RecordingMessageBox.h"
#include "shared/CftpOp.h"
#include "shared/UpdatePack.h"
#include "tests/shared/FtpTestServers.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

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
