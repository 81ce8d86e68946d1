#include "Calendar/settings/RecordErrors.h"

#include "Calendar/settings/CEnvParam.h"
#include "platform/core/Exceptions.h"
#include "platform/system/MessageBox.h"

void EndLoadAfterMessage(const CString& message)
{
    if (!message.IsEmpty())
        ShowMessageBox(message);
    theEnvParam.LoadError = 1;
    ThrowArchiveException(CArchiveException::none);
}
