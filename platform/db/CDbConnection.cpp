/*
 * Opens Qt database handles for the calling thread, rewrites bracketed identifiers for the driver
 * and runs statements with bound values. A thread-local list maps each connection's id to the Qt
 * connection name this thread opened, which is how one object serves several threads. Open must
 * succeed in a thread before Execute or Run is called there, as both look up that thread's own
 * handle. Driver errors are kept as the last error, shared by all threads under a mutex, and Run
 * also throws them.
 */
#include "CDbConnection.h"

#include "CDbException.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <map>

namespace
{

// Ids are counted up and not reused, so a handle that another thread still lists for a destroyed
// connection is not mistaken for one of a newer connection.
std::atomic<unsigned long long> g_nextConnectionId{1};
std::atomic<unsigned long long> g_nextThreadId{1};

void RemoveHandle(const QString& name)
{
    {
        // The inner block ends the life of this copy before removeDatabase is called; Qt wants no
        // QSqlDatabase object left for a connection being removed. The false keeps the lookup from
        // opening the database.
        QSqlDatabase database = QSqlDatabase::database(name, false);
        if (database.isValid())
            database.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Set when the thread's handle list is gone. A plain flag stays readable until the thread itself ends,
// so a connection destroyed later (a global state object at process exit, after the main thread's
// thread-local objects) finds no list instead of a destroyed one.
thread_local bool t_handlesGone = false;

// The handles the current thread opened, by connection id; closed when the thread ends.
struct ThreadHandles
{
    const unsigned long long threadId = g_nextThreadId++;
    std::map<unsigned long long, QString> names;

    ~ThreadHandles()
    {
        for (const auto& [id, name] : names)
            RemoveHandle(name);
        names.clear();
        // Set last, after the handles are removed; from then on Handles returns null and Close has
        // nothing to do in this thread.
        t_handlesGone = true;
    }
};

thread_local ThreadHandles t_handles;

// The calling thread's handle list; null once the thread is ending.
ThreadHandles* Handles()
{
    return t_handlesGone ? nullptr : &t_handles;
}

// A value inside an ODBC connection string. A value holding ";", "=", braces or outer blanks is braced,
// with "}" doubled, so that a password cannot change the other keys; plain values stay plain because
// some drivers keep the braces of a value such as the server name.
QString OdbcValue(const QString& value)
{
    static const QString special = QStringLiteral(";={}");
    const bool plain = value == value.trimmed() &&
                       std::none_of(value.begin(), value.end(), [](QChar c) { return special.contains(c); });
    if (plain)
        return value;
    // For example, the value a;b}c becomes {a;b}}c}.
    QString escaped = value;
    escaped.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

QString ErrorText(const QSqlError& error)
{
    QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

} // namespace

CDbConnection::CDbConnection(CDbConfig config) : m_config(std::move(config)), m_id(g_nextConnectionId++) {}

CDbConnection::~CDbConnection()
{
    Close();
}

// An invalid QSqlDatabase means that this thread has not opened the connection or is ending.
// Callers test isOpen or isValid instead of expecting an error.
QSqlDatabase CDbConnection::ThreadDatabase() const
{
    ThreadHandles* handles = Handles();
    if (!handles)
        return QSqlDatabase();
    const auto it = handles->names.find(m_id);
    if (it == handles->names.end())
        return QSqlDatabase();
    return QSqlDatabase::database(it->second, false);
}

bool CDbConnection::IsOpen() const
{
    return ThreadDatabase().isOpen();
}

BOOL CDbConnection::Open()
{
    if (IsOpen())
        return TRUE;
    // A handle may be listed yet no longer open. It is removed first, because its name is about to
    // be registered again.
    Close();
    ThreadHandles* handles = Handles();
    if (!handles)
        return FALSE;

    // Connection 3 in thread 2 gets the name velmo-db-3-thread-2. Qt's connection names are shared
    // by the whole process, so both numbers are needed to keep them apart.
    const QString name = QStringLiteral("velmo-db-%1-thread-%2").arg(m_id).arg(handles->threadId);
    // Listed before anything can fail, so that Close finds the name on the error paths below and
    // removes the registration.
    handles->names[m_id] = name;
    QSqlDatabase database = QSqlDatabase::addDatabase(m_config.Driver, name);
    if (!database.isValid())
    {
        SetLastError(QStringLiteral("the database driver %1 is not available").arg(m_config.Driver));
        // Lets go of the local copy before Close removes the connection, for the reason given in
        // RemoveHandle; the failed open below does the same.
        database = QSqlDatabase();
        Close();
        return FALSE;
    }

    const QString timeout = QString::number(m_config.ConnectTimeout);
    if (m_config.Driver == u"QODBC")
    {
        // For ODBC everything, including user and password, goes into one connection string, so
        // each text value passes through OdbcValue. The other drivers take their values through
        // separate setters and need no such escaping.
        QString connection = QStringLiteral("DRIVER=%1").arg(OdbcValue(m_config.OdbcDriver));
        connection += QStringLiteral(";SERVER=") + OdbcValue(m_config.Server);
        if (m_config.Port > 0)
            connection += QStringLiteral(";PORT=") + QString::number(m_config.Port);
        connection += QStringLiteral(";DATABASE=") + OdbcValue(m_config.Database);
        connection += QStringLiteral(";UID=") + OdbcValue(m_config.User);
        connection += QStringLiteral(";PWD=") + OdbcValue(m_config.Password);
        database.setDatabaseName(connection);
        // A single arg call replaces both %1 marks, so the login and the connection time-out get
        // the same number of seconds.
        database.setConnectOptions(
            QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(timeout));
    }
    else if (m_config.Driver == u"QPSQL")
    {
        database.setHostName(m_config.Server);
        if (m_config.Port > 0)
            database.setPort(m_config.Port);
        database.setDatabaseName(m_config.Database);
        database.setUserName(m_config.User);
        database.setPassword(m_config.Password);
        database.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(timeout));
    }
    else
    {
        database.setDatabaseName(m_config.Database);
        // This driver counts in milliseconds: a ConnectTimeout of 15 becomes 15000. It is the wait
        // for a locked database file, as there is no server to reach.
        database.setConnectOptions(
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_config.ConnectTimeout * 1000));
    }

    if (!database.open())
    {
        SetLastError(ErrorText(database.lastError()));
        database = QSqlDatabase();
        Close();
        return FALSE;
    }
    return TRUE;
}

void CDbConnection::Close()
{
    ThreadHandles* handles = Handles();
    if (!handles)
        return;
    const auto it = handles->names.find(m_id);
    if (it == handles->names.end())
        return;
    // A copy, because erasing the entry destroys the string that the iterator refers to.
    const QString name = it->second;
    handles->names.erase(it);
    RemoveHandle(name);
}

QString CDbConnection::StatementText(const CString& sql) const
{
    const QString text = ToQString(sql);
    const QSqlDatabase database = ThreadDatabase();
    const QSqlDriver* driver = database.isValid() ? database.driver() : nullptr;
    QString result;
    result.reserve(text.size() + 16);
    qsizetype position = 0;
    while (position < text.size())
    {
        // Brackets are matched by position alone, even inside a quoted SQL string, so literal text
        // with brackets belongs in a parameter. A "[" without a later "]" leaves the rest of the
        // statement unchanged.
        const qsizetype open = text.indexOf(QLatin1Char('['), position);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char(']'), open + 1);
        if (open < 0 || close < 0)
        {
            result += text.mid(position);
            break;
        }
        result += text.mid(position, open - position);
        const QString identifier = text.mid(open + 1, close - open - 1);
        if (driver)
            result += driver->escapeIdentifier(identifier, QSqlDriver::FieldName);
        else
        {
            // Without an open handle there is no driver to ask, so standard SQL double quotes are
            // used, with inner ones doubled: [a"b] becomes "a""b".
            QString quoted = identifier;
            quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            result += QLatin1Char('"') + quoted + QLatin1Char('"');
        }
        position = close + 1;
    }
    return result;
}

QSqlQuery CDbConnection::Run(const CString& sql, const std::vector<CDbValue>& parameters) const
{
    QSqlDatabase database = ThreadDatabase();
    if (!database.isOpen())
        ThrowDbException("database connection is not open");
    QSqlQuery query(database);
    // Must be set before the statement runs. It spares Qt from caching rows already passed, and in
    // return the result can only be read forwards, as CDbRecordset does.
    query.setForwardOnly(true);
    bool done = false;
    // A statement without values runs directly: PostgreSQL prepares only queries and changes, not
    // statements such as CREATE TABLE.
    if (parameters.empty())
        done = query.exec(StatementText(sql));
    else if (query.prepare(StatementText(sql)))
    {
        // Values are bound by position: the first parameter goes to the first "?", and so on.
        for (const CDbValue& parameter : parameters)
            query.addBindValue(parameter.ToVariant());
        done = query.exec();
    }
    if (!done)
    {
        // Stored before the throw, so that LastError still has the text when a caller swallows the
        // exception.
        SetLastError(ErrorText(query.lastError()));
        ThrowDbException(FromQString(ErrorText(query.lastError())));
    }
    return query;
}

long long CDbConnection::Execute(const CString& sql, const std::vector<CDbValue>& parameters)
{
    return Run(sql, parameters).numRowsAffected();
}

void CDbConnection::IncrementCounter(const char* table, const char* counterColumn, const char* keyColumn,
                                     const CDbValue& key)
{
    CString update;
    // The names are formatted into the text because placeholders can stand only for values; the
    // key itself is bound. A counter of 4 becomes 5, while a key without a row falls through to
    // the insert and starts at 1.
    update.Format("UPDATE [%s] SET [%s] = COALESCE([%s], 0) + 1 WHERE [%s] = ?", table, counterColumn,
                  counterColumn, keyColumn);
    if (Execute(update, {key}) > 0)
        return;
    CString insert;
    insert.Format("INSERT INTO [%s] ([%s], [%s]) VALUES (?, 1)", table, keyColumn, counterColumn);
    Execute(insert, {key});
}

CString CDbConnection::LastError() const
{
    std::lock_guard lock(m_errorMutex);
    return FromQString(m_lastError);
}

// Const because Run is const and reports its failures here; the mutex and the text are mutable for
// that reason.
void CDbConnection::SetLastError(const QString& text) const
{
    std::lock_guard lock(m_errorMutex);
    m_lastError = text;
}
