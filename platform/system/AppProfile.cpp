/*
 * Keeps typed settings in one INI file through QSettings, addressing each value by a key that
 * EntryKey joins from section and entry. The getters fall back to a default or an empty result,
 * while the writers set the value, sync it to disk and then report the status, in that order.
 */
#include "AppProfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace
{

// QSettings takes the part before the first slash as the INI group, so the section becomes a
// heading in the file.
QString EntryKey(const CString& section, const CString& entry)
{
    return ToQString(section) + QChar(u'/') + ToQString(entry);
}

} // namespace

AppProfile::AppProfile(const QString& filePath)
{
    // Creates the missing parent folders of the file, not the file itself.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    m_settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
}

AppProfile::~AppProfile() = default;

QString AppProfile::DefaultFilePath(const QString& programName)
{
    // The variable replaces the whole path, so programName plays no part when it is set.
    const QString configured = qEnvironmentVariable("VELMO_PROFILE_FILE");
    if (!configured.isEmpty())
        return configured;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral(u"/velmo/") + programName + QStringLiteral(u".ini");
}

UINT AppProfile::GetProfileInt(const CString& section, const CString& entry, int defaultValue) const
{
    bool ok = false;
    const int value = m_settings->value(EntryKey(section, entry)).toInt(&ok);
    // The default covers a missing entry and also text that is not a number. A stored -1 comes
    // back as 4294967295, and a cast to int restores it.
    return static_cast<UINT>(ok ? value : defaultValue);
}

BOOL AppProfile::WriteProfileInt(const CString& section, const CString& entry, int value)
{
    m_settings->setValue(EntryKey(section, entry), value);
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

CString AppProfile::GetProfileString(const CString& section, const CString& entry,
                                     const CString& defaultValue) const
{
    const QVariant value = m_settings->value(EntryKey(section, entry));
    // A stored empty string is valid and is returned as such; only a missing entry gives the
    // default.
    return value.isValid() ? FromQString(value.toString()) : defaultValue;
}

BOOL AppProfile::WriteProfileString(const CString& section, const CString& entry, const CString& value)
{
    m_settings->setValue(EntryKey(section, entry), ToQString(value));
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

QByteArray AppProfile::GetProfileBinary(const CString& section, const CString& entry) const
{
    return m_settings->value(EntryKey(section, entry)).toByteArray();
}

BOOL AppProfile::WriteProfileBinary(const CString& section, const CString& entry, const QByteArray& data)
{
    m_settings->setValue(EntryKey(section, entry), data);
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}
