/*
 * Ends a document load by message, flag and exception, and bounds stored numbers.
 */
#include "Calendar/settings/RecordErrors.h"

#include "Calendar/settings/CEnvParam.h"
#include "platform/core/Exceptions.h"
#include "platform/system/MessageBox.h"

#include <cmath>

void EndLoadAfterMessage(const CString& message)
{
    if (!message.IsEmpty())
        ShowMessageBox(message);
    // Must precede the throw, after which nothing here runs.
    theEnvParam.LoadError = 1;
    ThrowArchiveException(CArchiveException::none);
}

bool IsStoredExtent(double value)
{
    return std::isfinite(value) && std::fabs(value) <= MaxStoredExtent;
}
