#pragma once
// Writing one registry value of the installer's product record.

#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

// Opens or creates the key under HKEY_CURRENT_CONFIG for reading and writing and stores the value as a
// string. Returns the registry result: ERROR_INVALID_DATA (13) without writing when the value is null.
LONG WriteRegString(const char* value, const CString& keyPath, const CString& valueName);
