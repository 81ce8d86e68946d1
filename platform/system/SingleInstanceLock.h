#pragma once
// One running instance per user: a lock on the file "<name>.lock" in the private temporary folder. The
// lock ends with the object or with the process, however it ends; started programs do not inherit it.

#include "platform/core/CString.h"

class SingleInstanceLock
{
public:
    explicit SingleInstanceLock(const CString& name);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // True when this object now holds the lock (or held it already); false while another holds it or
    // when the lock file cannot be made.
    bool TryLock();
    // The same lock taken shared: any number of objects may hold it so at once, and TryLock is refused to
    // all others while one does. False while another holds it with TryLock.
    bool TryLockShared();
    void Unlock();
    bool IsLocked() const { return m_fd >= 0; }

    // True while the lock of that name is held, by another process or by an object of this one. The lock
    // is probed with a shared lock given back at once: a TryLock at that very moment is refused.
    static bool IsHeld(const CString& name);

private:
    bool Take(int operation);

    CString m_name;
    int m_fd = -1;
};
