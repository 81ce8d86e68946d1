// Picture references: the record in its current and older forms, the save and load helpers, and
// opening the picture for every storage kind.

#include "Calendar/settings/CResImage.h"
#include "ArchiveBytes.h"
#include "Calendar/settings/BuiltInBitmaps.h"
#include "Calendar/settings/DocumentStreams.h"
#include "DocumentFixture.h"
#include "TestFiles.h"
#include "platform/core/CFile.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/RecordingMessageBox.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace
{

// Feeds hand-built byte records to CResImage::Serialize and compares the fields it sets with the
// streams in the document's storage and with the rename map and error count in theEnvParam. A
// second group opens pictures through OpenBitmap from files, streams, built-in bitmaps and a
// texture pack. Both fixtures rest on DocumentFixture, which supplies Storage() and the stream
// helpers. Records are written in file order through ArchiveBytes, so a change to the stored
// format has to be made in those chains too. State in the storage and in theEnvParam carries over
// from step to step within one test.
class CResImageTest : public DocumentFixture
{
};

// Reads one reference from the bytes and then the marker that follows it.
CResImage ReadRecord(const ArchiveBytes& bytes, int* marker = nullptr)
{
    CMemFile file(bytes.Bytes());
    CArchive ar(&file, CArchive::load);
    CResImage image;
    image.Serialize(ar);
    // The integer after the record shows how much Serialize consumed: one field too many or too
    // few would shift this read and give another value.
    if (marker)
        ar >> *marker;
    return image;
}

TEST_F(CResImageTest, CurrentRecordRoundTripsByteForByte)
{
    CResImage image;
    image.Name = "130101120000.jpg";
    image.ResType = RES_BACKGROUND;
    image.PathMode = 2;
    image.StoreKind = STORE_STREAM;
    CMemFile file;
    {
        // The archive is closed before the bytes are compared, because an archive may still hold
        // written data in its buffer until then.
        CArchive ar(&file, CArchive::store);
        image.Serialize(ar);
        ar.Close();
    }
    ArchiveBytes expected;
    // The current layout is the tag, the name, ResType, PathMode and StoreKind, with no picture
    // bytes behind them.
    expected.Str("ver3").Str("130101120000.jpg").Int(RES_BACKGROUND).Int(2).Int(STORE_STREAM);
    EXPECT_EQ(file.Bytes(), expected.Bytes());

    // Reading it touches neither the storage nor the rename map.
    PutStream("130101120000.jpg", {9});
    // A stream of the same name already exists here. A ver3 record merely refers to it, so its
    // single byte 9 must survive the read and no rename may be recorded.
    expected.Int(-7);
    int marker = 0;
    const CResImage read = ReadRecord(expected, &marker);
    EXPECT_EQ(marker, -7);
    EXPECT_EQ(read.Name, "130101120000.jpg");
    EXPECT_EQ(read.ResType, RES_BACKGROUND);
    EXPECT_EQ(read.PathMode, 2);
    EXPECT_EQ(read.StoreKind, STORE_STREAM);
    EXPECT_EQ(theEnvParam.RenameNewNames.GetSize(), 0);
    EXPECT_EQ(StreamBytes("130101120000.jpg"), std::vector<std::uint8_t>{9});
}

TEST_F(CResImageTest, OlderRecords)
{
    const std::vector<std::uint8_t> picture{1, 2, 3, 4, 5};
    // A time name is twelve digits and ".jpg", for example 130101120000.jpg.
    const QRegularExpression timeName(QStringLiteral(u"^\\d{12}\\.jpg$"));
    // The new name comes first here, the old one second. The ver1 case for known-old.png below
    // depends on this entry.
    theEnvParam.SetStreamRename("known-new.png", "known-old.png");

    struct Case
    {
        const char* what;
        ArchiveBytes record;
        // True where Serialize must go on to read a length and that many picture bytes after the
        // fields.
        bool blockFollows;
        const char* expectedName; // nullptr: a time name
        int expectedKind;
        int expectedResType;
        int expectedPathMode;
    };
    std::vector<Case> cases;
    // ver2 adds StoreKind and then an embedded flag after ResType and PathMode. With flag 1 and a
    // stream kind the picture bytes follow, and s1.png is still free, so the name stays.
    cases.push_back({"ver2 embedded stream keeps its name",
                     ArchiveBytes().Str("ver2").Str("s1.png").Int(2).Int(2).Int(STORE_STREAM).Int(1), true,
                     "s1.png", STORE_STREAM, 2, 2});
    // The flag is 1 here as well, but a resource has no picture block. Reading one would swallow
    // the marker as a length.
    cases.push_back({"ver2 resource reads no bytes",
                     ArchiveBytes().Str("ver2").Str("r").Int(4).Int(0x10141).Int(STORE_RESOURCE).Int(1),
                     false, "r", STORE_RESOURCE, 4, 0x10141});
    // ver1 has no StoreKind, just ResType, PathMode and the embedded flag. With flag 0 the
    // reference becomes a stream and its name is looked up in the rename map; a name not found
    // there stays as it is.
    cases.push_back({"ver1 not embedded, unknown name",
                     ArchiveBytes().Str("ver1").Str("unknown.png").Int(3).Int(2).Int(0), false, "unknown.png",
                     STORE_STREAM, 3, 2});
    cases.push_back({"ver1 not embedded, renamed earlier",
                     ArchiveBytes().Str("ver1").Str("known-old.png").Int(3).Int(2).Int(0), false,
                     "known-new.png", STORE_STREAM, 3, 2});
    // An embedded picture from a ver1 record goes into a new stream under a time name, so the old
    // path lives on only as a key in the rename map.
    cases.push_back({"ver1 embedded file",
                     ArchiveBytes().Str("ver1").Str("c:\\pics\\x.jpg").Int(2).Int(2).Int(1), true, nullptr,
                     STORE_STREAM, 2, 2});
    // Without a tag the first string is already the name, and ResType and PathMode follow with no
    // flag. PathMode 0 brings a picture block along, while PathMode 1 in the next case marks a
    // library name that stays a file.
    cases.push_back({"untagged path", ArchiveBytes().Str("d:\\photo.jpg").Int(6).Int(0), true, nullptr,
                     STORE_STREAM, 6, 0});
    cases.push_back({"untagged library name", ArchiveBytes().Str("lib\\a.jpg").Int(2).Int(1), false,
                     "lib\\a.jpg", STORE_FILE, 2, 1});
    // An empty name wins over the embedded flag: no block is read and the kind is STORE_FILE.
    cases.push_back({"ver1 empty name", ArchiveBytes().Str("ver1").Str("").Int(2).Int(2).Int(1), false, "",
                     STORE_FILE, 2, 2});

    for (Case& c : cases)
    {
        // The block is a length and then the bytes, here 5 followed by 1 to 5.
        if (c.blockFollows)
            c.record.UInt(static_cast<std::uint32_t>(picture.size())).Raw(picture.data(), picture.size());
        c.record.Int(-7);
        int marker = 0;
        const CResImage read = ReadRecord(c.record, &marker);
        EXPECT_EQ(marker, -7) << c.what;
        EXPECT_EQ(read.StoreKind, c.expectedKind) << c.what;
        EXPECT_EQ(read.ResType, c.expectedResType) << c.what;
        EXPECT_EQ(read.PathMode, c.expectedPathMode) << c.what;
        if (c.expectedName)
            EXPECT_EQ(read.Name, c.expectedName) << c.what;
        else
            EXPECT_TRUE(timeName.match(ToQString(read.Name)).hasMatch())
                << c.what << ": " << read.Name.GetString();
        if (c.blockFollows)
        {
            EXPECT_EQ(StreamBytes(read.Name), picture) << c.what;
        }
        EXPECT_EQ(theEnvParam.LoadError, 0) << c.what;
    }
    // Renames recorded for the embedded pictures: new name -> old name.
    EXPECT_EQ(theEnvParam.GetRenamedStreamName("s1.png"), "s1.png");
    // The lookup takes the old path and hands back the stream name that replaced it.
    EXPECT_TRUE(timeName.match(ToQString(theEnvParam.GetRenamedStreamName("c:\\pics\\x.jpg"))).hasMatch());
    EXPECT_TRUE(timeName.match(ToQString(theEnvParam.GetRenamedStreamName("d:\\photo.jpg"))).hasMatch());
}

TEST_F(CResImageTest, EmbeddedStreamNeverReplacesAnotherPicture)
{
    // Stream names match without regard to case, so S1.png already occupies the name s1.png. The
    // loader counts the number in the name up to s2.png, stores the two new bytes there and
    // records s1.png -> s2.png, leaving the byte 9 alone.
    PutStream("S1.png", {9});
    ArchiveBytes record;
    record.Str("ver2").Str("s1.png").Int(2).Int(2).Int(STORE_STREAM).Int(1).UInt(2).Byte(1).Byte(2);
    const CResImage read = ReadRecord(record);
    EXPECT_EQ(read.Name, "s2.png");
    EXPECT_EQ(StreamBytes("s1.png"), std::vector<std::uint8_t>{9});
    EXPECT_EQ(StreamBytes("s2.png"), (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(theEnvParam.GetRenamedStreamName("s1.png"), "s2.png");
}

TEST_F(CResImageTest, TwoEmbeddedPicturesInOneSecondGetTwoStreams)
{
    ArchiveBytes records;
    // Both records carry the same old name and normally load within one second, when a name made
    // from the time alone would be equal. The differing single bytes 1 and 2 show that the second
    // picture did not overwrite the first.
    for (std::uint8_t b : {std::uint8_t(1), std::uint8_t(2)})
        records.Str("ver1").Str("x.jpg").Int(2).Int(2).Int(1).UInt(1).Byte(b);
    // One archive serves both records, so the first load has to stop right after its one picture
    // byte for the second to find its tag.
    CMemFile file(records.Bytes());
    CArchive ar(&file, CArchive::load);
    CResImage first, second;
    first.Serialize(ar);
    second.Serialize(ar);
    EXPECT_NE(first.Name, second.Name);
    EXPECT_EQ(StreamBytes(first.Name), std::vector<std::uint8_t>{1});
    EXPECT_EQ(StreamBytes(second.Name), std::vector<std::uint8_t>{2});
}

TEST_F(CResImageTest, DamagedRecordReportsOnceAndEndsTheLoad)
{
    // Must exist before the load so that the error message is recorded.
    RecordingMessageBox boxes;
    ArchiveBytes cut;
    // The bytes end after ResType; PathMode and StoreKind are lacking.
    cut.Str("ver3").Str("abc").Int(1);
    CMemFile file(cut.Bytes());
    CArchive ar(&file, CArchive::load);
    CResImage image;
    try
    {
        image.Serialize(ar);
        FAIL() << "the load went on";
    }
    catch (const CArchiveException& e)
    {
        // The cause is none although the data ran out: Serialize has already shown its message and
        // counted the error, and the exception serves to stop the load.
        EXPECT_EQ(e.m_cause, CArchiveException::none);
    }
    EXPECT_EQ(theEnvParam.LoadError, 1);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "资源格式错误!");
    // Fields read before the cut keep their values; nothing is rolled back.
    EXPECT_EQ(image.Name, "abc");
}

TEST_F(CResImageTest, CollectRenameAndRelativeNames)
{
    CStringArray names;
    CUIntArray kinds;
    CResImage stream;
    stream.Name = "a.jpg";
    stream.PathMode = 2;
    stream.StoreKind = STORE_STREAM;
    CResImage library;
    library.Name = "lib/b.jpg";
    CResImage file;
    file.Name = "/home/u/C.jpg";
    file.PathMode = 2;
    CResImage otherFile = file;
    otherFile.Name = "/home/u/c.jpg";
    stream.CollectResource(names, kinds);
    // Collecting the same stream again adds nothing. Of the five calls, the repeat and the library
    // picture leave no entry, which gives a.jpg, /home/u/C.jpg and /home/u/c.jpg. File paths that
    // differ in case count as two pictures.
    stream.CollectResource(names, kinds);
    library.CollectResource(names, kinds);
    file.CollectResource(names, kinds);
    otherFile.CollectResource(names, kinds);
    ASSERT_EQ(names.GetSize(), 3);
    EXPECT_EQ(names[0], "a.jpg");
    EXPECT_EQ(kinds[0], UINT(STORE_STREAM));
    EXPECT_EQ(names[2], "/home/u/c.jpg");
    EXPECT_EQ(kinds[1], UINT(STORE_FILE));

    // The first matching old name with a new name counts; an empty new name looks on.
    CStringArray oldNames{"x.jpg", "/home/u/C.jpg", "/home/u/C.jpg"};
    CStringArray newNames{"n0.jpg", "", "n2.jpg"};
    // The path matches entry 1, whose new name is empty, so the search goes on to entry 2 and
    // takes n2.jpg. A renamed file also turns into a stream, since its picture is then expected in
    // the storage.
    file.RenameResource(oldNames, newNames);
    EXPECT_EQ(file.Name, "n2.jpg");
    EXPECT_EQ(file.StoreKind, STORE_STREAM);
    // File paths are compared with case, so c.jpg does not match C.jpg and keeps both name and
    // kind.
    otherFile.RenameResource(oldNames, newNames);
    EXPECT_EQ(otherFile.Name, "/home/u/c.jpg");
    EXPECT_EQ(otherFile.StoreKind, STORE_FILE);
    // Library pictures are not renamed, even on an exact match.
    library.RenameResource(CStringArray{"lib/b.jpg"}, CStringArray{"z.jpg"});
    EXPECT_EQ(library.Name, "lib/b.jpg");
    CResImage shortList = stream;
    // The old name matches, as stream names ignore case, but the list of new names is shorter and
    // has no entry for it. The name must then stay and the missing entry must not be read.
    shortList.RenameResource(CStringArray{"A.JPG"}, CStringArray{});
    EXPECT_EQ(shortList.Name, "a.jpg");
    shortList.RenameResource(CStringArray{"A.JPG"}, CStringArray{"b.jpg"});
    EXPECT_EQ(shortList.Name, "b.jpg");

    struct Case
    {
        const char* name;
        int pathMode;
        const char* expected;
    };
    // The folder is cut off only at the very start of the name and only for PathMode 1. The third
    // name merely contains /opt/velmo/ further in, and the fourth has PathMode 2, so both stay
    // whole.
    const Case cases[] = {
        {"/opt/velmo/lib/a.jpg", 1, "lib/a.jpg"},
        {"lib/a.jpg", 1, "lib/a.jpg"},
        {"/mnt/opt/velmo/lib/a.jpg", 1, "/mnt/opt/velmo/lib/a.jpg"},
        {"/opt/velmo/lib/a.jpg", 2, "/opt/velmo/lib/a.jpg"},
    };
    for (const Case& c : cases)
    {
        CResImage image;
        image.Name = c.name;
        image.PathMode = c.pathMode;
        image.MakeLibraryNameRelative("/opt/velmo/");
        EXPECT_EQ(image.Name, c.expected) << c.name;
    }
}

// Gives each test its own picture folder beside the document storage, so that a texture pack or
// picture file from one test cannot reach another.
class OpenBitmapTest : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // The trailing slash is needed because file names are appended directly.
        m_folder = FromQString(m_dir.path()) + "/";
    }
    // "texture.pak": the count, then per texture its number as text and its picture as a data block.
    void WritePack(const std::vector<std::pair<int, std::vector<std::uint8_t>>>& textures, size_t cutTo = 0)
    {
        ArchiveBytes pack;
        pack.Int(static_cast<std::int32_t>(textures.size()));
        for (const auto& [number, bytes] : textures)
        {
            CString text;
            text.Format("%d", number);
            pack.Str(text).UInt(static_cast<std::uint32_t>(bytes.size())).Raw(bytes.data(), bytes.size());
        }
        // A cutTo of 0 writes the whole pack; another value ends the file after that many bytes.
        WriteWholeFile(m_folder + "texture.pak", cutTo ? pack.Cut(cutTo) : pack.Bytes());
    }
    std::unique_ptr<Gdiplus::Bitmap> Open(CResImage& image) { return image.OpenBitmap(Storage(), m_folder); }

    QTemporaryDir m_dir;
    CString m_folder;
};

TEST_F(OpenBitmapTest, EveryStorageKind)
{
    QDir(m_dir.path()).mkpath(QStringLiteral(u"lib"));
    // The good pictures differ in size (5x4, 6x3, 7x2), so width and height alone tell which
    // source was opened.
    WriteWholeFile(m_folder + "lib/a.png", PictureBytes(5, 4, 0xFF112233));
    WriteWholeFile(m_folder + "abs.jpg", PictureBytes(6, 3, 0xFF808080, "JPEG"));
    WriteWholeFile(m_folder + "bad.png", {1, 2, 3, 4});
    PutStream("s.png", PictureBytes(7, 2, 0xFF00FF00));
    PutStream("bad-stream.png", {9, 9, 9});

    struct Case
    {
        const char* what;
        // Null stands for the absolute path of abs.jpg, which is known only at run time because
        // the folder is temporary.
        const char* name;
        int storeKind;
        int pathMode;
        int width; // 0: no bitmap
        int height;
    };
    // For STORE_RESOURCE the PathMode field carries the bitmap's number and the name is not
    // needed. The last case names a stream that does exist, so its null result comes from the
    // unknown kind 7.
    const Case cases[] = {
        {"library file", "lib\\a.png", STORE_FILE, 1, 5, 4},
        {"absolute file", nullptr, STORE_FILE, 2, 6, 3},
        {"stream", "S.PNG", STORE_STREAM, 2, 7, 2},
        {"built-in bitmap", "", STORE_RESOURCE, IDB_DROPDOWN_ARROW, 14, 18},
        {"unknown built-in bitmap", "", STORE_RESOURCE, 9999, 0, 0},
        {"missing file", "lib\\none.png", STORE_FILE, 1, 0, 0},
        {"library name leaving its folder", "..\\outside.png", STORE_FILE, 1, 0, 0},
        {"file that is no picture", "bad.png", STORE_FILE, 1, 0, 0},
        {"missing stream", "none.png", STORE_STREAM, 2, 0, 0},
        {"stream that is no picture", "bad-stream.png", STORE_STREAM, 2, 0, 0},
        {"unknown kind", "s.png", 7, 2, 0, 0},
    };
    for (const Case& c : cases)
    {
        CResImage image;
        image.Name = c.name ? CString(c.name) : m_folder + "abs.jpg";
        image.StoreKind = c.storeKind;
        image.PathMode = c.pathMode;
        const std::unique_ptr<Gdiplus::Bitmap> bitmap = Open(image);
        if (c.width == 0)
        {
            EXPECT_EQ(bitmap, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(bitmap, nullptr) << c.what;
        EXPECT_EQ(bitmap->GetWidth(), UINT(c.width)) << c.what;
        EXPECT_EQ(bitmap->GetHeight(), UINT(c.height)) << c.what;
    }

    CResImage stream;
    stream.Name = "s.png";
    stream.StoreKind = STORE_STREAM;
    // A stream reference without a storage gives no bitmap, though the same name opens when the
    // storage is passed.
    EXPECT_EQ(stream.OpenBitmap(nullptr, m_folder), nullptr);
}

TEST_F(OpenBitmapTest, TexturesAreUnpackedOnFirstUse)
{
    WritePack({{7, PictureBytes(3, 3, 0xFF0000FF)}, {9, PictureBytes(4, 4, 0xFFFF0000)}});
    CResImage seven;
    seven.StoreKind = STORE_TEXTURE;
    seven.ResType = 7;
    // The first request unpacks the whole pack into streams named texture_resource and the number,
    // and sets the reference's Name to its own stream. That is why texture 9 exists afterwards
    // without having been asked for.
    std::unique_ptr<Gdiplus::Bitmap> bitmap = Open(seven);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(seven.Name, "texture_resource7");
    EXPECT_EQ(bitmap->GetWidth(), 3u);
    EXPECT_TRUE(StreamExists(Storage(), "texture_resource9"));

    // The second texture comes from its stream: the pack is not read again.
    WritePack({{9, PictureBytes(8, 8, 0xFF00FF00)}});
    CResImage nine;
    nine.StoreKind = STORE_TEXTURE;
    nine.ResType = 9;
    bitmap = Open(nine);
    ASSERT_NE(bitmap, nullptr);
    // Width 4 is the picture from the first pack; the rewritten pack would give 8.
    EXPECT_EQ(bitmap->GetWidth(), 4u);

    CResImage missing;
    missing.StoreKind = STORE_TEXTURE;
    // Neither version of the pack holds number 11.
    missing.ResType = 11;
    EXPECT_EQ(Open(missing), nullptr);
}

TEST_F(OpenBitmapTest, DamagedPackKeepsWhatWasUnpacked)
{
    RecordingMessageBox boxes;
    const std::vector<std::uint8_t> first = PictureBytes(3, 3, 0xFF0000FF);
    // The sum follows the file: 4 bytes for the count, 2 for the text "1" with its length byte, 4
    // for the picture length, then the first picture, then 2 and 4 for the second entry's head.
    // The last 10 end the file inside the second picture.
    WritePack({{1, first}, {2, PictureBytes(5, 5, 0xFF00FF00)}}, 4 + 2 + 4 + first.size() + 2 + 4 + 10);
    CResImage two;
    two.StoreKind = STORE_TEXTURE;
    two.ResType = 2;
    EXPECT_EQ(Open(two), nullptr);
    EXPECT_EQ(boxes.Texts(), std::vector<CString>{"纹理文件格式出错！"});
    CResImage one;
    one.StoreKind = STORE_TEXTURE;
    one.ResType = 1;
    // Texture 1 was complete before the cut, so it can still be opened after the failure.
    EXPECT_NE(Open(one), nullptr);

    // Without a pack there is no texture and no message.
    boxes.Clear();
    CFile::Remove(m_folder + "texture.pak");
    CResImage three;
    three.StoreKind = STORE_TEXTURE;
    three.ResType = 3;
    EXPECT_EQ(Open(three), nullptr);
    EXPECT_TRUE(boxes.Texts().empty());
}

} // namespace

namespace
{

TEST_F(OpenBitmapTest, ShippedTexturePackHoldsTheTwentyFourTextures)
{
    // The pack is read from the source tree, which therefore has to be present when the test runs.
    const CString folder = CString(VELMO_SOURCE_DIR) + "/Calendar/res/";
    for (int number = 0; number < 24; ++number)
    {
        CResImage texture;
        texture.StoreKind = STORE_TEXTURE;
        texture.ResType = number;
        const std::unique_ptr<Gdiplus::Bitmap> bitmap = texture.OpenBitmap(Storage(), folder);
        ASSERT_NE(bitmap, nullptr) << number;
        EXPECT_GT(bitmap->GetWidth(), 0u) << number;
    }
}

TEST_F(CResImageTest, BitmapBlocksAndEncoders)
{
    Gdiplus::CLSID clsid;
    EXPECT_GE(GetEncoderClsid("image/png", &clsid), 0);
    EXPECT_GE(GetEncoderClsid("image/jpeg", &clsid), 0);
    // A found encoder gives its index, which may be 0, so callers have to test for a negative
    // result.
    EXPECT_EQ(GetEncoderClsid("image/none", &clsid), -1);

    Gdiplus::Bitmap bitmap(9, 5);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        EXPECT_EQ(WriteBitmapToArchive(ar, &bitmap, "image/jpeg"), 1);
        // An unknown encoder returns 0 but still leaves an empty block in the archive. The reader
        // below depends on that: without it, the marker would be taken for the length of the
        // second picture.
        EXPECT_EQ(WriteBitmapToArchive(ar, &bitmap, "image/none"), 0);
        ar << -7;
        ar.Close();
    }
    CMemFile in(file.Bytes());
    CArchive ar(&in, CArchive::load);
    ReadArchiveToStream("saved.jpg", Storage(), ar);
    ReadArchiveToStream("empty.jpg", Storage(), ar);
    int marker = 0;
    ar >> marker;
    EXPECT_EQ(marker, -7);
    EXPECT_TRUE(StreamBytes("empty.jpg").empty());
    CResImage saved;
    saved.Name = "saved.jpg";
    saved.StoreKind = STORE_STREAM;
    const std::unique_ptr<Gdiplus::Bitmap> back = saved.OpenBitmap(Storage(), "");
    ASSERT_NE(back, nullptr);
    // JPEG does not preserve pixels exactly, so just the size is compared.
    EXPECT_EQ(back->GetWidth(), 9u);
    EXPECT_EQ(back->GetHeight(), 5u);
}

TEST_F(CResImageTest, DocumentRegistersItsTemporaryStorage)
{
    EXPECT_EQ(theEnvParam.TempStorageName, Storage()->GetPath());
    const std::vector<std::uint8_t> list = ReadWholeFile(theEnvParam.TempFolder + "~tempcompfile.~tdl");
    const std::string text(list.begin(), list.end());
    // The entry is searched for within the text, so other entries in the list do not matter.
    EXPECT_NE(text.find(std::string(Storage()->GetPath().GetString()) + ",,0"), std::string::npos);
}

} // namespace
