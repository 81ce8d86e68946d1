#include "shared/CftpOp.h"

#include "FtpTestServers.h"
#include "platform/system/RecordingMessageBox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <random>
#include <set>
#include <thread>

namespace
{
// A fixed seed gives the same bytes on every run, so a failure can be repeated; different seeds
// keep the small, large and stale contents apart.
QByteArray RandomBytes(int size, unsigned seed)
{
    std::mt19937 random(seed);
    // The bytes may start uninitialized because the loop below writes every one of them.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// Replaces a file that already exists, even by a shorter one. The file is closed on return, so a
// server or client that opens it next finds all the bytes. A failed ASSERT leaves only this
// helper, and the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty. The contents expected in these tests are never
// empty, so a missing file fails the comparison.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

CString Local(const QString& path)
{
    return FromQString(path);
}

// The bytes the scripted server sends for a retrieval.
QByteArray ScriptedPayload()
{
    // The piece contains a zero byte, so its length is passed explicitly: 17 characters of text,
    // three control bytes and a space make 21. Forty pieces give 840 bytes, a number the listing
    // tests below depend on.
    QByteArray bytes;
    for (int i = 0; i < 40; ++i)
        bytes += QByteArray("scripted payload \x00\x01\x02 ", 21);
    return bytes;
}

// The steady clock is not affected by changes of the system time, which would distort the limits
// checked with it.
double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A served folder with "update" and "resdata", the client's temporary folder and its state.
class FtpFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid() && m_local.isValid());
        QDir(m_root.path()).mkpath(QStringLiteral("update"));
        QDir(m_root.path()).mkpath(QStringLiteral("resdata"));
        // 10257 bytes, deliberately not a multiple of 1024: the status text still shows 10k
        // because the remainder of 17 is dropped.
        m_small = RandomBytes(10 * 1024 + 17, 1);
        m_large = RandomBytes(2 * 1024 * 1024, 2);
        WriteFile(m_root.filePath(QStringLiteral("update/small.pak")), m_small);
        WriteFile(m_root.filePath(QStringLiteral("update/large.pak")), m_large);
        WriteFile(m_root.filePath(QStringLiteral("resdata/res1.pak")), m_small.left(3000));
        m_env.Servers.FTPAddress = "127.0.0.1";
        m_env.Servers.FTPUser = "maker";
        m_env.Servers.FTPPassword = "s3cret";
        // The folder is passed with a closing slash; the listing file "~flen.txt" is later looked
        // for directly inside it.
        m_env.TempFolder = Local(m_local.path() + QStringLiteral("/"));
        // Both flags stand at 1 while transfers may run. The tests that stop a transfer set both
        // to 0, and nothing sets them back within the same test.
        m_env.DownloadActive = 1;
        m_env.DownloadContinue = 1;
    }

    // The user and password must stay equal to those SetUp puts into m_env, or the logins fail.
    // Options follow the three fixed arguments.
    QStringList ServerArguments(const QStringList& options = {}) const
    {
        return QStringList{m_root.path(), QStringLiteral("maker"), QStringLiteral("s3cret")} + options;
    }
    QString LocalFile(const char* name) const { return m_local.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_root;
    QTemporaryDir m_local;
    QByteArray m_small;
    QByteArray m_large;
    TestDownloadEnvironment m_env;
};

TEST_F(FtpFixture, LogsInListsAndRetrievesInPassiveMode)
{
    // Declared before the client and therefore destroyed after it, so the server is still running
    // when the client closes its session.
    PythonServer server(QStringLiteral("ftp_server.py"), ServerArguments());
    // The port stays 0 when the script did not start or did not announce one; the test ends here
    // instead of failing later in the login.
    ASSERT_NE(server.Port(), 0);
    CftpOp ftp(m_env);
    ftp.SetServerPort(server.Port());
    ASSERT_EQ(ftp.Login(0), 0); // the greeting has several lines, REST is accepted
    ASSERT_EQ(ftp.Cwd("update"), 0);
    EXPECT_EQ(ftp.GetRemoteFileSize("small.pak"), m_small.size());
    EXPECT_EQ(ftp.GetRemoteFileSize("missing.pak"), 1); // the LIST is refused
    EXPECT_TRUE(QFile::exists(LocalFile("~flen.txt")));

    m_env.DownloadedBytes = 0; // the listings counted too; the updater's caller resets the count
    m_env.DownloadTotalBytes = static_cast<std::uint32_t>(m_small.size());
    const QString target = LocalFile("small.pak");
    WriteFile(target, RandomBytes(100000, 9)); // a longer stale file is replaced whole
    ASSERT_EQ(ftp.Retr("small.pak", Local(target), TRUE), 0);
    EXPECT_EQ(ftp.Passive, 1);
    EXPECT_EQ(ReadFile(target), m_small);
    // Progress is counted up to 200, not 100, so 200 stands for the complete file.
    EXPECT_EQ(m_env.Progress, 200);
    EXPECT_EQ(m_env.DownloadedBytes, static_cast<std::uint32_t>(m_small.size()));
    EXPECT_EQ(m_env.GetDownloadStatusText(), CString("已下载升级文件：10k/10k......"));

    // The caller's total is missing: the progress stays in range.
    m_env.DownloadTotalBytes = 0;
    // The path is relative to "update", where the session still is after the first retrieval.
    ASSERT_EQ(ftp.Cwd("../resdata"), 0);
    ASSERT_EQ(ftp.Retr("res1.pak", Local(LocalFile("res1.pak")), TRUE), 0);
    EXPECT_EQ(ReadFile(LocalFile("res1.pak")), m_small.left(3000));
    // With a total of 0 there is nothing to measure against. The expected value is 0, not the 200
    // left by the retrieval before.
    EXPECT_EQ(m_env.Progress, 0);

    // A refused retrieval returns 1 but leaves the session usable, as the successful Quit after it
    // shows.
    EXPECT_EQ(ftp.Retr("nothing.pak", Local(LocalFile("nothing.pak")), FALSE), 1);
    EXPECT_EQ(ftp.Quit(), 0);
}

TEST_F(FtpFixture, FallsBackToActiveModeWhenPassiveIsRefused)
{
    PythonServer server(QStringLiteral("ftp_server.py"), ServerArguments({QStringLiteral("--no-pasv")}));
    ASSERT_NE(server.Port(), 0);
    CftpOp ftp(m_env);
    ftp.SetServerPort(server.Port());
    ASSERT_EQ(ftp.Login(0), 0);
    ASSERT_EQ(ftp.Cwd("update"), 0);
    // A listing needs a data connection too, so the size probe already has to cope with the
    // refused passive mode.
    EXPECT_EQ(ftp.GetRemoteFileSize("large.pak"), m_large.size());
    ASSERT_EQ(ftp.Retr("large.pak", Local(LocalFile("large.pak")), FALSE), 0);
    EXPECT_EQ(ftp.Passive, 0);
    // In active mode the server connects back to the client, which must announce its own address;
    // towards a server on this machine that is the loopback address.
    EXPECT_EQ(ftp.LocalAddress, CString("127.0.0.1"));
    EXPECT_EQ(ReadFile(LocalFile("large.pak")), m_large);
}

TEST_F(FtpFixture, LoginResults)
{
    PythonServer server(QStringLiteral("ftp_server.py"), ServerArguments());
    ASSERT_NE(server.Port(), 0);
    struct Case
    {
        const char* name;
        FtpServerInfo servers;
        // What a re-read puts in place of the servers above; an empty value means that re-reading
        // finds no address either.
        FtpServerInfo reread;
        FtpBuild build;
        int index;
        // 0 is a completed login and 1 a refused password; the rows with -1 have no usable address
        // for the server asked for.
        int result;
        int rereads;
    };
    // The first three fields belong to server 0, the last three to server 1.
    const FtpServerInfo good{"127.0.0.1", "maker", "s3cret", "", "", ""};
    const FtpServerInfo second{"", "", "", "127.0.0.1", "maker", "s3cret"};
    const FtpServerInfo wrongPassword{"127.0.0.1", "maker", "guess", "", "", ""};
    // An empty address of server 0 is what leads to a re-read, whichever index is asked for. Index
    // 1 with only server 0 filled gives -1 with no re-read, while index 1 with only server 1
    // filled re-reads once and then logs in. The designer's build takes server 0 even for index 1,
    // so the same data gives -1 there.
    const Case cases[] = {
        {"server 0", good, {}, FtpBuild::Updater, 0, 0, 0},
        {"wrong password", wrongPassword, {}, FtpBuild::Updater, 0, 1, 0},
        {"index 1 without its address", good, {}, FtpBuild::Updater, 1, -1, 0},
        {"index out of range", good, {}, FtpBuild::Updater, 2, -1, 0},
        {"no address, none after re-reading", {}, {}, FtpBuild::Updater, 0, -1, 1},
        {"no address, found by re-reading", {}, good, FtpBuild::Updater, 0, 0, 1},
        {"only server 1, updater", second, second, FtpBuild::Updater, 1, 0, 1},
        {"only server 1, designer uses server 0", second, second, FtpBuild::Designer, 1, -1, 1},
        {"not an address", {"ftp.example", "maker", "s3cret", "", "", ""}, {}, FtpBuild::Updater, 0, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row needs its own environment, because a re-read overwrites the servers and the
        // count of re-reads only goes up.
        TestDownloadEnvironment env;
        env.Servers = c.servers;
        env.ServersAfterReread = c.reread;
        CftpOp ftp(env, c.build);
        ftp.SetServerPort(server.Port());
        EXPECT_EQ(ftp.Login(c.index), c.result);
        EXPECT_EQ(env.Rereads, c.rereads);
    }
}

// A download arrives whole, and its progress is reported piece by piece while it runs, not only at its end.
TEST_F(FtpFixture, LargeDownloadReportsProgressAsItArrives)
{
    // Throttled to 512 KB a second: the server sends its bursts with pauses of a second or more between
    // them, so the 2 MB arrive over about four seconds and a progress short of the end lasts that long.
    PythonServer server(QStringLiteral("ftp_server.py"),
                        ServerArguments({QStringLiteral("--slow"), QStringLiteral("524288")}));
    ASSERT_NE(server.Port(), 0);
    CftpOp ftp(m_env);
    ftp.SetServerPort(server.Port());
    ASSERT_EQ(ftp.Login(0), 0);
    ASSERT_EQ(ftp.Cwd("update"), 0);
    m_env.DownloadedBytes = 0;
    m_env.DownloadTotalBytes = static_cast<std::uint32_t>(m_large.size());
    std::atomic<bool> done{false};
    // Filled by the watcher alone and read only after the join, so it needs no lock.
    std::set<int> seen;
    std::thread watcher(
        [&]
        {
            while (!done)
            {
                const int progress = m_env.Progress;
                // 0 and 200 would also be seen if progress were set only at the start and the end;
                // just the values between them prove reports during the transfer.
                if (progress > 0 && progress < 200)
                    seen.insert(progress);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    // Retr blocks until the transfer ends, which is why the progress is watched from another
    // thread. The result is kept and checked after the join: a failing ASSERT would otherwise
    // leave the test with the thread still joinable, and its destructor would terminate the
    // program.
    const int result = ftp.Retr("large.pak", Local(LocalFile("large.pak")), TRUE);
    done = true;
    watcher.join();
    ASSERT_EQ(result, 0);
    EXPECT_EQ(ReadFile(LocalFile("large.pak")), m_large);
    EXPECT_EQ(m_env.Progress, 200);
    EXPECT_EQ(m_env.GetDownloadStatusText(), CString("已下载升级文件：2048k/2048k......"));
    EXPECT_FALSE(seen.empty());
}

TEST_F(FtpFixture, StopEndsARunningTransferAndRemovesThePartialFile)
{
    // A throttled server keeps the transfer running long enough to be stopped in the middle.
    PythonServer server(QStringLiteral("ftp_server.py"),
                        ServerArguments({QStringLiteral("--slow"), QStringLiteral("262144")}));
    ASSERT_NE(server.Port(), 0);
    CftpOp ftp(m_env, FtpBuild::Designer);
    ftp.SetServerPort(server.Port());
    ASSERT_EQ(ftp.Login(), 0);
    ASSERT_EQ(ftp.Cwd("update"), 0);
    m_env.DownloadedBytes = 12345; // the designer's build counts each transfer from 0
    m_env.DownloadTotalBytes = static_cast<std::uint32_t>(m_large.size());
    std::thread stopper(
        [this]
        {
            // The first condition waits until the client has reset the count. Without it, 12345 is
            // already above 8192, the loop would end at once, and the stop would come before the
            // transfer had begun.
            while (m_env.DownloadedBytes == 12345 || m_env.DownloadedBytes < 8192)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            m_env.DownloadContinue = 0;
            m_env.DownloadActive = 0;
        });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ftp.Retr("large.pak", Local(LocalFile("large.pak")), TRUE), 1);
    stopper.join();
    // The whole 2 MB at 262144 bytes a second would take about eight seconds, so ending within
    // five shows that the stop cut the transfer short.
    EXPECT_LT(SecondsSince(start), 5.0);
    EXPECT_FALSE(QFile::exists(LocalFile("large.pak")));
    EXPECT_LT(m_env.DownloadedBytes, static_cast<std::uint32_t>(m_large.size()));
    // Only the fixed beginning is compared, since the point where the transfer stops varies from
    // run to run.
    EXPECT_EQ(m_env.GetDownloadStatusText().Left(11), CString("文件下载中("));
}

TEST_F(FtpFixture, ReceivedSizeMustMatchTheListedSize)
{
    PythonServer server(QStringLiteral("ftp_server.py"), ServerArguments());
    ASSERT_NE(server.Port(), 0);
    CftpOp ftp(m_env);
    ftp.SetServerPort(server.Port());
    ASSERT_EQ(ftp.Login(0), 0);
    ASSERT_EQ(ftp.Cwd("update"), 0);
    // The client keeps this size, 10257, for the retrieval that follows in the same folder.
    ASSERT_EQ(ftp.GetRemoteFileSize("small.pak"), m_small.size());
    // The file shrinks on the server between the listing and the retrieval.
    WriteFile(m_root.filePath(QStringLiteral("update/small.pak")), m_small.left(100));
    // The server sends its 100 bytes without an error, yet the result is 1 because 10257 were
    // listed. The incomplete file must not stay behind.
    EXPECT_EQ(ftp.Retr("small.pak", Local(LocalFile("small.pak")), FALSE), 1);
    EXPECT_FALSE(QFile::exists(LocalFile("small.pak")));
}

TEST_F(FtpFixture, LocalFileThatCannotBeCreated)
{
    PythonServer server(QStringLiteral("ftp_server.py"), ServerArguments());
    ASSERT_NE(server.Port(), 0);
    struct Case
    {
        FtpBuild build;
        // Passed to Retr as its last argument; FALSE keeps the failure silent, so only the return
        // value tells of it.
        BOOL report;
        std::vector<CString> messages;
    };
    const Case cases[] = {
        {FtpBuild::Updater, TRUE, {"创建文件失败！"}},
        {FtpBuild::Designer, TRUE, {"Fail opening file "}},
        {FtpBuild::Updater, FALSE, {}},
    };
    for (const Case& c : cases)
    {
        // A new recorder for each case, so that the texts of one case are not counted in the next.
        RecordingMessageBox boxes;
        CftpOp ftp(m_env, c.build);
        ftp.SetServerPort(server.Port());
        ASSERT_EQ(ftp.Login(0), 0);
        ASSERT_EQ(ftp.Cwd("update"), 0);
        // The file cannot be created because its folder does not exist; the remote file itself is
        // there and readable.
        EXPECT_EQ(ftp.Retr("small.pak", Local(LocalFile("no-such-folder/small.pak")), c.report), 1);
        EXPECT_EQ(boxes.Texts(), c.messages);
        // The server's closing reply of the failed transfer is not taken for the next command's.
        EXPECT_EQ(ftp.Pwd(), 0);
    }
}

// What a real server seldom does, from the scripted server.
class FtpScriptFixture : public FtpFixture
{
protected:
    // Starts a fresh server and client for one scenario. The returned reference is valid only
    // until the next call or until m_ftp is reset, since both replace or destroy the client it
    // refers to.
    CftpOp& Connect(const char* scenario, int timeoutMs = 5000)
    {
        m_server = std::make_unique<PythonServer>(QStringLiteral("ftp_script_server.py"),
                                                  QStringList{QString::fromLatin1(scenario)});
        m_ftp = std::make_unique<CftpOp>(m_env);
        m_ftp->SetServerPort(m_server->Port());
        m_ftp->SetTimeouts(timeoutMs, timeoutMs);
        return *m_ftp;
    }
    void TearDown() override
    {
        // The client goes first, because it still sends QUIT when it is destroyed.
        m_ftp.reset();
        m_server.reset();
    }

    std::unique_ptr<PythonServer> m_server;
    std::unique_ptr<CftpOp> m_ftp;
};

TEST_F(FtpScriptFixture, RepliesThatArriveTogetherOrQuoteTheCode)
{
    for (const char* scenario : {"combined", "226intext", "active_foreign"})
    {
        SCOPED_TRACE(scenario);
        CftpOp& ftp = Connect(scenario);
        ASSERT_EQ(ftp.Login(0), 0);
        const QString target = LocalFile("scripted.pak");
        EXPECT_EQ(ftp.Retr("scripted.pak", Local(target), FALSE), 0);
        EXPECT_EQ(ReadFile(target), ScriptedPayload());
        // The control connection is still in step: the next reply belongs to the next command.
        EXPECT_EQ(ftp.Pwd(), 0);
        EXPECT_EQ(ftp.Quit(), 0);
        // Without this, the next scenario could find the right bytes left by this one and pass
        // without receiving anything.
        QFile::remove(target);
    }
}

TEST_F(FtpScriptFixture, FailuresEndWithoutHanging)
{
    struct Case
    {
        const char* scenario;
        int result;
    };
    for (const Case& c : {Case{"norest", 1}, Case{"stall_greeting", -1}, Case{"closed_midreply", -1}})
    {
        SCOPED_TRACE(c.scenario);
        CftpOp& ftp = Connect(c.scenario, 500);
        // Taken after Connect, so the time the server needs to start does not count. Three seconds
        // leave room for several waits of 500 ms each.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ftp.Login(0), c.result);
        EXPECT_LT(SecondsSince(start), 3.0);
    }
}

TEST_F(FtpScriptFixture, StalledTransferEndsByTimeOutOrStop)
{
    {
        // This part has to come first: the second one clears the two download flags, which SetUp
        // sets only once for the whole test.
        CftpOp& ftp = Connect("stall_data", 500);
        ASSERT_EQ(ftp.Login(0), 0);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ftp.Retr("stalled.pak", Local(LocalFile("stalled.pak")), TRUE), 1);
        EXPECT_LT(SecondsSince(start), 3.0);
        EXPECT_FALSE(QFile::exists(LocalFile("stalled.pak")));
    }
    {
        // A long time-out: the stop request alone ends the wait.
        CftpOp& ftp = Connect("stall_data", 60000);
        ASSERT_EQ(ftp.Login(0), 0);
        std::thread stopper(
            [this]
            {
                while (m_env.DownloadedBytes == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                // The pause lets the client use up what the server sent and settle into waiting
                // for data that does not come, so the stop has to end a wait.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                m_env.DownloadContinue = 0;
                m_env.DownloadActive = 0;
            });
        m_env.DownloadedBytes = 0;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ftp.Retr("stalled.pak", Local(LocalFile("stalled.pak")), TRUE), 1);
        stopper.join();
        // Far below the 60-second time-out, so only the stop request can have ended the transfer.
        EXPECT_LT(SecondsSince(start), 3.0);
        EXPECT_FALSE(QFile::exists(LocalFile("stalled.pak")));
        m_ftp.reset(); // QUIT goes to a stalled server: it must not hang either
    }
}

TEST_F(FtpScriptFixture, ActiveConnectionThatNeverComes)
{
    RecordingMessageBox boxes;
    CftpOp& ftp = Connect("active_silent", 500);
    ASSERT_EQ(ftp.Login(0), 0);
    EXPECT_EQ(ftp.Retr("silent.pak", Local(LocalFile("silent.pak")), TRUE), 1);
    // Exactly one box is expected, and the space at the end of its text is part of the comparison.
    EXPECT_EQ(boxes.Texts(), std::vector<CString>{"Accept error "});
    EXPECT_FALSE(QFile::exists(LocalFile("silent.pak")));
}

TEST_F(FtpScriptFixture, SizeComesFromTheLastUnixStyleListingLine)
{
    CftpOp& ftp = Connect("listing");
    ASSERT_EQ(ftp.Login(0), 0);
    // Only Unix-style lines yield a size; an entry in another style gives 0.
    EXPECT_EQ(ftp.GetRemoteFileSize("dos.pak"), 0);
    // "twice.pak.old" holds the name as well, and comes last.
    EXPECT_EQ(ftp.GetRemoteFileSize("twice.pak"), 5678);
}

// A listing size that belongs to another file than the one retrieved never fails a complete retrieval:
// a file of the same name in a sub-folder's section, a longer name that ends in the requested one, a
// link, and a size listed before the folder changed.
TEST_F(FtpScriptFixture, ListedSizeOfAnotherFileDoesNotFailTheRetrieval)
{
    const struct
    {
        const char* scenario;
        // Each of these differs from the 840 bytes really sent, so a retrieval that compared
        // against it would return 1 and remove the file.
        int listedSize;     // what the size probe answers
        const char* folder; // changed to between the probe and the retrieval, or null
    } cases[] = {
        {"listing_other_folder", 99, nullptr},
        {"listing_longer_name", 99, nullptr},
        {"listing_link", 17, nullptr},
        {"listing_then_cwd", 99, "other"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scenario);
        CftpOp& ftp = Connect(c.scenario);
        ASSERT_EQ(ftp.Login(0), 0);
        // Makes sure the client really took the misleading size; otherwise the retrieval below
        // would prove nothing.
        EXPECT_EQ(ftp.GetRemoteFileSize("scripted.pak"), c.listedSize);
        if (c.folder)
        {
            // Changing the folder must end the validity of the size listed before, even though the
            // file name stays the same.
            ASSERT_EQ(ftp.Cwd(c.folder), 0);
        }
        const QString target = LocalFile("scripted.pak");
        EXPECT_EQ(ftp.Retr("scripted.pak", Local(target), FALSE), 0);
        EXPECT_EQ(ReadFile(target), ScriptedPayload());
        QFile::remove(target);
    }
}
} // namespace
