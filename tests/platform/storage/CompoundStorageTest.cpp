/*
 * Checks how a document storage behaves as a file on disk and as a set of named streams. Each test
 * first makes a StorageTestFolder, then creates or opens storages and works on them through the
 * owning pointers they return. Letting go of such a pointer is part of the test: it ends the hold
 * on a stream or a file, so scopes and reset() calls decide what the next call may do. The later
 * tests follow the write generation, a number by which a reader can tell that a stream has
 * changed.
 */
#include "platform/storage/CompoundStorage.h"

#include "StorageTestFolder.h"
#include "platform/core/CFile.h"
#include "platform/storage/StorageStream.h"
#include "platform/system/Folders.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>
#include <set>

namespace
{

// CFile::LocalPath gives the byte path that stat and sqlite3_open take in these tests; decodeName
// turns the same bytes into the QString that Qt's file classes expect.
QString LocalPath(const CString& path)
{
    return QFile::decodeName(QByteArray::fromStdString(CFile::LocalPath(path)));
}

// Asks a helper program to open the storage and returns its exit code: the tests expect 1 while a
// storage here holds the file and 0 once it is released. A helper that has not finished within ten
// seconds gives -1, which matches neither.
int OpenFromAnotherProcess(const CString& path)
{
    QProcess helper;
    helper.start(QStringLiteral(STORAGE_TEST_HELPER), {QStringLiteral(u"open"), LocalPath(path)});
    if (!helper.waitForFinished(10000))
        return -1;
    return helper.exitCode();
}

// Replaces a stream of the same name, and releases the new one on return so that the caller can
// open it again. The ASSERT macros leave just this helper when they fail, so the calling test runs
// on with the failure recorded.
void WriteStream(CompoundStorage& storage, const CString& name, const QByteArray& bytes)
{
    auto stream = storage.CreateStream(name);
    ASSERT_NE(stream, nullptr) << name.GetString();
    ASSERT_TRUE(stream->Write(bytes.constData(), static_cast<ULONG>(bytes.size())));
}

// The marker text keeps a stream that could not be opened apart from an empty one, for which
// ReadAll gives an empty array.
QByteArray ReadStream(CompoundStorage& storage, const CString& name)
{
    auto stream = storage.OpenStream(name);
    return stream ? stream->ReadAll() : QByteArray("<missing>");
}

// Follows one temporary file from creation to removal. The file must outlast the storage object
// while a stream is still held, and go with the last of the two.
TEST(CompoundStorageTest, TemporaryStorageExistsLockedWhileOpenAndIsGoneAfterRelease)
{
    StorageTestFolder folder;
    auto storage = CompoundStorage::CreateTemporary();
    ASSERT_NE(storage, nullptr);
    const CString path = storage->GetPath();
    const QFileInfo info(LocalPath(path));
    EXPECT_TRUE(info.isFile());
    EXPECT_EQ(info.absolutePath(), folder.TempFolder());
    struct stat st
    {
    };
    ASSERT_EQ(::stat(CFile::LocalPath(path).c_str(), &st), 0);
    // The mask drops the file type bits from st_mode; what remains must be read and write for the
    // owner and nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    WriteStream(*storage, "photo.jpg", "bytes");
    EXPECT_EQ(OpenFromAnotherProcess(path), 1);
    // The hold also counts within this process, and Create must refuse as well: it replaces a file
    // that no one holds, but may not take one in use.
    EXPECT_EQ(CompoundStorage::Open(path), nullptr);
    EXPECT_EQ(CompoundStorage::Create(path), nullptr);
    EXPECT_TRUE(info.exists());

    // Two temporary storages never share a file.
    auto second = CompoundStorage::CreateTemporary();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->GetPath(), path);

    // A stream still open keeps the file until it is released too.
    auto stream = storage->OpenStream("photo.jpg");
    storage.reset();
    EXPECT_TRUE(QFile::exists(LocalPath(path)));
    EXPECT_EQ(stream->ReadAll(), QByteArray("bytes"));
    stream.reset();
    EXPECT_FALSE(QFile::exists(LocalPath(path)));
    // SQLite keeps its rollback journal beside the database under this suffix, so removing the
    // main file alone would leave a trace of the storage behind.
    EXPECT_FALSE(QFile::exists(LocalPath(path) + QStringLiteral(u"-journal")));
}

TEST(CompoundStorageTest, NamedStorageKeepsItsStreamsAcrossReopening)
{
    StorageTestFolder folder;
    const CString path = FromQString(folder.Path()) + "/album.stg";
    {
        auto storage = CompoundStorage::Create(path);
        ASSERT_NE(storage, nullptr);
        WriteStream(*storage, "texture_resource7", "tex");
        // The length is given because the bytes start with a zero: taken as a C string, the
        // literal would end at once and store nothing.
        WriteStream(*storage, "照片.jpg", QByteArray("\0\1\2", 3));
        WriteStream(*storage, "empty", QByteArray());
        // The storage is still held here, hence 1; the closing brace releases it, and the same
        // question then gets 0.
        EXPECT_EQ(OpenFromAnotherProcess(path), 1);
    }
    EXPECT_EQ(OpenFromAnotherProcess(path), 0);
    auto storage = CompoundStorage::Open(path);
    ASSERT_NE(storage, nullptr);
    // The streams were written as texture_resource7, 照片.jpg, empty, so the expected list shows
    // that enumeration does not follow the order of creation.
    EXPECT_EQ(storage->EnumElements(), (std::vector<CString>{"empty", "texture_resource7", "照片.jpg"}));
    EXPECT_EQ(ReadStream(*storage, "TEXTURE_RESOURCE7"), QByteArray("tex"));
    EXPECT_EQ(ReadStream(*storage, "照片.JPG"), QByteArray("\0\1\2", 3));
    EXPECT_EQ(ReadStream(*storage, "empty"), QByteArray());
    // Without this release the Create below would meet a file still held and return null.
    storage.reset();

    // Create replaces a storage file no one holds.
    storage = CompoundStorage::Create(path);
    ASSERT_NE(storage, nullptr);
    EXPECT_TRUE(storage->EnumElements().empty());
}

// Four names that must give no storage: a file that does not exist, plain text, a database with
// other contents, and a link to that database.
TEST(CompoundStorageTest, OpenRefusesWhatIsNotAStorage)
{
    StorageTestFolder folder;
    const CString base = FromQString(folder.Path()) + "/";
    {
        QFile text(LocalPath(base + "text.cal"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a storage at all, just some text that is long enough");
    }
    {
        // A valid SQLite database that even has a table called streams, though with an id column
        // alone. Neither the file format nor that table name may be enough for Open to accept it.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(CFile::LocalPath(base + "other.db").c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE streams(id INTEGER PRIMARY KEY)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // On Unix this makes a symbolic link, so the last name in the loop reaches the foreign
    // database through another path.
    QFile::link(LocalPath(base + "other.db"), LocalPath(base + "link.stg"));
    for (const char* name : {"missing.stg", "text.cal", "other.db", "link.stg"})
        EXPECT_EQ(CompoundStorage::Open(base + name), nullptr) << name;
}

TEST(CompoundStorageTest, RefusedTempFolderGivesNoStorage)
{
    StorageTestFolder folder;
    // mkdir succeeds only where nothing exists yet, so the folder object has not made its temp
    // folder by now. The test makes it first, with rights the storage must reject.
    ASSERT_EQ(::mkdir(folder.TempFolder().toUtf8().constData(), 0700), 0);
    // The mode given to mkdir is cut down by the process umask; chmod is not, so the folder really
    // becomes writable for everyone.
    ASSERT_EQ(::chmod(folder.TempFolder().toUtf8().constData(), 0777), 0);
    EXPECT_EQ(CompoundStorage::CreateTemporary(), nullptr);
}

// Walks one stream through lookup, replacement, renaming and removal, with a different spelling at
// nearly each step. The steps build on each other, so their order matters.
TEST(CompoundStorageTest, NamesIgnoreCaseEverywhere)
{
    StorageTestFolder folder;
    auto storage = CompoundStorage::CreateTemporary();
    ASSERT_NE(storage, nullptr);
    WriteStream(*storage, "Photo.JPG", "first");

    EXPECT_TRUE(storage->HasElement("photo.jpg"));
    // CreateNew refuses a name already taken, in whatever case; the default mode used by
    // WriteStream replaces the stream instead.
    EXPECT_EQ(storage->CreateStream("PHOTO.jpg", CompoundStorage::CreateNew), nullptr);
    {
        auto stream = storage->OpenStream("pHoTo.JpG");
        ASSERT_NE(stream, nullptr);
        // The name reported is the spelling given at creation, not the one used to open the
        // stream. The block then releases the stream, since one still open would make the
        // replacement below fail.
        EXPECT_EQ(stream->GetName(), "Photo.JPG");
        EXPECT_EQ(stream->ReadAll(), QByteArray("first"));
    }
    // Create-or-replace under another case: still one stream, with the new spelling and content.
    WriteStream(*storage, "PHOTO.jpg", "second");
    EXPECT_EQ(storage->EnumElements(), std::vector<CString>{"PHOTO.jpg"});
    EXPECT_EQ(ReadStream(*storage, "photo.JPG"), QByteArray("second"));

    WriteStream(*storage, "other.png", "o");
    // The target belongs to a different stream once case is ignored, so the rename must fail and
    // leave both in place.
    EXPECT_FALSE(storage->RenameElement("photo.jpg", "OTHER.PNG"));
    // Here the target matches the stream itself and differs in spelling alone, so it must not be
    // taken for a clash.
    EXPECT_TRUE(storage->RenameElement("photo.jpg", "Photo.jpg"));
    EXPECT_TRUE(storage->RenameElement("PHOTO.JPG", "renamed.jpg"));
    EXPECT_FALSE(storage->HasElement("photo.jpg"));
    EXPECT_EQ(ReadStream(*storage, "RENAMED.JPG"), QByteArray("second"));
    EXPECT_FALSE(storage->DestroyElement("photo.jpg"));
    EXPECT_TRUE(storage->DestroyElement("Other.Png"));
    EXPECT_EQ(storage->EnumElements(), std::vector<CString>{"renamed.jpg"});
}

TEST(CompoundStorageTest, NamesFollowTheCompoundFileRules)
{
    StorageTestFolder folder;
    auto storage = CompoundStorage::CreateTemporary();
    ASSERT_NE(storage, nullptr);
    // Two names on either side of the length limit: 31 characters pass, 32 do not.
    const std::string ascii31(31, 'a');
    const std::string ascii32(32, 'b');
    // Built from characters that take several bytes each, so a limit counted in bytes would refuse
    // it. With 31 characters it must pass; the case below that adds one more must fail.
    CString chinese31;
    for (int i = 0; i < 31; ++i)
        chinese31 += "照";
    struct Case
    {
        CString name;
        bool valid;
    };
    const Case cases[] = {
        {CString(ascii31), true},
        {CString(ascii32), false},
        {chinese31, true},
        {chinese31 + "片", false},
        {"131225104530.jpg", true},
        {"", false},
        {"a/b", false},
        {"a\\b", false},
        {"a:b", false},
        {"a!b", false},
        {"tab\there", false},
        {"\x81", false}, // a lone lead byte
    };
    for (const Case& c : cases)
    {
        // The three answers must agree for each name: the rule itself, whether a stream can be
        // created, and whether it is found afterwards. The created stream is a temporary released
        // at the end of its statement, before HasElement asks.
        EXPECT_EQ(CompoundStorage::IsValidName(c.name), c.valid) << c.name.GetString();
        EXPECT_EQ(storage->CreateStream(c.name) != nullptr, c.valid) << c.name.GetString();
        EXPECT_EQ(storage->HasElement(c.name), c.valid) << c.name.GetString();
    }
    // A rename has to apply the same rule to its new name, and a refused one must leave the old
    // name usable, as the last check confirms.
    EXPECT_FALSE(storage->RenameElement(CString(ascii31), CString(ascii32)));
    EXPECT_EQ(storage->OpenStream(CString(ascii32)), nullptr);
    EXPECT_TRUE(storage->HasElement(CString(ascii31)));
}

TEST(CompoundStorageTest, AnOpenStreamIsExclusive)
{
    StorageTestFolder folder;
    auto storage = CompoundStorage::CreateTemporary();
    ASSERT_NE(storage, nullptr);
    // While this pointer lives, opening, replacing, removing and renaming the stream must all
    // fail, in either spelling.
    auto stream = storage->CreateStream("a.jpg");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(storage->OpenStream("A.JPG"), nullptr);
    EXPECT_EQ(storage->CreateStream("a.jpg"), nullptr);
    EXPECT_FALSE(storage->DestroyElement("a.jpg"));
    EXPECT_FALSE(storage->RenameElement("a.jpg", "b.jpg"));
    stream.reset();
    // The stream opened here is a temporary, gone at the end of the statement, so it does not
    // stand in the way of the rename that follows.
    EXPECT_NE(storage->OpenStream("A.JPG"), nullptr);
    EXPECT_TRUE(storage->RenameElement("a.jpg", "b.jpg"));
}

// A stream's write generation moves with every change of that stream and with nothing else, and a value
// once handed out never comes back, for that name, another name or another storage: a reader that saw a
// generation knows the stream still holds what it held while the generation stays.
TEST(CompoundStorageTest, TheWriteGenerationChangesWithEveryChangeOfItsStream)
{
    StorageTestFolder folder;
    auto storage = CompoundStorage::CreateTemporary();
    // A second storage holding the same name and bytes. Its generation must stay put throughout
    // and must never turn up in the first storage.
    auto other = CompoundStorage::CreateTemporary();
    ASSERT_NE(storage, nullptr);
    ASSERT_NE(other, nullptr);
    WriteStream(*storage, "a.jpg", "0123456789");
    WriteStream(*storage, "b.jpg", "b");
    WriteStream(*other, "a.jpg", "0123456789");
    // Zero stands for a name without a stream, so no existing stream may have it.
    EXPECT_EQ(storage->WriteGeneration("missing.jpg"), 0u);

    struct Case
    {
        const char* What;
        // Whether the step must move the generation of a.jpg; a move where none is due fails the
        // test just like a missing one.
        bool Changes;
        std::function<void(CompoundStorage&)> Step;
    };
    // The steps share one storage and run in this order, each finding what the one before left.
    // Steps that leave a.jpg alone come first, then those that change it.
    const Case cases[] = {
        {"read", false, [](CompoundStorage& s) { ReadStream(s, "a.jpg"); }},
        {"look up", false,
         [](CompoundStorage& s)
         {
             (void)s.HasElement("a.jpg");
             (void)s.EnumElements();
         }},
        {"open and release", false, [](CompoundStorage& s) { s.OpenStream("a.jpg"); }},
        {"write another stream", false, [](CompoundStorage& s) { s.OpenStream("b.jpg")->Write("x", 1); }},
        {"refused remove", false, [](CompoundStorage& s) { s.DestroyElement("missing.jpg"); }},
        {"refused rename onto the name", false,
         [](CompoundStorage& s) { s.RenameElement("b.jpg", "a.jpg"); }},
        {"write", true, [](CompoundStorage& s) { s.OpenStream("a.jpg")->Write("x", 1); }},
        {"write past the start", true,
         [](CompoundStorage& s)
         {
             // The byte at position 5 is already '5', so this write leaves the content as it was.
             // It must count as a change all the same: the generation follows writes, not
             // differences.
             auto stream = s.OpenStream("a.jpg");
             stream->Seek(5, StorageStream::begin);
             stream->Write("5", 1);
         }},
        {"resize", true, [](CompoundStorage& s) { s.OpenStream("a.jpg")->SetSize(4); }},
        {"resize to the same size", true, [](CompoundStorage& s) { s.OpenStream("a.jpg")->SetSize(4); }},
        {"replace", true, [](CompoundStorage& s) { WriteStream(s, "A.JPG", "0123456789"); }},
        {"remove and create again", true,
         [](CompoundStorage& s)
         {
             s.DestroyElement("a.jpg");
             WriteStream(s, "a.jpg", "0123456789");
         }},
        {"rename onto the name", true,
         [](CompoundStorage& s)
         {
             WriteStream(s, "c.jpg", "0123456789");
             // The old a.jpg has to go first, since a rename onto a name in use is refused. The
             // stream that arrives has equal bytes but must not bring back an earlier generation.
             s.DestroyElement("a.jpg");
             s.RenameElement("c.jpg", "a.jpg");
         }},
        {"rename to another spelling", true, [](CompoundStorage& s) { s.RenameElement("a.jpg", "A.jpg"); }},
    };
    std::set<unsigned long long> seen = {storage->WriteGeneration("b.jpg"), other->WriteGeneration("a.jpg")};
    for (const Case& c : cases)
    {
        const unsigned long long before = storage->WriteGeneration("a.jpg");
        const unsigned long long otherBefore = other->WriteGeneration("a.jpg");
        ASSERT_NE(before, 0u) << c.What;
        // Collects the values a.jpg has had, so that a changing step is checked against all of
        // them and not just against the one directly before it.
        seen.insert(before);
        c.Step(*storage);
        const unsigned long long after = storage->WriteGeneration("a.jpg");
        EXPECT_EQ(after != before, c.Changes) << c.What;
        if (c.Changes)
        {
            EXPECT_EQ(seen.count(after), 0u) << c.What << ": a generation came back";
        }
        EXPECT_EQ(other->WriteGeneration("a.jpg"), otherBefore) << c.What;
    }

    // A removed stream has none; the name used again gets a new one.
    const unsigned long long last = storage->WriteGeneration("a.jpg");
    ASSERT_TRUE(storage->DestroyElement("a.jpg"));
    EXPECT_EQ(storage->WriteGeneration("a.jpg"), 0u);
    WriteStream(*storage, "a.jpg", "0123456789");
    // Same name and same bytes as the stream just removed, yet the value must be new; otherwise a
    // reader would miss the removal.
    EXPECT_NE(storage->WriteGeneration("a.jpg"), last);
    EXPECT_NE(storage->WriteGeneration("a.jpg"), 0u);
    // A stream renamed away leaves no generation behind at its old name.
    ASSERT_TRUE(storage->RenameElement("a.jpg", "d.jpg"));
    EXPECT_EQ(storage->WriteGeneration("a.jpg"), 0u);
}

// A storage made again at the same path, or opened again, never gives its streams a generation seen
// before: a reader that remembers generations with the path cannot take the new content for the old.
TEST(CompoundStorageTest, AStorageAtAPathUsedBeforeHandsOutNewGenerations)
{
    StorageTestFolder folder;
    const CString path = FromQString(folder.Path()) + "/album.stg";
    std::set<unsigned long long> seen;
    // Four rounds on one path: create, create over the first file, then open twice. The opening
    // rounds write nothing, so their new generation has to come from the opening itself. Each
    // round releases its storage before the next needs the path.
    for (const bool reopen : {false, false, true, true})
    {
        auto storage = reopen ? CompoundStorage::Open(path) : CompoundStorage::Create(path);
        ASSERT_NE(storage, nullptr);
        if (!reopen)
            WriteStream(*storage, "a.jpg", "0123456789");
        const unsigned long long generation = storage->WriteGeneration("a.jpg");
        EXPECT_NE(generation, 0u);
        EXPECT_EQ(storage->WriteGeneration("A.JPG"), generation);
        // insert reports false in second when the value is already in the set, so a generation
        // repeated from an earlier round fails here.
        EXPECT_TRUE(seen.insert(generation).second) << "reopened " << reopen;
    }
}

} // namespace
