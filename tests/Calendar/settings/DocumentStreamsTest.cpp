// Stream names, data blocks and the temporary-file list of the document storage.

#include "Calendar/settings/DocumentStreams.h"
#include "ArchiveBytes.h"
#include "Calendar/settings/CEnvParam.h"
#include "TestFiles.h"
#include "platform/core/CFile.h"
#include "platform/storage/CompoundStorage.h"
#include "platform/storage/StorageStream.h"
#include "platform/system/RecordingMessageBox.h"
#include "tests/platform/storage/StorageFaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// A missing stream and an empty one both come back as an empty vector, so a test that must tell
// them apart also asks StreamExists.
std::vector<std::uint8_t> StreamBytes(CompoundStorage& storage, const CString& name)
{
    std::unique_ptr<StorageStream> stream = storage.OpenStream(name);
    if (!stream)
        return {};
    const QByteArray data = stream->ReadAll();
    return {data.begin(), data.end()};
}

// The stream is released when the helper returns, which the tests rely on: a stream of the same
// name that is still open makes ReadArchiveToStream fail. The ASSERT only leaves this helper, so
// the calling test carries on after a failed creation.
void PutStream(CompoundStorage& storage, const CString& name, const std::vector<std::uint8_t>& bytes)
{
    std::unique_ptr<StorageStream> stream = storage.CreateStream(name);
    ASSERT_TRUE(stream);
    stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()));
}

// Runs the writer against a storing archive over memory and returns exactly the bytes it produced,
// so writers can be compared with hand-built blocks.
std::vector<std::uint8_t> Stored(const std::function<void(CArchive&)>& writer)
{
    CMemFile memory;
    CArchive ar(&memory, CArchive::store);
    writer(ar);
    // The archive buffers its output; closing it flushes the rest into the memory file before the
    // bytes are taken.
    ar.Close();
    return memory.Bytes();
}

TEST(DocumentStreamsTest, MakeUniqueStreamName)
{
    struct Case
    {
        std::vector<const char*> existing;
        const char* name;
        const char* expected;
    };
    // When a name is taken, the digits before its first dot act as a counter that is raised until
    // a candidate is free; without digits there it starts at 0. With x09.png and x10.png taken,
    // x09.png becomes x11.png. The counter's own value is tried too, which is why x5 gives "x5.":
    // the added dot already makes it differ from the stored x5.
    const Case cases[] = {
        {{}, "131225104530.jpg", "131225104530.jpg"},
        {{}, "photo", "photo"},
        {{"131225104530.jpg"}, "131225104530.jpg", "131225104531.jpg"},
        {{"photo.jpg"}, "photo.jpg", "photo0.jpg"},
        {{"photo.jpg", "photo0.jpg"}, "photo.jpg", "photo1.jpg"},
        {{"a7.b.c"}, "a7.b.c", "a8.b.c"},
        {{"x09.png", "x10.png"}, "x09.png", "x11.png"},
        // Only the last six digits count; a full counter grows a seventh digit.
        {{"123456789012.jpg"}, "123456789012.jpg", "123456789013.jpg"},
        {{"123456999999.jpg"}, "123456999999.jpg", "1234561000000.jpg"},
        {{"ab999999.jpg"}, "ab999999.jpg", "ab1000000.jpg"},
        // Without a dot every candidate ends in one.
        {{"photo"}, "photo", "photo0."},
        {{"x5"}, "x5", "x5."},
        // Names differ only when they differ in more than case.
        {{"PHOTO.JPG"}, "photo.jpg", "photo0.jpg"},
        {{"Photo.jpg", "PHOTO0.JPG"}, "photo.jpg", "photo1.jpg"},
    };
    for (const Case& c : cases)
    {
        // Each case gets a fresh storage, so names from an earlier row cannot push a counter
        // further than expected.
        std::unique_ptr<CompoundStorage> storage = CompoundStorage::CreateTemporary();
        ASSERT_TRUE(storage);
        for (const char* name : c.existing)
            PutStream(*storage, name, {1});
        EXPECT_EQ(MakeUniqueStreamName(storage.get(), c.name), c.expected) << c.name;
    }
    // With no storage nothing can be taken, so the name comes back unchanged.
    EXPECT_EQ(MakeUniqueStreamName(nullptr, "a.jpg"), "a.jpg");
}

// Names asked for one after another, each created before the next is asked for, as a document's
// pictures are read: each is the first free candidate, also after a name below has become free again and
// after a name ahead was taken by other means.
TEST(DocumentStreamsTest, MakeUniqueStreamNameOneAfterAnother)
{
    std::unique_ptr<CompoundStorage> storage = CompoundStorage::CreateTemporary();
    ASSERT_TRUE(storage);
    // MakeUniqueStreamName only proposes a name and reserves nothing; creating the stream here is
    // what makes the next call move on.
    const auto take = [&](const CString& name)
    {
        const CString unique = MakeUniqueStreamName(storage.get(), name);
        PutStream(*storage, unique, {1});
        return unique;
    };
    std::vector<CString> names;
    for (int i = 0; i < 5; ++i)
        names.push_back(take("photo.jpg"));
    EXPECT_EQ(names,
              (std::vector<CString>{"photo.jpg", "photo0.jpg", "photo1.jpg", "photo2.jpg", "photo3.jpg"}));
    // A name of the same sequence with its own counter.
    EXPECT_EQ(take("photo2.jpg"), "photo4.jpg");
    // The lookup ignores case, so photo.jpg to photo4.jpg all count as taken, but the result keeps
    // the spelling that was asked for.
    EXPECT_EQ(take("PHOTO.JPG"), "PHOTO5.JPG");
    // Puts a taken name ahead of the sequence: the next request gets 6, and the one after must
    // step over 7 to 8.
    PutStream(*storage, "photo7.jpg", {1});
    EXPECT_EQ(take("photo.jpg"), "photo6.jpg");
    EXPECT_EQ(take("photo.jpg"), "photo8.jpg");
    // A name that was not created after it was handed out is handed out again.
    EXPECT_EQ(MakeUniqueStreamName(storage.get(), "photo.jpg"), "photo9.jpg");
    EXPECT_EQ(MakeUniqueStreamName(storage.get(), "photo.jpg"), "photo9.jpg");
    // Removed and renamed names are free again.
    ASSERT_TRUE(storage->DestroyElement("photo1.jpg"));
    // The search has to return to a gap below the highest number in use, so a remembered starting
    // point may not outlive a removal or a rename.
    EXPECT_EQ(take("photo.jpg"), "photo1.jpg");
    ASSERT_TRUE(storage->RenameElement("photo2.jpg", "other.jpg"));
    EXPECT_EQ(take("photo.jpg"), "photo2.jpg");
    // Both gaps are filled again, so the sequence resumes at 9, which was proposed earlier but
    // never created.
    EXPECT_EQ(take("photo.jpg"), "photo9.jpg");
}

TEST(DocumentStreamsTest, StreamExistsIgnoresCase)
{
    std::unique_ptr<CompoundStorage> storage = CompoundStorage::CreateTemporary();
    // The stream is empty on purpose: existence depends on the name, not on the content.
    PutStream(*storage, "Texture_Resource7", {});
    EXPECT_TRUE(StreamExists(storage.get(), "texture_resource7"));
    EXPECT_FALSE(StreamExists(storage.get(), "texture_resource8"));
    EXPECT_FALSE(StreamExists(nullptr, "texture_resource7"));
}

TEST(DocumentStreamsTest, DataBlocksRoundTrip)
{
    std::unique_ptr<CompoundStorage> storage = CompoundStorage::CreateTemporary();
    // Covers an empty block, a single byte, both sides of 512 bytes and a large block. The storage
    // is shared by all rounds, so from the second size on the read replaces an existing pic.jpg.
    for (size_t size : {size_t(0), size_t(1), size_t(511), size_t(513), size_t(200000)})
    {
        std::vector<std::uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
        ArchiveBytes block;
        // A block is a four-byte length followed by that many bytes. The -7 behind it is a
        // sentinel: it reads back correctly only if the reader consumed exactly the block. Cut(4 +
        // size) leaves it out of the later comparison.
        block.UInt(static_cast<std::uint32_t>(size)).Raw(bytes.data(), size).Int(-7);

        CMemFile source(block.Bytes());
        CArchive in(&source, CArchive::load);
        ReadArchiveToStream("pic.jpg", storage.get(), in);
        int after = 0;
        in >> after;
        EXPECT_EQ(after, -7) << size;
        // Needed for size 0, where comparing the bytes alone would also pass if no stream had been
        // created.
        EXPECT_TRUE(StreamExists(storage.get(), "pic.jpg"));
        EXPECT_EQ(StreamBytes(*storage, "pic.jpg"), bytes) << size;

        // With its length the stream is the block again; without, the bare bytes.
        EXPECT_EQ(Stored([&](CArchive& ar)
                         { EXPECT_EQ(WriteStreamToArchive("PIC.JPG", 1, storage.get(), ar), 1); }),
                  block.Cut(4 + size))
            << size;
        EXPECT_EQ(Stored([&](CArchive& ar)
                         { EXPECT_EQ(WriteStreamToArchive("pic.jpg", 0, storage.get(), ar), 1); }),
                  bytes)
            << size;
    }
}

// A block the storage cannot take fails the read with a file error whose cause says whether the disk is
// full; no stream of the name is left, and what the storage held before stays readable.
TEST(DocumentStreamsTest, BlockTheStorageCannotTakeIsAFileError)
{
    // The picture's 3145745 bytes are more than twice the growth that the disk-full case allows,
    // so that case fails in the middle of the data.
    std::vector<std::uint8_t> picture(3 * 1024 * 1024 + 17);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    ArchiveBytes block;
    block.UInt(static_cast<std::uint32_t>(picture.size())).Raw(picture.data(), picture.size());
    const std::vector<std::uint8_t> kept{1, 2, 3};

    // NoStorage and RefusedName act through the arguments of the read alone; the other three are
    // set up in the loop before it.
    enum Fault
    {
        NoStorage,
        RefusedName,
        StreamOpen,
        WritesRefused,
        DiskFull
    };
    const struct
    {
        const char* what;
        Fault fault;
        const char* name;
        int cause;
    } cases[] = {
        {"no storage", NoStorage, "x.jpg", CFileException::genericException},
        {"a name the storage refuses", RefusedName, "a/b.jpg", CFileException::genericException},
        {"a stream of the name is open", StreamOpen, "x.jpg", CFileException::genericException},
        {"the storage file refuses writes", WritesRefused, "x.jpg", CFileException::genericException},
        {"the file may grow no further part-way", DiskFull, "x.jpg", CFileException::diskFull},
    };
    // The storages are opened through the layer that can refuse their writes.
    RefusedWrites::Install();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CompoundStorage> storage = CompoundStorage::CreateTemporary();
        ASSERT_TRUE(storage);
        PutStream(*storage, "kept.jpg", kept);
        const QString file = ToQString(storage->GetPath());
        // These are declared outside the conditions so that the fault lasts through the read and
        // can be lifted at a chosen point afterwards.
        std::unique_ptr<StorageStream> open;
        std::unique_ptr<RefusedWrites> refused;
        std::unique_ptr<FileSizeLimit> limit;
        if (c.fault == StreamOpen)
            open = storage->CreateStream(c.name);
        if (c.fault == WritesRefused)
        {
            refused = std::make_unique<RefusedWrites>(file);
            ASSERT_TRUE(refused->Watched());
        }
        if (c.fault == DiskFull)
            limit = std::make_unique<FileSizeLimit>(static_cast<rlim_t>(FileSize(file) + 1500000));

        CMemFile source(block.Bytes());
        CArchive in(&source, CArchive::load);
        // The value -1 is no cause in the table, so a read that throws nothing fails the
        // comparison below. Exceptions of other types are not caught here and fail the test by
        // themselves.
        int cause = -1;
        try
        {
            ReadArchiveToStream(c.name, c.fault == NoStorage ? nullptr : storage.get(), in);
        }
        catch (const CFileException& e)
        {
            cause = e.m_cause;
        }
        // The faults are lifted before the storage is inspected, so the checks see what the failed
        // read left behind and not the fault itself. The refusal count must be taken before its
        // object is released; a count of zero would mean that the error came from somewhere else.
        limit.reset();
        if (refused)
        {
            EXPECT_GT(refused->Refused(), 0);
        }
        refused.reset();
        open.reset();
        EXPECT_EQ(cause, c.cause);
        // The open stream is the test's own and stays.
        const std::vector<CString> left = c.fault == StreamOpen ? std::vector<CString>{"kept.jpg", "x.jpg"}
                                                                : std::vector<CString>{"kept.jpg"};
        // The comparison includes the order of the names, with kept.jpg first.
        EXPECT_EQ(storage->EnumElements(), left);
        EXPECT_EQ(StreamBytes(*storage, "kept.jpg"), kept);
    }
}

TEST(DocumentStreamsTest, TruncatedBlockIsAnEndOfFileError)
{
    std::unique_ptr<CompoundStorage> storage = CompoundStorage::CreateTemporary();
    ArchiveBytes block;
    // The length promises 1000 bytes but only two follow.
    block.UInt(1000).Byte(1).Byte(2);
    CMemFile source(block.Bytes());
    CArchive in(&source, CArchive::load);
    try
    {
        ReadArchiveToStream("cut.jpg", storage.get(), in);
        // Reached only if the read returned normally; FAIL then leaves the test.
        FAIL() << "no error";
    }
    catch (const CArchiveException& e)
    {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
    // The stream begun for the incomplete block must not remain.
    EXPECT_FALSE(StreamExists(storage.get(), "cut.jpg"));

    // The second half passes an archive opened for storing, which cannot be read from and reports
    // a different cause.
    CMemFile target;
    CArchive out(&target, CArchive::store);
    try
    {
        ReadArchiveToStream("x.jpg", storage.get(), out);
        FAIL() << "no error";
    }
    catch (const CArchiveException& e)
    {
        EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
    }
}

TEST(DocumentStreamsTest, WritersLeaveAnEmptyBlockWhenTheSourceIsMissing)
{
    // Records message boxes so that the last check can show that missing sources are skipped
    // silently.
    RecordingMessageBox boxes;
    std::unique_ptr<CompoundStorage> storage = CompoundStorage::CreateTemporary();
    // A zero length with no data keeps the archive readable: a reader finds a valid block of no
    // bytes and stays in step. Without the length prefix nothing at all is written. The return
    // value 0 tells the caller that the source was missing.
    const std::vector<std::uint8_t> empty{0, 0, 0, 0};
    EXPECT_EQ(Stored([&](CArchive& ar) { EXPECT_EQ(WriteStreamToArchive("none", 1, storage.get(), ar), 0); }),
              empty);
    EXPECT_EQ(Stored([&](CArchive& ar) { EXPECT_EQ(WriteStreamToArchive("none", 0, storage.get(), ar), 0); }),
              std::vector<std::uint8_t>{});
    EXPECT_EQ(Stored([&](CArchive& ar) { EXPECT_EQ(WriteStreamToArchive("none", 1, nullptr, ar), 0); }),
              empty);
    EXPECT_EQ(Stored([&](CArchive& ar) { EXPECT_EQ(WriteFileToArchive("/nonexistent/x.jpg", ar), 0); }),
              empty);
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST(DocumentStreamsTest, WriteFileToArchiveWritesOneBlock)
{
    QTemporaryDir dir;
    const CString path = FromQString(dir.path()) + "/photo.jpg";
    std::vector<std::uint8_t> bytes(1500);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    WriteWholeFile(path, bytes);
    ArchiveBytes expected;
    expected.UInt(1500).Raw(bytes.data(), bytes.size());
    EXPECT_EQ(Stored([&](CArchive& ar) { EXPECT_EQ(WriteFileToArchive(path, ar), 1); }), expected.Bytes());
}

// Both kinds of slash separate folders, and a path that ends in one has an empty file name.
TEST(DocumentStreamsTest, FileNameFromPath)
{
    EXPECT_EQ(FileNameFromPath("c:\\pics\\a.jpg"), "a.jpg");
    EXPECT_EQ(FileNameFromPath("/home/u/b.png"), "b.png");
    EXPECT_EQ(FileNameFromPath("plain.bmp"), "plain.bmp");
    EXPECT_EQ(FileNameFromPath("dir\\"), "");
}

// Points the global temporary folder at a directory of the test's own, so that the list file
// starts out absent and the real one is untouched.
class TempFileListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = theEnvParam.TempFolder;
        // The trailing slash is needed because the folder and the list's file name are joined as
        // they are.
        theEnvParam.TempFolder = FromQString(m_dir.path()) + "/";
        m_list = theEnvParam.TempFolder + "~tempcompfile.~tdl";
    }
    void TearDown() override { theEnvParam.TempFolder = m_saved; }

    // Builds the expected list file: a 16-bit entry count, then one string per entry with path,
    // text and number separated by commas.
    static std::vector<std::uint8_t> List(std::initializer_list<const char*> entries)
    {
        ArchiveBytes b;
        b.Word(static_cast<std::uint16_t>(entries.size()));
        for (const char* e : entries)
            b.Str(e);
        return b.Bytes();
    }

    // Members are destroyed after TearDown, so the global folder is restored before this directory
    // disappears.
    QTemporaryDir m_dir;
    CString m_saved;
    CString m_list;
};

TEST_F(TempFileListTest, CreateReplaceAndAppend)
{
    RegisterTempCompoundFile("/t/doc1.stg", "", 0);
    EXPECT_EQ(ReadWholeFile(m_list), List({"/t/doc1.stg,,0"}));

    RegisterTempCompoundFile("/t/doc2.stg", "", 0);
    // Registering doc1 again replaces its entry in place, ahead of doc2, instead of adding a
    // second one at the end.
    RegisterTempCompoundFile("/t/doc1.stg", "x", 5);
    EXPECT_EQ(ReadWholeFile(m_list), List({"/t/doc1.stg,x,5", "/t/doc2.stg,,0"}));

    // An entry whose path merely contains the new path is another file's entry.
    RegisterTempCompoundFile("/t/doc", "", 0);
    EXPECT_EQ(ReadWholeFile(m_list), List({"/t/doc1.stg,x,5", "/t/doc2.stg,,0", "/t/doc,,0"}));
}

TEST_F(TempFileListTest, UnreadableListStartsEmpty)
{
    // One byte is too short even for the entry count, so reading the list fails and it is
    // rewritten with the new entry alone.
    WriteWholeFile(m_list, {0xFF});
    RegisterTempCompoundFile("/t/doc1.stg", "", 0);
    EXPECT_EQ(ReadWholeFile(m_list), List({"/t/doc1.stg,,0"}));

    // Without a temporary folder the bare file name would land in the working directory; the check
    // below shows that no list is written there.
    theEnvParam.TempFolder.Empty();
    RegisterTempCompoundFile("/t/doc2.stg", "", 0);
    EXPECT_FALSE(FileExists("~tempcompfile.~tdl"));
}

} // namespace
