/*
 * Keeps registry-style keys as groups of one INI file through QSettings. Open and Create resolve
 * the path to its stored spelling and keep the settings object with that group; the value methods
 * then look up the stored value name inside it. Both begin with Close, so a failed call leaves the
 * object closed. Only Create sets the flag that SetStringValue and DeleteValue require, and these
 * two sync after a change and report the resulting status.
 */
#include "RegistryKey.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cstring>

namespace
{

QStringList SplitKeyPath(const CString& keyPath)
{
    QString path = ToQString(keyPath);
    path.replace(QChar(u'\\'), QChar(u'/'));
    // Empty parts are dropped, so "\A\\B" gives the same levels as "A\B".
    return path.split(QChar(u'/'), Qt::SkipEmptyParts);
}

// Walks the key path level by level, taking the stored spelling of each level that matches without
// regard to case. Levels that do not exist yet keep the caller's spelling; found tells whether all did.
QString ResolveGroup(QSettings& settings, const QStringList& levels, bool* found)
{
    QString group;
    bool all = true;
    settings.beginGroup(QString());
    for (const QString& level : levels)
    {
        QString stored = level;
        if (all)
        {
            settings.beginGroup(group);
            const QStringList children = settings.childGroups();
            settings.endGroup();
            // After the first level without a match the rest is taken as given: with only "Velmo"
            // stored, "velmo\New\x" resolves to "Velmo/New/x" and found is false.
            all = false;
            for (const QString& child : children)
            {
                if (child.compare(level, Qt::CaseInsensitive) == 0)
                {
                    stored = child;
                    all = true;
                    break;
                }
            }
        }
        group = group.isEmpty() ? stored : group + QChar(u'/') + stored;
    }
    settings.endGroup();
    if (found)
        *found = all;
    return group;
}

LONG StatusToError(QSettings::Status status)
{
    // Any status but NoError, a format error included, becomes access denied.
    return status == QSettings::NoError ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

} // namespace

RegistryKey::RegistryKey() = default;
RegistryKey::~RegistryKey() = default;

QString RegistryKey::FilePath()
{
    const QString configured = qEnvironmentVariable("VELMO_REGISTRY_FILE");
    if (!configured.isEmpty())
        return configured;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral(u"/velmo/registry.ini");
}

LONG RegistryKey::Open(const CString& keyPath)
{
    Close();
    auto settings = std::make_unique<QSettings>(FilePath(), QSettings::IniFormat);
    const QStringList levels = SplitKeyPath(keyPath);
    bool found = false;
    const QString group = ResolveGroup(*settings, levels, &found);
    // An empty path has no level that could fail to match, so it needs its own test.
    if (levels.isEmpty() || !found)
        return ERROR_FILE_NOT_FOUND;
    m_settings = std::move(settings);
    m_group = group;
    m_writable = false;
    return ERROR_SUCCESS;
}

LONG RegistryKey::Create(const CString& keyPath)
{
    Close();
    const QString path = FilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    const QStringList levels = SplitKeyPath(keyPath);
    if (levels.isEmpty())
        return ERROR_FILE_NOT_FOUND;
    // A file with a format error can still be opened here; an access error cannot.
    if (settings->status() != QSettings::NoError && settings->status() != QSettings::FormatError)
        return ERROR_ACCESS_DENIED;
    // Nothing is written yet: the group first reaches the file when a value is set.
    m_group = ResolveGroup(*settings, levels, nullptr);
    m_settings = std::move(settings);
    m_writable = true;
    return ERROR_SUCCESS;
}

void RegistryKey::Close()
{
    m_settings.reset();
    m_group.clear();
    m_writable = false;
}

QString RegistryKey::FindValueKey(const CString& valueName) const
{
    const QString name = ToQString(valueName);
    // Callers must have checked that m_settings is set. childKeys lists the values directly in
    // this group, not those of sub-keys.
    m_settings->beginGroup(m_group);
    const QStringList keys = m_settings->childKeys();
    m_settings->endGroup();
    for (const QString& key : keys)
    {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return key;
    }
    return QString();
}

LONG RegistryKey::QueryStringValue(const CString& valueName, char* buffer, DWORD* bufferBytes) const
{
    if (!m_settings || !bufferBytes)
        return ERROR_INVALID_DATA;
    const QString key = FindValueKey(valueName);
    if (key.isEmpty())
        return ERROR_FILE_NOT_FOUND;
    const CString value = FromQString(m_settings->value(m_group + QChar(u'/') + key).toString());
    const DWORD needed = static_cast<DWORD>(value.GetLength()) + 1;
    // A null buffer asks for the size: for "abc" it yields 4, the terminating zero included.
    if (!buffer || *bufferBytes < needed)
    {
        *bufferBytes = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, value.GetString(), needed);
    *bufferBytes = needed;
    return ERROR_SUCCESS;
}

LONG RegistryKey::QueryStringValue(const CString& valueName, CString& value, DWORD bufferBytes) const
{
    CString read;
    DWORD size = bufferBytes;
    const LONG result = QueryStringValue(valueName, read.GetBuffer(static_cast<int>(bufferBytes)), &size);
    // On success size counts the zero, so "abc" gives 4 and a length of 3. On failure size may
    // exceed the buffer, so the length is set to 0 and the caller's value stays untouched.
    read.ReleaseBuffer(result == ERROR_SUCCESS ? static_cast<int>(size) - 1 : 0);
    if (result == ERROR_SUCCESS)
        value = read;
    return result;
}

LONG RegistryKey::SetStringValue(const CString& valueName, const char* value)
{
    if (!m_settings || !m_writable)
        return ERROR_ACCESS_DENIED;
    if (!value)
        return ERROR_INVALID_DATA;
    // Writing "PATH" where "Path" is stored updates that entry instead of adding a second one that
    // differs only in case.
    QString key = FindValueKey(valueName);
    if (key.isEmpty())
        key = ToQString(valueName);
    m_settings->setValue(m_group + QChar(u'/') + key, ToQString(CString(value)));
    // The status is read after the sync so that it covers the write to the file.
    m_settings->sync();
    return StatusToError(m_settings->status());
}

LONG RegistryKey::DeleteValue(const CString& valueName)
{
    if (!m_settings || !m_writable)
        return ERROR_ACCESS_DENIED;
    const QString key = FindValueKey(valueName);
    if (key.isEmpty())
        return ERROR_FILE_NOT_FOUND;
    // Removal uses the stored spelling found above, not the caller's.
    m_settings->remove(m_group + QChar(u'/') + key);
    m_settings->sync();
    return StatusToError(m_settings->status());
}
