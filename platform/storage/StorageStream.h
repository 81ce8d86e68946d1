#pragma once
// One stream of a compound storage. Bytes go through a one-chunk buffer to the storage file, so small
// reads and writes are cheap and a stream of any size never needs to fit in memory. Changes reach the
// file when the buffer moves to another chunk, on Commit and when the stream is released.

#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

#include <QByteArray>

#include <memory>

struct StorageFile;

class StorageStream
{
public:
    enum SeekOrigin
    {
        begin = 0,
        current = 1,
        end = 2
    };

    // Commits unsaved changes and releases the stream.
    ~StorageStream();
    StorageStream(const StorageStream&) = delete;
    StorageStream& operator=(const StorageStream&) = delete;

    CString GetName() const { return m_name; }

    // Reads up to count bytes from the position; returns the number read (0 at or past the end, fewer
    // when the storage file fails).
    ULONG Read(void* buffer, ULONG count);
    // Writes at the position, growing the stream; a gap left past the old end reads as zeros. FALSE when
    // the stream would grow beyond MaxSize (nothing is written then) or the storage file fails.
    BOOL Write(const void* data, ULONG count);
    // Moves the position; FALSE (position unchanged) before the start or for an unknown origin.
    BOOL Seek(LONGLONG offset, SeekOrigin origin, ULONGLONG* newPosition = nullptr);
    ULONGLONG GetPosition() const { return m_position; }
    ULONGLONG GetSize() const { return m_size; }
    // Sets the size; new bytes read as zeros and take no room until written; the position stays.
    // FALSE above MaxSize or when the storage file fails.
    BOOL SetSize(ULONGLONG size);
    // The whole content, the position unchanged. Empty when the storage does not hold exactly the
    // stream's size in bytes (a damaged storage, or a size set beyond what was written) or when it cannot
    // be held in memory.
    QByteArray ReadAll();
    // Writes pending changes to the storage file; FALSE when that fails.
    BOOL Commit();

    // The largest stream: sizes travel as 32-bit counts in documents.
    static ULONGLONG MaxSize() { return 0xFFFFFFFFull; }

private:
    friend class CompoundStorage;
    StorageStream(std::shared_ptr<StorageFile> file, long long id, CString name, ULONGLONG size);
    // Makes chunk index the buffered one, storing a changed buffer first.
    bool LoadChunk(long long index);
    bool StoreChunk();
    // Reads or writes the buffered chunk's row through incremental blob access.
    bool TransferChunk(bool write);

    std::shared_ptr<StorageFile> m_file;
    long long m_id;
    CString m_name;
    ULONGLONG m_size;
    ULONGLONG m_position = 0;
    bool m_sizeChanged = false;
    // The buffered chunk: its stored bytes (beyond them, up to the size, zeros).
    QByteArray m_chunk;
    long long m_chunkIndex = -1;
    bool m_chunkChanged = false;
    // The row that holds the buffered chunk (0 when none) and its stored length.
    long long m_chunkRowId = 0;
    long long m_chunkStoredLength = -1;
};
