#include "FileReplacement.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr int CreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
// The umask and a default access list of the folder narrow this, as for any file a program creates.
constexpr mode_t NewFileMode = 0666;

// Closes the descriptor keeping the errno of the failure that came before.
void CloseKeepingError(int fd)
{
    const int error = errno;
    ::close(fd);
    errno = error;
}

// The folder whose entry a rename into (folder, name) changes, open for a sync; -1 when it cannot be
// opened. A descriptor of its own, closed by the caller.
int OpenFolderOf(int folder, const std::string& name)
{
    if (folder != AT_FDCWD)
        return ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    const std::string::size_type slash = name.rfind('/');
    const std::string path = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? std::string("/")
                                                        : name.substr(0, slash);
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Writes a folder's entries to the disk. A file system that cannot sync folders has nothing to wait for.
void SyncFolder(int folder, const std::string& name)
{
    const int fd = OpenFolderOf(folder, name);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

int CreateReplacementFile(int folder, const std::string& name)
{
    struct stat st
    {
    };
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    {
        if (S_ISDIR(st.st_mode))
        {
            errno = EISDIR;
            return -1;
        }
        if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT)
            return -1;
    }
    return ::openat(folder, name.c_str(), CreateFlags, NewFileMode);
}

int CreateUniqueReplacementFile(int folder, const std::string& prefix, std::string& name)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::uniform_int_distribution<size_t> pick(0, sizeof Letters - 2);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string candidate = prefix;
        for (int i = 0; i < 6; ++i)
            candidate += Letters[pick(random)];
        const int fd = ::openat(folder, candidate.c_str(), CreateFlags, NewFileMode);
        if (fd >= 0)
        {
            name = std::move(candidate);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

std::optional<mode_t> ReplacedFileMode(int folder, const std::string& name)
{
    struct stat st
    {
    };
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return st.st_mode & 07777;
}

bool ReplaceFileKeepingMode(int newFile, int newFolder, const std::string& newName, int targetFolder,
                            const std::string& targetName, std::optional<mode_t> keptMode)
{
    // Only once the file is written: the kept permissions may forbid writing it. The descriptor stays
    // writable whatever its mode says.
    if (keptMode && ::fchmod(newFile, *keptMode) != 0)
    {
        CloseKeepingError(newFile);
        return false;
    }
    if (::fsync(newFile) != 0 && errno != EINVAL)
    {
        CloseKeepingError(newFile);
        return false;
    }
    if (::close(newFile) != 0 && errno != EINTR)
        return false;
    if (::renameat(newFolder, newName.c_str(), targetFolder, targetName.c_str()) != 0)
        return false;
    SyncFolder(targetFolder, targetName);
    return true;
}

bool ReplaceFileKeepingMode(int newFile, int newFolder, const std::string& newName, int targetFolder,
                            const std::string& targetName)
{
    return ReplaceFileKeepingMode(newFile, newFolder, newName, targetFolder, targetName,
                                  ReplacedFileMode(targetFolder, targetName));
}
