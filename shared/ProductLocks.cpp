#include "ProductLocks.h"

CString InstallerLockName(int productCode)
{
    CString name;
    name.Format("sorvane-%d", productCode);
    return name;
}
