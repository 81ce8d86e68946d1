/*
 * Starts a private PostgreSQL server the first time a test asks for it and removes it when the
 * tests are over. Start picks the newest installed binaries, creates a data folder with initdb,
 * launches the server through pg_ctl on a free loopback port and creates the test database.
 * PsqlConfig and OdbcConfig describe that server, so they are of use only after Start has returned
 * true. Tests share the one Instance, and what one leaves in the database is there for the next.
 */
#include "TestPostgresServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVersionNumber>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// Runs after the last test. It does no harm when the server was never asked for, because Stop acts
// only on a running server and a non-empty folder name.
class StopServerEnvironment : public testing::Environment
{
public:
    void TearDown() override { TestPostgresServer::Instance().Stop(); }
};

// Initialising this variable registers the environment before main runs. GoogleTest takes
// ownership of the object, so nothing here deletes it.
[[maybe_unused]] testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new StopServerEnvironment);

QString FindBinFolder()
{
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QString best;
    QVersionNumber bestVersion;
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    {
        const QVersionNumber version = QVersionNumber::fromString(entry);
        // Versions are compared as numbers, since as text '9.6' would beat '16'. A folder whose
        // name is not a number gives a null version, which is never greater than bestVersion, and
        // one without initdb is passed over.
        if (QFile::exists(root.filePath(entry + QStringLiteral("/bin/initdb"))) && version > bestVersion)
        {
            bestVersion = version;
            best = root.filePath(entry + QStringLiteral("/bin"));
        }
    }
    return best;
}

} // namespace

// Binds to port 0 so that the kernel chooses a free port, reads the number back and closes the
// socket. Nothing reserves the port afterwards: another process may take it before the caller
// does. Returns 0 when a call fails.
int FreeLocalPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool WriteConfigFile(const QString& path, const CDbConfig& config)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The mode is narrowed before the text goes in, because the text holds the password and
    // CDbConfig::Load refuses files that others may read.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString text;
    // One arg call with six strings fills the markers in a single pass, so a '%1' inside a
    // password stays as it is; chained calls would replace it.
    text += QStringLiteral("[Database]\nDriver=%1\nServer=%2\nPort=%3\nDatabase=%4\nUser=%5\nPassword=%6\n")
                .arg(config.Driver, config.Server, QString::number(config.Port), config.Database, config.User,
                     config.Password);
    text += QStringLiteral("OdbcDriver=%1\nConnectTimeout=%2\n")
                .arg(config.OdbcDriver)
                .arg(config.ConnectTimeout);
    return file.write(text.toUtf8()) > 0;
}

TestPostgresServer& TestPostgresServer::Instance()
{
    static TestPostgresServer server;
    return server;
}

// Runs a command to its end and returns true only for a normal exit with code 0. If output is
// given, it receives standard output and error together, or a note that the program did not
// finish.
bool TestPostgresServer::Run(const QString& program, const QStringList& arguments, QString* output)
{
    QStringList command = arguments;
    QString executable = program;
    if (::geteuid() == 0)
    {
        // PostgreSQL refuses to run as root.
        command.prepend(program);
        // Prepending builds the line backwards, giving 'runuser -u postgres -- program arguments'.
        // The '--' keeps runuser from taking the program's options as its own.
        command.prepend(QStringLiteral("--"));
        command.prepend(QStringLiteral("postgres"));
        command.prepend(QStringLiteral("-u"));
        executable = QStringLiteral("runuser");
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(executable, command);
    // This is false after two minutes, but also when the program could not be started, so both
    // cases give the same message.
    if (!process.waitForFinished(120000))
    {
        process.kill();
        process.waitForFinished();
        if (output)
            *output = QStringLiteral("%1 did not finish").arg(program);
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool TestPostgresServer::Start()
{
    if (m_running)
        return true;
    // A failed start is not repeated for each test: later calls return false at once and m_error
    // keeps the first reason. A server that was stopped is not started again either.
    if (m_tried)
        return false;
    m_tried = true;

    m_binFolder = FindBinFolder();
    if (m_binFolder.isEmpty())
    {
        m_error = QStringLiteral("no PostgreSQL server binaries under /usr/lib/postgresql");
        return false;
    }
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/velmo-pg-XXXXXX"));
    if (!folder.isValid())
    {
        m_error = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    // The server needs the folder after this local object is gone. From here on Stop has to delete
    // it, by the name kept in m_folder.
    folder.setAutoRemove(false);
    m_folder = folder.path();
    const QString passwordFile = m_folder + QStringLiteral("/password");
    {
        // The inner scope closes the file, and so writes it out, before initdb reads it.
        QFile file(passwordFile);
        if (!file.open(QIODevice::WriteOnly))
        {
            m_error = QStringLiteral("cannot write the password file");
            return false;
        }
        file.write(Password().toUtf8() + "\n");
    }
    // Under root, Run switches to user postgres, who must own the folder to create the data in it
    // and the file to read the password.
    if (::geteuid() == 0)
    {
        const passwd* user = ::getpwnam("postgres");
        if (!user)
        {
            m_error = QStringLiteral("no user postgres");
            return false;
        }
        if (::chown(QFile::encodeName(m_folder).constData(), user->pw_uid, user->pw_gid) != 0 ||
            ::chown(QFile::encodeName(passwordFile).constData(), user->pw_uid, user->pw_gid) != 0)
        {
            m_error = QStringLiteral("cannot hand the folder to user postgres");
            return false;
        }
    }

    const QString data = m_folder + QStringLiteral("/data");
    QString output;
    // With scram-sha-256 the server checks the password on local connections too, which the
    // wrong-password test depends on.
    if (!Run(m_binFolder + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), data, QStringLiteral("-U"), User(), QStringLiteral("--pwfile"),
              passwordFile, QStringLiteral("-A"), QStringLiteral("scram-sha-256"), QStringLiteral("-E"),
              QStringLiteral("UTF8"), QStringLiteral("--no-locale")},
             &output))
    {
        m_error = QStringLiteral("initdb failed: ") + output;
        return false;
    }
    QFile::remove(passwordFile);

    // Another process can take the port between FreeLocalPort and the server's own bind, so a
    // failed start is tried again with a new port, at most five times. The loop ends on success,
    // which leaves m_port at the port in use.
    for (int attempt = 0; attempt < 5 && !m_running; ++attempt)
    {
        m_port = FreeLocalPort();
        // The socket file goes into the test's own folder, and fsync is off because this data need
        // not survive a crash. Below, -w with -t 60 makes pg_ctl wait up to 60 seconds for the
        // server to be ready, within Run's limit of 120.
        const QString options =
            QStringLiteral("-p %1 -c listen_addresses=127.0.0.1 -c unix_socket_directories=%2 "
                           "-c fsync=off")
                .arg(m_port)
                .arg(m_folder);
        m_running = Run(m_binFolder + QStringLiteral("/pg_ctl"),
                        {QStringLiteral("-D"), data, QStringLiteral("-l"),
                         m_folder + QStringLiteral("/server.log"), QStringLiteral("-w"), QStringLiteral("-t"),
                         QStringLiteral("60"), QStringLiteral("-o"), options, QStringLiteral("start")},
                        &output);
    }
    if (!m_running)
    {
        m_error = QStringLiteral("pg_ctl start failed: ") + output;
        return false;
    }

    // The test database, made through the maintenance database.
    {
        QSqlDatabase admin =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("velmo-test-admin"));
        admin.setHostName(QStringLiteral("127.0.0.1"));
        admin.setPort(m_port);
        admin.setDatabaseName(QStringLiteral("postgres"));
        admin.setUserName(User());
        admin.setPassword(Password());
        bool made = admin.open();
        if (made)
        {
            QSqlQuery query(admin);
            made = query.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8'").arg(DatabaseName()));
            if (!made)
                m_error = QStringLiteral("CREATE DATABASE failed: ") + query.lastError().text();
        }
        else
            m_error = QStringLiteral("cannot reach the new server: ") + admin.lastError().text();
        admin.close();
        // removeDatabase wants no handle or query left on the connection: the query ended with its
        // block, and assigning an empty QSqlDatabase lets go of the last handle.
        admin = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("velmo-test-admin"));
        if (!made)
        {
            // m_running is already true here, so without Stop the next Start would return true
            // although the test database is missing.
            Stop();
            return false;
        }
    }
    return true;
}

void TestPostgresServer::Stop()
{
    if (m_running)
    {
        // The immediate mode skips the orderly shutdown, which would only save data that is
        // deleted next.
        Run(m_binFolder + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), m_folder + QStringLiteral("/data"), QStringLiteral("-m"),
             QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
        m_running = false;
    }
    // Tested apart from m_running, so the folder of a start that failed halfway is deleted too.
    // Clearing the name makes a second Stop do nothing.
    if (!m_folder.isEmpty())
    {
        QDir(m_folder).removeRecursively();
        m_folder.clear();
    }
}

CDbConfig TestPostgresServer::PsqlConfig() const
{
    CDbConfig config;
    config.Driver = QStringLiteral("QPSQL");
    config.Server = QStringLiteral("127.0.0.1");
    config.Port = m_port;
    config.Database = DatabaseName();
    config.User = User();
    config.Password = Password();
    config.ConnectTimeout = 10;
    return config;
}

// Keeps the address, user and password of PsqlConfig and changes only the route. The name must be
// one that ODBC on this machine knows; it also makes SqlDialect::For choose PostgreSQL under
// QODBC.
CDbConfig TestPostgresServer::OdbcConfig() const
{
    CDbConfig config = PsqlConfig();
    config.Driver = QStringLiteral("QODBC");
    config.OdbcDriver = QStringLiteral("PostgreSQL Unicode");
    return config;
}
