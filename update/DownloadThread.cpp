#include "DownloadThread.h"

#include "CMainFrame.h"
#include "ProductCode.h"
#include "ResourceBookkeeping.h"
#include "ServerCatalog.h"

#include "shared/CftpOp.h"
#include "shared/UpdatePack.h"

#include "platform/core/CFile.h"
#include "platform/system/Folders.h"
#include "platform/system/RegistryKey.h"

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace
{

void RemoveFile(const CString& path)
{
    if (!path.IsEmpty())
        ::unlink(CFile::LocalPath(path).c_str());
}

// The relative folder of a resource below the product folder: empty for "root", else the category and
// the local folder joined by "\" (an empty part is left out).
CString ResourceFolderName(const tagRESPARAM& resource)
{
    if (resource.Category == "root")
        return CString();
    if (resource.LocalDir.IsEmpty())
        return resource.Category;
    if (resource.Category.IsEmpty())
        return resource.LocalDir;
    return resource.Category + "\\" + resource.LocalDir;
}

// The FTP clients of the resources, one per server, logged in and in "resdata" on first use. A server
// whose login or folder change fails is not tried again in this run.
class ResourceServers
{
public:
    explicit ResourceServers(CEnvParam& env) : m_env(env) {}

    CftpOp* Get(LONG serverIndex)
    {
        if (serverIndex < 0 || serverIndex > 1)
            return nullptr;
        Server& server = m_servers[serverIndex];
        if (!server.Tried)
        {
            server.Tried = true;
            auto ftp = std::make_unique<CftpOp>(m_env, FtpBuild::Updater);
            ConfigureFtpClient(*ftp);
            if (ftp->Login(serverIndex) == 0 && ftp->Cwd("resdata") == 0)
                server.Client = std::move(ftp);
        }
        return server.Client.get();
    }

private:
    struct Server
    {
        bool Tried = false;
        std::unique_ptr<CftpOp> Client;
    };
    CEnvParam& m_env;
    Server m_servers[2];
};

} // namespace

void SetUpdatedFlag(const char* recordKey)
{
    RegistryKey key;
    if (key.Create(recordKey) == ERROR_SUCCESS)
        key.SetStringValue(REGVALUE_UPDATED, "1");
}

bool IsResourceInsideProgramFolder(const tagRESPARAM& resource)
{
    if (resource.Category != "root" && !resource.Category.IsEmpty() && !IsNameInsideFolder(resource.Category))
        return false;
    if (!resource.LocalDir.IsEmpty() && !IsNameInsideFolder(resource.LocalDir))
        return false;
    return IsNameInsideFolder(resource.FileName2);
}

CString PartialPackName(const CString& packName)
{
    return "~" + packName + ".part";
}

void DownloadThreadProc(CMainFrame* frame)
{
    CEnvParam& env = frame->Env();
    env.SetDownloadStatusText("已下载升级文件：0k......");

    // The worker fetches from its own copy of the list; the window shows the copy it is sent.
    CArray<tagRESPARAM> pending;
    QueryResourceList(pending, env);
    frame->PostPendingList(pending);

    env.DownloadTotalBytes = 0;
    env.DownloadedBytes = 0;
    env.Progress = 0;

    const ProductCode* product = ProductCode::Find(env.ProductCode);
    for (int i = 0; i < pending.GetSize(); ++i)
        env.DownloadTotalBytes += static_cast<std::uint32_t>(pending[i].FileSizeKB) * 1024u;

    {
        // The main pack: into the private temporary folder under a temporary name, renamed when whole,
        // so the installer never finds half a pack.
        std::unique_ptr<CftpOp> mainServer;
        const CString packName = product ? CString(product->UpdatePack) : CString();
        const CString packPath = MapNameIntoFolder(env.TempFolder, packName);
        const CString partPath = MapNameIntoFolder(env.TempFolder, PartialPackName(packName));
        RemoveFile(packPath);
        env.MainPackDone = 0;
        if (env.MainPackWanted && product && !packPath.IsEmpty() && !partPath.IsEmpty())
        {
            mainServer = std::make_unique<CftpOp>(env, FtpBuild::Updater);
            ConfigureFtpClient(*mainServer);
            if (mainServer->Login(0) == 0)
            {
                mainServer->Cwd("update");
                // A failing listing answers 1 or -1, which are not byte counts (no pack is that small).
                const int size = mainServer->GetRemoteFileSize(packName);
                if (size > 1)
                    env.DownloadTotalBytes += static_cast<std::uint32_t>(size);
                if (env.DownloadTotalBytes == 0)
                    env.DownloadTotalBytes = 10;
                RemoveFile(partPath);
                if (mainServer->Retr(packName, partPath, TRUE) == 0 &&
                    std::rename(CFile::LocalPath(partPath).c_str(), CFile::LocalPath(packPath).c_str()) == 0)
                {
                    SetUpdatedFlag(product->RecordKey);
                    env.MainPackDone = 1;
                }
                RemoveFile(partPath);
            }
        }

        // The resources, each from the server its row names.
        ResourceServers servers(env);
        for (int i = 0; i < pending.GetSize(); ++i)
        {
            const tagRESPARAM& resource = pending[i];
            if (!IsResourceInsideProgramFolder(resource))
                continue;
            CftpOp* ftp = servers.Get(resource.ServerIndex);
            if (!ftp)
                continue;
            const CString folderName = ResourceFolderName(resource);
            const CString target =
                folderName.IsEmpty() ? env.ProgramFolder : MapNameIntoFolder(env.ProgramFolder, folderName);
            const CString localPack = MapNameIntoFolder(env.ProgramFolder, resource.FileName2);
            if (target.IsEmpty() || localPack.IsEmpty())
                continue;
            if (!folderName.IsEmpty())
                CreateDirectoryPath(target);
            if (ftp->Retr(resource.FileName2, localPack, TRUE) == 0)
            {
                // A downloaded pack is recorded whatever its unpacking did (its errors were shown): a pack
                // that cannot be placed would otherwise be fetched again at every run, raising its
                // download count on the server each time.
                ExtractPack(localPack, target, PackBuild::Updater);
                UpdateResourceIni(resource, env);
            }
            RemoveFile(localPack);
        }
        // Leaving the block ends both kinds of clients (QUIT) before the frame is told.
    }

    frame->ThreadRunning = 0;
    frame->PostEndNotice();
}
