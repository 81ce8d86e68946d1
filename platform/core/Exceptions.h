#pragma once
// The class library's exceptions with their causes. Callers choose their user messages by cause,
// so the numbers are fixed.

#include "CString.h"

#include <exception>

class CException : public std::exception
{
public:
    const char* what() const noexcept override { return "CException"; }
};

class CArchiveException : public CException
{
public:
    enum
    {
        none = 0,
        genericException = 1,
        readOnly = 2,
        endOfFile = 3,
        writeOnly = 4,
        badIndex = 5,
        badClass = 6,
        badSchema = 7
    };

    explicit CArchiveException(int cause = none, CString fileName = CString())
        : m_cause(cause), m_strFileName(std::move(fileName))
    {
    }
    const char* what() const noexcept override { return "CArchiveException"; }

    int m_cause;
    CString m_strFileName;
};

class CFileException : public CException
{
public:
    enum
    {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14
    };

    explicit CFileException(int cause = none, int osError = 0, CString fileName = CString())
        : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName))
    {
    }
    const char* what() const noexcept override { return "CFileException"; }

    // The cause that matches a POSIX errno value.
    static int CauseFromErrno(int error);

    int m_cause;
    int m_lOsError;
    CString m_strFileName;
};

// A call with an argument the operation cannot work on (such as an object without the record it needs).
class CInvalidArgException : public CException
{
public:
    const char* what() const noexcept override { return "CInvalidArgException"; }
};

[[noreturn]] void ThrowArchiveException(int cause, const CString& fileName = CString());
[[noreturn]] void ThrowFileException(int cause, int osError = 0, const CString& fileName = CString());
[[noreturn]] void ThrowInvalidArgException();
