/*
 * Runs the start-up update check and the installer pack download against a throwaway program
 * folder, temporary folder, data folder and registry file. A typical test fills the registry
 * record and m_env, calls CheckForUpdates or starts an InstallerPackDownload, and then judges the
 * result by what is on disk: lines written by fake shell-script programs, unpacked files and the
 * recorded pack version. Environment variables redirect the registry, the data folder and the FTP
 * port, so they have to be set before the code under test runs. The pack tests add a local Python
 * FTP server and wait for the download thread before reading its results.
 */
#include "Calendar/shell/UpdateCheck.h"

#include "platform/system/RecordingMessageBox.h"
#include "platform/system/RegistryKey.h"

#include "TestPostgresServer.h"
#include "tests/shared/FtpTestServers.h"
#include "tests/shared/TestPacks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

namespace
{

// A program folder, a temporary folder, a data folder and a registry file of the test's own.
class UpdateCheckFixture : public testing::Test
{
protected:
    // A fatal assertion here makes GoogleTest skip the test body, so no test runs with half of its
    // folders. The folders come first because the variables and m_env point into them.
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        QDir root(m_root.path());
        ASSERT_TRUE(root.mkdir(QStringLiteral("program")));
        ASSERT_TRUE(root.mkdir(QStringLiteral("tmp")));
        ASSERT_TRUE(root.mkdir(QStringLiteral("data")));
        // Both values are read before they are overwritten below; TearDown writes them back so
        // that later tests in the same process don't inherit paths into a deleted folder.
        m_savedRegistry = qgetenv("VELMO_REGISTRY_FILE");
        m_savedData = qgetenv("XDG_DATA_HOME");
        qputenv("VELMO_REGISTRY_FILE", Path("registry.ini").toLocal8Bit());
        qputenv("XDG_DATA_HOME", Path("data").toLocal8Bit());
        // QTemporaryDir::filePath only joins the strings, so the trailing slash survives and a
        // file name can be appended directly, as InstallRecorder does with the same path.
        m_env.ProgramFolder = FromQString(Path("program/"));
        m_env.TempFolder = FromQString(Path("tmp/"));
        // The baseline for kCheckCases: an announced 1.0.10 is newer, 1.0.8 is older, and with
        // 1.0.9 the versions tie and the dates decide.
        m_env.ProgramVersion = "1.0.9";
        m_env.ProgramDate = "2012/01/01";
    }
    // The port variable is removed rather than restored, since tests set it to a server or free
    // port that means nothing to the next test.
    void TearDown() override
    {
        qputenv("VELMO_REGISTRY_FILE", m_savedRegistry);
        qputenv("XDG_DATA_HOME", m_savedData);
        qunsetenv("VELMO_FTP_PORT");
    }

    QString Path(const char* name) const { return m_root.filePath(QString::fromUtf8(name)); }
    void SetRecord(const char* value, const char* text)
    {
        RegistryKey key;
        ASSERT_EQ(key.Create(CalendarRecordKey), ERROR_SUCCESS);
        ASSERT_EQ(key.SetStringValue(value, text), ERROR_SUCCESS);
    }
    CString Record(const char* value)
    {
        RegistryKey key;
        // The text starts as a visible marker, so a key that cannot be opened shows up as
        // "<missing>" in the failure message.
        CString text = "<missing>";
        if (key.Open(CalendarRecordKey) == ERROR_SUCCESS)
            key.QueryStringValue(value, text, 260);
        return text;
    }
    // A program that records its arguments, and whether "Calendar.env" existed when it started, in
    // "<name>.starts" (written whole, then renamed).
    void InstallRecorder(const char* name)
    {
        const QString program = Path("program/") + QString::fromUtf8(name);
        const QString log = program + QStringLiteral(".starts");
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A start with the single argument 10 while the settings file exists leaves
        // "1:10:env=yes": argument count, first argument, settings present. Because RecordedStart
        // polls for the mere existence of the log, the line goes to a .tmp file first and the
        // rename makes it appear complete.
        file.write(QStringLiteral("#!/bin/sh\n"
                                  "if [ -f '%1Calendar.env' ]; then e=yes; else e=no; fi\n"
                                  "echo \"$#:$1:env=$e\" > '%2.tmp' && mv '%2.tmp' '%2'\n")
                       .arg(Path("program/"), log)
                       .toUtf8());
        // The script must be closed before it is started: Linux refuses to execute a file that is
        // still open for writing.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The recorded start of the program, waiting up to 10 seconds for it.
    std::optional<QString> RecordedStart(const char* name) const
    {
        // The started program runs on its own, so its log may appear some time after the call
        // under test has returned. On a timeout the open fails and the caller gets nullopt. Tests
        // that expect no start check for the missing file directly, as calling this would cost
        // them the full 10 seconds.
        const QString log = Path("program/") + QString::fromUtf8(name) + QStringLiteral(".starts");
        QElapsedTimer timer;
        timer.start();
        while (!QFile::exists(log) && timer.elapsed() < 10000)
            QThread::msleep(10);
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return QString::fromUtf8(file.readAll()).trimmed();
    }
    // Polls for up to 60 seconds and returns silently if the download is still running, so a
    // caller that needs the end as a fact asserts HasEnded() afterwards.
    static void WaitForEnd(const InstallerPackDownload& download)
    {
        QElapsedTimer timer;
        timer.start();
        while (!download.HasEnded() && timer.elapsed() < 60000)
            QThread::msleep(10);
    }

    // Deleted with its contents when the fixture object is destroyed, which happens after
    // TearDown.
    QTemporaryDir m_root;
    CEnvParam m_env;
    QByteArray m_savedRegistry;
    QByteArray m_savedData;
};

TEST(UpdateCheck, VersionsCompareByDottedParts)
{
    // Only the sign of the result is part of the contract; the size of the number is left open.
    struct Case
    {
        const char* left;
        const char* right;
        int order;
    };
    // "1.0.10" above "1.0.9" shows that parts compare as numbers, since as text '1' would sort
    // before '9'. "2" beats "1.9.9" on the first part alone, a version that runs out of parts is
    // the lower one, and a letter part ranks above the number 1.
    const Case cases[] = {
        {"1.0.10", "1.0.9", 1}, {"1.0.9", "1.0.10", -1}, {"1.0.9", "1.0.9", 0}, {"2", "1.9.9", 1},
        {"1.0", "1.0.1", -1},   {"1.0.b", "1.0.a", 1},   {"1.0.a", "1.0.1", 1}, {"", "1.0", -1},
    };
    for (const Case& c : cases)
    {
        const int order = CompareVersions(c.left, c.right);
        // Reduces the result to 1, 0 or -1: a return of 7 gives 1 - 0 = 1, and -7 gives 0 - 1 =
        // -1.
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.left << " vs " << c.right;
    }
}

// One start's decision: what the registry records, what the build needs, what the server announces and
// which files are there, against what is started.
struct CheckCase
{
    const char* name;
    const char* packVersion; // nullptr: no value
    // Goes into ExpectedPackVersion. A recorded "0" against 1 asks for the download, while "1"
    // against 1 leaves the updater's turn.
    int expectedPack;
    // Stored under UpdateWaitingValue; "1" holds the updater back even when the server announces a
    // newer version. nullptr leaves the value out of the registry.
    const char* updated;
    // Stored under UpdateDateValue and weighed against serverDate when the versions tie.
    const char* updateDate;
    const char* serverVersion;
    const char* serverDate;
    // Decides whether an executable "update" is put in the program folder; without it even version
    // 2.0 leads to Nothing.
    bool updaterPresent;
    // Decides whether Calendar.env exists beforehand. When it is false the check has to create the
    // file before the updater starts.
    bool settingsPresent;
    UpdateCheckResult result;
};

// With equal versions the server's date must be later than both the recorded update and the
// program's own date. 2012/04/30 loses to a recorded 2012/05/01. "2012-3-5" beats "2012/3/1", so
// separators and missing zeros don't matter. 2011-12-31 is later than the recorded 2011/01/01 but
// earlier than the program date 2012/01/01, so nothing starts. An outdated pack goes before the
// updater: recorded 0 against 1 gives the download although version 2.0 is announced.
const CheckCase kCheckCases[] = {
    {"no server row", nullptr, 0, nullptr, nullptr, "", "", true, true, UpdateCheckResult::Nothing},
    {"newer version by number", nullptr, 0, "0", nullptr, "1.0.10", "", true, true,
     UpdateCheckResult::UpdaterStarted},
    {"older version", nullptr, 0, nullptr, nullptr, "1.0.8", "2011/01/01", true, true,
     UpdateCheckResult::Nothing},
    {"update waiting", nullptr, 0, "1", nullptr, "1.0.10", "2013/01/01", true, true,
     UpdateCheckResult::Nothing},
    {"recorded update later", nullptr, 0, "0", "2012/05/01", "1.0.9", "2012/04/30", true, true,
     UpdateCheckResult::Nothing},
    {"newer data in another notation", nullptr, 0, "0", "2012/3/1", "1.0.9", "2012-3-5", true, true,
     UpdateCheckResult::UpdaterStarted},
    {"program date later than the server's", nullptr, 0, "0", "2011/01/01", "1.0.9", "2011-12-31", true, true,
     UpdateCheckResult::Nothing},
    {"updater missing", nullptr, 0, "0", nullptr, "2.0", "2013/01/01", false, true,
     UpdateCheckResult::Nothing},
    {"settings written first", nullptr, 0, "0", nullptr, "2.0", "", true, false,
     UpdateCheckResult::UpdaterStarted},
    {"installer pack too old", "0", 1, "0", nullptr, "2.0", "2013/01/01", true, true,
     UpdateCheckResult::PackDownloadStarted},
    {"installer pack current", "1", 1, "0", nullptr, "2.0", "", true, true,
     UpdateCheckResult::UpdaterStarted},
};

class UpdateCheckTable : public UpdateCheckFixture, public testing::WithParamInterface<CheckCase>
{
};

TEST_P(UpdateCheckTable, StartsWhatTheRecordAndTheServerCallFor)
{
    const CheckCase& c = GetParam();
    // A nullptr must leave the value absent, which is a different case from storing "0".
    if (c.packVersion)
        SetRecord(PackVersionValue, c.packVersion);
    if (c.updated)
        SetRecord(UpdateWaitingValue, c.updated);
    if (c.updateDate)
        SetRecord(UpdateDateValue, c.updateDate);
    m_env.ExpectedPackVersion = c.expectedPack;
    tagSYSTEMINFO info;
    info.VersionID = c.serverVersion;
    info.PressDate = c.serverDate;
    info.Valid = 1;
    m_env.SetSystemInfo(info);
    if (c.updaterPresent)
        InstallRecorder("update");
    const QString settings = Path("program/Calendar.env");
    if (c.settingsPresent)
    {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    // No FTP server answers: a started pack download ends at once.
    qputenv("VELMO_FTP_PORT", QByteArray::number(FreeLocalPort()));

    InstallerPackDownload download(m_env);
    EXPECT_EQ(CheckForUpdates(download, m_env), c.result);
    // WasStarted has to agree with the returned result in both directions, so a download begun
    // while another result is reported fails here.
    EXPECT_EQ(download.WasStarted(), c.result == UpdateCheckResult::PackDownloadStarted);
    download.Finish();

    if (c.result == UpdateCheckResult::UpdaterStarted)
    {
        const auto start = RecordedStart("update");
        ASSERT_TRUE(start.has_value());
        // One argument, "10", and env=yes. The row without a settings file expects the same line,
        // which proves that the file was written before the program was launched.
        EXPECT_EQ(*start, QStringLiteral("1:10:env=yes"));
    }
    else
        EXPECT_FALSE(QFile::exists(Path("program/update.starts")));
    if (c.settingsPresent)
    {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A settings file that was already there must come through untouched, whichever result the
        // row has.
        EXPECT_EQ(file.readAll(), QByteArray("kept"));
    }
    // The failed download records nothing.
    if (c.packVersion)
    {
        EXPECT_EQ(Record(PackVersionValue), c.packVersion);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateCheckTable, testing::ValuesIn(kCheckCases),
                         [](const testing::TestParamInfo<CheckCase>& info)
                         {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique. "program date later than the
                             // server's" becomes "program_date_later_than_the_server_s". A row
                             // name with other punctuation needs another replacement here.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ' || ch == '\'')
                                     ch = '_';
                             return name;
                         });

// With the private temporary folder unusable (the designer has said so at start-up) neither the updater
// nor the installer is started, each of which could only say it again; once the folder is mended both are.
TEST_F(UpdateCheckFixture, UnusablePrivateFolderStartsNeitherUpdaterNorInstaller)
{
    const QByteArray savedFolder = qgetenv("VELMO_TEMP_DIR");
    const QByteArray folder = QFile::encodeName(Path("private"));
    // mkdir's mode is cut down by the umask, under which 0755 could silently become 0700. The
    // chmod that follows sets exactly 0755, open to group and others, which is what makes the
    // folder unusable here.
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
    qputenv("VELMO_TEMP_DIR", folder);
    tagSYSTEMINFO info;
    info.VersionID = "2.0";
    info.PressDate = "2013/01/01";
    info.Valid = 1;
    m_env.SetSystemInfo(info);
    {
        // The inner scope closes the file before any program could be started.
        QFile settings(Path("program/Calendar.env"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    }
    // Programs that add their command line to a record of their starts.
    for (const char* name : {"update", "sorvane"})
    {
        const QString program = Path("program/") + QString::fromUtf8(name);
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each argument is appended on a line of its own, so a second start would lengthen the log
        // instead of replacing it.
        file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + program.toUtf8() + ".log'\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    InstallerPackDownload download(m_env);
    EXPECT_EQ(CheckForUpdates(download, m_env), UpdateCheckResult::Nothing);
    EXPECT_FALSE(StartInstallerAtExit(&download, m_env));

    ASSERT_EQ(::chmod(folder.constData(), 0700), 0);
    // The date changes between the two phases so that the log tells them apart: an installer start
    // from the refused phase would have written "10,2013/01/01".
    info.PressDate = "2013/02/02";
    m_env.SetSystemInfo(info);
    EXPECT_EQ(CheckForUpdates(download, m_env), UpdateCheckResult::UpdaterStarted);
    EXPECT_TRUE(StartInstallerAtExit(&download, m_env));
    // Each record then holds the start of the mended folder alone.
    for (const auto& [name, line] :
         {std::pair{"update", QByteArray("10\n")}, std::pair{"sorvane", QByteArray("10,2013/02/02\n")}})
    {
        QFile record(Path("program/") + QString::fromUtf8(name) + QStringLiteral(".log"));
        QElapsedTimer timer;
        timer.start();
        // Waiting for existence would not do, because the shell creates the log before printf
        // fills it; the loop waits for the expected byte count instead.
        while (record.size() < line.size() && timer.elapsed() < 10000)
            QThread::msleep(10);
        ASSERT_TRUE(record.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(record.readAll(), line) << name;
    }
    qputenv("VELMO_TEMP_DIR", savedFolder);
}

// The installer pack on the test FTP server.
class InstallerPackTest : public UpdateCheckFixture
{
protected:
    // The base runs first, since it makes the folders and redirects the registry that SetRecord
    // writes to. Recorded version 1 against expected 3 makes the pack outdated, and "old" marks a
    // program file that no pack has replaced.
    void SetUp() override
    {
        UpdateCheckFixture::SetUp();
        ASSERT_TRUE(QDir(Path("ftp")).mkpath(QStringLiteral("update")));
        SetRecord(PackVersionValue, "1");
        m_env.ExpectedPackVersion = 3;
        WriteProgramFile("sorvane.ini", "old");
    }
    // Leaving the function closes and flushes the file, so the pack is complete on disk before a
    // download asks for it.
    void ServePack(const QByteArray& pack)
    {
        QFile file(Path("ftp/update/sorvanepack.pak"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pack);
    }
    // The password argument is the one the server demands; the client side keeps a fixed one, so
    // passing another value produces a refused login. emplace destroys a server left from an
    // earlier call before the new one starts.
    void StartServer(const char* password = "s3cret", const QStringList& options = {})
    {
        m_server.emplace(QStringLiteral("ftp_server.py"),
                         QStringList{Path("ftp"), QStringLiteral("maker"), QString::fromUtf8(password)} +
                             options);
        ASSERT_NE(m_server->Port(), 0);
        qputenv("VELMO_FTP_PORT", QByteArray::number(m_server->Port()));
        tagSYSTEMINFO info;
        info.FTPAddress = "127.0.0.1";
        info.FTPUser = "maker";
        info.FTPPassword = "s3cret";
        info.PressDate = "2012/03/05";
        info.Valid = 1;
        m_env.SetSystemInfo(info);
    }
    void WriteProgramFile(const char* name, const QByteArray& bytes)
    {
        QFile file(Path("program/") + QString::fromUtf8(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // The second entry's name has a backslash and a sub-folder. Tests decide whether it can be
    // placed by creating program/lib or leaving it out.
    QByteArray Pack() const
    {
        return MakePack({{"sorvane.ini", "new"}, {"lib\\sorvane.dat", QByteArray(2000, 'd')}});
    }

    // As a member of the derived class it is destroyed before m_root deletes the folder it serves.
    std::optional<PythonServer> m_server;
};

TEST_F(InstallerPackTest, UnpacksThePackAndRecordsItsVersion)
{
    // The sub-folder has to exist beforehand; PartlyPlacedPackIsNotRecorded covers what happens
    // without it.
    ASSERT_TRUE(QDir(Path("program")).mkdir(QStringLiteral("lib")));
    ServePack(Pack());
    StartServer();
    InstallerPackDownload download(m_env);
    ASSERT_EQ(CheckForUpdates(download, m_env), UpdateCheckResult::PackDownloadStarted);
    WaitForEnd(download);
    ASSERT_TRUE(download.HasEnded());
    EXPECT_EQ(ReadFile(Path("program/sorvane.ini")), QByteArray("new"));
    // The backslash in the entry name has become a folder separator on disk.
    EXPECT_EQ(ReadFile(Path("program/lib/sorvane.dat")), QByteArray(2000, 'd'));
    EXPECT_EQ(Record(PackVersionValue), "3");
    // The downloaded pack stays in the temporary folder.
    EXPECT_EQ(ReadFile(Path("tmp/sorvanepack.pak")), Pack());
}

TEST_F(InstallerPackTest, DamagedOrMissingPackOrRefusedLoginChangesNothing)
{
    struct Case
    {
        const char* name;
        // nullopt leaves no pack on the server at all.
        std::optional<QByteArray> pack;
        const char* serverPassword;
    };
    const QByteArray whole = Pack();
    QByteArray damaged = whole;
    damaged[0] = '\x7f'; // an entry count far beyond the bytes
    const Case cases[] = {
        {"cut", whole.left(whole.size() - 500), "s3cret"},
        {"damaged", damaged, "s3cret"},
        {"missing", std::nullopt, "s3cret"},
        {"login refused", whole, "other"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The folder is shared by the cases, so the pack of the previous one must go or "missing"
        // would find it.
        QFile::remove(Path("ftp/update/sorvanepack.pak"));
        if (c.pack)
            ServePack(*c.pack);
        StartServer(c.serverPassword);
        // Set up before the download so that a message is recorded instead of waiting for a user;
        // a new object per case starts with no texts.
        RecordingMessageBox boxes;
        InstallerPackDownload download(m_env);
        download.Start();
        WaitForEnd(download);
        ASSERT_TRUE(download.HasEnded());
        EXPECT_EQ(ReadFile(Path("program/sorvane.ini")), QByteArray("old"));
        EXPECT_FALSE(QFile::exists(Path("program/lib/sorvane.dat")));
        EXPECT_EQ(Record(PackVersionValue), "1");
        // Silence is required for a missing pack and a refused login. The cut and damaged cases
        // leave open whether a message appears.
        if (!c.pack || QByteArray(c.serverPassword) != "s3cret")
        {
            EXPECT_TRUE(boxes.Texts().empty());
        }
    }
}

TEST_F(InstallerPackTest, PartlyPlacedPackIsNotRecorded)
{
    // The second entry's sub-folder is missing: the first is placed, the version is not recorded, and the
    // next start tries again.
    ServePack(Pack());
    StartServer();
    InstallerPackDownload download(m_env);
    download.Start();
    WaitForEnd(download);
    ASSERT_TRUE(download.HasEnded());
    EXPECT_EQ(ReadFile(Path("program/sorvane.ini")), QByteArray("new"));
    EXPECT_EQ(Record(PackVersionValue), "1");
}

TEST_F(InstallerPackTest, UnwritableProgramFolderUnpacksIntoTheDataFolder)
{
    // A program folder that cannot be written (here: one that is not there at all).
    m_env.ProgramFolder = FromQString(Path("missing/"));
    ServePack(MakePack({{"sorvane.ini", "new"}, {"sorvane", "#!/bin/sh\n"}}));
    StartServer();
    InstallerPackDownload download(m_env);
    download.Start();
    WaitForEnd(download);
    // With the program folder unusable the files go to "velmo" below XDG_DATA_HOME, the version
    // still counts as installed, and InstallerProgramFile must find the program there.
    EXPECT_EQ(ReadFile(Path("data/velmo/sorvane.ini")), QByteArray("new"));
    EXPECT_EQ(Record(PackVersionValue), "3");
    EXPECT_EQ(InstallerProgramFile(m_env), FromQString(Path("data/velmo/sorvane")));
}

TEST_F(InstallerPackTest, ExitDuringASlowTransferJoinsBeforeTheInstallerStarts)
{
    ServePack(MakePack({{"sorvane.ini", QByteArray(400000, 'n')}}));
    // 400000 bytes at 20000 per second make the 20 seconds that the time limit below is measured
    // against.
    StartServer("s3cret", {QStringLiteral("--slow"), QStringLiteral("20000")});
    InstallRecorder("sorvane");
    InstallerPackDownload download(m_env);
    download.Start();
    QElapsedTimer timer;
    timer.start();
    // Exit has to fall in the middle of the transfer, so the test waits until the first bytes are
    // counted. The counter is read with load() because the download runs alongside this thread.
    while (m_env.DownloadedBytes == 0 && timer.elapsed() < 30000)
        QThread::msleep(10);
    ASSERT_GT(m_env.DownloadedBytes.load(), 0u);

    timer.restart();
    EXPECT_TRUE(StartInstallerAtExit(&download, m_env));
    EXPECT_TRUE(download.HasEnded());
    EXPECT_LT(timer.elapsed(), 10000); // the transfer alone would take 20 seconds
    const auto start = RecordedStart("sorvane");
    ASSERT_TRUE(start.has_value());
    // The argument is "10," plus the announced PressDate, and env=no because this test creates no
    // settings file.
    EXPECT_EQ(*start, QStringLiteral("1:10,2012/03/05:env=no"));
    // The broken-off pack must neither be unpacked nor recorded, so the next start can fetch it
    // again.
    EXPECT_EQ(ReadFile(Path("program/sorvane.ini")), QByteArray("old"));
    EXPECT_EQ(Record(PackVersionValue), "1");
}

TEST_F(InstallerPackTest, InstallerMissingAtExitStartsNothing)
{
    // A null download is a valid argument, and with no "sorvane" in the program folder the result
    // is false.
    EXPECT_FALSE(StartInstallerAtExit(nullptr, m_env));
}

} // namespace
