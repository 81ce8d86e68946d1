#pragma once
// Points the registry file, the data folder and the private temporary folder at a fresh folder for the whole
// test program, so that no test touches the user's own settings.

#include "Calendar/settings/CEnvParam.h"
#include "platform/system/Folders.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

class SettingsTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ::setenv("VELMO_REGISTRY_FILE",
                 (m_dir.path() + QStringLiteral(u"/registry.ini")).toUtf8().constData(), 1);
        ::setenv("VELMO_TEMP_DIR", (m_dir.path() + QStringLiteral(u"/private")).toUtf8().constData(), 1);
        ::setenv("XDG_DATA_HOME", (m_dir.path() + QStringLiteral(u"/data")).toUtf8().constData(), 1);
        // The global settings object took its folder before the test program started.
        theEnvParam.TempFolder = GetTempFolder();
    }
    void TearDown() override
    {
        ::unsetenv("VELMO_REGISTRY_FILE");
        ::unsetenv("VELMO_TEMP_DIR");
        ::unsetenv("XDG_DATA_HOME");
    }
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Points the user's data folder at a fresh folder while it lives.
class TestDataFolder
{
public:
    TestDataFolder() : m_saved(qgetenv("XDG_DATA_HOME")) { qputenv("XDG_DATA_HOME", m_dir.path().toUtf8()); }
    ~TestDataFolder() { qputenv("XDG_DATA_HOME", m_saved); }
    TestDataFolder(const TestDataFolder&) = delete;
    TestDataFolder& operator=(const TestDataFolder&) = delete;

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};
