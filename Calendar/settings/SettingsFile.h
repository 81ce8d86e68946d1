#pragma once
// Writing a settings file whole: the record is stored into memory first and the file is replaced only
// when it is complete, so a failed or interrupted save never leaves a short file behind.

#include "platform/core/CArchive.h"
#include "platform/core/CString.h"

#include <functional>

// Stores the record with writer through a class-library archive (4096-byte buffer) and replaces the file
// at path with the result. False when the record or the file could not be written; the old file then
// stays as it was. Exceptions of the writer other than file and archive errors pass on.
bool WriteSettingsFile(const CString& path, const std::function<void(CArchive&)>& writer);
