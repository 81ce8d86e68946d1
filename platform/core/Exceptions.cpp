/*
 * Sorts errno values into the few causes a CFileException knows and offers one function per
 * exception type, so that callers can throw without a throw expression of their own.
 */
#include "Exceptions.h"

#include <cerrno>

// Several errors share one cause, for example EROFS and EEXIST both give accessDenied, so the
// cause cannot be turned back into the errno; ThrowFileException therefore takes osError beside
// it.
int CFileException::CauseFromErrno(int error)
{
    switch (error)
    {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST:
    case EISDIR:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case ESPIPE:
    case EINVAL:
        return badSeek;
    case EIO:
        return hardIO;
    case ETXTBSY:
    case EBUSY:
        return sharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return diskFull;
    default:
        return genericException;
    }
}

void ThrowArchiveException(int cause, const CString& fileName)
{
    throw CArchiveException(cause, fileName);
}

void ThrowFileException(int cause, int osError, const CString& fileName)
{
    throw CFileException(cause, osError, fileName);
}

void ThrowInvalidArgException()
{
    throw CInvalidArgException();
}
