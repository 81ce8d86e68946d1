#pragma once
// The application profile of the class library: sections of integers, strings and binary blocks (recent
// files, application look, ribbon state) in an INI file of the program's own, apart from the shared
// registry values. Writes reach the file before they return.

#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QSettings;

class AppProfile
{
public:
    explicit AppProfile(const QString& filePath);
    ~AppProfile();
    AppProfile(const AppProfile&) = delete;
    AppProfile& operator=(const AppProfile&) = delete;

    // ~/.config/velmo/<programName>.ini, or the file the environment variable VELMO_PROFILE_FILE names.
    static QString DefaultFilePath(const QString& programName);

    UINT GetProfileInt(const CString& section, const CString& entry, int defaultValue) const;
    BOOL WriteProfileInt(const CString& section, const CString& entry, int value);
    CString GetProfileString(const CString& section, const CString& entry,
                             const CString& defaultValue = CString()) const;
    BOOL WriteProfileString(const CString& section, const CString& entry, const CString& value);
    // A missing entry gives an empty array.
    QByteArray GetProfileBinary(const CString& section, const CString& entry) const;
    BOOL WriteProfileBinary(const CString& section, const CString& entry, const QByteArray& data);

private:
    std::unique_ptr<QSettings> m_settings;
};
