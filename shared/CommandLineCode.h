#pragma once
// The product code at the start of the command lines of the updater and the installer ("10", "10,0",
// "10,2012/03/05"), read strictly: the text before the first "," must be decimal digits only whose value
// fits a LONG. Anything else (a sign, blanks, letters, an overflowing number) is no code at all, so that
// "4294967306" or "10abc" never pass for product 10.

#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

#include <optional>

std::optional<LONG> ReadCommandLineCode(const CString& commandLine);
