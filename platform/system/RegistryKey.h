#pragma once
// Registry values under HKEY_CURRENT_CONFIG, kept in one INI file that the designer, the updater and the
// installer share. A key path "A\B" is the INI group "A/B"; key and value names compare without regard to
// ASCII case, as registry names do. Values are strings (code page 936 in the model, UTF-8 in the file);
// a missing value is distinct from an empty one. The file is ~/.config/velmo/registry.ini unless the
// environment variable VELMO_REGISTRY_FILE names another. Every open reads the file afresh, and every
// write reaches the file before it returns, so programs see each other's values at once.

#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

#include <QString>

#include <memory>

class QSettings;

// Registry result codes (Win32 error numbers, which callers pass on and compare).
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_DATA = 13;
constexpr LONG ERROR_MORE_DATA = 234;

class RegistryKey
{
public:
    RegistryKey();
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opens an existing key for reading: ERROR_SUCCESS, or ERROR_FILE_NOT_FOUND when the key holds no
    // value and no sub-key.
    LONG Open(const CString& keyPath);
    // Opens the key for reading and writing, creating it when missing. A key without values is not kept
    // in the file.
    LONG Create(const CString& keyPath);
    void Close();
    bool IsOpen() const { return m_settings != nullptr; }

    // Reads a string value into a buffer of *bufferBytes bytes, with its terminating zero. On success
    // *bufferBytes is the length plus one; when the buffer is too small the result is ERROR_MORE_DATA,
    // *bufferBytes the size needed and the buffer unchanged; a missing value gives ERROR_FILE_NOT_FOUND.
    LONG QueryStringValue(const CString& valueName, char* buffer, DWORD* bufferBytes) const;
    // The same into a CString, with a buffer of bufferBytes bytes (the Parts read into 260).
    LONG QueryStringValue(const CString& valueName, CString& value, DWORD bufferBytes = 260) const;
    // Writes a string value; the key must have been opened with Create. A null value is ERROR_INVALID_DATA.
    LONG SetStringValue(const CString& valueName, const char* value);
    // Removes a value: ERROR_SUCCESS, or ERROR_FILE_NOT_FOUND when it was missing.
    LONG DeleteValue(const CString& valueName);

    // The INI file of the registry values.
    static QString FilePath();

private:
    // The stored spelling of a value name that matches without regard to case; empty when none.
    QString FindValueKey(const CString& valueName) const;

    std::unique_ptr<QSettings> m_settings;
    QString m_group; // the key's group as stored, "A/B"
    bool m_writable = false;
};
