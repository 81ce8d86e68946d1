/*
 * Converts database values between QVariant and the three states a CDbValue can hold, and reads
 * them as text or as a number. FromVariant brings a driver's value in, reducing dates, raw bytes
 * and other types to text, and ToVariant sends a value out as a bound parameter. GetLong hands
 * text to DecimalValue, so a number column delivered as text still reads as a number.
 */
#include "CDbValue.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <limits>

CString CDbValue::GetString() const
{
    if (const auto* text = std::get_if<CString>(&m_value))
        return *text;
    if (const auto* number = std::get_if<long long>(&m_value))
        return CString(std::to_string(*number));
    return CString();
}

LONG CDbValue::GetLong() const
{
    if (const auto* number = std::get_if<long long>(&m_value))
    {
        // An integer outside the range of LONG reads as 0, whereas text beyond the range is
        // clamped to the nearest limit by DecimalValue.
        if (*number > std::numeric_limits<LONG>::max() || *number < std::numeric_limits<LONG>::min())
            return 0;
        return static_cast<LONG>(*number);
    }
    if (const auto* text = std::get_if<CString>(&m_value))
        return DecimalValue(*text);
    return 0;
}

CDbValue CDbValue::FromVariant(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return CDbValue();
    switch (value.typeId())
    {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return CDbValue(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
    {
        const qulonglong number = value.toULongLong();
        if (number <= static_cast<qulonglong>(std::numeric_limits<long long>::max()))
            return CDbValue(static_cast<long long>(number));
        // Above the signed 64-bit maximum the value is kept as decimal text, since a cast would
        // turn it negative.
        return CDbValue(FromQString(value.toString()));
    }
    case QMetaType::QDate:
        return CDbValue(FromQString(value.toDate().toString(u"yyyy/MM/dd")));
    case QMetaType::QDateTime:
    {
        const QDateTime when = value.toDateTime();
        if (when.time() == QTime(0, 0))
            return CDbValue(FromQString(when.date().toString(u"yyyy/MM/dd")));
        return CDbValue(FromQString(when.toString(u"yyyy/MM/dd hh:mm:ss")));
    }
    case QMetaType::QByteArray:
        // Text columns of some ODBC drivers arrive as raw bytes; they hold the server's text.
        return CDbValue(FromQString(QString::fromUtf8(value.toByteArray())));
    default:
        return CDbValue(FromQString(value.toString()));
    }
}

QVariant CDbValue::ToVariant() const
{
    if (const auto* text = std::get_if<CString>(&m_value))
        return QVariant(ToQString(*text));
    if (const auto* number = std::get_if<long long>(&m_value))
        return QVariant(static_cast<qlonglong>(*number));
    // NULL goes out as a null variant typed as a string, which stays distinct from the empty text.
    return QVariant(QMetaType(QMetaType::QString));
}

LONG DecimalValue(const CString& text)
{
    const char* p = text.GetString();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long long value = 0;
    while (*p >= '0' && *p <= '9')
    {
        value = value * 10 + (*p++ - '0');
        // Checked after each digit, so value cannot overflow long long however long the text is.
        // With a 32-bit LONG, "-2147483648" stops here and returns the minimum, which is the same
        // number.
        if (value > std::numeric_limits<LONG>::max())
            return negative ? std::numeric_limits<LONG>::min() : std::numeric_limits<LONG>::max();
    }
    return static_cast<LONG>(negative ? -value : value);
}
