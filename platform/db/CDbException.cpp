/*
 * Throws CDbException for callers, which need no throw expression themselves.
 */
#include "CDbException.h"

void ThrowDbException(const CString& description)
{
    throw CDbException(description);
}
