#pragma once
// The locks (SingleInstanceLock, in the private temporary folder) through which a product's programs keep
// out of each other's way. The designer that takes handed paths holds the designer's lock; designers
// started beside it (without a path, or with one it did not take) hold the lock of the designers beside,
// shared. The installer holds both while it asks and installs, so that it never replaces the program's
// files under a designer and no designer starts while it does. The installer's own lock lets one
// installer of a product run at a time, and tells a start that finds the designer's lock held that the
// installer may hold it.

#include "platform/core/CString.h"

// The lock of the calendar designer (product 10).
inline constexpr char CalendarDesignerLock[] = "Calendar";

// The lock of the designers that run beside the one holding the designer's lock: "<designer lock>-beside".
CString DesignersBesideLockName(const CString& designerLock);

// The installer's own lock for a product: "sorvane-<code>".
CString InstallerLockName(int productCode);
