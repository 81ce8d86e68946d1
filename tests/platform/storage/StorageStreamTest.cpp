/*
 * Checks that a stream behaves like a plain run of bytes although the storage keeps it in
 * one-megabyte chunks of an SQLite file. The first tests write, seek and resize, then compare with
 * buffers in memory, often after releasing the stream and opening it again. The later ones damage
 * the database directly, or let the file system refuse writes, and check what is reported and what
 * survives. Two ways of reading are in play: Read fills bytes never stored with zeros, whereas
 * ReadAll returns nothing unless the stored bytes match the size.
 */
#include "platform/storage/StorageStream.h"

#include "StorageFaults.h"
#include "StorageTestFolder.h"
#include "platform/core/CFile.h"
#include "platform/storage/CompoundStorage.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>

namespace
{

// The whole stream read piece by piece, bytes not stored reading as zeros; the position is kept.
QByteArray ReadThrough(StorageStream& stream)
{
    // Reading moves the position, so it is noted here and set back at the end; the caller can go
    // on with its stream as if nothing had been read.
    const ULONGLONG position = stream.GetPosition();
    QByteArray all(static_cast<qsizetype>(stream.GetSize()), Qt::Uninitialized);
    stream.Seek(0, StorageStream::begin);
    for (qsizetype done = 0; done < all.size();)
    {
        // Pieces of 70000 bytes do not divide a megabyte evenly, so some reads cross a chunk
        // boundary: the fifteenth runs from 980000 to 1050000, over the boundary at 1048576.
        const ULONG read =
            stream.Read(all.data() + done, static_cast<ULONG>(std::min<qsizetype>(all.size() - done, 70000)));
        // A read that gives nothing before the size is reached would repeat forever. The text
        // returned instead makes the caller's comparison fail.
        if (read == 0)
            return QByteArray("short read");
        done += read;
    }
    stream.Seek(static_cast<LONGLONG>(position), StorageStream::begin);
    return all;
}

TEST(StorageStreamTest, StreamsOfZeroBytesAndOfFiftyMegabytesRoundTrip)
{
    StorageTestFolder folder;
    auto storage = CompoundStorage::CreateTemporary();
    ASSERT_NE(storage, nullptr);

    constexpr qsizetype kSize = 50 * 1024 * 1024;
    QByteArray bytes(kSize, Qt::Uninitialized);
    // The low byte of i * 31 repeats every 256 bytes, so the number of the 512-byte piece is mixed
    // in: piece 0 starts with 0, piece 1 with 1. Neighbouring pieces swapped or stored twice would
    // therefore show.
    for (qsizetype i = 0; i < kSize; ++i)
        bytes[i] = static_cast<char>((i * 31) ^ (i >> 9));
    {
        auto empty = storage->CreateStream("empty.jpg");
        ASSERT_NE(empty, nullptr);
        auto big = storage->CreateStream("big.jpg");
        ASSERT_NE(big, nullptr);
        // In 512-byte pieces, as the document's copies are made.
        for (qsizetype offset = 0; offset < kSize; offset += 512)
            ASSERT_TRUE(big->Write(bytes.constData() + offset, 512));
    }
    auto empty = storage->OpenStream("empty.jpg");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetSize(), 0u);
    char byte;
    // Reading at the end of a stream is no error; it returns a count of zero, here at the very
    // first byte.
    EXPECT_EQ(empty->Read(&byte, 1), 0u);

    auto big = storage->OpenStream("big.jpg");
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(big->GetSize(), static_cast<ULONGLONG>(kSize));
    QByteArray read(kSize, Qt::Uninitialized);
    for (qsizetype offset = 0; offset < kSize; offset += 512)
        ASSERT_EQ(big->Read(read.data() + offset, 512), 512u);
    // The pieces above have used up the whole stream, so one more byte must not be found.
    EXPECT_EQ(big->Read(&byte, 1), 0u);
    // Compared inside EXPECT_TRUE, so that a mismatch does not print fifty megabytes of content.
    EXPECT_TRUE(read == bytes);
}

// Follows the position and the size through one sequence of calls; each expected number results
// from the calls before it.
TEST(StorageStreamTest, SeekSizeReadAndWriteFollowStreamRules)
{
    StorageTestFolder folder;
    auto storage = CompoundStorage::CreateTemporary();
    ASSERT_NE(storage, nullptr);
    {
        auto stream = storage->CreateStream("s");
        ASSERT_NE(stream, nullptr);
        ASSERT_TRUE(stream->Write("hello", 5));
        ULONGLONG position = 0;
        // Writing past the end leaves zeros in the gap.
        ASSERT_TRUE(stream->Seek(3, StorageStream::end, &position));
        // Five bytes are stored and the seek goes three past the end, to 8. The one-byte write
        // there makes the size 9 with zeros at 5, 6 and 7.
        EXPECT_EQ(position, 8u);
        ASSERT_TRUE(stream->Write("x", 1));
        EXPECT_EQ(stream->ReadAll(), QByteArray("hello\0\0\0x", 9));

        // A seek to before the start fails and must leave the position at 9, where the write
        // ended; the ReadAll in between has not moved it either.
        EXPECT_FALSE(stream->Seek(-1, StorageStream::begin));
        EXPECT_EQ(stream->GetPosition(), 9u);
        ASSERT_TRUE(stream->Seek(-8, StorageStream::current, &position));
        EXPECT_EQ(position, 1u);
        // Zeroed so that the three bytes read below are followed by a terminator and can be
        // compared as a string.
        char buffer[16] = {};
        EXPECT_EQ(stream->Read(buffer, 3), 3u);
        EXPECT_STREQ(buffer, "ell");

        // SetSize keeps the position; reading beyond the end gives nothing.
        ASSERT_TRUE(stream->SetSize(2));
        // The three-byte read from position 1 ended at 4. Cutting the stream to two bytes leaves
        // the position there, now beyond the end.
        EXPECT_EQ(stream->GetPosition(), 4u);
        EXPECT_EQ(stream->Read(buffer, 3), 0u);
        // Growing again must not bring back the bytes cut off: positions 2 and 3 held "ll" and now
        // have to read as zeros.
        ASSERT_TRUE(stream->SetSize(4));
        ASSERT_TRUE(stream->Seek(0, StorageStream::begin));
        EXPECT_EQ(stream->Read(buffer, 8), 4u);
        EXPECT_EQ(QByteArray(buffer, 4), QByteArray("he\0\0", 4));
        // Bytes the storage does not hold are not made up for a whole read.
        EXPECT_TRUE(stream->ReadAll().isEmpty());
        // Neither a size above the maximum nor an unknown seek origin may be accepted, and the
        // size must still be 4 after both refusals.
        EXPECT_FALSE(stream->SetSize(StorageStream::MaxSize() + 1));
        EXPECT_FALSE(stream->Seek(0, static_cast<StorageStream::SeekOrigin>(7)));
        EXPECT_EQ(stream->GetSize(), 4u);
        EXPECT_TRUE(stream->Commit());
    }
    auto stream = storage->OpenStream("S");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetSize(), 4u);
    char buffer[8] = {};
    EXPECT_EQ(stream->Read(buffer, 8), 4u);
    EXPECT_EQ(QByteArray(buffer, 4), QByteArray("he\0\0", 4));
}

TEST(StorageStreamTest, ALargeSizeTakesNoRoomUntilWritten)
{
    // A size read from a damaged document must not fill the disk or the memory.
    StorageTestFolder folder;
    auto storage = CompoundStorage::CreateTemporary();
    ASSERT_NE(storage, nullptr);
    {
        auto stream = storage->CreateStream("block");
        ASSERT_NE(stream, nullptr);
        // Sets the largest size allowed without writing a byte. The test then works at the last
        // position, where reading, writing and the limit meet.
        ASSERT_TRUE(stream->SetSize(StorageStream::MaxSize()));
        ASSERT_TRUE(stream->Seek(-1, StorageStream::end));
        char byte = 'x';
        // Four bytes are asked for but one is left before the end, so Read may store just one;
        // that is why a single char is enough as the target.
        EXPECT_EQ(stream->Read(&byte, 4), 1u);
        EXPECT_EQ(byte, 0);
        ASSERT_TRUE(stream->Seek(-1, StorageStream::end));
        ASSERT_TRUE(stream->Write("z", 1));
        // The write before this one ended exactly at the maximum size, so a further byte has no
        // room. It must fail without changing the size.
        EXPECT_FALSE(stream->Write("z", 1));
        EXPECT_EQ(stream->GetSize(), StorageStream::MaxSize());
    }
    // Measured after the stream is released. The file has to stay small although the stream claims
    // its full size, as a single byte of it was written.
    EXPECT_LT(QFileInfo(ToQString(storage->GetPath())).size(), 8 * 1024 * 1024);
    auto stream = storage->OpenStream("block");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetSize(), StorageStream::MaxSize());
    ASSERT_TRUE(stream->Seek(-1, StorageStream::end));
    char byte = 0;
    EXPECT_EQ(stream->Read(&byte, 1), 1u);
    EXPECT_EQ(byte, 'z');
}

// Applies the same steps to a stream and to a byte array and compares them after each one. The
// sizes are chosen around multiples of a megabyte, where chunks begin and end.
TEST(StorageStreamTest, ChangesAcrossChunkBoundariesMatchAPlainBuffer)
{
    StorageTestFolder folder;
    auto storage = CompoundStorage::CreateTemporary();
    ASSERT_NE(storage, nullptr);
    constexpr qsizetype kMiB = 1024 * 1024;
    struct Step
    {
        enum
        {
            Write,
            SetSize
        } kind;
        qsizetype at;   // position of a write, or the new size
        qsizetype size; // bytes written
    };
    // The first write fills three chunks and 17 bytes of a fourth; the second puts three bytes on
    // each side of the first boundary. Later steps cut a chunk in half, grow it again, write far
    // past the end, cut exactly at a boundary, and empty the stream before writing beyond a gap.
    const Step steps[] = {
        {Step::Write, 0, 3 * kMiB + 17},
        {Step::Write, kMiB - 3, 6},
        {Step::SetSize, kMiB + kMiB / 2, 0},
        {Step::SetSize, 3 * kMiB, 0},
        {Step::Write, 2 * kMiB + 5, 10},
        {Step::Write, 5 * kMiB - 1, 2},
        {Step::SetSize, kMiB, 0},
        {Step::Write, 0, kMiB},
        {Step::SetSize, 0, 0},
        {Step::Write, 2 * kMiB, kMiB + 1},
    };
    QByteArray model;
    int salt = 0;
    auto stream = storage->CreateStream("model");
    ASSERT_NE(stream, nullptr);
    for (const Step& step : steps)
    {
        // Counts the steps from 1 and also shifts the byte pattern, so bytes left over from an
        // earlier write do not pass for new ones.
        ++salt;
        if (step.kind == Step::Write)
        {
            QByteArray bytes(step.size, Qt::Uninitialized);
            for (qsizetype i = 0; i < step.size; ++i)
                bytes[i] = static_cast<char>(i * 7 + salt);
            // A write past the end leaves zeros in the gap, so the model is first filled up with
            // zeros to the end of the write and then overwritten.
            if (model.size() < step.at + step.size)
                model.append(QByteArray(step.at + step.size - model.size(), '\0'));
            model.replace(step.at, step.size, bytes);
            ASSERT_TRUE(stream->Seek(step.at, StorageStream::begin));
            ASSERT_TRUE(stream->Write(bytes.constData(), static_cast<ULONG>(step.size)));
        }
        else
        {
            model.resize(step.at, '\0');
            ASSERT_TRUE(stream->SetSize(static_cast<ULONGLONG>(step.at)));
        }
        ASSERT_EQ(stream->GetSize(), static_cast<ULONGLONG>(model.size())) << salt;
        ASSERT_TRUE(ReadThrough(*stream) == model) << "after step " << salt;
        // Reopens after steps 3, 6 and 9. In the other rounds the same stream object goes on, so
        // both what it holds in memory and what reached the file are tested.
        if (salt % 3 == 0)
        {
            // Released and opened again: the file holds the same bytes.
            stream.reset();
            stream = storage->OpenStream("model");
            ASSERT_NE(stream, nullptr);
            ASSERT_TRUE(ReadThrough(*stream) == model) << "reopened after step " << salt;
        }
    }
}

// A stream's row whose size does not match the bytes its chunks hold is a damaged storage: a whole read
// gives nothing and allocates nothing for the size the row claims.
TEST(StorageStreamTest, ReadAllRefusesASizeTheChunksDoNotHold)
{
    StorageTestFolder folder;
    const CString path = FromQString(folder.Path()) + "/album.stg";
    // Two full chunks and 500 bytes of a third, so that a chunk can be missing from the middle.
    const QByteArray big(2 * 1024 * 1024 + 500, 'b');
    {
        auto storage = CompoundStorage::Create(path);
        ASSERT_NE(storage, nullptr);
        for (const char* name : {"claims4g", "claimsless", "gap", "intact"})
        {
            auto stream = storage->CreateStream(name);
            ASSERT_NE(stream, nullptr);
            const QByteArray& bytes = std::string(name) == "claims4g" || std::string(name) == "claimsless"
                                          ? QByteArray("abc")
                                          : big;
            ASSERT_TRUE(stream->Write(bytes.constData(), ULONG(bytes.size())));
        }
    }
    {
        // The damage, made directly in the file.
        sqlite3* db = nullptr;
        // The block above has released the storage, which would otherwise still hold the file
        // against this second connection.
        ASSERT_EQ(sqlite3_open(CFile::LocalPath(path).c_str(), &db), SQLITE_OK);
        // Rows are found by the upper-case form of the name. The first two statements make the
        // size larger and smaller than the three bytes stored; the third removes the middle chunk
        // and leaves the size as it was.
        for (const char* sql : {"UPDATE streams SET size = 4294967295 WHERE key = 'CLAIMS4G'",
                                "UPDATE streams SET size = 2 WHERE key = 'CLAIMSLESS'",
                                "DELETE FROM chunks WHERE idx = 1 AND stream = (SELECT id FROM streams WHERE "
                                "key = 'GAP')"})
            ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    }
    auto storage = CompoundStorage::Open(path);
    ASSERT_NE(storage, nullptr);
    const struct
    {
        const char* name;
        ULONGLONG size;
        QByteArray all;
    } cases[] = {
        {"claims4g", 4294967295ull, QByteArray()},
        {"claimsless", 2, QByteArray()},
        {"gap", ULONGLONG(big.size()), QByteArray()},
        {"intact", ULONGLONG(big.size()), big},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto stream = storage->OpenStream(c.name);
        ASSERT_NE(stream, nullptr);
        // The damaged streams still open and report the size from their row, which also shows that
        // the changed sizes reached the file.
        EXPECT_EQ(stream->GetSize(), c.size);
        // Claiming too little is refused like claiming too much: with three bytes stored and a
        // size of 2, ReadAll returns nothing rather than the first two.
        EXPECT_TRUE(stream->ReadAll() == c.all);
        EXPECT_EQ(stream->GetPosition(), 0u);
    }
}
// Pseudo-random bytes, which no page of the file holds by chance.
QByteArray Noise(qsizetype size, unsigned seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // Unsigned arithmetic wraps around by definition, so a seed gives the same bytes on each run,
    // and different seeds keep the test's contents apart.
    unsigned state = seed * 2654435761u + 1;
    for (char& byte : bytes)
    {
        state = state * 1664525u + 1013904223u;
        // The high byte is taken because the low bits of such a generator repeat after very few
        // steps.
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// A write that the file system refuses (an I/O error from a failing disk, a file that may grow no further)
// fails the change that needed it; once the fault is over, the storage holds what it held before the
// failed change (or, where the fault was over before the stream was released, the change as written)
// and takes and returns new streams as before.
TEST(StorageStreamTest, AWriteTheFileRefusesFailsAndLeavesTheStorageUsable)
{
    StorageTestFolder folder;
    // Has to come before the storages are made: the refusing layer reaches only files opened after
    // it became the default.
    RefusedWrites::Install();
    enum Fault
    {
        RefusedUntilOver,
        RefusedOnce,
        FileMayNotGrow,
    };
    enum Change
    {
        NewStream,
        BytesInsideAStoredChunk,
    };
    const struct
    {
        const char* what;
        Fault fault;
        // How many writes succeed before the refusals start, so that a change can break off in the
        // middle; the file size limit does not use it.
        int letThrough;
        Change change;
        // Whether kept.jpg holds the patched bytes once the fault is over. For the new-stream
        // cases it is false, as they never touch kept.jpg.
        bool changeStaysAfterTheFault;
    } cases[] = {
        {"new stream, every write refused", RefusedUntilOver, 0, NewStream, false},
        {"new stream, writes refused part-way", RefusedUntilOver, 3, NewStream, false},
        {"new stream, one write refused part-way", RefusedOnce, 3, NewStream, false},
        {"new stream, the file may grow no further", FileMayNotGrow, 0, NewStream, false},
        {"bytes in a chunk, every write refused", RefusedUntilOver, 0, BytesInsideAStoredChunk, false},
        {"bytes in a chunk, writes refused part-way", RefusedUntilOver, 3, BytesInsideAStoredChunk, false},
        // The stream stores its change again when it is released, the fault being over by then.
        {"bytes in a chunk, one write refused part-way", RefusedOnce, 3, BytesInsideAStoredChunk, true},
    };
    // Several of the storage's one-megabyte pieces each.
    const QByteArray kept = Noise(3 * 1024 * 1024 + 17, 1);
    const QByteArray added = Noise(3 * 1024 * 1024 + 5, 2);
    const QByteArray patch = Noise(1000, 3);
    QByteArray changed = kept;
    // The expected content if the patch survives: bytes 100 to 1099 replaced, which lie well
    // inside the first chunk.
    changed.replace(100, patch.size(), patch);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto storage = CompoundStorage::CreateTemporary();
        ASSERT_NE(storage, nullptr);
        {
            auto stream = storage->CreateStream("kept.jpg");
            ASSERT_NE(stream, nullptr);
            ASSERT_TRUE(stream->Write(kept.constData(), ULONG(kept.size())));
        }
        const QString file = ToQString(storage->GetPath());
        {
            // Locals are destroyed in reverse order, so the faults declared above the stream stay
            // in force until it is gone. Declared below it, they would end first, and the storing
            // done on release would succeed.
            std::unique_ptr<RefusedWrites> refused;
            std::unique_ptr<FileSizeLimit> limit;
            // The limit leaves 300000 bytes of growth while the new stream needs over three
            // million, so the write can begin but not finish.
            if (c.fault == FileMayNotGrow)
                limit = std::make_unique<FileSizeLimit>(static_cast<rlim_t>(FileSize(file) + 300000));
            else
            {
                refused =
                    std::make_unique<RefusedWrites>(file, c.letThrough, c.fault == RefusedOnce ? 1 : -1);
                // Confirms that the storage file was opened through the refusing layer; otherwise
                // the refusals would never reach it.
                ASSERT_TRUE(refused->Watched());
            }
            std::unique_ptr<StorageStream> stream;
            bool failed = false;
            if (c.change == NewStream)
            {
                // The failure may show at creation, in Write or as late as Commit, and any of them
                // counts. The first one ends the chain, so a null stream is not used.
                stream = storage->CreateStream("added.jpg");
                failed =
                    !stream || !stream->Write(added.constData(), ULONG(added.size())) || !stream->Commit();
            }
            else
            {
                stream = storage->OpenStream("kept.jpg");
                ASSERT_NE(stream, nullptr);
                ASSERT_TRUE(stream->Seek(100, StorageStream::begin));
                failed = !stream->Write(patch.constData(), ULONG(patch.size())) || !stream->Commit();
            }
            EXPECT_TRUE(failed) << "the failed change is reported";
            if (refused)
            {
                // Ties the failure to the injected fault; the file size limit keeps no such count.
                EXPECT_GT(refused->Refused(), 0);
            }
            // The stream is released before the fault goes, storing its change again.
        }

        auto stream = storage->OpenStream("kept.jpg");
        ASSERT_NE(stream, nullptr);
        // With a single refusal, the release of the stream had already stored the patch again, so
        // the changed bytes are expected. In the other cases the old content must be complete.
        EXPECT_TRUE(stream->ReadAll() == (c.changeStaysAfterTheFault ? changed : kept));
        stream.reset();
        // Whatever the failed new stream holds, the storage takes it and a further one.
        for (const char* name : {"added.jpg", "later.jpg"})
        {
            // Creating added.jpg again replaces whatever the failed attempt left under that name,
            // while later.jpg is new to the storage.
            auto again = storage->CreateStream(name);
            ASSERT_NE(again, nullptr) << name;
            ASSERT_TRUE(again->Write(added.constData(), ULONG(added.size()))) << name;
            EXPECT_TRUE(again->Commit()) << name;
        }
        const std::vector<CString> names{"added.jpg", "kept.jpg", "later.jpg"};
        // Exactly these three names may remain, so the failed change has neither lost kept.jpg nor
        // left a stray stream behind.
        EXPECT_EQ(storage->EnumElements(), names);
        for (const char* name : {"added.jpg", "later.jpg"})
            EXPECT_TRUE(storage->OpenStream(name)->ReadAll() == added) << name;
    }
}
} // namespace
