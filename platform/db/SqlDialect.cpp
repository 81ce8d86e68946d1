/*
 * Picks the table entry with the SQL text for the configured server: the Qt driver name decides
 * first, then the ODBC driver name, and SQL Server is what remains. The reference returned points
 * into a constant table that lives as long as the program.
 */
#include "SqlDialect.h"

namespace
{

// For indexes this table by Kind, so the entries must stand in the order of the enum.
const SqlDialect kDialects[] = {
    {SqlDialect::SqlServer,
     "SELECT DATEPART(YEAR,GETDATE()) AS yt,DATEPART(MONTH,GETDATE()) AS mt,DATEPART(DAY,GETDATE()) AS dt"},
    {SqlDialect::PostgreSQL, "SELECT CAST(EXTRACT(YEAR FROM CURRENT_DATE) AS INTEGER) AS yt,"
                             "CAST(EXTRACT(MONTH FROM CURRENT_DATE) AS INTEGER) AS mt,"
                             "CAST(EXTRACT(DAY FROM CURRENT_DATE) AS INTEGER) AS dt"},
    {SqlDialect::SQLite, "SELECT CAST(strftime('%Y','now','localtime') AS INTEGER) AS yt,"
                         "CAST(strftime('%m','now','localtime') AS INTEGER) AS mt,"
                         "CAST(strftime('%d','now','localtime') AS INTEGER) AS dt"},
};

} // namespace

const SqlDialect& SqlDialect::For(const CDbConfig& config)
{
    if (config.Driver == u"QPSQL")
        return kDialects[PostgreSQL];
    if (config.Driver == u"QSQLITE")
        return kDialects[SQLite];
    // Through ODBC the maker's server is SQL Server (FreeTDS); a PostgreSQL ODBC driver speaks PostgreSQL.
    if (config.OdbcDriver.contains(u"PostgreSQL", Qt::CaseInsensitive) ||
        config.OdbcDriver.contains(u"psqlodbc", Qt::CaseInsensitive))
        return kDialects[PostgreSQL];
    return kDialects[SqlServer];
}
