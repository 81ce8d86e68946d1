#pragma once
// A fresh registry file and private temporary folder for the installer under test, and the files the
// tests write into them.

#include "platform/core/CString.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <gtest/gtest.h>

class SorvaneTestEnvironment
{
public:
    SorvaneTestEnvironment()
    {
        m_registryFile = m_dir.path() + QStringLiteral(u"/registry.ini");
        m_tempFolder = m_dir.path() + QStringLiteral(u"/private");
        QDir().mkpath(m_tempFolder);
        QFile::setPermissions(m_tempFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ::setenv("VELMO_REGISTRY_FILE", m_registryFile.toUtf8().constData(), 1);
        ::setenv("VELMO_TEMP_DIR", m_tempFolder.toUtf8().constData(), 1);
    }
    ~SorvaneTestEnvironment()
    {
        ::unsetenv("VELMO_REGISTRY_FILE");
        ::unsetenv("VELMO_TEMP_DIR");
    }

    QString Path() const { return m_dir.path(); }
    QString RegistryFile() const { return m_registryFile; }
    // The private temporary folder, without a trailing separator.
    QString TempFolder() const { return m_tempFolder; }
    // The same as the programs see it: code page 936, ending in "/".
    CString TempFolderText() const { return FromQString(m_tempFolder + QLatin1Char('/')); }

private:
    QTemporaryDir m_dir;
    QString m_registryFile;
    QString m_tempFolder;
};

inline void WriteTestFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The class library's string form: the length in one byte below 0xFF, else 0xFF and a uint16.
inline QByteArray ArchiveString(const QByteArray& text)
{
    QByteArray bytes;
    if (text.size() < 0xFF)
        bytes += char(text.size());
    else
    {
        bytes += char(0xFF);
        bytes += char(text.size() & 0xFF);
        bytes += char(text.size() >> 8);
    }
    return bytes + text;
}
