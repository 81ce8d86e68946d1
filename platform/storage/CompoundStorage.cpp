/*
 * Keeps named streams as rows of an SQLite database and guards the file with a lock while it is in
 * use. CreateTemporary, Create and Open take the lock first, hand the descriptor to a StorageFile
 * and then attach the database. The StorageFile is shared with the streams, so it outlives the
 * storage while one of them remains. Creating, opening, removing and renaming go by the upper-case
 * key and refuse one that OpenKeys holds; changes to the table are followed by updates of
 * Generations and m_takenCounters.
 */
#include "CompoundStorage.h"

#include "StorageFile.h"
#include "StorageStream.h"
#include "platform/core/CFile.h"
#include "platform/system/Folders.h"

#include <QFile>

#include <sqlite3.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Counted in QString's UTF-16 units, so a character outside the basic plane, such as an emoji,
// uses two of the 31.
constexpr int kMaxNameLength = 31;

// Takes the storage's lock on an open descriptor; the descriptor is closed when it fails.
bool LockOrClose(int fd)
{
    // flock ties the lock to this one opening of the file, so a second open in the same process is
    // refused too; LOCK_NB makes that refusal immediate.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    ::close(fd);
    return false;
}

} // namespace

CompoundStorage::CompoundStorage(std::shared_ptr<StorageFile> file) : m_file(std::move(file)) {}

CompoundStorage::~CompoundStorage() = default;

std::unique_ptr<CompoundStorage> CompoundStorage::CreateTemporary()
{
    const CString folder = GetTempFolder();
    if (folder.IsEmpty())
        return nullptr;
    // mkostemps replaces the six X in place and needs the length of the ending, 4 for ".tmp";
    // pattern then holds the real file name.
    std::string pattern = CFile::LocalPath(folder + "~stg") + "XXXXXX.tmp";
    // mkostemps creates the file exclusively with mode 0600 under a name no one else has.
    const int fd = ::mkostemps(pattern.data(), 4, O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    auto file = std::make_shared<StorageFile>();
    file->LocalPath = pattern;
    file->Path = FromQString(QFile::decodeName(QByteArray::fromStdString(pattern)));
    file->DeleteOnRelease = true;
    if (!LockOrClose(fd))
    {
        ::unlink(pattern.c_str());
        return nullptr;
    }
    // From here the StorageFile owns the descriptor: after a failed Attach its destructor deletes
    // the file and then gives up the lock.
    file->LockFd = fd;
    if (!file->Attach(true, true))
        return nullptr;
    return std::unique_ptr<CompoundStorage>(new CompoundStorage(std::move(file)));
}

std::unique_ptr<CompoundStorage> CompoundStorage::Create(const CString& path)
{
    const std::string local = CFile::LocalPath(path);
    // A storage file someone holds open is not replaced under them.
    const int existing = ::open(local.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (existing >= 0)
    {
        if (!LockOrClose(existing))
            return nullptr;
        ::unlink(local.c_str());
        ::close(existing);
    }
    else
    {
        struct stat st
        {
        };
        // Reached when the open failed. A missing file passes; a symbolic link, which O_NOFOLLOW
        // refuses, is itself removed and its target left alone.
        if (::lstat(local.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || ::unlink(local.c_str()) != 0))
            return nullptr;
    }
    const int fd = ::open(local.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    auto file = std::make_shared<StorageFile>();
    file->LocalPath = local;
    file->Path = path;
    if (!LockOrClose(fd))
        return nullptr;
    file->LockFd = fd;
    if (!file->Attach(true, false))
    {
        // Release then removes the half-made file; Open leaves this unset, so a file it refuses
        // stays on disk.
        file->DeleteOnRelease = true;
        return nullptr;
    }
    return std::unique_ptr<CompoundStorage>(new CompoundStorage(std::move(file)));
}

std::unique_ptr<CompoundStorage> CompoundStorage::Open(const CString& path)
{
    const std::string local = CFile::LocalPath(path);
    const int fd = ::open(local.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || !LockOrClose(fd))
        return nullptr;
    auto file = std::make_shared<StorageFile>();
    file->LocalPath = local;
    file->Path = path;
    file->LockFd = fd;
    if (!file->Attach(false, false))
        return nullptr;
    return std::unique_ptr<CompoundStorage>(new CompoundStorage(std::move(file)));
}

CString CompoundStorage::GetPath() const
{
    return m_file->Path;
}

bool CompoundStorage::IsValidName(const CString& name)
{
    const QString text = ToQString(name);
    // A name that changes on the way to QString and back is refused, since the key and the stored
    // name are both made from the QString.
    if (text.isEmpty() || text.size() > kMaxNameLength || FromQString(text) != name)
        return false;
    for (const QChar ch : text)
    {
        if (ch == u'/' || ch == u'\\' || ch == u':' || ch == u'!' || ch.unicode() < 0x20)
            return false;
    }
    return true;
}

BOOL CompoundStorage::HasElement(const CString& name) const
{
    if (!IsValidName(name))
        return FALSE;
    SqlStatement& statement = m_file->Prepared("SELECT 1 FROM streams WHERE key = ?1");
    if (!statement)
        return FALSE;
    statement.BindText(1, StorageFile::Key(name));
    const bool found = statement.Step() == SQLITE_ROW;
    statement.Reset();
    return found;
}

std::unique_ptr<StorageStream> CompoundStorage::CreateStream(const CString& name, CreateMode mode)
{
    // A refusal of the name is no failure of the file.
    m_file->LastFailureDiskFull = false;
    if (!IsValidName(name))
        return nullptr;
    const QString key = StorageFile::Key(name);
    if (m_file->OpenKeys.count(key))
        return nullptr;
    if (HasElement(name))
    {
        if (mode == CreateNew || !DestroyElement(name))
            return nullptr;
    }
    SqlStatement& insert = m_file->Prepared("INSERT INTO streams(key, name, size) VALUES(?1, ?2, 0)");
    if (!insert)
        return nullptr;
    insert.BindText(1, key);
    insert.BindText(2, ToQString(name));
    const bool inserted = insert.Step() == SQLITE_DONE;
    insert.Reset();
    if (!inserted)
        return nullptr;
    // Must be read before another insert on this connection, which would replace the value.
    const long long rowId = sqlite3_last_insert_rowid(m_file->Db);
    m_file->OpenKeys.insert(key);
    m_file->StreamChanged(key);
    return std::unique_ptr<StorageStream>(new StorageStream(m_file, rowId, name, 0));
}

std::unique_ptr<StorageStream> CompoundStorage::OpenStream(const CString& name)
{
    if (!IsValidName(name))
        return nullptr;
    const QString key = StorageFile::Key(name);
    if (m_file->OpenKeys.count(key))
        return nullptr;
    SqlStatement select(*m_file, "SELECT id, name, size FROM streams WHERE key = ?1");
    if (!select)
        return nullptr;
    select.BindText(1, key);
    if (select.Step() != SQLITE_ROW)
        return nullptr;
    const long long id = select.ColumnInt(0);
    // The stream gets the stored spelling: asking for "MAP" opens a stream created as "Map" under
    // the name "Map".
    const CString storedName = FromQString(select.ColumnText(1));
    const long long size = select.ColumnInt(2);
    // The size comes from the file, so it is checked before the cast; -1 would otherwise become
    // 18446744073709551615.
    if (size < 0 || static_cast<ULONGLONG>(size) > StorageStream::MaxSize())
        return nullptr;
    m_file->OpenKeys.insert(key);
    return std::unique_ptr<StorageStream>(
        new StorageStream(m_file, id, storedName, static_cast<ULONGLONG>(size)));
}

BOOL CompoundStorage::DestroyElement(const CString& name)
{
    if (!IsValidName(name))
        return FALSE;
    const QString key = StorageFile::Key(name);
    if (m_file->OpenKeys.count(key))
        return FALSE;
    SqlStatement select(*m_file, "SELECT id FROM streams WHERE key = ?1");
    if (!select)
        return FALSE;
    select.BindText(1, key);
    if (select.Step() != SQLITE_ROW)
        return FALSE;
    const long long id = select.ColumnInt(0);
    select.Reset();
    // The stream and its chunks go together or not at all.
    if (!m_file->Exec("BEGIN"))
        return FALSE;
    SqlStatement removeChunks(*m_file, "DELETE FROM chunks WHERE stream = ?1");
    SqlStatement removeStream(*m_file, "DELETE FROM streams WHERE id = ?1");
    bool done = removeChunks && removeStream;
    if (done)
    {
        removeChunks.BindInt(1, id);
        removeStream.BindInt(1, id);
        done = removeChunks.Step() == SQLITE_DONE && removeStream.Step() == SQLITE_DONE;
    }
    if (!done || !m_file->Exec("COMMIT"))
    {
        m_file->RollBack();
        return FALSE;
    }
    // With the entry gone, WriteGeneration looks at the table again and answers 0 until the name
    // is reused.
    m_file->Generations.erase(key);
    // The storage cannot tell which counting sequence the freed name belongs to, so it forgets
    // them all.
    m_takenCounters.clear();
    return TRUE;
}

BOOL CompoundStorage::RenameElement(const CString& oldName, const CString& newName)
{
    if (!IsValidName(oldName) || !IsValidName(newName))
        return FALSE;
    const QString oldKey = StorageFile::Key(oldName);
    const QString newKey = StorageFile::Key(newName);
    if (m_file->OpenKeys.count(oldKey))
        return FALSE;
    // A change of case, "Map" to "MAP", leaves the key the same; HasElement would then find the
    // stream itself and block the rename.
    if (newKey != oldKey && HasElement(newName))
        return FALSE;
    SqlStatement rename(*m_file, "UPDATE streams SET key = ?1, name = ?2 WHERE key = ?3");
    if (!rename)
        return FALSE;
    rename.BindText(1, newKey);
    rename.BindText(2, ToQString(newName));
    rename.BindText(3, oldKey);
    // An UPDATE that matches no row still ends in SQLITE_DONE; zero changes show that the old name
    // is missing.
    if (rename.Step() != SQLITE_DONE || sqlite3_changes(m_file->Db) == 0)
        return FALSE;
    // Erased first: with equal keys the other order would drop the generation just given.
    m_file->Generations.erase(oldKey);
    m_file->StreamChanged(newKey);
    m_takenCounters.clear();
    return TRUE;
}

unsigned long long CompoundStorage::WriteGeneration(const CString& name) const
{
    if (!IsValidName(name))
        return 0;
    const QString key = StorageFile::Key(name);
    const auto known = m_file->Generations.find(key);
    if (known != m_file->Generations.end())
        return known->second;
    // A stream kept unchanged since the file was opened.
    if (!HasElement(name))
        return 0;
    // The first question gives the stream its number; later calls find it in the map and return
    // the same one until a change.
    m_file->StreamChanged(key);
    return m_file->Generations[key];
}

std::vector<CString> CompoundStorage::EnumElements() const
{
    std::vector<CString> names;
    // Ordering by key puts "apple" before "Banana"; ordering by name would compare bytes and put
    // "Banana" first.
    SqlStatement select(*m_file, "SELECT name FROM streams ORDER BY key");
    if (!select)
        return names;
    while (select.Step() == SQLITE_ROW)
        names.push_back(FromQString(select.ColumnText(0)));
    return names;
}

bool CompoundStorage::LastFailureWasDiskFull() const
{
    return m_file->LastFailureDiskFull;
}

CompoundStorage::TakenCounters CompoundStorage::GetTakenCounters(const std::string& sequence) const
{
    const auto found = m_takenCounters.find(sequence);
    // An unknown sequence gives First 0 and Next 0, an empty range.
    return found == m_takenCounters.end() ? TakenCounters() : found->second;
}

// The range is stored as given: with First 1 and Next 4 the caller vouches that counters 1, 2 and
// 3 are taken. Adding a stream cannot make that untrue.
void CompoundStorage::SetTakenCounters(const std::string& sequence, TakenCounters taken)
{
    m_takenCounters[sequence] = taken;
}
