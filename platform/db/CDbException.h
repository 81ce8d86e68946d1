#pragma once
// A database error: the driver's message text. Thrown by connections and recordsets where the
// operation cannot go on (a statement that fails, a column that does not exist), caught by callers
// that either show the text or end their work silently.

#include "platform/core/Exceptions.h"

class CDbException : public CException
{
public:
    explicit CDbException(CString description) : m_description(std::move(description)) {}
    const char* what() const noexcept override { return m_description.GetString(); }

    // The message text in code page 936, as it is shown to the user.
    const CString& GetDescription() const { return m_description; }

private:
    CString m_description;
};

[[noreturn]] void ThrowDbException(const CString& description);
