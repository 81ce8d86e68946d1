// Opening and saving ".cal" files in the running designer where a picture or the save target gives
// trouble: pictures the document storage cannot take, a private folder that cannot hold the storage,
// pictures a save cannot read, read-only targets, symbolic links and the permissions of saved files. Each
// test clicks through the commands a user would.

#include "Calendar/canvas/CCanvasWidget.h"
#include "Calendar/shell/CGlimmarkDoc.h"
#include "Calendar/shell/CommandIds.h"
#include "platform/storage/CompoundStorage.h"
#include "platform/system/Folders.h"
#include "tests/Calendar/shell/AlbumFileSupport.h"
#include "tests/Calendar/shell/AppTestSupport.h"
#include "tests/Calendar/shell/DocumentTestSupport.h"
#include "tests/Calendar/shell/ScriptedFileDialogs.h"
#include "tests/platform/core/ScopedUmask.h"
#include "tests/platform/storage/StorageFaults.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A picture of random pixels, which no encoder makes much smaller than its pixels.
Bytes NoisePicture(unsigned seed, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    unsigned state = seed * 2654435761u + 1;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            state = state * 1664525u + 1013904223u;
            image.setPixel(x, y, state >> 8);
        }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Bytes(data.begin(), data.end());
}

// Writes an album of one page whose pictures are the given ones, as streams of the document.
void WriteAlbum(const QString& path, const std::vector<Bytes>& pictures)
{
    DesignerDocument doc;
    doc.Album = MakeAlbumData();
    std::vector<std::pair<CString, int>> page;
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        CString name;
        name.Format("photo%zu.png", i + 1);
        PutStream(doc, name, pictures[i]);
        page.emplace_back(name, STORE_STREAM);
    }
    FillAlbum(*doc.Album, {page});
    int number = 0;
    ASSERT_EQ(SaveCalFile(FromQString(path), doc, number, nullptr), TRUE);
}

// The names in the folder, hidden ones included, in UTF-8.
std::vector<std::string> Listing(const QString& folder)
{
    std::vector<std::string> names;
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        names.push_back(name.toStdString());
    std::sort(names.begin(), names.end());
    return names;
}

class DesignerFileTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_album = m_dir.filePath(QStringLiteral("album.cal"));
        WriteAlbum(m_album, {EncodedPicture(Qt::red, "PNG"), EncodedPicture(Qt::blue, "PNG")});
    }
    void Click(UINT id)
    {
        m_frame->Router().Execute(CommandEvent{id, CommandCode::Command, CommandSource::Click});
    }
    // File > Open of path through the open dialog, as far as the canvas showing what was opened.
    void OpenThroughDialog(const QString& path)
    {
        m_dialogs.Answers.push_back(FromQString(path));
        Click(IDD_FILE_OPEN);
    }
    void OpenAlbumAndSave()
    {
        OpenThroughDialog(m_album);
        // The canvas takes an opened document when it next paints.
        m_view->CanvasWindow()->viewport()->update();
        ASSERT_TRUE(WaitFor([&] { return m_app->Document()->LoadOrigin() == -1; }));
        ASSERT_EQ(m_app->Document()->GetPathName(), FromQString(m_album));
        // The designer's own writing of the album: what every later save of it must write again.
        Click(IDD_FILE_SAVE);
        m_saved = ReadBytes(m_album);
        ASSERT_FALSE(m_saved.empty());
        ASSERT_TRUE(m_boxes.Texts().empty());
    }
    CompoundStorage& Storage() { return *m_app->Document()->TempStorage; }

    // What a failed open must leave of the open document: its album, storage, binding and page.
    struct OpenDocument
    {
        const CAlbumData* Album = nullptr;
        Bytes AlbumRecord;
        std::vector<CString> Streams;
        CString Title;
        int Objects = 0;
    };
    OpenDocument RememberOpenDocument()
    {
        CGlimmarkDoc* doc = m_app->Document();
        return {doc->Album.get(), AlbumBytes(*doc), Storage().EnumElements(), doc->GetTitle(),
                m_canvas->Elements.GetSize()};
    }
    void ExpectOpenDocumentUnchanged(const OpenDocument& before)
    {
        CGlimmarkDoc* doc = m_app->Document();
        EXPECT_EQ(doc->Album.get(), before.Album);
        EXPECT_EQ(AlbumBytes(*doc), before.AlbumRecord);
        EXPECT_EQ(Storage().EnumElements(), before.Streams) << "no picture of the failed open is left";
        EXPECT_EQ(doc->GetPathName(), FromQString(m_album));
        EXPECT_EQ(doc->GetTitle(), before.Title);
        EXPECT_EQ(m_view->FilePath, FromQString(m_album));
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(m_canvas->Elements.GetSize(), before.Objects);
    }

    ScriptedFileDialogs m_dialogs;
    QString m_album;
    Bytes m_saved;
};

// A picture that the document's storage cannot take fails the open with the message of the cause; the
// open album stays as it was, bound to its file, and saving it writes that file again unchanged.
struct StorageFault
{
    const char* what;
    bool diskFull;
    const char* message;
};

class StorageFaultTest : public DesignerFileTest, public ::testing::WithParamInterface<StorageFault>
{
protected:
    void SetUp() override
    {
        // The designer's storage must be opened through the layer that can refuse its writes.
        RefusedWrites::Install();
        DesignerFileTest::SetUp();
        m_tenPictures = m_dir.filePath(QStringLiteral("ten.cal"));
        std::vector<Bytes> pictures;
        for (unsigned i = 0; i < 10; ++i)
            pictures.push_back(NoisePicture(i, 200));
        WriteAlbum(m_tenPictures, pictures);
        // The designer keeps its pictures in a private folder of this test, which may be a small file
        // system of its own.
        m_savedTempFolder = qgetenv("VELMO_TEMP_DIR");
        const QString folder = m_dir.filePath(QStringLiteral("private"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        if (GetParam().diskFull)
            m_small = std::make_unique<SmallFileSystem>(folder, "size=1m,mode=0700");
        qputenv("VELMO_TEMP_DIR", folder.toUtf8());
    }
    void TearDown() override
    {
        DesignerFileTest::TearDown();
        m_small.reset();
        qputenv("VELMO_TEMP_DIR", m_savedTempFolder);
    }

    QString m_tenPictures;
    QByteArray m_savedTempFolder;
    std::unique_ptr<SmallFileSystem> m_small;
};

TEST_P(StorageFaultTest, OpenFailsAndTheOpenAlbumStays)
{
    StartDesigner();
    OpenAlbumAndSave();
    CGlimmarkDoc* doc = m_app->Document();
    const OpenDocument before = RememberOpenDocument();
    ASSERT_EQ(before.Objects, 2);

    {
        // Where no file system of its own can be mounted, the storage's file may grow by a few pictures
        // only.
        const QString storageFile = ToQString(Storage().GetPath());
        std::unique_ptr<FileSizeLimit> limit;
        std::unique_ptr<RefusedWrites> refused;
        if (GetParam().diskFull && !m_small->Mounted())
            limit = std::make_unique<FileSizeLimit>(static_cast<rlim_t>(FileSize(storageFile) + 300000));
        if (!GetParam().diskFull)
        {
            refused = std::make_unique<RefusedWrites>(storageFile);
            ASSERT_TRUE(refused->Watched());
        }
        OpenThroughDialog(m_tenPictures);
        if (refused)
        {
            EXPECT_GT(refused->Refused(), 0);
        }
    }
    EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{GetParam().message});
    ExpectOpenDocumentUnchanged(before);
    EXPECT_EQ(doc->LoadOrigin(), -1);

    m_boxes.Clear();
    Click(IDD_FILE_SAVE);
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_EQ(ReadBytes(m_album), m_saved);
    EXPECT_EQ(m_dialogs.Requests.size(), 2u) << "the save asked for no name";
}

INSTANTIATE_TEST_SUITE_P(Faults, StorageFaultTest,
                         ::testing::Values(StorageFault{"DiskFull", true, "硬盘空间不足!"},
                                           StorageFault{"WritesRefused", false,
                                                        "文件格式出错，请确认后再试。"}),
                         [](const auto& info) { return std::string(info.param.what); });

// Where the structures of a ".cal" file written by the designer begin, found from the format.
struct CalLayout
{
    size_t thumbnailLength = 0;
    size_t album = 0;
    size_t pageWidth = 0;
    size_t pageHeight = 0;
    size_t pageCount = 0;
    std::vector<size_t> pages;
    size_t resources = 0;
};

size_t SkipShortString(const Bytes& bytes, size_t at)
{
    return at + 1 + bytes.at(at);
}

// pictureBytes: the byte counts of the resource list's pictures, in file order.
CalLayout LayoutOf(const Bytes& bytes, const std::vector<size_t>& pictureBytes,
                   const std::vector<std::string>& pictureNames)
{
    CalLayout l;
    size_t at = SkipShortString(bytes, 0) + 4;
    for (int i = 0; i < 7; ++i)
        at = SkipShortString(bytes, at);
    l.thumbnailLength = at;
    std::uint32_t thumbnail = 0;
    std::memcpy(&thumbnail, bytes.data() + at, 4);
    l.album = at + 4 + thumbnail;
    l.pageWidth = SkipShortString(bytes, l.album + 4);
    l.pageHeight = l.pageWidth + 4;
    l.pageCount = l.pageWidth + 28;
    // Resolution, title, option, three strings, three flags and the number of pages stored.
    at = SkipShortString(bytes, l.pageCount + 12) + 4;
    for (int i = 0; i < 3; ++i)
        at = SkipShortString(bytes, at);
    const std::string pageSignature("\x04$$V3", 5);
    for (auto p = bytes.begin() + static_cast<std::ptrdiff_t>(at + 12);
         (p = std::search(p, bytes.end(), pageSignature.begin(), pageSignature.end())) != bytes.end(); ++p)
        l.pages.push_back(static_cast<size_t>(p - bytes.begin()));
    l.resources = bytes.size() - 4;
    for (size_t i = 0; i < pictureBytes.size(); ++i)
        l.resources -= 1 + pictureNames[i].size() + 4 + 4 + pictureBytes[i];
    return l;
}

// A file cut short anywhere, or whose album header holds values no album has, fails File > Open with
// one message; the open album stays as it was, bound to its file, and Ctrl+S writes that file again
// unchanged.
TEST_F(DesignerFileTest, CutOrDamagedFilesFailTheOpenAndKeepTheOpenAlbum)
{
    const QString sample = m_dir.filePath(u"sample.cal"_s);
    WriteSampleAlbum(sample);
    const Bytes good = ReadBytes(sample);
    const std::vector<std::string> names = {"photo1.png", "photo2.jpg"};
    const CalLayout l = LayoutOf(
        good, {EncodedPicture(Qt::red, "PNG", 32).size(), EncodedPicture(Qt::green, "JPG", 40).size()},
        names);
    ASSERT_EQ(l.pages.size(), 3u) << "one record per page";
    ASSERT_EQ(good[l.resources], 2) << "two pictures in the resource list";
    ASSERT_EQ(std::string(good.begin() + static_cast<std::ptrdiff_t>(l.resources + 5),
                          good.begin() + static_cast<std::ptrdiff_t>(l.resources + 5 + names[0].size())),
              names[0])
        << "the resource list starts with the first picture";

    const auto cut = [&](size_t length)
    { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)); };
    const auto patched = [&](size_t offset, auto value)
    {
        Bytes b = good;
        std::memcpy(b.data() + offset, &value, sizeof value);
        return b;
    };
    std::vector<std::pair<std::string, Bytes>> cases = {
        {"cut in the format id", cut(10)},
        {"cut in the header strings", cut(l.thumbnailLength - 1)},
        {"cut in the thumbnail length", cut(l.thumbnailLength + 2)},
        {"cut in the thumbnail", cut((l.thumbnailLength + l.album) / 2)},
        {"cut in the album header", cut(l.pageWidth + 6)},
        {"cut after the page count", cut(l.pageCount + 4)},
        {"cut in the resource count", cut(l.resources + 2)},
        {"cut in the first picture's name", cut(l.resources + 4 + 5)},
        {"cut in the first picture", cut(l.resources + 4 + 1 + names[0].size() + 8 + 10)},
        {"cut in the last picture", cut(good.size() - 100)},
        {"cut before the last byte", cut(good.size() - 1)},
        {"page count INT_MIN", patched(l.pageCount, std::numeric_limits<std::int32_t>::min())},
        {"page count 0x7FFFFFFF", patched(l.pageCount, std::int32_t(0x7FFFFFFF))},
        {"page width 1e37", patched(l.pageWidth, 1e37f)},
        {"infinite page height", patched(l.pageHeight, std::numeric_limits<float>::infinity())},
    };
    for (size_t i = 0; i < l.pages.size(); ++i)
    {
        cases.emplace_back("cut in page " + std::to_string(i), cut(l.pages[i] + 30));
        cases.emplace_back("cut at the end of page " + std::to_string(i),
                           cut((i + 1 < l.pages.size() ? l.pages[i + 1] - 4 : l.resources) - 1));
    }

    StartDesigner();
    OpenAlbumAndSave();
    const OpenDocument before = RememberOpenDocument();
    const QString damaged = m_dir.filePath(u"damaged.cal"_s);
    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE(what);
        WriteBytes(damaged, bytes);
        m_boxes.Clear();
        OpenThroughDialog(damaged);
        EXPECT_EQ(m_boxes.Texts().size(), 1u) << "the reader's message, once";
        ExpectOpenDocumentUnchanged(before);
    }

    m_boxes.Clear();
    const size_t dialogs = m_dialogs.Requests.size();
    QApplication::setActiveWindow(m_frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame));
    QTest::keyClick(m_frame, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_EQ(m_dialogs.Requests.size(), dialogs) << "the save asked for no name";
    EXPECT_EQ(ReadBytes(m_album), m_saved);
}

// A file read to its end whose album holds a record its reader flagged opens through File > Open with
// its pictures, under its own title but bound to no file: Ctrl+S asks for a name.
TEST_F(DesignerFileTest, PartialAlbumOpensWithItsPicturesUnbound)
{
    const QString flagged = m_dir.filePath(u"flagged.cal"_s);
    int number = 0;
    ASSERT_EQ(SaveCalFile(FromQString(flagged), *FlaggedRecordDocument(), number, nullptr), TRUE);
    const QString partial = m_dir.filePath(u"partial.cal"_s);
    WriteBytes(partial, WithFlaggedRecord(ReadBytes(flagged)));

    StartDesigner();
    OpenAlbumAndSave();
    CGlimmarkDoc* doc = m_app->Document();
    OpenThroughDialog(partial);
    m_view->CanvasWindow()->viewport()->update();
    ASSERT_TRUE(WaitFor([&] { return doc->LoadOrigin() == -1; }));
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_EQ(doc->GetTitle(), "partial");
    EXPECT_GE(m_view->FilePath.Find("无标题"), 0);
    EXPECT_GE(doc->GetPathName().Find("无标题"), 0);
    ASSERT_EQ(m_canvas->Elements.GetSize(), 2);
    const CString shown = m_canvas->Elements[0]->PictureName;
    EXPECT_EQ(StreamBytes(*doc, shown), EncodedPicture(Qt::red, "PNG"));

    const size_t dialogs = m_dialogs.Requests.size();
    QApplication::setActiveWindow(m_frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame));
    QTest::keyClick(m_frame, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(m_dialogs.Requests.size(), dialogs + 1) << "the save asks for a name";
    EXPECT_FALSE(m_dialogs.Requests.back().Open);
    EXPECT_EQ(ReadBytes(partial), WithFlaggedRecord(ReadBytes(flagged))) << "the file is untouched";
}

// A picture that a save cannot read is written empty only when the user agrees; otherwise nothing
// changes on disk and the document stays modified.
TEST_F(DesignerFileTest, SaveAsksBeforeWritingPicturesItCannotRead)
{
    const struct
    {
        int answer;
        bool written;
    } cases[] = {{IDNO, false}, {IDYES, true}};
    StartDesigner();
    OpenAlbumAndSave();
    CGlimmarkDoc* doc = m_app->Document();
    // The storage has lost the first picture.
    ASSERT_TRUE(Storage().DestroyElement("photo1.png"));
    const Bytes blue = StreamBytes(*doc, "photo2.png");
    const std::vector<std::string> files = Listing(m_dir.path());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer);
        doc->SetModifiedFlag(TRUE);
        m_boxes.Clear();
        m_boxes.Answer({c.answer});
        Click(IDD_FILE_SAVE);
        EXPECT_EQ(m_boxes.Texts(),
                  std::vector<CString>{"有1张照片无法读取，保存后这些照片将丢失。是否仍然保存?"});
        EXPECT_EQ(Listing(m_dir.path()), files) << "no temporary file is left";
        EXPECT_EQ(doc->IsModified(), !c.written);
        if (!c.written)
        {
            EXPECT_EQ(ReadBytes(m_album), m_saved);
            continue;
        }
        // The container stays readable, the lost picture an empty entry.
        EXPECT_NE(ReadBytes(m_album), m_saved);
        DesignerDocument reread;
        int number = 0;
        ASSERT_EQ(OpenCalFile(FromQString(m_album), reread, number), CalLoadResult::Loaded);
        EXPECT_EQ(StreamNames(reread),
                  (std::vector<CString>{"photo1.png", "photo2.png", ThumbnailStreamName}));
        EXPECT_TRUE(StreamBytes(reread, "photo1.png").empty());
        EXPECT_EQ(StreamBytes(reread, "photo2.png"), blue);
    }
}

// Save As onto a read-only file, or through a symbolic link.
TEST_F(DesignerFileTest, SaveTargets)
{
    const QString folder = m_dir.filePath(QStringLiteral("targets"));
    ASSERT_TRUE(QDir().mkpath(folder + u"/real"_s));
    const Bytes old{'o', 'l', 'd'};
    enum Target
    {
        ReadOnlyFile,
        OwnerReadOnlyFile,
        DanglingLink,
        LinkToAFile,
        ChineseName
    };
    const struct
    {
        const char* what;
        Target target;
    } cases[] = {
        {"a read-only file", ReadOnlyFile},
        {"a file its owner may only read", OwnerReadOnlyFile},
        {"a link to a file not made yet", DanglingLink},
        {"a link to a file", LinkToAFile},
        {"我的日历", ChineseName},
    };
    StartDesigner();
    OpenAlbumAndSave();
    CGlimmarkDoc* doc = m_app->Document();
    for (const auto& c : cases)
    {
        const QString name = ToQString(CString(c.what)).replace(u' ', u'-');
        SCOPED_TRACE(name.toStdString());
        const QString target = folder + u"/"_s + name + u".cal"_s;
        const QString linked = folder + u"/real/"_s + name + u".cal"_s;
        switch (c.target)
        {
        case ReadOnlyFile:
        case OwnerReadOnlyFile:
            WriteBytes(target, old);
            ::chmod(QFile::encodeName(target).constData(), c.target == ReadOnlyFile ? 0444 : 0466);
            break;
        case LinkToAFile:
            WriteBytes(linked, old);
            [[fallthrough]];
        case DanglingLink:
            ASSERT_TRUE(QFile::link(u"real/"_s + name + u".cal"_s, target));
            break;
        case ChineseName:
            break;
        }
        const std::vector<std::string> before = Listing(folder);
        std::vector<std::string> real = Listing(folder + u"/real"_s);
        if (c.target == DanglingLink)
        {
            real.push_back((name + u".cal"_s).toStdString());
            std::sort(real.begin(), real.end());
        }
        m_boxes.Clear();
        m_dialogs.Answers.push_back(FromQString(target));
        Click(IDD_FILE_SAVE_AS);
        if (c.target == ReadOnlyFile || c.target == OwnerReadOnlyFile)
        {
            EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{"无法保存文件：" + FromQString(target)});
            EXPECT_EQ(ReadBytes(target), old);
            EXPECT_EQ(Listing(folder), before) << "no temporary file is left";
            EXPECT_EQ(doc->GetPathName(), FromQString(m_album));
            continue;
        }
        EXPECT_TRUE(m_boxes.Texts().empty());
        DesignerDocument reread;
        int number = 0;
        if (c.target == ChineseName)
        {
            std::vector<std::string> expected = before;
            expected.push_back((name + u".cal"_s).toStdString());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(Listing(folder), expected) << "the file of that name, and no other";
            ASSERT_EQ(OpenCalFile(FromQString(target), reread, number), CalLoadResult::Loaded);
            continue;
        }
        EXPECT_TRUE(QFileInfo(target).isSymLink()) << "the link stays";
        EXPECT_EQ(QFileInfo(target).symLinkTarget(), QFileInfo(linked).absoluteFilePath());
        EXPECT_EQ(Listing(folder), before);
        EXPECT_EQ(Listing(folder + u"/real"_s), real) << "the file the link names, and no temporary file";
        EXPECT_EQ(doc->GetPathName(), FromQString(target));
        // The album itself is in the linked file.
        ASSERT_EQ(OpenCalFile(FromQString(linked), reread, number), CalLoadResult::Loaded);
        EXPECT_EQ(StreamBytes(reread, "photo2.png"), StreamBytes(*doc, "photo2.png"));
    }
}

// A saved file gets the permissions any new file of the user gets (the umask acts); a file saved over
// keeps its own, every bit of them.
TEST_F(DesignerFileTest, SavedFilesGetTheUmaskOrKeepTheirMode)
{
    constexpr mode_t NoFile = 0;
    const struct
    {
        const char* name;
        mode_t umask;
        mode_t existing;
        mode_t expected;
    } cases[] = {
        {"new-027.cal", 027, NoFile, 0640},
        {"new-077.cal", 077, NoFile, 0600},
        {"existing-0604.cal", 027, 0604, 0604},
        {"existing-02660.cal", 077, 02660, 02660},
    };
    StartDesigner();
    OpenAlbumAndSave();
    const QString folder = m_dir.filePath(QStringLiteral("modes"));
    ASSERT_TRUE(QDir().mkpath(folder));
    std::vector<std::string> expectedFiles;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString target = folder + u"/"_s + QString::fromLatin1(c.name);
        if (c.existing != NoFile)
        {
            WriteBytes(target, Bytes{'o', 'l', 'd'});
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), c.existing), 0);
        }
        {
            ScopedUmask mask(c.umask);
            m_boxes.Clear();
            m_dialogs.Answers.push_back(FromQString(target));
            Click(IDD_FILE_SAVE_AS);
        }
        EXPECT_TRUE(m_boxes.Texts().empty());
        struct stat st
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.expected) << std::oct << (st.st_mode & 07777);
        expectedFiles.push_back(c.name);
        std::sort(expectedFiles.begin(), expectedFiles.end());
        EXPECT_EQ(Listing(folder), expectedFiles) << "no temporary file is left";
        DesignerDocument reread;
        int number = 0;
        EXPECT_EQ(OpenCalFile(FromQString(target), reread, number), CalLoadResult::Loaded);
    }
}

// A private temporary folder that cannot be used is named at start-up, and the designer goes on without
// document storage; an open that needs the storage names the folder again and leaves the open document
// as it was.
struct UnusableFolder
{
    const char* what;
    // Makes the folder at path unusable; false when this process cannot.
    bool (*make)(const QByteArray& path);
};

class UnusableTempFolderTest : public DesignerFileTest, public ::testing::WithParamInterface<UnusableFolder>
{
protected:
    void SetUp() override
    {
        // The album with pictures is written while the suite's own folder is still in use.
        DesignerFileTest::SetUp();
        m_savedTempFolder = qgetenv("VELMO_TEMP_DIR");
        const QByteArray folder = QFile::encodeName(m_dir.filePath(QStringLiteral("private")));
        if (!GetParam().make(folder))
            GTEST_SKIP() << "this process cannot make " << GetParam().what;
        qputenv("VELMO_TEMP_DIR", folder);
    }
    void TearDown() override
    {
        DesignerFileTest::TearDown();
        qputenv("VELMO_TEMP_DIR", m_savedTempFolder);
    }

    QByteArray m_savedTempFolder;
};

TEST_P(UnusableTempFolderTest, StartNamesTheFolderAndSoDoesAnOpenThatNeedsIt)
{
    const CString refusal = TempFolderRefusal();
    ASSERT_FALSE(refusal.IsEmpty());
    ASSERT_GE(refusal.Find(FromQString(m_dir.filePath(QStringLiteral("private")))), 0);

    StartDesigner();
    EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{refusal});
    EXPECT_TRUE(m_frame->isVisible()) << "the designer goes on";
    CGlimmarkDoc* doc = m_app->Document();
    EXPECT_EQ(doc->TempStorage, nullptr);
    const CString pathName = doc->GetPathName();
    const CString title = doc->GetTitle();
    const CString filePath = m_view->FilePath;

    m_boxes.Clear();
    OpenThroughDialog(m_album);
    EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{refusal});
    EXPECT_EQ(doc->GetPathName(), pathName);
    EXPECT_EQ(doc->GetTitle(), title);
    EXPECT_EQ(m_view->FilePath, filePath);
    EXPECT_EQ(doc->LoadOrigin(), -1);
    EXPECT_EQ(m_canvas->Elements.GetSize(), 0);
}

INSTANTIATE_TEST_SUITE_P(Folders, UnusableTempFolderTest,
                         ::testing::Values(UnusableFolder{"OpenToOthers",
                                                          [](const QByteArray& path) {
                                                              return ::mkdir(path.constData(), 0700) == 0 &&
                                                                     ::chmod(path.constData(), 0755) == 0;
                                                          }},
                                           UnusableFolder{"NotAFolder",
                                                          [](const QByteArray& path)
                                                          {
                                                              QFile file(QFile::decodeName(path));
                                                              return file.open(QIODevice::WriteOnly);
                                                          }},
                                           UnusableFolder{"ALink",
                                                          [](const QByteArray& path)
                                                          {
                                                              const QByteArray real = path + "-real";
                                                              return ::mkdir(real.constData(), 0700) == 0 &&
                                                                     ::symlink(real.constData(),
                                                                               path.constData()) == 0;
                                                          }},
                                           // Only a privileged process can give a folder away.
                                           UnusableFolder{"AnotherOwner",
                                                          [](const QByteArray& path)
                                                          {
                                                              return ::geteuid() == 0 &&
                                                                     ::mkdir(path.constData(), 0700) == 0 &&
                                                                     ::chown(path.constData(), 65534,
                                                                             65534) == 0;
                                                          }}),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
