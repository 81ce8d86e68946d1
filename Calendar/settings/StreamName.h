#pragma once
// How the designer compares stream names: as the document storage does (their upper-case forms), so
// that a name that differs from a stored one only in case is never taken for a different one.

#include "platform/core/CString.h"

#include <QString>

#include <string>

inline bool SameStreamName(const CString& a, const CString& b)
{
    return a == b || ToQString(a).toUpper() == ToQString(b).toUpper();
}

// The key under which a stream name is looked up: two names have the same key exactly when
// SameStreamName holds for them.
inline std::string StreamNameKey(const CString& name)
{
    return ToQString(name).toUpper().toStdString();
}
