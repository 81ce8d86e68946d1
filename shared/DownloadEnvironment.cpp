/*
 * Guards the status text with one mutex, so no reader copies a half-written string.
 */
#include "DownloadEnvironment.h"

CString DownloadEnvironment::GetDownloadStatusText() const
{
    std::lock_guard lock(m_statusLock);
    return m_downloadStatusText;
}

void DownloadEnvironment::SetDownloadStatusText(const CString& text)
{
    std::lock_guard lock(m_statusLock);
    m_downloadStatusText = text;
}
