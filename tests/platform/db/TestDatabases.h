#pragma once
// The databases every database test runs against: a SQLite file, the test PostgreSQL server through
// QPSQL, and the same server through ODBC (the path FreeTDS takes to the maker's SQL Server).

#include "TestPostgresServer.h"

#include <QTemporaryDir>

#include <string>

enum class TestBackend
{
    SQLite,
    PostgreSQL,
    OdbcPostgreSQL
};

inline constexpr TestBackend kAllBackends[] = {TestBackend::SQLite, TestBackend::PostgreSQL,
                                               TestBackend::OdbcPostgreSQL};

std::string BackendName(TestBackend backend);

// A configuration for the backend; SQLite uses a database file in folder. Fails (and the test should
// fail) when the PostgreSQL server cannot be started.
bool BackendConfig(TestBackend backend, const QTemporaryDir& folder, CDbConfig* config, QString* error);

// A PostgreSQL configuration whose server does not answer (a free local port), with a connect time-out
// of three seconds.
CDbConfig UnreachableConfig();
