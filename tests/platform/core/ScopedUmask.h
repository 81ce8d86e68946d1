#pragma once
// Sets the process's file-creation mask while it lives, for tests of the permissions new files get. The
// programs themselves never change the mask: it belongs to the user who starts them.

#include <sys/stat.h>
#include <sys/types.h>

class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask) : m_saved(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_saved); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_saved;
};
