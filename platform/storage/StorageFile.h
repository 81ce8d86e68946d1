#pragma once
// The open SQLite file behind a compound storage, shared by the storage and its open streams so that it
// lives until the last of them is released. Internal to this folder.
//
// Layout: streams(id, key, name, size) holds one row per stream, key being the upper-case name; chunks
// (stream, idx, data) holds a stream's bytes in pieces of kChunkSize. A piece that is missing or shorter
// than its share of the size reads as zeros, so setting a large size costs nothing until it is written.

#include "platform/core/CString.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

class SqlStatement;
struct sqlite3;
struct sqlite3_stmt;

struct StorageFile
{
    static constexpr long long kChunkSize = 1024 * 1024;

    StorageFile() = default;
    ~StorageFile();
    StorageFile(const StorageFile&) = delete;
    StorageFile& operator=(const StorageFile&) = delete;

    // The comparison key of a stream name: its upper-case form.
    static QString Key(const CString& name);

    // Opens the database over the locked file and prepares it; a new file gets the tables.
    bool Attach(bool isNew, bool temporary);
    bool Exec(const char* sql);
    // Keeps the result of an operation that failed (SQLite's result code), so that the caller can tell a
    // full file system from other failures once the failed work has been rolled back.
    void NoteFailure(int result);
    // Ends a transaction that failed. SQLite may have ended it already, so a failure here is not noted.
    void RollBack();
    // The statement of a text that stream operations run again and again, prepared once for the life of
    // the file and handed out reset; the user steps it and resets it before anyone else may use it.
    SqlStatement& Prepared(const char* sql);

    sqlite3* Db = nullptr;
    int LockFd = -1;
    std::string LocalPath;
    CString Path;
    bool DeleteOnRelease = false;
    std::set<QString> OpenKeys;
    // Whether the latest operation that failed did so because the file system holding the file is full.
    bool LastFailureDiskFull = false;
    // The write generation of each stream by key (see CompoundStorage::WriteGeneration). A stream that
    // has not changed since the file was opened gets its generation when it is first asked for.
    std::map<QString, unsigned long long> Generations;
    // The stream of the key has changed: it gets a generation no stream of the process has had.
    void StreamChanged(const QString& key) { Generations[key] = NewGeneration(); }
    static unsigned long long NewGeneration();

private:
    std::unordered_map<std::string, std::unique_ptr<SqlStatement>> m_prepared;
};

// A prepared statement, finalized with the object.
class SqlStatement
{
public:
    SqlStatement(StorageFile& file, const char* sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    explicit operator bool() const { return m_statement != nullptr; }
    void BindText(int index, const QString& text);
    void BindInt(int index, long long value);
    // The bytes must stay valid until the statement has been stepped.
    void BindBlob(int index, const char* data, long long size);
    // SQLITE_ROW, SQLITE_DONE or an error; Reset makes the statement ready for new bindings.
    int Step();
    void Reset();
    long long ColumnInt(int column) const;
    QString ColumnText(int column) const;
    const char* ColumnBlob(int column) const;
    long long ColumnBytes(int column) const;

private:
    StorageFile& m_file;
    sqlite3_stmt* m_statement = nullptr;
};
