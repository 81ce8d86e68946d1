/*
 * Gives each test backend a printable name and a ready CDbConfig, and builds one that no server
 * answers. The SQLite configuration points into the caller's folder, so each folder has its own
 * database; both PostgreSQL ones lead to the shared server, which the first request starts.
 */
#include "TestDatabases.h"

std::string BackendName(TestBackend backend)
{
    switch (backend)
    {
    case TestBackend::SQLite:
        return "SQLite";
    case TestBackend::PostgreSQL:
        return "PostgreSQL";
    case TestBackend::OdbcPostgreSQL:
        return "OdbcPostgreSQL";
    }
    return "unknown";
}

bool BackendConfig(TestBackend backend, const QTemporaryDir& folder, CDbConfig* config, QString* error)
{
    if (backend == TestBackend::SQLite)
    {
        CDbConfig sqlite;
        sqlite.Driver = QStringLiteral("QSQLITE");
        sqlite.Database = folder.filePath(QStringLiteral("server.sqlite"));
        *config = sqlite;
        return true;
    }
    TestPostgresServer& server = TestPostgresServer::Instance();
    // Start tries only once in a process, so after a failure later calls come here at once with
    // the stored error.
    if (!server.Start())
    {
        *error = server.Error();
        return false;
    }
    *config = backend == TestBackend::PostgreSQL ? server.PsqlConfig() : server.OdbcConfig();
    return true;
}

CDbConfig UnreachableConfig()
{
    CDbConfig config;
    config.Driver = QStringLiteral("QPSQL");
    config.Server = QStringLiteral("127.0.0.1");
    config.Port = FreeLocalPort();
    config.Database = QStringLiteral("velmo");
    config.User = QStringLiteral("velmo");
    config.Password = QStringLiteral("secret");
    config.ConnectTimeout = 3;
    return config;
}
