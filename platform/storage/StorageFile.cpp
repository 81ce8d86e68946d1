#include "StorageFile.h"

#include "platform/core/Exceptions.h"

#include <sqlite3.h>

#include <unistd.h>

#include <atomic>

namespace
{

// Marks a storage file as ours ("VCST"), so that Open refuses other SQLite databases.
constexpr int kApplicationId = 0x56435354;

// At most the first 16 MiB of a storage file are mapped into memory. Every mapped page that is read
// stays in the resident size, which would otherwise grow to the size of every album opened; pictures are
// read in large pieces, which cost no more through plain reads.
constexpr char kMapSizePragma[] = "PRAGMA mmap_size=16777216";

} // namespace

StorageFile::~StorageFile()
{
    m_prepared.clear();
    if (Db)
        sqlite3_close_v2(Db);
    // Deleted while still locked, so no other opener can slip in between.
    if (DeleteOnRelease && !LocalPath.empty())
    {
        ::unlink(LocalPath.c_str());
        ::unlink((LocalPath + "-journal").c_str());
    }
    if (LockFd >= 0)
        ::close(LockFd);
}

unsigned long long StorageFile::NewGeneration()
{
    // One counter for the whole process: a storage file made again at a path used before, or a stream
    // name used again, can never bring back a generation that a reader has already seen.
    static std::atomic<unsigned long long> last{0};
    return ++last;
}

QString StorageFile::Key(const CString& name)
{
    return ToQString(name).toUpper();
}

bool StorageFile::Exec(const char* sql)
{
    const int result = sqlite3_exec(Db, sql, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        NoteFailure(result);
    return result == SQLITE_OK;
}

void StorageFile::RollBack()
{
    sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void StorageFile::NoteFailure(int result)
{
    // A write that the system refused for want of room (a full disk, a quota, a file that may grow no
    // further) can also come back as an I/O error; the file layer counts all three as a full disk.
    int error = 0;
    if (Db && (result & 0xFF) == SQLITE_IOERR)
        sqlite3_file_control(Db, "main", SQLITE_FCNTL_LAST_ERRNO, &error);
    LastFailureDiskFull =
        (result & 0xFF) == SQLITE_FULL || CFileException::CauseFromErrno(error) == CFileException::diskFull;
}

SqlStatement& StorageFile::Prepared(const char* sql)
{
    std::unique_ptr<SqlStatement>& statement = m_prepared[sql];
    if (!statement || !*statement)
        statement = std::make_unique<SqlStatement>(*this, sql);
    else
        statement->Reset();
    return *statement;
}

bool StorageFile::Attach(bool isNew, bool temporary)
{
    if (sqlite3_open_v2(LocalPath.c_str(), &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) !=
        SQLITE_OK)
        return false;
    // The file is ours alone while open. A temporary storage is deleted on release and needs no
    // durability across a crash, but keeps its rollback journal in memory so that a failed write (a full
    // disk) is undone instead of damaging the pictures already stored.
    if (!Exec("PRAGMA locking_mode=EXCLUSIVE") || !Exec(kMapSizePragma))
        return false;
    if (temporary ? !Exec("PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF")
                  : !Exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=NORMAL"))
        return false;
    if (isNew)
    {
        // Large pages keep a chunk of a picture in few overflow pages.
        return Exec("PRAGMA page_size=65536") && Exec("PRAGMA application_id=1447252820;"
                                                      "CREATE TABLE streams(id INTEGER PRIMARY KEY, key TEXT "
                                                      "NOT NULL UNIQUE, name TEXT NOT NULL,"
                                                      " size INTEGER NOT NULL);"
                                                      "CREATE TABLE chunks(id INTEGER PRIMARY KEY, stream "
                                                      "INTEGER NOT NULL, idx INTEGER NOT NULL,"
                                                      " data BLOB NOT NULL, UNIQUE(stream, idx));");
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(Db, "PRAGMA application_id", -1, &statement, nullptr) != SQLITE_OK)
    {
        sqlite3_finalize(statement);
        return false;
    }
    const bool ours =
        sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) == kApplicationId;
    sqlite3_finalize(statement);
    return ours;
}

SqlStatement::SqlStatement(StorageFile& file, const char* sql) : m_file(file)
{
    if (sqlite3_prepare_v2(file.Db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
    {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(m_statement);
}

void SqlStatement::BindText(int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(m_statement, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void SqlStatement::BindInt(int index, long long value)
{
    sqlite3_bind_int64(m_statement, index, value);
}

void SqlStatement::BindBlob(int index, const char* data, long long size)
{
    // A piece of 0 bytes must still be a blob, never NULL.
    static const char empty = 0;
    sqlite3_bind_blob64(m_statement, index, size > 0 ? data : &empty, static_cast<sqlite3_uint64>(size),
                        SQLITE_STATIC);
}

int SqlStatement::Step()
{
    const int result = sqlite3_step(m_statement);
    if (result != SQLITE_ROW && result != SQLITE_DONE)
        m_file.NoteFailure(result);
    return result;
}

void SqlStatement::Reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

long long SqlStatement::ColumnInt(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QString SqlStatement::ColumnText(int column) const
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column)),
                             sqlite3_column_bytes(m_statement, column));
}

const char* SqlStatement::ColumnBlob(int column) const
{
    return static_cast<const char*>(sqlite3_column_blob(m_statement, column));
}

long long SqlStatement::ColumnBytes(int column) const
{
    return sqlite3_column_bytes(m_statement, column);
}
