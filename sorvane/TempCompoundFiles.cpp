#include "TempCompoundFiles.h"

#include "platform/core/CArchive.h"
#include "platform/core/CArray.h"
#include "platform/core/CFile.h"
#include "platform/core/Exceptions.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool IsLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A regular file of the storage's naming directly in the temporary folder.
bool IsOwnTemporaryStorage(const CString& tempFolder, const CString& path)
{
    return path.GetLength() > tempFolder.GetLength() && path.Left(tempFolder.GetLength()) == tempFolder &&
           IsTemporaryStorageName(path.Mid(tempFolder.GetLength()));
}

// Deletes a left-over storage. True when the entry can go: the file is missing or was deleted.
bool RemoveTempCompoundFile(const CString& tempFolder, const CString& path)
{
    const std::string local = CFile::LocalPath(path);
    struct stat before
    {
    };
    if (::lstat(local.c_str(), &before) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    // Whatever is not one of the designer's storages is not ours to delete.
    if (!IsOwnTemporaryStorage(tempFolder, path) || !S_ISREG(before.st_mode))
        return false;
    const int fd = ::open(local.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    // A running designer holds a lock on every storage it has open; such a storage stays. The file is
    // deleted while this lock is held, so no designer can open it in between.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
    {
        struct stat opened
        {
        };
        struct stat now
        {
        };
        if (::fstat(fd, &opened) == 0 && ::lstat(local.c_str(), &now) == 0 && opened.st_dev == now.st_dev &&
            opened.st_ino == now.st_ino)
            removed = ::unlink(local.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}

// Replaces the list with the entries, through a new file renamed over the old one when complete.
void WriteList(const std::string& listPath, CStringArray& entries)
{
    CMemFile memory;
    try
    {
        CArchive ar(&memory, CArchive::store, 4096);
        entries.Serialize(ar);
        ar.Close();
    }
    catch (const CException&)
    {
        return;
    }
    const std::vector<BYTE>& bytes = memory.Bytes();
    std::string partPath = listPath + ".XXXXXX";
    const int fd = ::mkostemp(partPath.data(), O_CLOEXEC);
    if (fd < 0)
        return;
    bool written = true;
    for (size_t done = 0; written && done < bytes.size();)
    {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        if (written)
            done += static_cast<size_t>(n);
    }
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(partPath.c_str(), listPath.c_str()) != 0)
        ::unlink(partPath.c_str());
}
} // namespace

bool IsTemporaryStorageName(const CString& fileName)
{
    // "~stg" + the six characters that mkstemps fills in + ".tmp".
    if (fileName.GetLength() != 14 || fileName.Left(4) != "~stg" || fileName.Mid(10) != ".tmp")
        return false;
    for (int i = 4; i < 10; ++i)
    {
        if (!IsLetterOrDigit(fileName[i]))
            return false;
    }
    return true;
}

void CleanTempCompoundFiles(const CString& tempFolder)
{
    if (tempFolder.IsEmpty())
        return;
    const CString listPath = tempFolder + TempCompoundFileListName;

    CStringArray entries;
    CFile file;
    if (file.Open(listPath, CFile::modeRead | CFile::shareDenyWrite))
    {
        try
        {
            CArchive ar(&file, CArchive::load, 4096);
            entries.Serialize(ar);
        }
        catch (const CException&)
        {
            // A damaged list keeps the entries read before the damage.
        }
        file.Abort();
    }

    CStringArray remaining;
    for (const CString& entry : entries)
    {
        if (!RemoveTempCompoundFile(tempFolder, entry.SpanExcluding(",")))
            remaining.Add(entry);
    }

    const std::string localList = CFile::LocalPath(listPath);
    if (remaining.IsEmpty())
        ::unlink(localList.c_str());
    else
        WriteList(localList, remaining);
}
