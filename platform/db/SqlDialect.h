#pragma once
// The statements whose text differs between the servers the programs can reach, in one table keyed
// by the driver (for ODBC, by the ODBC driver behind it). Every other statement is written once,
// with identifiers in [brackets] that the connection quotes as its driver needs.

#include "CDbConfig.h"

struct SqlDialect
{
    enum Kind
    {
        SqlServer,
        PostgreSQL,
        SQLite
    };

    Kind Dialect;
    // One row with the server's current date as the integer columns yt, mt and dt.
    const char* ServerDate;

    // The dialect spoken by the server that the configuration reaches.
    static const SqlDialect& For(const CDbConfig& config);
};
