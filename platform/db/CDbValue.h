#pragma once
// One value travelling to or from the database: NULL, an integer or text. NULL stays distinct from
// an empty text; the readers that want a plain string or number read NULL as empty or 0.

#include "platform/core/CString.h"

#include <QVariant>

#include <variant>

class CDbValue
{
public:
    CDbValue() = default; // NULL
    CDbValue(const CString& text) : m_value(text) {}
    CDbValue(const char* text) : m_value(CString(text)) {}
    CDbValue(int number) : m_value(static_cast<long long>(number)) {}
    CDbValue(long long number) : m_value(number) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(m_value); }
    // The text: empty for NULL, numbers in decimal.
    CString GetString() const;
    // The number: 0 for NULL; text is read like atoi (leading blanks, a sign, then digits).
    LONG GetLong() const;

    // A value read from a query. Dates become "yyyy/mm/dd", with the time of day only when it is not
    // midnight, as the maker's Chinese Windows servers have always rendered them.
    static CDbValue FromVariant(const QVariant& value);
    // The value bound as a statement parameter.
    QVariant ToVariant() const;

    bool operator==(const CDbValue& other) const = default;

private:
    std::variant<std::monostate, long long, CString> m_value;
};

// atoi semantics on model text: leading blanks, an optional sign, then digits; 0 when there are none.
LONG DecimalValue(const CString& text);
