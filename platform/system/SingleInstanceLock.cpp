#include "SingleInstanceLock.h"

#include "Folders.h"
#include "platform/core/CFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
CString LockFilePath(const CString& name)
{
    return MapNameIntoFolder(GetTempFolder(), name + ".lock");
}
} // namespace

SingleInstanceLock::SingleInstanceLock(const CString& name) : m_name(name) {}

SingleInstanceLock::~SingleInstanceLock()
{
    Unlock();
}

bool SingleInstanceLock::TryLock()
{
    return Take(LOCK_EX);
}

bool SingleInstanceLock::TryLockShared()
{
    return Take(LOCK_SH);
}

bool SingleInstanceLock::Take(int operation)
{
    if (m_fd >= 0)
        return true;
    const CString path = LockFilePath(m_name);
    if (path.IsEmpty())
        return false;
    const std::string local = CFile::LocalPath(path);
    const int fd = ::open(local.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The lock belongs to this open file: a second object in the same process is refused as well.
    if (::flock(fd, operation | LOCK_NB) != 0)
    {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void SingleInstanceLock::Unlock()
{
    if (m_fd < 0)
        return;
    // The file stays: removing it would let a second instance lock a new file while a third still waits
    // on the old one.
    ::close(m_fd);
    m_fd = -1;
}

bool SingleInstanceLock::IsHeld(const CString& name)
{
    const CString path = LockFilePath(name);
    if (path.IsEmpty())
        return false;
    // Without its file nobody holds the lock: the file is not made here.
    const int fd = ::open(CFile::LocalPath(path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    // Closing gives back the shared lock taken when the lock was free.
    ::close(fd);
    return held;
}
