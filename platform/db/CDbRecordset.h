#pragma once
// The rows of one query, read forward from the first: open it on a statement with bound values, read
// fields of the current row by column name, move on until IsEOF. Errors throw CDbException with the
// driver's message text.

#include "CDbConnection.h"
#include "CDbValue.h"

#include <QSqlQuery>

#include <vector>

class CDbRecordset
{
public:
    explicit CDbRecordset(CDbConnection& connection) : m_connection(connection) {}

    // Runs the query on the calling thread's open connection and moves to its first row.
    void Open(const CString& sql, const std::vector<CDbValue>& parameters = {});
    void Close();
    bool IsOpen() const { return m_open; }

    // True after the last row (or for a query without rows).
    bool IsEOF() const { return !m_open || !m_onRow; }
    void MoveNext();

    int GetFieldCount() const;
    // Whether the result has a column of that name (compared without regard to ASCII case).
    bool HasField(const char* name) const;
    // The current row's value of the column; throws CDbException for an unknown column or past the end.
    CDbValue GetFieldValue(const char* name) const;
    CDbValue GetFieldValue(int index) const;

private:
    int FieldIndex(const char* name) const;

    CDbConnection& m_connection;
    QSqlQuery m_query;
    bool m_open = false;
    bool m_onRow = false;
};
