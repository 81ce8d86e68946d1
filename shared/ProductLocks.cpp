/*
 * Derives lock names from their inputs: product code 10 gives "sorvane-10".
 */
#include "ProductLocks.h"

CString DesignersBesideLockName(const CString& designerLock)
{
    return designerLock + "-beside";
}

CString InstallerLockName(int productCode)
{
    CString name;
    name.Format("sorvane-%d", productCode);
    return name;
}
