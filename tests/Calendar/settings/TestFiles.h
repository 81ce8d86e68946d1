/*
 * Reads, writes and checks for whole files through QFile, with each CString path converted by
 * LocalName.
 */
#pragma once
// Small file helpers for the settings tests.

#include "platform/core/CString.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

inline QString LocalName(const CString& path)
{
    return ToQString(path);
}

inline std::vector<std::uint8_t> ReadWholeFile(const CString& path)
{
    QFile file(LocalName(path));
    // A file that can't be opened gives the same empty result as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return {data.begin(), data.end()};
}

inline void WriteWholeFile(const CString& path, const std::vector<std::uint8_t>& bytes)
{
    QFile file(LocalName(path));
    // Truncate leaves no tail of a longer old file behind the new bytes.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

inline bool FileExists(const CString& path)
{
    return QFile::exists(LocalName(path));
}
