#pragma once
// Points the registry file and the private temporary folder of this process (and the processes it starts)
// at a fresh folder of the test.

#include "platform/core/CString.h"

#include <QTemporaryDir>

#include <cstdlib>

class SystemTestEnvironment
{
public:
    SystemTestEnvironment()
    {
        m_registryFile = m_dir.path() + QStringLiteral(u"/registry.ini");
        m_tempFolder = m_dir.path() + QStringLiteral(u"/private");
        ::setenv("VELMO_REGISTRY_FILE", m_registryFile.toUtf8().constData(), 1);
        ::setenv("VELMO_TEMP_DIR", m_tempFolder.toUtf8().constData(), 1);
    }
    ~SystemTestEnvironment()
    {
        ::unsetenv("VELMO_REGISTRY_FILE");
        ::unsetenv("VELMO_TEMP_DIR");
    }

    QString Path() const { return m_dir.path(); }
    QString RegistryFile() const { return m_registryFile; }
    QString TempFolder() const { return m_tempFolder; }

private:
    QTemporaryDir m_dir;
    QString m_registryFile;
    QString m_tempFolder;
};
