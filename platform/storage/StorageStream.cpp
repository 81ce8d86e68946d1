/*
 * Splits the stream position into a chunk index and an offset, then works on the one chunk held in
 * m_chunk. Read, Write and SetSize bring a chunk in with LoadChunk, which first has StoreChunk
 * save a changed buffer; TransferChunk moves the bytes between the buffer and the row named by
 * m_chunkRowId. An m_chunkIndex of -1 means that no chunk is buffered. A new size stays in m_size
 * until Commit writes it to the stream's row, after the buffered chunk.
 */
#include "StorageStream.h"

#include "StorageFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace
{

constexpr long long kChunk = StorageFile::kChunkSize;

} // namespace

StorageStream::StorageStream(std::shared_ptr<StorageFile> file, long long id, CString name, ULONGLONG size)
    : m_file(std::move(file)), m_id(id), m_name(std::move(name)), m_size(size)
{
    // Room for a full chunk is taken once, so later resizes up to kChunk need no new allocation.
    m_chunk.reserve(kChunk);
}

StorageStream::~StorageStream()
{
    // A destructor cannot report a failure, so a caller that must know whether the last changes
    // were stored calls Commit itself beforehand.
    Commit();
    m_file->OpenKeys.erase(StorageFile::Key(m_name));
}

// Moves exactly m_chunk.size() bytes, so the caller first sets m_chunkRowId and makes the buffer
// match the row's blob: incremental access can overwrite a blob but not lengthen or shorten it.
bool StorageStream::TransferChunk(bool write)
{
    // Incremental blob access moves the bytes straight between the buffer and the database pages,
    // without building a whole row in memory first.
    sqlite3_blob* blob = nullptr;
    const int opened =
        sqlite3_blob_open(m_file->Db, "main", "chunks", "data", m_chunkRowId, write ? 1 : 0, &blob);
    if (opened != SQLITE_OK)
    {
        m_file->NoteFailure(opened);
        // Closing a null handle does nothing, so this is harmless when the open produced none.
        sqlite3_blob_close(blob);
        return false;
    }
    const int length = static_cast<int>(m_chunk.size());
    const int transferred = write ? sqlite3_blob_write(blob, m_chunk.constData(), length, 0)
                                  : sqlite3_blob_read(blob, m_chunk.data(), length, 0);
    // Outside a transaction of the caller's, closing the handle commits the write: a commit the file
    // refuses rolls the write back, and the chunk is not stored.
    const int closed = sqlite3_blob_close(blob);
    // The first error counts: a failed transfer is reported ahead of whatever the close returned.
    const int result = transferred != SQLITE_OK ? transferred : closed;
    if (result != SQLITE_OK)
        m_file->NoteFailure(result);
    return result == SQLITE_OK;
}

// Saves the buffer in one of two ways: over the existing row when the length is the same, or as a
// new row when there is none or the length differs. On failure m_chunkChanged stays set, so the
// next call tries again.
bool StorageStream::StoreChunk()
{
    if (!m_chunkChanged)
        return true;
    if (m_chunkRowId != 0 && m_chunkStoredLength == m_chunk.size())
    {
        if (!TransferChunk(true))
            return false;
        m_chunkChanged = false;
        return true;
    }
    // A new row: its zero-filled space and its bytes in one transaction, so that each page is written
    // once and pages new to the file need no journal.
    SqlStatement& insertChunk =
        m_file->Prepared("INSERT OR REPLACE INTO chunks(stream, idx, data) VALUES(?1, ?2, zeroblob(?3))");
    if (!insertChunk || !m_file->Exec("BEGIN"))
        return false;
    insertChunk.BindInt(1, m_id);
    insertChunk.BindInt(2, m_chunkIndex);
    insertChunk.BindInt(3, m_chunk.size());
    bool done = insertChunk.Step() == SQLITE_DONE;
    insertChunk.Reset();
    // Must be read before another insert on this connection. After a failed insert the value means
    // nothing, but then done is false and the old row id comes back below.
    const long long rowId = sqlite3_last_insert_rowid(m_file->Db);
    const long long previousRowId = m_chunkRowId;
    m_chunkRowId = rowId;
    // The order matters: the transfer needs the new m_chunkRowId, and the commit runs only when
    // the bytes are in place.
    done = done && (m_chunk.isEmpty() || TransferChunk(true)) && m_file->Exec("COMMIT");
    if (!done)
    {
        m_file->RollBack();
        // The rollback brings the earlier row back, so its id is valid again.
        m_chunkRowId = previousRowId;
        return false;
    }
    m_chunkStoredLength = m_chunk.size();
    m_chunkChanged = false;
    return true;
}

bool StorageStream::LoadChunk(long long index)
{
    // The buffer may hold changes not yet in the file, so it is used as it is and not read again.
    if (index == m_chunkIndex)
        return true;
    if (!StoreChunk())
        return false;
    SqlStatement& findChunk =
        m_file->Prepared("SELECT id, length(data) FROM chunks WHERE stream = ?1 AND idx = ?2");
    if (!findChunk)
        return false;
    findChunk.BindInt(1, m_id);
    findChunk.BindInt(2, index);
    const int result = findChunk.Step();
    const long long rowId = result == SQLITE_ROW ? findChunk.ColumnInt(0) : 0;
    // The limit keeps an overlong row from growing the buffer past one chunk.
    const long long length = result == SQLITE_ROW ? std::min(findChunk.ColumnInt(1), kChunk) : 0;
    findChunk.Reset();
    // No chunk counts as buffered until the load has succeeded; otherwise a failed read would
    // leave half-filled bytes that a later call takes for the chunk.
    m_chunkIndex = -1;
    m_chunkRowId = rowId;
    m_chunkStoredLength = rowId ? length : -1;
    m_chunk.resize(length);
    // SQLITE_DONE means that the chunk has no row. That is no error: the buffer is left empty and
    // its bytes read as zeros.
    if ((result != SQLITE_ROW && result != SQLITE_DONE) || (length > 0 && !TransferChunk(false)))
    {
        m_chunkRowId = 0;
        return false;
    }
    m_chunkIndex = index;
    return true;
}

ULONG StorageStream::Read(void* buffer, ULONG count)
{
    // This test also keeps the unsigned subtraction below from wrapping when the position lies
    // past the end.
    if (m_position >= m_size)
        return 0;
    const ULONGLONG wanted = std::min<ULONGLONG>(count, m_size - m_position);
    char* out = static_cast<char*>(buffer);
    ULONGLONG done = 0;
    while (done < wanted)
    {
        const long long index = static_cast<long long>(m_position / kChunk);
        const long long offset = static_cast<long long>(m_position % kChunk);
        // Stops at the chunk's end. Reading 1,000,000 bytes at position 1,500,000 starts in chunk
        // 1 at offset 451,424, takes 597,152 bytes there and the other 402,848 from chunk 2.
        const long long take = std::min<long long>(static_cast<long long>(wanted - done), kChunk - offset);
        if (!LoadChunk(index))
            break;
        // With 100 bytes buffered, offset 40 and take 200, 60 bytes are copied and 140 zeroed. An
        // offset past the buffered bytes gives a negative difference, which becomes 0.
        const long long stored = std::clamp<long long>(m_chunk.size() - offset, 0, take);
        std::memcpy(out + done, m_chunk.constData() + offset, static_cast<size_t>(stored));
        std::memset(out + done + stored, 0, static_cast<size_t>(take - stored));
        done += static_cast<ULONGLONG>(take);
        m_position += static_cast<ULONGLONG>(take);
    }
    return static_cast<ULONG>(done);
}

BOOL StorageStream::Write(const void* data, ULONG count)
{
    m_file->LastFailureDiskFull = false;
    // The generation changes before anything is checked, so even a refused write counts as a
    // change.
    m_file->StreamChanged(StorageFile::Key(m_name));
    if (m_position + count > MaxSize())
        return FALSE;
    const char* in = static_cast<const char*>(data);
    ULONGLONG done = 0;
    BOOL ok = TRUE;
    while (done < count)
    {
        const long long index = static_cast<long long>(m_position / kChunk);
        const long long offset = static_cast<long long>(m_position % kChunk);
        const long long take = std::min<long long>(static_cast<long long>(count - done), kChunk - offset);
        if (offset == 0 && take == kChunk)
        {
            // A whole chunk replaces what was there without reading it first.
            if (index != m_chunkIndex)
            {
                // The old buffer must be saved before it is given to another chunk, or its pending
                // bytes would be lost.
                if (!StoreChunk())
                {
                    ok = FALSE;
                    break;
                }
                m_chunkIndex = index;
                m_chunkRowId = 0; // stored anew, replacing a row the chunk may have
            }
            m_chunk.resize(kChunk);
        }
        else if (!LoadChunk(index))
        {
            ok = FALSE;
            break;
        }
        if (m_chunk.size() < offset + take)
        {
            const long long old = m_chunk.size();
            m_chunk.resize(offset + take);
            // Resizing leaves new bytes undefined. Only the gap needs zeros, as the copy fills the
            // rest: writing 50 bytes at offset 300 into a 100-byte chunk zeroes bytes 100 to 299.
            if (offset > old)
                std::memset(m_chunk.data() + old, 0, static_cast<size_t>(offset - old));
        }
        std::memcpy(m_chunk.data() + offset, in + done, static_cast<size_t>(take));
        m_chunkChanged = true;
        done += static_cast<ULONGLONG>(take);
        m_position += static_cast<ULONGLONG>(take);
    }
    // Runs after a failure too, so the chunks already taken in count towards the size. A write
    // inside the stream leaves the size alone.
    if (m_position > m_size)
    {
        m_size = m_position;
        m_sizeChanged = true;
    }
    return ok;
}

BOOL StorageStream::Seek(LONGLONG offset, SeekOrigin origin, ULONGLONG* newPosition)
{
    LONGLONG base = 0;
    if (origin == current)
        base = static_cast<LONGLONG>(m_position);
    else if (origin == end)
        base = static_cast<LONGLONG>(m_size);
    else if (origin != begin)
        return FALSE;
    const LONGLONG target = base + offset;
    // Only a position before the start is refused. One past the end is allowed: Read then returns
    // 0, and Write fills the gap.
    if (target < 0)
        return FALSE;
    m_position = static_cast<ULONGLONG>(target);
    if (newPosition)
        *newPosition = m_position;
    return TRUE;
}

BOOL StorageStream::SetSize(ULONGLONG size)
{
    m_file->LastFailureDiskFull = false;
    m_file->StreamChanged(StorageFile::Key(m_name));
    if (size > MaxSize())
        return FALSE;
    if (size < m_size)
    {
        // The chunk holding the last kept byte: 1,048,576 bytes end in chunk 0, 1,048,577 in chunk
        // 1. For size 0 the value -1 makes the DELETE below match all of the stream's chunks.
        const long long lastIndex = size == 0 ? -1 : static_cast<long long>((size - 1) / kChunk);
        if (m_chunkIndex > lastIndex)
        {
            // The buffered chunk lies wholly past the new end, so its changes are dropped; storing
            // them would only write a row that is deleted next.
            m_chunkIndex = -1;
            m_chunkRowId = 0;
            m_chunkChanged = false;
        }
        if (!StoreChunk())
            return FALSE;
        SqlStatement remove(*m_file, "DELETE FROM chunks WHERE stream = ?1 AND idx > ?2");
        if (!remove)
            return FALSE;
        remove.BindInt(1, m_id);
        remove.BindInt(2, lastIndex);
        if (remove.Step() != SQLITE_DONE)
            return FALSE;
        if (lastIndex >= 0)
        {
            // Bytes past the new end are cut from the last chunk, or they would reappear instead
            // of zeros if the stream grew again. For 1,048,577 bytes, keep is 1.
            const long long keep = static_cast<long long>(size) - lastIndex * kChunk;
            if (!LoadChunk(lastIndex))
                return FALSE;
            if (m_chunk.size() > keep)
            {
                m_chunk.resize(keep);
                m_chunkChanged = true;
            }
        }
    }
    m_size = size;
    m_sizeChanged = true;
    return TRUE;
}

QByteArray StorageStream::ReadAll()
{
    // The size comes from the stream's row and is never trusted for an allocation on its own: the chunks
    // must hold exactly that many bytes (each one full but the last, none missing), else the storage is
    // damaged and nothing is read.
    if (!StoreChunk())
        return QByteArray();
    SqlStatement chunks(*m_file, "SELECT idx, length(data) FROM chunks WHERE stream = ?1 ORDER BY idx");
    if (!chunks)
        return QByteArray();
    chunks.BindInt(1, m_id);
    long long expectedIndex = 0;
    long long stored = 0;
    bool lastWasShort = false;
    int result = SQLITE_ROW;
    while ((result = chunks.Step()) == SQLITE_ROW)
    {
        const long long length = chunks.ColumnInt(1);
        if (chunks.ColumnInt(0) != expectedIndex || lastWasShort || length < 0 || length > kChunk)
            return QByteArray();
        // Earlier chunks are known to be full here, so the total follows from the index: a full
        // chunk and one of 500 bytes give 1,049,076.
        stored = expectedIndex * kChunk + length;
        lastWasShort = length < kChunk;
        ++expectedIndex;
    }
    if (result != SQLITE_DONE || static_cast<ULONGLONG>(stored) != m_size)
        return QByteArray();

    QByteArray all;
    try
    {
        all = QByteArray(static_cast<qsizetype>(m_size), Qt::Uninitialized);
    }
    catch (const std::bad_alloc&)
    {
        return QByteArray();
    }
    // Read works from m_position and moves it, so the caller's position is put back whether or not
    // the read succeeds.
    const ULONGLONG position = m_position;
    m_position = 0;
    const ULONG read = Read(all.data(), static_cast<ULONG>(m_size));
    m_position = position;
    if (read != m_size)
        return QByteArray();
    return all;
}

// The chunk goes first, so the size row is not updated when the bytes could not be stored.
// m_sizeChanged is cleared only after the update succeeds, which lets a later call retry.
BOOL StorageStream::Commit()
{
    if (!StoreChunk())
        return FALSE;
    if (!m_sizeChanged)
        return TRUE;
    SqlStatement& update = m_file->Prepared("UPDATE streams SET size = ?1 WHERE id = ?2");
    if (!update)
        return FALSE;
    update.BindInt(1, static_cast<long long>(m_size));
    update.BindInt(2, m_id);
    const bool updated = update.Step() == SQLITE_DONE;
    update.Reset();
    if (!updated)
        return FALSE;
    m_sizeChanged = false;
    return TRUE;
}
