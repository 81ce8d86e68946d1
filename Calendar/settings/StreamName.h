#pragma once
// How the designer compares stream names: as the document storage does (their upper-case forms), so
// that a name that differs from a stored one only in case is never taken for a different one.

#include "platform/core/CString.h"

#include <QString>

inline bool SameStreamName(const CString& a, const CString& b)
{
    return a == b || ToQString(a).toUpper() == ToQString(b).toUpper();
}
