#pragma once
// A throw-away PostgreSQL server for tests: initdb and pg_ctl (as user postgres when the tests run as
// root) in a temporary folder, listening on 127.0.0.1 on a free port, with password authentication.
// One server per test binary: TestPostgresServer::Instance() starts it on first use and a GoogleTest
// environment stops it when the binary ends.

#include "platform/db/CDbConfig.h"

#include <QString>

class TestPostgresServer
{
public:
    static TestPostgresServer& Instance();

    // Starts the server when it is not running; false (with the reason in Error()) when it cannot.
    bool Start();
    void Stop();
    bool IsRunning() const { return m_running; }
    const QString& Error() const { return m_error; }

    int Port() const { return m_port; }
    static QString User() { return QStringLiteral("velmo"); }
    static QString Password() { return QStringLiteral("s3cret;pass}word="); }
    static QString DatabaseName() { return QStringLiteral("velmo_test"); }

    // Configurations reaching the test database through QPSQL and through the PostgreSQL ODBC driver.
    CDbConfig PsqlConfig() const;
    CDbConfig OdbcConfig() const;

private:
    TestPostgresServer() = default;
    bool Run(const QString& program, const QStringList& arguments, QString* output = nullptr);

    QString m_folder;
    QString m_binFolder;
    int m_port = 0;
    bool m_running = false;
    bool m_tried = false;
    QString m_error;
};

// A free TCP port on 127.0.0.1 (bound and released again).
int FreeLocalPort();
// Writes a configuration file readable by its owner only.
bool WriteConfigFile(const QString& path, const CDbConfig& config);
