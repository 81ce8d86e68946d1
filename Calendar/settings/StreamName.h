#pragma once
// How the designer compares stream names: as the document storage does, without regard to case, so
// that a name that differs from a stored one only in case is never taken for a free one.

#include "platform/core/CString.h"

inline bool SameStreamName(const CString& a, const CString& b)
{
    return a.CompareNoCase(b) == 0;
}
