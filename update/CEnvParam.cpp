/*
 * Sets up the updater's folders and serves the FTP server details out of SystemInfo, as copies
 * that a later re-read leaves unchanged.
 */
#include "CEnvParam.h"

#include "ServerCatalog.h"

#include "platform/system/Folders.h"

IMPLEMENT_RUNTIME_CLASS(CEnvParam, CObject, 1)

CEnvParam theEnvParam;

CEnvParam::CEnvParam() : ProgramFolder(AppendSeparator(GetDocumentFolder())), TempFolder(::GetTempFolder()) {}

CEnvParam::~CEnvParam()
{
    PendingResources.RemoveAll();
    Connection.reset();
}

FtpServerInfo CEnvParam::GetFtpServerInfo() const
{
    FtpServerInfo servers;
    servers.FTPAddress = SystemInfo.FTPAddress;
    servers.FTPUser = SystemInfo.FTPUser;
    servers.FTPPassword = SystemInfo.FTPPassword;
    servers.FTPAddress2 = SystemInfo.FTPAddress2;
    servers.FTPUser2 = SystemInfo.FTPUser2;
    servers.FTPPassword2 = SystemInfo.FTPPassword2;
    return servers;
}

void CEnvParam::RereadServerInfo()
{
    // Replaces the whole row, so the next GetFtpServerInfo call returns the new servers.
    SystemInfo = ReadSystemInfo(*this);
}
