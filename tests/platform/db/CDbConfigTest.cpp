/*
 * Checks how CDbConfig::Load turns a key=value file into a configuration or refuses it, which path
 * DefaultPath gives, and which SQL dialect a driver leads to. The loading tests write real files
 * with chosen permissions into a temporary folder, because Load judges a file's mode as well as
 * its text. The dialect cases need neither file nor server: they fill in a CDbConfig by hand.
 */
#include "platform/db/CDbConfig.h"
#include "platform/db/SqlDialect.h"

#include "TestPostgresServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// The permissions are set last, on the closed file, so they replace whatever mode the process's
// umask gave it. Truncating lets one path serve case after case.
bool WriteText(const QString& path, const char* text, QFileDevice::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(text);
    file.close();
    return file.setPermissions(permissions);
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

TEST(CDbConfigTest, ReadsEveryKeyAndTakesValuesLiterally)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("database.conf"));
    // 'qodbc' is expected back as 'QODBC'. The password loses its outer blanks but keeps ';', '='
    // and '#', so a second '=' or a '#' inside a value is plain text.
    ASSERT_TRUE(WriteText(path,
                          "# the maker's server\n[Database]\r\nDriver=qodbc\r\nServer = db.example.com\n"
                          "Port=1433\nDatabase=velmo\nUser=sa\nPassword= pa;ss=word#1 \n"
                          "OdbcDriver=FreeTDS\nConnectTimeout=7\n",
                          kOwnerOnly));
    QString error;
    const auto config = CDbConfig::Load(path, &error);
    ASSERT_TRUE(config) << error.toStdString();
    EXPECT_EQ(config->Driver, u"QODBC");
    EXPECT_EQ(config->Server, u"db.example.com");
    EXPECT_EQ(config->Port, 1433);
    EXPECT_EQ(config->Database, u"velmo");
    EXPECT_EQ(config->User, u"sa");
    EXPECT_EQ(config->Password, u"pa;ss=word#1");
    EXPECT_EQ(config->OdbcDriver, u"FreeTDS");
    EXPECT_EQ(config->ConnectTimeout, 7);
}

TEST(CDbConfigTest, RefusesFilesOthersMayReadAndIncompleteFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("database.conf"));
    // The first four rows share one text, so only the mode can decide them. The last two have the
    // accepted mode, so their refusal must come from the text.
    struct Case
    {
        const char* text;
        QFileDevice::Permissions permissions;
        bool accepted;
    } cases[] = {
        {"Driver=QPSQL\nDatabase=velmo\nPassword=x\n", kOwnerOnly, true},
        {"Driver=QPSQL\nDatabase=velmo\nPassword=x\n", kOwnerOnly | QFileDevice::ReadGroup, false},
        {"Driver=QPSQL\nDatabase=velmo\nPassword=x\n", kOwnerOnly | QFileDevice::ReadOther, false},
        {"Driver=QPSQL\nDatabase=velmo\nPassword=x\n", kOwnerOnly | QFileDevice::WriteOther, false},
        {"Driver=MYSQL\nDatabase=velmo\n", kOwnerOnly, false},
        {"Driver=QSQLITE\n", kOwnerOnly, false},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(WriteText(path, c.text, c.permissions));
        QString error;
        EXPECT_EQ(CDbConfig::Load(path, &error).has_value(), c.accepted) << c.text;
    }
    EXPECT_FALSE(CDbConfig::Load(dir.filePath(QStringLiteral("missing.conf"))));
}

TEST(CDbConfigTest, EnvironmentVariableNamesTheFile)
{
    // The variable holds for the whole process, so it is removed before the fallback path is
    // checked and before other tests run.
    qputenv("VELMO_DATABASE_CONFIG", "/somewhere/else.conf");
    EXPECT_EQ(CDbConfig::DefaultPath(), u"/somewhere/else.conf");
    qunsetenv("VELMO_DATABASE_CONFIG");
    EXPECT_TRUE(CDbConfig::DefaultPath().endsWith(u"/velmo/database.conf"));
}

TEST(SqlDialectTest, ChosenByDriver)
{
    // The ODBC driver's name counts only under QODBC: the QPSQL and QSQLITE rows carry FreeTDS too
    // and must not give SqlServer.
    struct Case
    {
        const char* driver;
        const char* odbcDriver;
        SqlDialect::Kind dialect;
    } cases[] = {
        {"QODBC", "FreeTDS", SqlDialect::SqlServer},
        {"QODBC", "PostgreSQL Unicode", SqlDialect::PostgreSQL},
        {"QPSQL", "FreeTDS", SqlDialect::PostgreSQL},
        {"QSQLITE", "FreeTDS", SqlDialect::SQLite},
    };
    for (const Case& c : cases)
    {
        CDbConfig config;
        config.Driver = QString::fromLatin1(c.driver);
        config.OdbcDriver = QString::fromLatin1(c.odbcDriver);
        EXPECT_EQ(SqlDialect::For(config).Dialect, c.dialect) << c.driver << " " << c.odbcDriver;
    }
}

} // namespace
