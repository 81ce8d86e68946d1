// Opening and saving ".cal" files in the running designer where a picture or the save target gives
// trouble: pictures the document storage cannot take, a private folder that cannot hold the storage,
// pictures a save cannot read, read-only targets, symbolic links and the permissions of saved files. Each
// test clicks through the commands a user would.

#include "Calendar/canvas/CCanvasWidget.h"
#include "Calendar/shell/CGlimmarkDoc.h"
#include "Calendar/shell/CommandIds.h"
#include "platform/storage/CompoundStorage.h"
#include "platform/system/Folders.h"
#include "tests/Calendar/shell/AppTestSupport.h"
#include "tests/Calendar/shell/DocumentTestSupport.h"
#include "tests/Calendar/shell/ScriptedFileDialogs.h"
#include "tests/platform/core/ScopedUmask.h"
#include "tests/platform/storage/StorageFaults.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

#include <algorithm>
#include <cstdlib>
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
    const CAlbumData* album = doc->Album.get();
    const Bytes albumBytes = AlbumBytes(*doc);
    const std::vector<CString> streams = Storage().EnumElements();
    const CString title = doc->GetTitle();
    const int objects = m_canvas->Elements.GetSize();
    ASSERT_EQ(objects, 2);

    {
        // Where no file system of its own can be mounted, the storage's file may grow by a few pictures
        // only.
        const QString storageFile = ToQString(Storage().GetPath());
        std::unique_ptr<FileSizeLimit> limit;
        std::unique_ptr<ReadOnlyFile> readOnly;
        if (GetParam().diskFull && !m_small->Mounted())
            limit = std::make_unique<FileSizeLimit>(static_cast<rlim_t>(FileSize(storageFile) + 300000));
        if (!GetParam().diskFull)
        {
            readOnly = std::make_unique<ReadOnlyFile>(storageFile);
            ASSERT_GT(readOnly->Replaced(), 0u);
        }
        OpenThroughDialog(m_tenPictures);
    }
    EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{GetParam().message});
    EXPECT_EQ(doc->Album.get(), album);
    EXPECT_EQ(AlbumBytes(*doc), albumBytes);
    EXPECT_EQ(Storage().EnumElements(), streams) << "no picture of the failed open is left";
    EXPECT_EQ(doc->GetPathName(), FromQString(m_album));
    EXPECT_EQ(doc->GetTitle(), title);
    EXPECT_EQ(m_view->FilePath, FromQString(m_album));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->LoadOrigin(), -1);
    EXPECT_EQ(m_canvas->Elements.GetSize(), objects);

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
