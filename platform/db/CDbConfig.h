#pragma once
// The installation's database configuration: which driver reaches the maker's database server and
// the values it needs. It lives in one small text file of "Key=Value" lines that must be readable by
// its owner only, because it holds the database password:
//
//   Driver=QODBC            QODBC (SQL Server through FreeTDS), QPSQL or QSQLITE
//   Server=db.example.com   host name or address (not used by QSQLITE)
//   Port=1433               optional; the driver's default when missing or 0
//   Database=velmo          database name; for QSQLITE the database file
//   User=...
//   Password=...
//   OdbcDriver=FreeTDS      optional; the ODBC driver name registered in odbcinst.ini
//   ConnectTimeout=15       optional; seconds to wait for the server when connecting
//
// Lines starting with "#" or ";" and "[section]" lines are ignored. Values are taken literally after
// the first "=", with surrounding blanks removed, so passwords may hold any other character.

#include <QString>

#include <optional>

struct CDbConfig
{
    QString Driver;
    QString Server;
    int Port = 0;
    QString Database;
    QString User;
    QString Password;
    QString OdbcDriver = QStringLiteral("FreeTDS");
    int ConnectTimeout = 15;

    // The environment variable VELMO_DATABASE_CONFIG when set, else "velmo/database.conf" in the
    // user's configuration folder.
    static QString DefaultPath();

    // Reads the file. Fails (with a reason in error, never showing the password) when the file is
    // missing, can be read or written by others than its owner, names no known driver, or lacks the
    // database name.
    static std::optional<CDbConfig> Load(const QString& path, QString* error = nullptr);
    // Reads the file at DefaultPath().
    static std::optional<CDbConfig> LoadDefault(QString* error = nullptr);
};
