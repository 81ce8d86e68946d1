/*
 * Steps forwards through a query's rows and hands out the current row's columns as CDbValue. Open
 * runs the statement through the connection and moves to the first row at once, so values can be
 * read straight after it unless the result is empty. MoveNext then advances one row at a time, and
 * driver errors are thrown as CDbException.
 */
#include "CDbRecordset.h"

#include "CDbException.h"

#include <QSqlError>
#include <QSqlRecord>

namespace
{

[[noreturn]] void ThrowQueryError(const QSqlQuery& query)
{
    const QString text = query.lastError().text().trimmed();
    ThrowDbException(FromQString(text.isEmpty() ? QStringLiteral("unknown database error") : text));
}

} // namespace

void CDbRecordset::Open(const CString& sql, const std::vector<CDbValue>& parameters)
{
    // The old result is dropped first, so if Run throws, the recordset is left closed.
    Close();
    m_query = m_connection.Run(sql, parameters);
    m_open = true;
    m_onRow = m_query.next();
    // next returns false both at the end of the rows and on a failure; only lastError tells them
    // apart.
    if (!m_onRow && m_query.lastError().isValid())
        ThrowQueryError(m_query);
}

void CDbRecordset::Close()
{
    m_query = QSqlQuery();
    m_open = false;
    m_onRow = false;
}

void CDbRecordset::MoveNext()
{
    if (IsEOF())
        ThrowDbException("the recordset has no current row");
    m_onRow = m_query.next();
    if (!m_onRow && m_query.lastError().isValid())
        ThrowQueryError(m_query);
}

int CDbRecordset::GetFieldCount() const
{
    return m_open ? m_query.record().count() : 0;
}

int CDbRecordset::FieldIndex(const char* name) const
{
    // A closed recordset gives -1 as well, so HasField is false and GetFieldValue by name reports
    // a missing column.
    return m_open ? m_query.record().indexOf(ToQString(CString(name))) : -1;
}

bool CDbRecordset::HasField(const char* name) const
{
    return FieldIndex(name) >= 0;
}

CDbValue CDbRecordset::GetFieldValue(const char* name) const
{
    const int index = FieldIndex(name);
    if (index < 0)
    {
        CString text;
        text.Format("no column %s in the result", name);
        ThrowDbException(text);
    }
    return GetFieldValue(index);
}

CDbValue CDbRecordset::GetFieldValue(int index) const
{
    if (IsEOF())
        ThrowDbException("the recordset has no current row");
    if (index < 0 || index >= GetFieldCount())
        ThrowDbException("column index out of range");
    // NULL becomes a default CDbValue, whatever the column's type.
    if (m_query.isNull(index))
        return CDbValue();
    return CDbValue::FromVariant(m_query.value(index));
}
