#pragma once
// Builds the bytes of a class-library archive by hand, so that tests compare what the code writes with
// the format as described, not with what the code itself would read back.

#include "platform/core/CString.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class ArchiveBytes
{
public:
    ArchiveBytes& Int(std::int32_t v) { return Raw(&v, 4); }
    ArchiveBytes& UInt(std::uint32_t v) { return Raw(&v, 4); }
    ArchiveBytes& Word(std::uint16_t v) { return Raw(&v, 2); }
    ArchiveBytes& Short(std::int16_t v) { return Raw(&v, 2); }
    ArchiveBytes& Byte(std::uint8_t v) { return Raw(&v, 1); }
    ArchiveBytes& Float(float v) { return Raw(&v, 4); }
    // A string with its length prefix (one byte below 255, else 0xFF and a uint16).
    ArchiveBytes& Str(const CString& s)
    {
        if (s.GetLength() < 255)
            Byte(static_cast<std::uint8_t>(s.GetLength()));
        else
            Byte(0xFF).Word(static_cast<std::uint16_t>(s.GetLength()));
        return Raw(s.GetString(), static_cast<size_t>(s.GetLength()));
    }
    ArchiveBytes& Raw(const void* data, size_t size)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + size);
        return *this;
    }
    ArchiveBytes& Append(const ArchiveBytes& other)
    {
        return Raw(other.m_bytes.data(), other.m_bytes.size());
    }

    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
    std::vector<std::uint8_t> Cut(size_t size) const
    {
        return {m_bytes.begin(), m_bytes.begin() + static_cast<long>(std::min(size, m_bytes.size()))};
    }
    size_t Size() const { return m_bytes.size(); }

private:
    std::vector<std::uint8_t> m_bytes;
};
