#pragma once
// Points the private temporary folder of this process (and the processes it starts) at a fresh folder.

#include <QTemporaryDir>

#include <cstdlib>

class StorageTestFolder
{
public:
    StorageTestFolder()
    {
        m_tempFolder = m_dir.path() + QStringLiteral(u"/private");
        ::setenv("VELMO_TEMP_DIR", m_tempFolder.toUtf8().constData(), 1);
    }
    ~StorageTestFolder() { ::unsetenv("VELMO_TEMP_DIR"); }

    QString Path() const { return m_dir.path(); }
    QString TempFolder() const { return m_tempFolder; }

private:
    QTemporaryDir m_dir;
    QString m_tempFolder;
};
