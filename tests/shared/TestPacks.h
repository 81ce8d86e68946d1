#pragma once
// Update packs written byte by byte for the tests: an entry count (int32), then per entry the name as an
// archive string (one length byte), the size (uint32) and the bytes.

#include "platform/core/CString.h"

#include <QByteArray>

#include <cstdint>
#include <utility>
#include <vector>

// An update pack of the given entries (names with "\" separators, shorter than 255 bytes).
inline QByteArray MakePack(const std::vector<std::pair<CString, QByteArray>>& entries)
{
    QByteArray pack;
    auto appendUint32 = [&pack](std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            pack.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    appendUint32(static_cast<std::uint32_t>(entries.size()));
    for (const auto& [name, bytes] : entries)
    {
        pack.append(static_cast<char>(name.GetLength()));
        pack.append(name.GetString(), name.GetLength());
        appendUint32(static_cast<std::uint32_t>(bytes.size()));
        pack.append(bytes);
    }
    return pack;
}
