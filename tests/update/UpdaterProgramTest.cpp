// The program "update" run for real: command line, single instance, downloads from the test FTP servers
// with the catalog in a test database, the hand-off to the installer, a running product, unreachable
// servers.
#include "UpdaterTestFixture.h"

#include "update/CupdateApp.h"

#include "platform/system/SingleInstanceLock.h"

#include "tests/shared/FtpTestServers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

using namespace Qt::StringLiterals;

TEST(UpdateCommandLineTest, Parsing)
{
    struct Case
    {
        QStringList arguments;
        LONG code;
        LONG flag;
        const char* trayArgument;
    } cases[] = {
        {{}, 1, 1, ""},
        {{u"10"_s}, 10, 1, "10"},
        {{u"10,0"_s}, 10, 0, "10,0"},
        {{u"7,1"_s}, 7, 1, "7,1"},
        {{u"010"_s}, 10, 1, "010"},
        {{u"10,"_s}, 10, 0, "10,"},
        {{u"10,-1"_s}, 10, 1, "10,-1"},
        {{u"10,99999999999999999999"_s}, 10, 1, "10,99999999999999999999"},
        {{u"2147483647"_s}, 2147483647, 1, "2147483647"},
        // Codes other than plain digits that fit are no code: 0, which serves no product.
        {{u"3abc"_s}, 0, 1, "3abc"},
        {{u"abc"_s}, 0, 1, "abc"},
        {{u" 10"_s}, 0, 1, " 10"},
        {{u"+10"_s}, 0, 1, "+10"},
        {{u"4294967306"_s}, 0, 1, "4294967306"}, // 2^32 + 10
        {{u"2147483648"_s}, 0, 1, "2147483648"},
        {{u",0"_s}, 0, 0, ",0"},
        {{u"2"_s, u",0"_s}, 0, 0, ""}, // two arguments: no tray argument, the line is "2 ,0"
    };
    for (const Case& c : cases)
    {
        const UpdateCommandLine line = ParseUpdateCommandLine(c.arguments);
        EXPECT_EQ(line.ProductCode, c.code) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(line.MainPackWanted, c.flag) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(line.TrayArgument, c.trayArgument) << c.arguments.join(u' ').toStdString();
    }
}

class UpdaterProgramTest : public UpdaterFixture
{
};

// Every product the updater serves runs: its worker clears a stale main pack of the product from the
// temporary folder, and it hands over to the installer (no database, no servers: nothing to download).
// Other codes end at once and touch nothing. The hand-off is checked for product 2 only: the running
// check sees every process of the machine, and other programs and tests run the other products' names.
TEST_F(UpdaterProgramTest, CommandLineTable)
{
    for (const ProductCode& product : ProductCode::All())
        RegisterProduct(product.Code);
    struct Case
    {
        QStringList arguments;
        LONG served; // 0: refused
    } cases[] = {
        {{}, 1},         {{u"1"_s}, 1},   {{u"2"_s}, 2},          {{u"3"_s}, 3},   {{u"7"_s}, 7},
        {{u"10"_s}, 10}, {{u"2,0"_s}, 2}, {{u"5"_s}, 0},          {{u"abc"_s}, 0}, {{u"0"_s}, 0},
        {{u"11"_s}, 0},  {{u"-10"_s}, 0}, {{u"4294967298"_s}, 0}, {{u"2x"_s}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QFile::remove(Path(u"installer.log"_s));
        for (const ProductCode& product : ProductCode::All())
            WriteFile(TempFolder() + ToQString(product.UpdatePack), "stale");
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(RunProgram(c.arguments), 0);
        EXPECT_LT(timer.elapsed(), 15000);
        // An installer this case started must not write its line after the next case cleared the log.
        ASSERT_TRUE(WaitForInstallersToEnd());
        for (const ProductCode& product : ProductCode::All())
            EXPECT_EQ(FileExists(TempFolder() + ToQString(product.UpdatePack)), product.Code != c.served)
                << product.UpdatePack;
        if (c.served == 2)
        {
            EXPECT_EQ(InstallerStarts(), QStringList{u"2,"_s});
        }
        else if (c.served == 0)
        {
            EXPECT_TRUE(InstallerStarts().isEmpty());
        }
    }
}

// Without the product's folder in the registry the program ends at once, silently.
TEST_F(UpdaterProgramTest, NoProductFolderEndsAtOnce)
{
    EXPECT_EQ(RunProgram({u"2"_s}), 0);
    EXPECT_TRUE(InstallerStarts().isEmpty());
}

// A second updater ends at once while another one holds the instance lock.
TEST_F(UpdaterProgramTest, SingleInstance)
{
    RegisterProduct(2);
    {
        SingleInstanceLock other("update");
        ASSERT_TRUE(other.TryLock());
        EXPECT_EQ(RunProgram({u"2"_s}), 0);
        EXPECT_TRUE(InstallerStarts().isEmpty());
    }
    EXPECT_EQ(RunProgram({u"2"_s}), 0);
    EXPECT_EQ(InstallerStarts(), QStringList{u"2,"_s});
}

// A full run against the database and both FTP servers.
class UpdaterDownloadTest : public UpdaterFixture, public testing::WithParamInterface<TestBackend>
{
protected:
    void SetUp() override
    {
        UpdaterFixture::SetUp();
        if (HasFatalFailure())
            return;
        RegisterProduct(2);
        RegisterProduct(7);
        UseDatabase(GetParam());
        if (HasFatalFailure())
            return;
        // Server 0 on 127.0.0.1 holds the main pack and most resources; server 1 on 127.0.0.2, at the
        // same port, holds the resource its row names.
        m_mainPack =
            MakePack({{"Calendar.bin", QByteArray(300000, 'c')}, {"doc\\readme.txt", "new version"}});
        WriteFile(Path(u"server0/update/GKupdatepack.pak"_s), m_mainPack);
        WriteFile(Path(u"server0/update/OVupdatepack.pak"_s), m_mainPack);
        WriteFile(Path(u"server0/resdata/frame.pak"_s), MakePack({{"gold.txt", "gold frame"}}));
        WriteFile(Path(u"server0/resdata/evil.pak"_s), MakePack({{"evil.txt", "outside"}}));
        WriteFile(Path(u"server0/resdata/fonts.pak"_s), MakePack({{"wrong.txt", "wrong server"}}));
        WriteFile(Path(u"server1/resdata/fonts.pak"_s), MakePack({{"kai.txt", "kai"}}));
        QDir().mkpath(Path(u"server1/update"_s));
        // Both servers must listen on one port (the programs reach every server on one port). A port
        // free on 127.0.0.1 may be taken on 127.0.0.2 by another run on this machine: try other ports.
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            m_server1.reset();
            m_server0 = std::make_unique<PythonServer>(
                u"ftp_server.py"_s, QStringList{Path(u"server0"_s), QString::fromLatin1(kFtpUser),
                                                QString::fromLatin1(kFtpPassword)});
            ASSERT_NE(m_server0->Port(), 0);
            m_server1 = std::make_unique<PythonServer>(
                u"ftp_server.py"_s,
                QStringList{Path(u"server1"_s), QString::fromLatin1(kFtpUser),
                            QString::fromLatin1(kFtpPassword), u"--address"_s, u"127.0.0.2"_s, u"--port"_s,
                            QString::number(m_server0->Port())});
            if (m_server1->Port() == m_server0->Port())
                break;
        }
        ASSERT_EQ(m_server1->Port(), m_server0->Port());
        qputenv("VELMO_FTP_PORT", QByteArray::number(m_server0->Port()));

        AddSystemInfo(2, "2012/03/05", "127.0.0.1", "127.0.0.2");
        AddSystemInfo(7, "2012/03/05", "127.0.0.1", "127.0.0.2");
        AddResource("画框", "金边", "金色", "frame.pak", 1, 0, "2012/01/01");
        AddResource("root", "字体", "", "fonts.pak", 1, 1, "2012/02/02");
        AddResource("..", "越界", "x", "evil.pak", 1, 0, "2012/01/01");
        AddResource("背景", "缺失", "蓝", "missing.pak", 1, 0, "2012/01/01");
    }

    QByteArray m_mainPack;
    std::unique_ptr<PythonServer> m_server0;
    std::unique_ptr<PythonServer> m_server1;
};

TEST_P(UpdaterDownloadTest, DownloadsUnpacksRecordsAndHandsOver)
{
    ASSERT_EQ(RunProgram({u"2"_s}), 0);

    // The main pack waits whole in the private temporary folder; no partial file remains.
    EXPECT_EQ(ReadFile(TempFolder() + u"GKupdatepack.pak"_s), m_mainPack);
    EXPECT_EQ(QDir(TempFolder()).entryList({u"*.part"_s}, QDir::Files), QStringList());
    EXPECT_EQ(RegistryValue("VelmoSoftware\\GlimmarkRecord", "UPDATED"), "1");

    // Resources: each from its own server, unpacked into its folder, the packs removed.
    EXPECT_EQ(ReadFile(ProductFolder() + ToQString("画框/金色/gold.txt")), "gold frame");
    EXPECT_EQ(ReadFile(ProductFolder() + u"kai.txt"_s), "kai");
    EXPECT_FALSE(FileExists(ProductFolder() + u"wrong.txt"_s));
    for (const char* pack : {"frame.pak", "fonts.pak", "evil.pak", "missing.pak"})
        EXPECT_FALSE(FileExists(ProductFolder() + QString::fromLatin1(pack))) << pack;
    // The row that leads outside the product folder is skipped.
    EXPECT_FALSE(FileExists(Path(u"x"_s)));
    EXPECT_FALSE(FileExists(Path(u"evil.txt"_s)));
    EXPECT_FALSE(FileExists(ProductFolder() + u"evil.txt"_s));

    // The downloaded resources are recorded; the one that could not be fetched is not.
    EXPECT_EQ(ReadFile(ProductFolder() + u"Resource.ini"_s),
              QByteArray("menu画框=金边,金色,2012/01/01\r\nmenuroot=字体,,2012/02/02\r\n"));

    // The installer is started once, with the product and the server's date.
    EXPECT_EQ(InstallerStarts(), QStringList{u"2,2012/03/05"_s});

    // A second run fetches the main pack again but no recorded resource.
    QFile::remove(Path(u"installer.log"_s));
    QFile::remove(ProductFolder() + u"kai.txt"_s);
    ASSERT_EQ(RunProgram({u"2"_s}), 0);
    EXPECT_FALSE(FileExists(ProductFolder() + u"kai.txt"_s));
    EXPECT_EQ(InstallerStarts(), QStringList{u"2,2012/03/05"_s});
}

// Flag 0: no main pack, the resources still come.
TEST_P(UpdaterDownloadTest, FlagZeroSkipsTheMainPack)
{
    WriteFile(TempFolder() + u"GKupdatepack.pak"_s, "stale");
    ASSERT_EQ(RunProgram({u"2,0"_s}), 0);
    EXPECT_FALSE(FileExists(TempFolder() + u"GKupdatepack.pak"_s));
    EXPECT_EQ(RegistryValue("VelmoSoftware\\GlimmarkRecord", "UPDATED"), "<missing>");
    EXPECT_EQ(ReadFile(ProductFolder() + u"kai.txt"_s), "kai");
    EXPECT_EQ(InstallerStarts(), QStringList{u"2,2012/03/05"_s});
}

// While the product's program runs, the update is downloaded but the installer is not started.
TEST_P(UpdaterDownloadTest, ProductRunningNoInstaller)
{
    // Product 7 here, so that the running program does not stop the hand-off of another run of these tests.
    const QString running = Path(u"bin/Ostriva"_s);
    QDir().mkpath(Path(u"bin"_s));
    ASSERT_TRUE(QFile::copy(u"/bin/sleep"_s, running));
    QProcess product;
    product.start(running, {u"60"_s});
    ASSERT_TRUE(product.waitForStarted());

    ASSERT_EQ(RunProgram({u"7"_s}), 0);
    EXPECT_EQ(ReadFile(TempFolder() + u"OVupdatepack.pak"_s), m_mainPack);
    EXPECT_EQ(RegistryValue("VelmoSoftware\\OstrivaRecord", "UPDATED"), "1");
    EXPECT_TRUE(InstallerStarts().isEmpty());

    product.kill();
    product.waitForFinished();
}

INSTANTIATE_TEST_SUITE_P(Backends, UpdaterDownloadTest,
                         testing::Values(TestBackend::SQLite, TestBackend::PostgreSQL),
                         [](const testing::TestParamInfo<TestBackend>& info)
                         { return BackendName(info.param); });

// An unreachable database: nothing is downloaded, the hand-off follows within the connection time-out.
TEST_F(UpdaterProgramTest, UnreachableDatabase)
{
    RegisterProduct(2);
    UseUnreachableDatabase();
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(RunProgram({u"2"_s}), 0);
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_EQ(InstallerStarts(), QStringList{u"2,"_s});
    EXPECT_EQ(RegistryValue("VelmoSoftware\\GlimmarkRecord", "UPDATED"), "<missing>");
}

// Servers that do not answer: the row is read, nothing arrives, nothing is recorded, the hand-off follows.
TEST_F(UpdaterProgramTest, UnreachableFtpServers)
{
    RegisterProduct(2);
    UseDatabase(TestBackend::SQLite);
    ASSERT_FALSE(HasFatalFailure());
    qputenv("VELMO_FTP_PORT", QByteArray::number(FreeLocalPort()));
    AddSystemInfo(2, "2012/03/05", "127.0.0.1", "127.0.0.1");
    AddResource("画框", "金边", "金色", "frame.pak", 1, 0, "2012/01/01");
    AddResource("root", "字体", "", "fonts.pak", 1, 1, "2012/02/02");
    EXPECT_EQ(RunProgram({u"2"_s}), 0);
    EXPECT_EQ(InstallerStarts(), QStringList{u"2,2012/03/05"_s});
    EXPECT_FALSE(FileExists(ProductFolder() + u"Resource.ini"_s) &&
                 !ReadFile(ProductFolder() + u"Resource.ini"_s).isEmpty());
    EXPECT_FALSE(FileExists(TempFolder() + u"GKupdatepack.pak"_s));
}
