// The ".cal" container: its fields where the format puts them, the byte-exact round trip, pictures on
// disk, damaged files that leave the open document alone, and saves that fail without harming the old
// file.

#include "Calendar/pageobjects/CBlockImage.h"
#include "Calendar/pageobjects/CBlockRImage.h"
#include "tests/Calendar/settings/ArchiveBytes.h"
#include "tests/Calendar/shell/AlbumFileSupport.h"
#include "tests/Calendar/shell/DocumentTestSupport.h"
#include "tests/platform/graphics/IndexedPictures.h"

#include "platform/core/CTime.h"

#include <QDirIterator>
#include <QImageWriter>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Reads the container's fields back by hand.
class FieldReader
{
public:
    explicit FieldReader(const Bytes& bytes) : m_bytes(bytes) {}
    std::int32_t Int()
    {
        std::int32_t v = 0;
        Take(&v, 4);
        return v;
    }
    CString Str()
    {
        std::uint8_t length = 0;
        Take(&length, 1);
        EXPECT_LT(length, 255) << "short strings only here";
        std::string text(length, '\0');
        Take(text.data(), length);
        return CString(text.c_str());
    }
    Bytes Block(size_t n)
    {
        Bytes out(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_position),
                  m_bytes.begin() + static_cast<std::ptrdiff_t>(m_position + n));
        m_position += n;
        return out;
    }
    size_t Position() const { return m_position; }

private:
    void Take(void* out, size_t n)
    {
        ASSERT_LE(m_position + n, m_bytes.size());
        std::memcpy(out, m_bytes.data() + m_position, n);
        m_position += n;
    }
    const Bytes& m_bytes;
    size_t m_position = 0;
};

struct Entry
{
    CString name;
    int kind;
    Bytes bytes;
};

struct Container
{
    CString id;
    int number = 0;
    std::vector<CString> strings;
    Bytes thumbnail;
    Bytes album;
    std::vector<Entry> entries;
    // Offsets of the field starts: id, number, strings, thumbnail length, album, count, first entry, end.
    std::vector<size_t> offsets;
};

Container Parse(const Bytes& bytes, size_t albumLength)
{
    Container c;
    FieldReader r(bytes);
    c.offsets.push_back(r.Position());
    c.id = r.Str();
    c.offsets.push_back(r.Position());
    c.number = r.Int();
    c.offsets.push_back(r.Position());
    for (int i = 0; i < 7; ++i)
        c.strings.push_back(r.Str());
    c.offsets.push_back(r.Position());
    c.thumbnail = r.Block(static_cast<size_t>(r.Int()));
    c.offsets.push_back(r.Position());
    c.album = r.Block(albumLength);
    c.offsets.push_back(r.Position());
    const int count = r.Int();
    c.offsets.push_back(r.Position());
    for (int i = 0; i < count; ++i)
    {
        Entry e;
        e.name = r.Str();
        e.kind = r.Int();
        e.bytes = r.Block(static_cast<size_t>(r.Int()));
        c.entries.push_back(std::move(e));
    }
    c.offsets.push_back(r.Position());
    EXPECT_EQ(r.Position(), bytes.size()) << "nothing after the resource list";
    return c;
}

std::unique_ptr<Gdiplus::Bitmap> RedPage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return std::make_unique<Gdiplus::Bitmap>(image);
}

class CalDocumentFileTest : public DocumentFixture
{
protected:
    // Saves the document to the file and returns its bytes.
    Bytes Save(DesignerDocument& doc, const char* name, const PageRenderer& render = nullptr)
    {
        int number = 0;
        EXPECT_EQ(SaveCalFile(FromQString(PathOf(name)), doc, number, render), TRUE);
        EXPECT_EQ(number, 3);
        return ReadBytes(PathOf(name));
    }
};

TEST_F(CalDocumentFileTest, FieldsInOrderAndAByteExactRoundTrip)
{
    auto doc = StreamDocument();
    const Bytes album = AlbumBytes(*doc);
    const Bytes saved = Save(*doc, "a.cal", RedPage);

    const Container c = Parse(saved, album.size());
    EXPECT_EQ(c.id, CalFormatId);
    EXPECT_EQ(c.number, 3);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(c.strings[static_cast<size_t>(i)], doc->DocumentStrings[i]);
    QImage thumbnail;
    ASSERT_TRUE(thumbnail.loadFromData(c.thumbnail.data(), static_cast<int>(c.thumbnail.size()), "JPG"));
    EXPECT_EQ(thumbnail.size(), QSize(200, 200));
    EXPECT_GT(qRed(thumbnail.pixel(100, 100)), 200);
    EXPECT_EQ(c.album, album);
    ASSERT_EQ(c.entries.size(), 2u) << "each picture once, names compared without case";
    EXPECT_EQ(c.entries[0].name, "photo1.jpg");
    EXPECT_EQ(c.entries[0].kind, 2);
    EXPECT_EQ(c.entries[0].bytes, StreamBytes(*doc, "photo1.jpg"));
    EXPECT_EQ(c.entries[1].name, "Photo2.png");
    EXPECT_EQ(c.entries[1].bytes, StreamBytes(*doc, "Photo2.png"));

    auto fresh = NewDocument();
    int number = 0;
    ASSERT_EQ(OpenCalFile(FromQString(PathOf("a.cal")), *fresh, number), CalLoadResult::Loaded);
    EXPECT_TRUE(Boxes.Texts().empty());
    EXPECT_EQ(number, 3);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(fresh->DocumentStrings[i], doc->DocumentStrings[i]);
    EXPECT_EQ(StreamBytes(*fresh, "photo1.jpg"), StreamBytes(*doc, "photo1.jpg"));
    EXPECT_EQ(StreamBytes(*fresh, ThumbnailStreamName), c.thumbnail);
    EXPECT_EQ(Save(*fresh, "b.cal", RedPage), saved);
}

// An album of every kind of object a page holds, opened and saved again and again, keeps every object,
// and from its first reopening on it is written the same byte for byte: nothing drifts or gets lost from
// one save to the next. (The album made here holds word art without line alignment codes, which no reader
// gives: reading it adds the one default code, so the first reopened save is four bytes longer per word
// art.)
TEST_F(CalDocumentFileTest, ReopeningAndSavingAnAlbumRewritesItUnchanged)
{
    WriteSampleAlbum(PathOf("0.cal"));
    const PageObjectList objects = PageObjectsOf(PathOf("0.cal"));
    ASSERT_EQ(objects.size(), size_t(SampleAlbum::PageCount));
    std::vector<Bytes> saves;
    const char* names[] = {"0.cal", "1.cal", "2.cal", "3.cal"};
    for (int cycle = 1; cycle < 4; ++cycle)
    {
        auto doc = NewDocument();
        int number = 0;
        ASSERT_EQ(OpenCalFile(FromQString(PathOf(names[cycle - 1])), *doc, number), CalLoadResult::Loaded);
        ASSERT_TRUE(
            SaveCalFile(FromQString(PathOf(names[cycle])), *doc, number, [](int, int) { return nullptr; }));
        saves.push_back(ReadBytes(PathOf(names[cycle])));
        EXPECT_EQ(PageObjectsOf(PathOf(names[cycle])), objects) << "save " << cycle;
        if (cycle < 2)
            continue;
        const Bytes& now = saves.back();
        const Bytes& then = saves[saves.size() - 2];
        const auto mismatch = std::mismatch(now.begin(), now.end(), then.begin(), then.end());
        EXPECT_TRUE(mismatch.first == now.end() && mismatch.second == then.end())
            << "save " << cycle << " of " << now.size() << " bytes differs from the one before ("
            << then.size() << " bytes) from byte " << (mismatch.first - now.begin());
    }
    EXPECT_TRUE(Boxes.Texts().empty());
}

TEST_F(CalDocumentFileTest, UnrenderablePageHasABlackThumbnail)
{
    auto doc = StreamDocument();
    const Bytes saved = Save(*doc, "a.cal", [](int, int) { return std::unique_ptr<Gdiplus::Bitmap>(); });
    const Container c = Parse(saved, AlbumBytes(*doc).size());
    QImage thumbnail;
    ASSERT_TRUE(thumbnail.loadFromData(c.thumbnail.data(), static_cast<int>(c.thumbnail.size()), "JPG"));
    EXPECT_EQ(thumbnail.size(), QSize(200, 200));
    for (QPoint p : {QPoint(0, 0), QPoint(100, 100), QPoint(199, 199)})
        EXPECT_LT(qGray(thumbnail.pixel(p)), 8);
}

// A picture file on disk is embedded and opens as a stream named by the load time; a second in the same
// second gets a variant. A file that is no picture stays a reference and never enters the file.
// Sound pictures of fewer than 32 bits a pixel, larger than 4096 pixels a side (an A4 600-dpi 1-bit scan as
// TIFF, a palette BMP, a GIF), are pictures: the save embeds them as it embeds any photo.
TEST_F(CalDocumentFileTest, LowDepthScansAndPalettePicturesAreEmbedded)
{
    QImage scan(4960, 7016, QImage::Format_Mono);
    scan.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    scan.fill(0);
    QImageWriter tiff(PathOf("scan.tif"), "tiff");
    tiff.setCompression(1);
    ASSERT_TRUE(tiff.write(scan));
    const QByteArray bmp = HalvesRle8Bmp({9000, 9000});
    const QByteArray gif = HalvesGif({6000, 6000}, {6000, 6000});
    WriteBytes(PathOf("palette.bmp"), Bytes(bmp.begin(), bmp.end()));
    WriteBytes(PathOf("palette.gif"), Bytes(gif.begin(), gif.end()));
    const CString names[] = {FromQString(PathOf("scan.tif")), FromQString(PathOf("palette.bmp")),
                             FromQString(PathOf("palette.gif"))};

    auto doc = NewDocument();
    FillAlbum(*doc->Album, {{{names[0], STORE_FILE}, {names[1], STORE_FILE}}, {{names[2], STORE_FILE}}});
    const Bytes saved = Save(*doc, "scans.cal");
    const Container c = Parse(saved, AlbumBytes(*doc).size());
    ASSERT_EQ(c.entries.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(c.entries[i].name, names[i]);
        EXPECT_EQ(c.entries[i].bytes, ReadBytes(ToQString(names[i])));
    }
}

TEST_F(CalDocumentFileTest, FilesOnDiskBecomeStreamsAndOnlyPicturesAreEmbedded)
{
    const Bytes png = EncodedPicture(Qt::green, "PNG");
    const Bytes jpg = EncodedPicture(Qt::yellow, "JPG");
    WriteBytes(PathOf("one.png"), png);
    WriteBytes(PathOf("two.jpg"), jpg);
    WriteBytes(PathOf("secret.txt"), Bytes{'k', 'e', 'y', '\n'});
    const CString one = FromQString(PathOf("one.png"));
    const CString two = FromQString(PathOf("two.jpg"));
    const CString secret = FromQString(PathOf("secret.txt"));

    auto doc = NewDocument();
    FillAlbum(*doc->Album, {{{one, STORE_FILE}, {secret, STORE_FILE}}, {{two, STORE_FILE}}});
    const Bytes saved = Save(*doc, "a.cal");
    const Container c = Parse(saved, AlbumBytes(*doc).size());
    ASSERT_EQ(c.entries.size(), 2u);
    EXPECT_EQ(c.entries[0].name, one);
    EXPECT_EQ(c.entries[0].kind, 1);
    EXPECT_EQ(c.entries[0].bytes, png);
    EXPECT_EQ(c.entries[1].name, two);
    EXPECT_EQ(c.entries[1].bytes, jpg);

    auto fresh = NewDocument();
    int number = 0;
    const CString before = CTime::GetCurrentTime().Format("%y%m%d%H%M%S") + ".jpg";
    ASSERT_EQ(OpenCalFile(FromQString(PathOf("a.cal")), *fresh, number), CalLoadResult::Loaded);
    const CString after = CTime::GetCurrentTime().Format("%y%m%d%H%M%S") + ".jpg";
    const auto page0 = PicturesOf(*fresh->Album, 0);
    const auto page1 = PicturesOf(*fresh->Album, 1);
    ASSERT_EQ(page0.size(), 2u);
    ASSERT_EQ(page1.size(), 1u);
    EXPECT_EQ(page0[0].second, STORE_STREAM);
    EXPECT_EQ(page0[0].first.GetLength(), 16);
    EXPECT_TRUE(page0[0].first == before || page0[0].first == after) << page0[0].first.GetString();
    EXPECT_EQ(StreamBytes(*fresh, page0[0].first), png);
    EXPECT_EQ(page1[0].second, STORE_STREAM);
    EXPECT_NE(page1[0].first, page0[0].first);
    EXPECT_EQ(StreamBytes(*fresh, page1[0].first), jpg);
    EXPECT_EQ(page0[1], std::make_pair(secret, STORE_FILE)) << "the reference is kept as it was";
}

// A picture whose file or stream cannot be read when the document opens is told about once, with the
// load; the object stays as it was stored. Pictures inside groups count too.
TEST_F(CalDocumentFileTest, UnreadablePicturesAreReportedOnceWhenTheDocumentOpens)
{
    WriteBytes(PathOf("notes.txt"), Bytes{'n', 'o', '\n'});
    const CString gone = FromQString(PathOf("gone.jpg"));
    const CString notes = FromQString(PathOf("notes.txt"));
    const struct
    {
        const char* what;
        std::vector<std::vector<std::pair<CString, int>>> pages;
        CString groupMember;
        size_t messages;
    } cases[] = {
        {"every picture readable", {{{"photo1.jpg", STORE_STREAM}}}, CString(), 0},
        {"a missing file", {{{"photo1.jpg", STORE_STREAM}, {gone, STORE_FILE}}}, CString(), 1},
        {"a file that is no picture", {{{notes, STORE_FILE}}}, CString(), 1},
        {"a missing stream and a missing file on two pages",
         {{{"lost.png", STORE_STREAM}}, {{gone, STORE_FILE}}},
         CString(),
         1},
        {"a missing file inside a group", {{{"photo1.jpg", STORE_STREAM}}}, gone, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto doc = NewDocument();
        PutStream(*doc, "photo1.jpg", EncodedPicture(Qt::red, "JPG"));
        FillAlbum(*doc->Album, c.pages);
        if (!c.groupMember.IsEmpty())
        {
            CCanvasUndo* page =
                doc->Album->PageHistories[0]->GetAt(doc->Album->PageHistories[0]->GetUpperBound());
            auto group = std::make_unique<CBlockImage>();
            group->Members.Add(std::make_unique<CBlockRImage>(Picture(c.groupMember, STORE_FILE).get()));
            group->UpdateBounds();
            page->ZOrder.Add(static_cast<UINT>(page->Elements.Add(std::move(group))));
        }
        // A stream the document lacks is written as an empty entry when the user agrees.
        Boxes.Answer({IDYES});
        Save(*doc, "pictures.cal");
        Boxes.Clear();

        auto fresh = NewDocument();
        int number = 0;
        ASSERT_EQ(OpenCalFile(FromQString(PathOf("pictures.cal")), *fresh, number), CalLoadResult::Loaded);
        EXPECT_EQ(Boxes.Texts(),
                  std::vector<CString>(c.messages, CString("照片文件出现异常，本画册将有部分照片未载入")));
        for (size_t slot = 0; slot < c.pages.size(); ++slot)
        {
            const auto pictures = PicturesOf(*fresh->Album, static_cast<int>(slot));
            ASSERT_EQ(pictures.size(),
                      c.pages[slot].size() + (slot == 0 && !c.groupMember.IsEmpty() ? 1 : 0));
            for (size_t i = 0; i < c.pages[slot].size(); ++i)
                if (c.pages[slot][i].second == STORE_FILE)
                {
                    EXPECT_EQ(pictures[i], c.pages[slot][i]) << "the reference is kept";
                }
        }
    }
}

// Damaged files: the document keeps its album, header strings, format number and streams.
TEST_F(CalDocumentFileTest, DamagedFilesLeaveTheDocumentAlone)
{
    auto source = StreamDocument();
    const Bytes good = Save(*source, "good.cal");
    const size_t albumLength = AlbumBytes(*source).size();
    const Container c = Parse(good, albumLength);
    const size_t albumStart = c.offsets[4];
    const size_t albumEnd = c.offsets[5];

    struct Case
    {
        std::string what;
        Bytes bytes;
        std::vector<CString> messages;
    };
    const CString formatError = "文件格式错误!";
    std::vector<Case> cases;
    // Cut inside and at the start of every field outside the album.
    for (size_t i = 0; i + 1 < c.offsets.size(); ++i)
    {
        if (c.offsets[i] == albumStart)
            continue;
        for (size_t cut : {c.offsets[i], c.offsets[i] + 1, c.offsets[i + 1] - 1})
            if (cut < good.size() && (cut < albumStart || cut >= albumEnd))
                cases.push_back({"cut at " + std::to_string(cut),
                                 Bytes(good.begin(), good.begin() + cut),
                                 {formatError}});
    }
    Bytes foreign = ArchiveBytes().Str("110000AA-FF00-FF00-F000-100000005598").Bytes();
    foreign.insert(foreign.end(), good.begin() + static_cast<std::ptrdiff_t>(c.offsets[1]), good.end());
    cases.push_back({"foreign id", foreign, {formatError}});
    Bytes hugeString(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.offsets[2]));
    for (std::uint8_t b : {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})
        hugeString.push_back(b);
    hugeString.insert(hugeString.end(), good.begin() + static_cast<std::ptrdiff_t>(c.offsets[2]), good.end());
    cases.push_back({"huge string length", hugeString, {formatError}});
    const auto patched = [&](size_t offset, std::int32_t value)
    {
        Bytes b = good;
        std::memcpy(b.data() + offset, &value, 4);
        return b;
    };
    cases.push_back({"huge thumbnail length", patched(c.offsets[3], 0x7FFFFFF0), {formatError}});
    cases.push_back({"huge count", patched(c.offsets[5], 0x7FFFFFFF), {formatError}});
    cases.push_back({"negative count", patched(c.offsets[5], -1), {formatError}});
    const size_t firstLength = c.offsets[6] + 1 + c.entries[0].name.GetLength() + 4;
    cases.push_back({"huge resource length", patched(firstLength, -16), {formatError}});
    cases.push_back({"resource longer than the rest of the file",
                     patched(firstLength, static_cast<std::int32_t>(good.size() - firstLength - 4 + 1)),
                     {formatError}});

    // The album: cut in its format number, in its header, after the header's page count, in each page
    // record and at its last byte; a header whose values no album has. Each is told once, by the reader
    // that met it, and nothing of the file is taken.
    const size_t versionLength = good[albumStart + 4];
    const size_t header = albumStart + 4 + 1 + versionLength;
    const size_t pageWidth = header;
    const size_t pageHeight = header + 4;
    const size_t pageCount = header + 28;
    FieldReader albumFields(c.album);
    albumFields.Int();
    albumFields.Str();
    albumFields.Block(40);
    albumFields.Str();
    albumFields.Int();
    for (int i = 0; i < 3; ++i)
        albumFields.Str();
    albumFields.Block(4 * 4);
    // The first page record: after its slot index.
    const size_t firstPage = albumStart + albumFields.Position() + 4;
    const CString pageError = "页面格式错误!";
    const auto cut = [&](size_t length)
    { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)); };
    cases.push_back({"album cut in its format number", cut(albumStart + 2), {formatError}});
    cases.push_back({"album cut in its header", cut(pageWidth + 6), {formatError}});
    cases.push_back({"album cut after the page count", cut(pageCount + 4), {formatError}});
    cases.push_back({"album cut in the first page", cut(firstPage + 20), {pageError}});
    cases.push_back({"album cut at its last byte", cut(albumEnd - 1), {pageError}});
    const auto patchedFloat = [&](size_t offset, float value)
    {
        Bytes b = good;
        std::memcpy(b.data() + offset, &value, 4);
        return b;
    };
    cases.push_back(
        {"page count INT_MIN", patched(pageCount, std::numeric_limits<std::int32_t>::min()), {formatError}});
    cases.push_back({"page count 0x7FFFFFFF", patched(pageCount, 0x7FFFFFFF), {formatError}});
    cases.push_back({"page width 1e37", patchedFloat(pageWidth, 1e37f), {formatError}});
    cases.push_back({"infinite page height",
                     patchedFloat(pageHeight, std::numeric_limits<float>::infinity()),
                     {formatError}});

    auto doc = StreamDocument();
    doc->DocumentStrings[3] = "我的";
    CAlbumData* album = doc->Album.get();
    const Bytes albumBefore = AlbumBytes(*doc);
    const std::vector<CString> streamsBefore = StreamNames(*doc);
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        WriteBytes(PathOf("bad.cal"), k.bytes);
        Boxes.Clear();
        int number = 7;
        EXPECT_EQ(OpenCalFile(FromQString(PathOf("bad.cal")), *doc, number), CalLoadResult::Failed);
        EXPECT_EQ(Boxes.Texts(), k.messages);
        EXPECT_EQ(number, 7);
        EXPECT_EQ(doc->Album.get(), album);
        EXPECT_EQ(AlbumBytes(*doc), albumBefore);
        EXPECT_EQ(doc->DocumentStrings[3], "我的");
        EXPECT_EQ(doc->DocumentStrings[0], "头0");
        EXPECT_EQ(StreamNames(*doc), streamsBefore);
    }

    Boxes.Clear();
    int number = 7;
    const CString missing = FromQString(PathOf("missing.cal"));
    EXPECT_EQ(OpenCalFile(missing, *doc, number), CalLoadResult::Failed);
    EXPECT_EQ(Boxes.Texts(), std::vector<CString>{"无法打开文件：" + missing});
    EXPECT_EQ(doc->Album.get(), album);
}

// A file read to its end whose album holds a record its reader flagged (an old object record of a class
// schema no writer used, read on in step) opens partly: the pages and the pictures of the resource list
// are there, and the result tells the caller to leave the document unbound.
TEST_F(CalDocumentFileTest, PartialAlbumKeepsItsPictures)
{
    const Bytes good = Save(*FlaggedRecordDocument(), "good.cal");
    WriteBytes(PathOf("flagged.cal"), WithFlaggedRecord(good));
    auto doc = NewDocument();
    int number = 0;
    EXPECT_EQ(OpenCalFile(FromQString(PathOf("flagged.cal")), *doc, number), CalLoadResult::Partial);
    EXPECT_TRUE(Boxes.Texts().empty());
    EXPECT_EQ(number, 3);
    const auto pictures = PicturesOf(*doc->Album, 0);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0], (std::pair<CString, int>("photo1.png", STORE_STREAM)));
    EXPECT_EQ(StreamBytes(*doc, "photo1.png"), EncodedPicture(Qt::red, "PNG"));
}

// Runs body in a child process; with mount set, in a mount namespace of its own with a tmpfs of the
// options given on folder. Returns the child's report, or "SKIP: ..." when the child may not mount.
std::string InChild(const std::string& folder, const char* mountOptions, unsigned long flags,
                    const std::function<std::string()>& body)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return "SKIP: no pipe";
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(channel[0]);
        const auto report = [&](const std::string& text)
        {
            [[maybe_unused]] const ssize_t n = ::write(channel[1], text.data(), text.size());
            ::_exit(0);
        };
        if (mountOptions)
        {
            if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", folder.c_str(), "tmpfs", flags, mountOptions) != 0)
                report("SKIP: a tmpfs cannot be mounted here");
        }
        report(body());
    }
    ::close(channel[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return text;
}

std::string Listing(const QString& folder)
{
    std::string names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        names += name.toStdString() + ";";
    return names;
}

// A save that fails keeps the old file byte for byte and leaves no temporary file behind.
TEST_F(CalDocumentFileTest, FailedSavesKeepTheOldFile)
{
    auto doc = StreamDocument();
    // A picture large enough not to fit the small file system.
    QImage noise(700, 700, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 251, (x * y) % 253, (x ^ y) & 255));
    QByteArray big;
    QBuffer buffer(&big);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "PNG");
    PutStream(*doc, "photo1.jpg", Bytes(big.begin(), big.end()));

    const QString folder = PathOf("target");
    QDir().mkpath(folder);
    const std::string target = (folder + u"/album.cal"_qs).toStdString();
    const Bytes old{'o', 'l', 'd'};

    const auto attempt = [&](bool readOnly = false) -> std::string
    {
        WriteBytes(QString::fromStdString(target), old);
        if (readOnly &&
            ::mount(nullptr, folder.toLocal8Bit().constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return "SKIP: no read-only remount";
        Boxes.Clear();
        int number = 0;
        const BOOL saved = SaveCalFile(CString(target.c_str()), *doc, number, nullptr);
        std::string result = std::to_string(saved) + "|";
        for (const CString& text : Boxes.Texts())
            result += std::string(text.GetString()) + "|";
        result += ReadBytes(QString::fromStdString(target)) == old ? "old kept|" : "old changed|";
        result += Listing(folder);
        return result;
    };

    const std::string kept = "0|硬盘空间不足!|old kept|album.cal;";
    std::string full = InChild(folder.toStdString(), "size=256k,mode=0755", 0, [&] { return attempt(); });
    if (full.rfind("SKIP", 0) == 0)
        full = InChild(folder.toStdString(), nullptr, 0,
                       [&]
                       {
                           WriteBytes(QString::fromStdString(target), old);
                           ::signal(SIGXFSZ, SIG_IGN);
                           rlimit limit{256 * 1024, 256 * 1024};
                           ::setrlimit(RLIMIT_FSIZE, &limit);
                           return attempt(false);
                       });
    EXPECT_EQ(full, kept);

    // A folder in which no file can be created.
    const std::string readOnly =
        InChild(folder.toStdString(), "size=1m,mode=0755", 0, [&] { return attempt(true); });
    const std::string cannotSave = "0|无法保存文件：" + target + "|old kept|";
    if (readOnly.rfind("SKIP", 0) != 0)
    {
        EXPECT_EQ(readOnly.substr(0, cannotSave.size()), cannotSave);
    }
    if (::geteuid() != 0)
    {
        ::chmod(folder.toLocal8Bit().constData(), 0555);
        EXPECT_EQ(attempt(), cannotSave + "album.cal;");
        ::chmod(folder.toLocal8Bit().constData(), 0755);
    }
    // A folder that does not exist.
    Boxes.Clear();
    int number = 0;
    const CString nowhere = FromQString(PathOf("nowhere/album.cal"));
    EXPECT_EQ(SaveCalFile(nowhere, *doc, number, nullptr), FALSE);
    EXPECT_EQ(Boxes.Texts(), std::vector<CString>{"无法保存文件：" + nowhere});
}

// A save replaces the old file and keeps its permissions.
TEST_F(CalDocumentFileTest, SaveKeepsThePermissions)
{
    WriteBytes(PathOf("a.cal"), Bytes{'o', 'l', 'd'});
    QFile::setPermissions(PathOf("a.cal"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    auto doc = StreamDocument();
    Save(*doc, "a.cal");
    EXPECT_EQ(QFile::permissions(PathOf("a.cal")) & 0x0FFF,
              QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
    EXPECT_EQ(Listing(Dir.path()), "a.cal;");
}

// Chinese names of the file and its folder save the whole document under that name, and nothing else
// stays in the folder. A folder whose name code page 936 cannot hold is refused with the save message.
TEST_F(CalDocumentFileTest, ChineseNamesSaveTheWholeDocument)
{
    auto doc = StreamDocument();
    const Bytes expected = Save(*doc, "a.cal");
    ASSERT_FALSE(expected.empty());
    ASSERT_TRUE(QDir(Dir.path()).mkdir(ToQString(CString("照片"))));
    for (const char* name : {"夏天.cal", "照片/夏天.cal"})
    {
        EXPECT_EQ(Save(*doc, name), expected) << name;
        auto fresh = NewDocument();
        int number = 0;
        EXPECT_EQ(OpenCalFile(FromQString(PathOf(name)), *fresh, number), CalLoadResult::Loaded) << name;
    }
    EXPECT_EQ(Listing(Dir.path()), ToQString(CString("a.cal;夏天.cal;")).toStdString());
    EXPECT_EQ(Listing(PathOf("照片")), ToQString(CString("夏天.cal;")).toStdString());
    EXPECT_TRUE(Boxes.Texts().empty());

    // An old file reached through a link, in a folder whose own name has a character outside code page
    // 936: the save goes through the open file, not its name, so the whole document still arrives.
    const QString outside = Dir.filePath(QStringLiteral(u"\U0001F600"));
    ASSERT_TRUE(QDir().mkdir(outside));
    ASSERT_TRUE(QFile::link(outside, PathOf("link")));
    WriteBytes(outside + QStringLiteral(u"/b.cal"), Bytes{'o', 'l', 'd'});
    int number = 0;
    EXPECT_EQ(SaveCalFile(FromQString(PathOf("link/b.cal")), *doc, number, nullptr), TRUE);
    EXPECT_TRUE(Boxes.Texts().empty());
    EXPECT_EQ(ReadBytes(outside + QStringLiteral(u"/b.cal")), expected);
    EXPECT_EQ(Listing(outside), "b.cal;");
}

} // namespace
