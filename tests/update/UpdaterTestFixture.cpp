/*
 * Gives each test a throwaway root with a product folder, a temporary folder and a registry file,
 * and hands their paths over through environment variables, which child processes inherit. A test
 * registers a product, may choose a database and add rows, starts the update program, and then
 * looks at registry values, files and the log of a stub installer. Rows can be added only after
 * UseDatabase has opened the connection. An installer may outlive the program that started it, so
 * reading its log and tearing down both wait for it first, by looking through /proc.
 */
#include "UpdaterTestFixture.h"

#include "platform/system/RegistryKey.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstdint>

void UpdaterFixture::SetUp()
{
    // A failed assertion leaves SetUp at once; GoogleTest then skips the test body but still runs
    // TearDown.
    ASSERT_TRUE(m_root.isValid());
    QDir root(m_root.path());
    ASSERT_TRUE(root.mkdir(QStringLiteral("product")));
    ASSERT_TRUE(root.mkdir(QStringLiteral("tmp")));
    QFile::setPermissions(TempFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VELMO_REGISTRY_FILE", Path(QStringLiteral("registry.ini")).toLocal8Bit());
    qputenv("VELMO_TEMP_DIR", TempFolder().toLocal8Bit());
    qputenv("VELMO_PROFILE_FILE", Path(QStringLiteral("profile.ini")).toLocal8Bit());
    // Nothing is written under this name, so a test that chooses no database starts the programs
    // with a configuration path that does not exist.
    qputenv("VELMO_DATABASE_CONFIG", Path(QStringLiteral("no-database.conf")).toLocal8Bit());
    // The environment belongs to the whole test process, so a port set by an earlier test would
    // otherwise carry over.
    qunsetenv("VELMO_FTP_PORT");

    // The installer records each start as one line of arguments.
    const QString installer = ProductFolder() + QStringLiteral("sorvane");
    // The shell joins the arguments with spaces and appends them, so a start with "a" and "b" adds
    // the line "a b" below those of earlier starts.
    WriteFile(installer, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n")
                             .arg(Path(QStringLiteral("installer.log")))
                             .toUtf8());
    QFile::setPermissions(installer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void UpdaterFixture::TearDown()
{
    // An installer still running would write into the folder that is being removed.
    WaitForInstallersToEnd();
    if (m_db && m_db->IsOpen())
    {
        m_db->Execute("DROP TABLE IF EXISTS [SYSTEMINFO]");
        m_db->Execute("DROP TABLE IF EXISTS [RESOURCEMAN]");
    }
    // BackendConfig is given the temporary root, so the connection is closed here, before the
    // root's destructor removes the folder.
    m_db.reset();
}

void UpdaterFixture::RegisterProduct(LONG code)
{
    RegistryKey key;
    // The result of Find is dereferenced directly, so code must be one that ProductCode knows.
    ASSERT_EQ(key.Create(ProductCode::Find(code)->PathKey), ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue("PATH", FromQString(ProductFolder()).GetString()), ERROR_SUCCESS);
}

CString UpdaterFixture::RegistryValue(const char* keyPath, const char* valueName) const
{
    RegistryKey key;
    CString value;
    if (key.Open(keyPath) != ERROR_SUCCESS || key.QueryStringValue(valueName, value) != ERROR_SUCCESS)
        return "<missing>";
    return value;
}

void UpdaterFixture::UseDatabase(TestBackend backend)
{
    CDbConfig config;
    QString error;
    ASSERT_TRUE(BackendConfig(backend, m_root, &config, &error)) << error.toStdString();
    const QString path = Path(QStringLiteral("database.conf"));
    // The programs read this file while the fixture opens the same configuration itself, so both
    // work on the same tables. Call this before RunProgram, because a child gets its environment
    // when it starts.
    ASSERT_TRUE(WriteConfigFile(path, config));
    qputenv("VELMO_DATABASE_CONFIG", path.toLocal8Bit());

    m_db = std::make_unique<CDbConnection>(config);
    ASSERT_TRUE(m_db->Open());
    m_db->Execute("DROP TABLE IF EXISTS [SYSTEMINFO]");
    m_db->Execute("DROP TABLE IF EXISTS [RESOURCEMAN]");
    m_db->Execute(
        "CREATE TABLE [SYSTEMINFO] ([ID] INTEGER, [VersionID] VARCHAR(12), [PressDate] VARCHAR(20), "
        "[NeedDownload] INTEGER, [FTPAddress] VARCHAR(40), [FTPUser] VARCHAR(40), "
        "[FTPPassword] VARCHAR(40), [服务器二] VARCHAR(40), [用户二] VARCHAR(40), [口令二] VARCHAR(40))");
    m_db->Execute("CREATE TABLE [RESOURCEMAN] ([资源类别] VARCHAR(40), [资源名称] VARCHAR(40), "
                  "[本地目录] VARCHAR(40), [文件名] VARCHAR(40), [文件长度] INTEGER, [目录属性] VARCHAR(40), "
                  "[FTP地址] INTEGER, [存放目录] VARCHAR(40), [更新日期] VARCHAR(20), [资源级别] INTEGER, "
                  "[适用版本] VARCHAR(40), [资源说明] VARCHAR(80), [下载次数] INTEGER)");
}

void UpdaterFixture::UseUnreachableDatabase()
{
    const QString path = Path(QStringLiteral("database.conf"));
    ASSERT_TRUE(WriteConfigFile(path, UnreachableConfig()));
    qputenv("VELMO_DATABASE_CONFIG", path.toLocal8Bit());
}

void UpdaterFixture::AddSystemInfo(LONG code, const char* pressDate, const char* address,
                                   const char* address2)
{
    // The values are matched to columns by position, so their order must follow the CREATE TABLE
    // in UseDatabase. Both servers get the same user and password.
    m_db->Execute("INSERT INTO [SYSTEMINFO] VALUES (?, '2.0', ?, 1, ?, ?, ?, ?, ?, ?)",
                  {code, pressDate, address, kFtpUser, kFtpPassword, address2, kFtpUser, kFtpPassword});
}

void UpdaterFixture::AddResource(const char* category, const char* name, const char* folder, const char* file,
                                 LONG sizeKB, LONG server, const char* date)
{
    m_db->Execute(
        "INSERT INTO [RESOURCEMAN] VALUES (?, ?, ?, ?, ?, '目录', ?, 'store', ?, 1, '1,2,7,10', '说明', 0)",
        {category, name, folder, file, sizeKB, server, date});
}

namespace
{
// True when a process of the machine was started with the file as its program or, for a script, as the
// script its interpreter runs. Processes that end while being read are passed over.
bool ProcessRunsFile(const QString& canonicalFile)
{
    const QString fileName = QFileInfo(canonicalFile).fileName();
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : processes)
    {
        bool numeric = false;
        // Process folders have numeric names; entries such as /proc/self or /proc/sys are skipped.
        pid.toInt(&numeric);
        if (!numeric)
            continue;
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        // The kernel separates arguments with NUL bytes. A script appears after its interpreter,
        // as in "/bin/sh", then the script's path, so looking at the first entry alone would miss
        // it.
        for (const QByteArray& argument : cmdline.readAll().split('\0'))
        {
            const QString path = QString::fromLocal8Bit(argument);
            // The name comparison is cheap and spares a file lookup for arguments that cannot
            // match; the canonical path then sees through symbolic links.
            if (path.endsWith(fileName) && QFileInfo(path).canonicalFilePath() == canonicalFile)
                return true;
        }
    }
    return false;
}
} // namespace

bool UpdaterFixture::WaitForInstallersToEnd(int timeoutMs) const
{
    const QString installer = QFileInfo(ProductFolder() + QStringLiteral("sorvane")).canonicalFilePath();
    // The canonical path of a file that does not exist is empty, and then there is nothing to wait
    // for.
    if (installer.isEmpty())
        return true;
    QElapsedTimer timer;
    timer.start();
    while (ProcessRunsFile(installer))
    {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

QStringList UpdaterFixture::InstallerStarts() const
{
    // ASSERT_TRUE would not compile in a function that returns a value. After a timeout the test
    // is marked failed and the lines written so far are still returned; without a log the list is
    // empty.
    EXPECT_TRUE(WaitForInstallersToEnd()) << "the installer did not end";
    return QString::fromUtf8(ReadFile(Path(QStringLiteral("installer.log"))))
        .split(u'\n', Qt::SkipEmptyParts);
}

int UpdaterFixture::RunProgram(const QStringList& arguments, int timeoutMs) const
{
    QProcess process;
    process.setProgram(QStringLiteral(UPDATE_PROGRAM));
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(10000))
        return -1;
    if (!process.waitForFinished(timeoutMs))
    {
        // The second wait collects the killed process before the QProcess object goes away.
        process.kill();
        process.waitForFinished(5000);
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool UpdaterFixture::FileExists(const QString& path) const
{
    return QFileInfo::exists(path);
}

QByteArray UpdaterFixture::ReadFile(const QString& path) const
{
    QFile file(path);
    // A file that cannot be opened and an empty one give the same result; FileExists tells a
    // missing file from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void UpdaterFixture::WriteFile(const QString& path, const QByteArray& bytes) const
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}
