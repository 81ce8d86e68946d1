/*
 * Stores one string value under a registry key, checking for null before Create can make the key.
 */
#include "WriteRegString.h"

#include "platform/system/RegistryKey.h"

LONG WriteRegString(const char* value, const CString& keyPath, const CString& valueName)
{
    if (!value)
        return ERROR_INVALID_DATA;
    RegistryKey key;
    const LONG opened = key.Create(keyPath);
    if (opened != ERROR_SUCCESS)
        return opened;
    return key.SetStringValue(valueName, value);
}
