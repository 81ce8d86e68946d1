#include "Calendar/pageobjects/CSelectImage.h"

#include "Calendar/settings/CEnvParam.h"
#include "platform/core/CArchive.h"
#include "platform/core/Exceptions.h"

IMPLEMENT_RUNTIME_CLASS(CSelectImage, CObject, 1)

void CSelectImage::Serialize(CArchive& ar)
{
    // A copy that cannot be written must not pass for a complete one: storing errors go to the caller.
    if (ar.IsStoring())
    {
        ar << PageRect << Stamp << theEnvParam.ProgramVersion;
        Objects.Serialize(ar);
        return;
    }
    try
    {
        ar >> PageRect >> Stamp;
        CString version;
        ar >> version;
        theEnvParam.DataVersion = version;
        Objects.Serialize(ar);
    }
    catch (const CFileException&)
    {
    }
    catch (const CArchiveException&)
    {
    }
    // A damaged record may name no object where one belongs; the paste only takes real objects.
    for (int i = Objects.GetSize() - 1; i >= 0; --i)
        if (!Objects[i])
            Objects.RemoveAt(i);
}
