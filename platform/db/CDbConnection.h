#pragma once
// A connection to the maker's database server over QtSql. A database handle of Qt may only be used by
// the thread that opened it, so one CDbConnection holds one handle per thread: Open, IsOpen and every
// statement act on the calling thread's handle, which is closed by Close, by the destructor (for the
// calling thread) or when its thread ends.
//
// Statements take their values as bound parameters only ("?" placeholders). Identifiers are written in
// [brackets], as for SQL Server, and quoted as the driver needs before the statement is prepared, so
// that names such as [资源名称] or [SYSTEMINFO] reach every server unchanged.

#include "CDbConfig.h"
#include "CDbValue.h"
#include "SqlDialect.h"

#include <QString>

#include <mutex>
#include <vector>

class QSqlDatabase;
class QSqlQuery;

class CDbConnection
{
public:
    explicit CDbConnection(CDbConfig config);
    ~CDbConnection();
    CDbConnection(const CDbConnection&) = delete;
    CDbConnection& operator=(const CDbConnection&) = delete;

    // Reuses the calling thread's handle when it is open, else opens one, waiting at most the
    // configured time-out for the server. FALSE when it cannot be opened (LastError tells why).
    BOOL Open();
    // The state of the calling thread's handle.
    bool IsOpen() const;
    // Closes the calling thread's handle.
    void Close();

    // Runs a statement that returns no rows; the number of rows it changed (-1 when the driver cannot
    // tell). Throws CDbException when it fails or the connection is not open in this thread.
    long long Execute(const CString& sql, const std::vector<CDbValue>& parameters = {});

    // Adds 1 to the counter column of the rows whose key column equals key, a NULL counter counting as
    // 0; only when no row was updated is a row with the key and the counter 1 inserted. Table and column
    // names are the program's own. Throws CDbException.
    void IncrementCounter(const char* table, const char* counterColumn, const char* keyColumn,
                          const CDbValue& key);

    const CDbConfig& Config() const { return m_config; }
    const SqlDialect& Dialect() const { return SqlDialect::For(m_config); }
    // The last failure of Open or Execute in any thread, for diagnostics; never holds the password.
    CString LastError() const;

    // The statement text for the driver: every [identifier] quoted as the driver quotes identifiers.
    QString StatementText(const CString& sql) const;
    // The statement run on the calling thread's open handle with the parameters bound; throws
    // CDbException when the connection is not open or the statement fails.
    QSqlQuery Run(const CString& sql, const std::vector<CDbValue>& parameters) const;

private:
    QSqlDatabase ThreadDatabase() const;
    void SetLastError(const QString& text) const;

    const CDbConfig m_config;
    const unsigned long long m_id;
    mutable std::mutex m_errorMutex;
    mutable QString m_lastError;
};
