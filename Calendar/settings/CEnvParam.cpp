#include "Calendar/settings/CEnvParam.h"

#include "Calendar/settings/StreamName.h"

#include <QDir>
#include <QString>

IMPLEMENT_RUNTIME_CLASS(CEnvParam, CObject, 1)

CEnvParam theEnvParam;

namespace
{

CString StartDirectory()
{
    return FromQString(QDir::currentPath());
}

CString SystemTempFolder()
{
    return WithTrailingSeparator(FromQString(QDir::tempPath()));
}

} // namespace

CString WithTrailingSeparator(const CString& folder)
{
    // Names that came from Windows documents or settings may still end in "\"; either counts.
    if (!folder.IsEmpty() && (folder.Right(1) == "/" || folder.Right(1) == "\\"))
        return folder;
    return folder + "/";
}

CEnvParam::CEnvParam()
{
    // The face name comes first: every style made from here on takes it from the global instance.
    DefaultFaceName = "宋体";
    DocumentFolder = WithTrailingSeparator(StartDirectory());
    ProgramFolder = DocumentFolder;
    TempFolder = SystemTempFolder();
}

CEnvParam::~CEnvParam() = default;

void CEnvParam::SetStreamRename(const CString& newName, const CString& oldName)
{
    int index = -1;
    for (int i = 0; i < RenameNewNames.GetSize(); ++i)
    {
        if (SameStreamName(RenameNewNames[i], newName))
        {
            index = i;
            break;
        }
    }
    if (index < 0)
        index = RenameNewNames.Add(newName);
    while (RenameOldNames.GetSize() <= index)
        RenameOldNames.Add(CString());
    RenameOldNames[index] = oldName;
}

CString CEnvParam::GetRenamedStreamName(const CString& oldName) const
{
    for (int i = 0; i < RenameOldNames.GetSize(); ++i)
    {
        if (SameStreamName(RenameOldNames[i], oldName))
            return i < RenameNewNames.GetSize() ? RenameNewNames[i] : CString();
    }
    return CString();
}

void CEnvParam::ClearStreamRenames()
{
    RenameNewNames.RemoveAll();
    RenameOldNames.RemoveAll();
}
