#pragma once
// How a nested record (a style, a picture reference) ends a document load that it cannot read: it shows
// its own message once, sets theEnvParam.LoadError and raises an archive error with the cause none, which
// the enclosing readers pass on without a message of their own. Reading on from the middle of a damaged
// record would only misread everything after it.

#include "platform/core/CString.h"

// Shows message (when not empty), sets theEnvParam.LoadError and throws CArchiveException(none).
[[noreturn]] void EndLoadAfterMessage(const CString& message);
