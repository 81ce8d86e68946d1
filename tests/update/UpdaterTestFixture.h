#pragma once
// What the updater's program tests set up: a product folder with a recording installer, a private
// temporary folder and a registry file of their own, the maker's two server tables in a test database,
// update packs, and the FTP servers (tests/shared/ftp_server.py).

#include "update/ProductCode.h"

#include "platform/core/CString.h"
#include "platform/db/CDbConfig.h"
#include "platform/db/CDbConnection.h"

#include "TestDatabases.h"
#include "tests/shared/TestPacks.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

class UpdaterFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString Path(const QString& name) const { return m_root.filePath(name); }
    QString ProductFolder() const { return Path(QStringLiteral("product/")); }
    QString TempFolder() const { return Path(QStringLiteral("tmp/")); }

    // "PATH" of the product's path key = the product folder.
    void RegisterProduct(LONG code);
    // A registry value, or "<missing>".
    CString RegistryValue(const char* key, const char* value) const;
    // Points the programs at a database; tables SYSTEMINFO and RESOURCEMAN are made afresh.
    void UseDatabase(TestBackend backend);
    // Points the programs at a configuration whose server does not answer.
    void UseUnreachableDatabase();
    void AddSystemInfo(LONG code, const char* pressDate, const char* address, const char* address2);
    void AddResource(const char* category, const char* name, const char* folder, const char* file,
                     LONG sizeKB, LONG server, const char* date);

    // The arguments the installer was started with, one entry per start, read once every installer
    // started from the product folder has ended. The programs start the installer before they end, so
    // after a run an installer that was started is still running or has written its line.
    QStringList InstallerStarts() const;
    // Waits until no process runs the product folder's installer; false when one still runs after
    // timeoutMs.
    bool WaitForInstallersToEnd(int timeoutMs = 30000) const;
    // Runs the program "update" with the arguments; its exit code, -1 when it did not end within timeoutMs.
    int RunProgram(const QStringList& arguments, int timeoutMs = 30000) const;
    bool FileExists(const QString& path) const;
    QByteArray ReadFile(const QString& path) const;
    void WriteFile(const QString& path, const QByteArray& bytes) const;

    QTemporaryDir m_root;
    std::unique_ptr<CDbConnection> m_db;
};

// The FTP user of the test servers.
inline constexpr char kFtpUser[] = "velmo";
inline constexpr char kFtpPassword[] = "pass;word";
