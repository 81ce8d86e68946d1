#include "CEnvParam.h"

#include "platform/system/Folders.h"

IMPLEMENT_RUNTIME_CLASS(CEnvParam, CObject, 1)

CEnvParam theEnvParam;

CEnvParam::CEnvParam() : ProgramFolder(AppendSeparator(GetDocumentFolder())), TempFolder(GetTempFolder()) {}

CEnvParam::~CEnvParam()
{
    PendingResources.RemoveAll();
    Connection.reset();
}
