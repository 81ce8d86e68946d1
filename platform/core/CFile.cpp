/*
 * Gives byte-level reading, writing and seeking over two kinds of storage: CFile over a POSIX
 * descriptor and CMemFile over a growing byte vector. CFile marks itself closed with a negative
 * m_fd, and Open, AttachDescriptor, Close, Abort and DetachDescriptor pass ownership of the
 * descriptor in and out. Failed system calls are turned into file exceptions carrying errno,
 * except in Open, which reports through its return value, and Abort, which ignores them.
 */
#include "CFile.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Open, Remove and Rename convert names here just before the system call; m_path and the
// exceptions keep the caller's spelling.
std::string CFile::LocalPath(const char* fileName)
{
    // Model names are code page 936 and may use "\" as the separator; the file system speaks UTF-8.
    QString path = ToQString(CString(fileName));
    path.replace(QChar(u'\\'), QChar(u'/'));
    return path.toStdString();
}

CFile::CFile(const char* fileName, UINT openFlags)
{
    CFileException error;
    if (!Open(fileName, openFlags, &error))
        throw error;
}

CFile::~CFile()
{
    // Abort ignores close errors, so nothing is thrown from the destructor. A caller who needs to
    // know of them must call Close first.
    Abort();
}

BOOL CFile::Open(const char* fileName, UINT openFlags, CFileException* error)
{
    // Any file already held is released first, so a failed Open leaves the object closed rather
    // than on the old file.
    Abort();
    int flags = O_CLOEXEC;
    // The two lowest bits select the access mode, and a value other than the two write modes opens
    // read-only.
    switch (openFlags & 3)
    {
    case modeWrite:
        flags |= O_WRONLY;
        break;
    case modeReadWrite:
        flags |= O_RDWR;
        break;
    default:
        flags |= O_RDONLY;
        break;
    }
    if (openFlags & modeCreate)
    {
        flags |= O_CREAT;
        // Creating empties an existing file unless modeNoTruncate is given.
        if (!(openFlags & modeNoTruncate))
            flags |= O_TRUNC;
    }
    const std::string path = LocalPath(fileName);
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0)
    {
        if (error)
        {
            error->m_cause = CFileException::CauseFromErrno(errno);
            error->m_lOsError = errno;
            error->m_strFileName = fileName;
        }
        return FALSE;
    }
    struct stat st
    {
    };
    // POSIX lets a directory be opened read-only, and the failure would only show at the first
    // read, so it is refused here.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
    {
        ::close(fd);
        if (error)
        {
            error->m_cause = CFileException::accessDenied;
            error->m_lOsError = EISDIR;
            error->m_strFileName = fileName;
        }
        return FALSE;
    }
    m_fd = fd;
    m_path = fileName;
    return TRUE;
}

void CFile::ThrowErrno(int error) const
{
    ThrowFileException(CFileException::CauseFromErrno(error), error, m_path);
}

// Loops because read may deliver less than asked before the end of the file. A result below count
// therefore means end of file, which CArchive relies on when it reads past its buffer.
UINT CFile::Read(void* buffer, UINT count)
{
    if (m_fd < 0)
        ThrowFileException(CFileException::invalidFile, EBADF, m_path);
    auto* out = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count)
    {
        const ssize_t n = ::read(m_fd, out + done, count - done);
        if (n < 0)
        {
            // A signal interrupted the call before any data moved, so it is simply repeated.
            if (errno == EINTR)
                continue;
            ThrowErrno(errno);
        }
        if (n == 0)
            break;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    if (m_fd < 0)
        ThrowFileException(CFileException::invalidFile, EBADF, m_path);
    const auto* in = static_cast<const char*>(buffer);
    UINT done = 0;
    // write may accept only part of the block; the loop continues from the first unwritten byte,
    // so returning means all bytes were accepted.
    while (done < count)
    {
        const ssize_t n = ::write(m_fd, in + done, count - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno);
        }
        done += static_cast<UINT>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    // Origins other than current and end count from the start of the file.
    const int whence = from == current ? SEEK_CUR : (from == end ? SEEK_END : SEEK_SET);
    const off_t pos = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (pos < 0)
        ThrowErrno(errno);
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetLength() const
{
    struct stat st
    {
    };
    if (::fstat(m_fd, &st) != 0)
        ThrowErrno(errno);
    return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG newLength)
{
    if (::ftruncate(m_fd, static_cast<off_t>(newLength)) != 0)
        ThrowErrno(errno);
}

ULONGLONG CFile::GetPosition() const
{
    // Seeking by 0 from the current position moves nothing and returns the offset.
    const off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0)
        ThrowErrno(errno);
    return static_cast<ULONGLONG>(pos);
}

void CFile::Flush()
{
    // EINVAL is ignored because fsync gives it for descriptors that cannot be synchronised, such
    // as pipes. A closed file is left alone.
    if (m_fd >= 0 && ::fsync(m_fd) != 0 && errno != EINVAL)
        ThrowErrno(errno);
}

void CFile::Close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    // Cleared before the close, so that if an error is thrown the destructor does not close the
    // same number again, which might by then belong to another file.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        ThrowErrno(errno);
}

void CFile::Abort()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// Takes ownership: the descriptor is closed by this object unless DetachDescriptor hands it back.
void CFile::AttachDescriptor(int fd, const CString& fileName)
{
    Abort();
    m_fd = fd;
    m_path = fileName;
}

int CFile::DetachDescriptor()
{
    // The caller now has to close the descriptor; m_path is kept.
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

CString CFile::GetFileName() const
{
    CString name = m_path;
    // The later of the two separators wins, so "a\b/c.dat" gives "c.dat"; a name without either is
    // returned whole.
    const int slash = std::max(name.ReverseFind('/'), name.ReverseFind('\\'));
    return slash < 0 ? name : name.Mid(slash + 1);
}

void CFile::Remove(const char* fileName)
{
    if (::unlink(LocalPath(fileName).c_str()) != 0)
        ThrowFileException(CFileException::CauseFromErrno(errno), errno, fileName);
}

void CFile::Rename(const char* oldName, const char* newName)
{
    if (::rename(LocalPath(oldName).c_str(), LocalPath(newName).c_str()) != 0)
        ThrowFileException(CFileException::CauseFromErrno(errno), errno, oldName);
}

CMemFile::CMemFile(const void* data, size_t size)
    : m_bytes(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size)
{
}

UINT CMemFile::Read(void* buffer, UINT count)
{
    // Seek may leave the position beyond the end, where a plain subtraction would wrap to a huge
    // size; such a read returns 0.
    const size_t available = m_position < m_bytes.size() ? m_bytes.size() - m_position : 0;
    const size_t n = std::min<size_t>(count, available);
    if (n)
        std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* buffer, UINT count)
{
    // Grows the vector to cover the write and zero-fills any gap. With 4 bytes held and the
    // position at 6, writing 2 gives 8 bytes, with bytes 4 and 5 zero.
    if (m_position + count > m_bytes.size())
        m_bytes.resize(m_position + count);
    if (count)
        std::memcpy(m_bytes.data() + m_position, buffer, count);
    m_position += count;
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from)
{
    LONGLONG base = 0;
    if (from == current)
        base = static_cast<LONGLONG>(m_position);
    else if (from == end)
        base = static_cast<LONGLONG>(m_bytes.size());
    const LONGLONG target = base + offset;
    if (target < 0)
        ThrowFileException(CFileException::badSeek);
    // A target past the end is accepted without growing the data; only a later Write does that.
    m_position = static_cast<size_t>(target);
    return m_position;
}

void CMemFile::SetLength(ULONGLONG newLength)
{
    m_bytes.resize(static_cast<size_t>(newLength));
    // Shrinking pulls the position back to the new end: cutting 10 bytes to 4 moves position 7 to
    // 4.
    m_position = std::min(m_position, m_bytes.size());
}

std::vector<BYTE> CMemFile::TakeBytes()
{
    // The bytes are moved out and the vector is left empty, so the position returns to 0 to match.
    m_position = 0;
    return std::move(m_bytes);
}
