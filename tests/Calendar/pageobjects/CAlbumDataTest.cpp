// The album: page slots and histories, the album record with its older headers, refused and damaged
// records, and the document-wide resource operations.

#include "Calendar/pageobjects/CAlbumData.h"
#include "AlbumTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

namespace
{

// Even tests that build their own CAlbumData depend on this fixture: history length comes from
// theEnvParam.UndoLevels and the version check from ProgramVersion, both set in SetUp.
class CAlbumDataTest : public AlbumFixture
{
};

// Header fields that the tests vary. The defaults load without complaint: the version ends in the
// fixture's program version 1.0.1, and 6 pages without single-page layout give 6 / 2 + 2 = 5
// slots.
struct HeaderValues
{
    CString version = "CfVersion1,1.0.1";
    std::int32_t pageCount = 6;
    std::int32_t singlePage = 0;
    std::int32_t layoutMode = 3;
};

// Rows 1 to 10 of the current header.
ArchiveBytes CurrentHeader(const HeaderValues& v = {})
{
    // The order is the format: format number, version, page size, origin, both cover margins,
    // spine width, page count, both resolutions, title, option, kind, two texts, then split,
    // single-page and layout mode. The number of page records follows, and callers append it
    // themselves.
    ArchiveBytes b;
    b.Int(10).Str(v.version).Float(210).Float(297).Int(3).Int(4);
    b.Int(5).Int(6).Int(10).Int(v.pageCount);
    b.Float(200).Float(150).Str("我的相册").Int(2);
    b.Str("婚纱").Str("T1").Str("T2");
    b.Int(1).Int(v.singlePage).Int(v.layoutMode);
    return b;
}

// The album's current page of a slot, or null.
CCanvasUndo* CurrentPageOf(CAlbumData& album, int slot)
{
    // The current page is the last entry of a history and the entries below it are undo states.
    // at() throws for a slot outside the album, so a wrong slot fails the test and is not taken
    // for an empty one.
    PageHistory* history = album.PageHistories.at(static_cast<size_t>(slot)).get();
    return history ? history->GetAt(history->GetUpperBound()) : nullptr;
}

// Reads an album record from the bytes into the album.
void ReadAlbum(CAlbumData& album, const ArchiveBytes& bytes)
{
    CMemFile file(bytes.Bytes());
    CArchive ar(&file, CArchive::load);
    album.Serialize(ar);
}

// A history whose current page holds a tagged object and a picture (a stream reference with a style)
// on the page's one model area, linked as a page read or written before would have it.
std::unique_ptr<PageHistory> HistoryWithPage(int id, bool undoEntry = false)
{
    // The id goes into the tagged object, the picture name and the area's Param1, so a page that
    // lands in the wrong slot shows up in each of them.
    std::unique_ptr<PageHistory> history = MakeEmptyHistory();
    auto page = std::make_unique<CCanvasUndo>();
    page->Elements.Add(std::make_unique<TaggedObject>(id));
    auto picture = std::make_unique<CRendImage>();
    picture->PictureName.Format("photo%d.jpg", id);
    picture->PicStore = STORE_STREAM;
    picture->Frame = RectF(20, 50, 60, 40);
    picture->CropRect = RectF(0, 0, 600, 400);
    picture->Angle = 15.0;
    picture->Styles.Add(std::make_unique<CFontstyle>());
    page->Elements.Add(std::move(picture));
    // The picture, element 1, comes first in the drawing order. Pages are written in this order,
    // so after a round trip the picture is Elements[0] and the tagged object Elements[1].
    page->ZOrder.Add(1);
    page->ZOrder.Add(0);
    // Page height 200 against PageSizeY 100 gives a scale of 0.5. The picture frame 20, 50, 60, 40
    // thus becomes 10, 25, 30, 20, which is exactly the frame of the area below.
    page->PageRect = RECT{0, 0, 300, 200};
    page->PageSizeY = 100.0f;
    auto area = std::make_unique<CModelArea>();
    area->Param1 = id;
    area->Frame = RectF(10, 25, 30, 20);
    page->ModelAreas.Add(std::move(area));
    page->LinkModelAreas();
    // The clone has to be taken before the page is moved into the last entry, because page is null
    // afterwards.
    if (undoEntry)
        history->SetAt(0, page->Clone());
    history->SetAt(history->GetUpperBound(), std::move(page));
    return history;
}

// Slot count follows from PageCount and SinglePage, but only ResetPages applies a change of
// either. The test then checks what SetPageHistory does at both ends of the slot range.
TEST_F(CAlbumDataTest, SlotsFollowPageCountAndLayout)
{
    CAlbumData album;
    ASSERT_EQ(album.PageHistories.size(), 1u);
    EXPECT_EQ(album.PageHistories[0]->GetSize(), theEnvParam.UndoLevels + 1);
    EXPECT_EQ(album.PageHistories[0]->GetAt(0), nullptr);
    EXPECT_EQ(album.Title, "我的日历");
    EXPECT_EQ(album.AlbumKind, "自定义画册");

    struct Case
    {
        BOOL single;
        int pages;
        size_t slotCount;
        int last;
    };
    // Without single pages the count is pages / 2 + 2: 10 gives 7 and 1 gives 2. With single pages
    // it is the page count itself, so 0 pages leave no slot and LastSlot is -1.
    for (const Case& c :
         {Case{FALSE, 10, 7, 6}, Case{FALSE, 1, 2, 1}, Case{TRUE, 5, 5, 4}, Case{TRUE, 0, 0, -1}})
    {
        SCOPED_TRACE(::testing::Message() << c.single << " " << c.pages);
        album.SinglePage = c.single;
        album.PageCount = c.pages;
        album.ResetPages();
        EXPECT_EQ(album.PageHistories.size(), c.slotCount);
        EXPECT_EQ(album.PageFlags.GetSize(), static_cast<int>(c.slotCount));
        EXPECT_EQ(album.LastSlot(), c.last);
    }

    // The last case left the album without slots, so it is laid out again with 7 before histories
    // are set.
    album.SinglePage = FALSE;
    album.PageCount = 10;
    album.ResetPages();
    album.SetPageHistory(6, HistoryWithPage(6));
    EXPECT_EQ(IdOf(CurrentPageOf(album, 6)->Elements[0]), 6);
    album.SetPageHistory(7, HistoryWithPage(7)); // past the last slot: discarded
    EXPECT_EQ(album.PageHistories.size(), 7u);
    // A negative slot throws, unlike one past the end, which is dropped quietly. The album reader
    // depends on this difference when it meets a bad slot index.
    EXPECT_THROW(album.SetPageHistory(-1, HistoryWithPage(0)), CArchiveException);
    album.FreePages();
    EXPECT_TRUE(album.PageHistories.empty());
}

// A slot counts as full only if its history has UndoLevels + 1 entries and the last one holds a
// page. Three slots are filled here, and one of them meets both conditions.
TEST_F(CAlbumDataTest, WritesTheCurrentPageOfEachFullSlot)
{
    CAlbumData& album = Album();
    album.PageWidth = 210;
    album.PageHeight = 297;
    album.Origin = POINT{3, 4};
    album.CoverMargin = 5;
    album.CoverMarginAlt = 6;
    album.SpineWidth = 10;
    album.PageCount = 6;
    album.DpiX = 200;
    album.DpiY = 150;
    album.Title = "我的相册";
    album.Option = 2;
    album.AlbumKind = "婚纱";
    album.Text1 = "T1";
    album.Text2 = "T2";
    album.SplitSpreads = TRUE;
    album.SinglePage = FALSE;
    album.LayoutMode = 3;
    album.ResetPages();

    std::unique_ptr<PageHistory> current = HistoryWithPage(2);
    // The page is stored on its own first, since the history moves into the album on the next
    // line. The album record must contain these same bytes.
    const std::vector<std::uint8_t> pageBytes = StoreBytes(*current->GetAt(current->GetUpperBound()));
    album.SetPageHistory(2, std::move(current));
    // Slot 0 holds only an undo state; slot 1 a history of another length.
    std::unique_ptr<PageHistory> undoOnly = MakeEmptyHistory();
    undoOnly->SetAt(0, std::make_unique<CCanvasUndo>());
    album.SetPageHistory(0, std::move(undoOnly));
    auto shortHistory = std::make_unique<PageHistory>();
    shortHistory->Add(std::make_unique<CCanvasUndo>());
    album.SetPageHistory(1, std::move(shortHistory));

    // After the header come the number of pages, 1, and then the slot index, 2, in front of the
    // page. Empty slots leave no trace in the record, so the index is what puts a page back in its
    // place.
    ArchiveBytes expected = CurrentHeader();
    expected.Int(1).Int(2).Raw(pageBytes.data(), pageBytes.size());
    EXPECT_EQ(StoreBytes(album), expected.Bytes());
    EXPECT_EQ(theEnvParam.LoadError, 0);
}

// Comparing the bytes of a second save also covers fields that have no check of their own below.
// Slots 2 and 3 stay empty to show that gaps survive.
TEST_F(CAlbumDataTest, AlbumWithSeveralSlotsAndHistoriesRoundTripsByteForByte)
{
    CAlbumData& album = Album();
    album.SinglePage = FALSE;
    album.PageCount = 6;
    album.LayoutMode = 2;
    album.CoverMarginAlt = 7;
    album.ResetPages();
    // Only slot 1 gets an undo state as well, which must not reach the record.
    for (const int slot : {0, 1, 4})
        album.SetPageHistory(slot, HistoryWithPage(10 + slot, slot == 1));

    const std::vector<std::uint8_t> first = StoreBytes(album);
    CAlbumData read;
    ReadAlbum(read, ArchiveBytes().Raw(first.data(), first.size()));
    EXPECT_EQ(theEnvParam.LoadError, 0);
    EXPECT_TRUE(Boxes.Texts().empty());
    EXPECT_EQ(StoreBytes(read), first);

    ASSERT_EQ(read.PageHistories.size(), 5u);
    for (int slot = 0; slot < 5; ++slot)
    {
        SCOPED_TRACE(slot);
        const PageHistory& history = *read.PageHistories[static_cast<size_t>(slot)];
        ASSERT_EQ(history.GetSize(), theEnvParam.UndoLevels + 1);
        // Only the current page travels; the undo states stay behind.
        EXPECT_EQ(history.GetAt(0), nullptr);
        CCanvasUndo* page = CurrentPageOf(read, slot);
        // Slots that had no page still get a history of full length, with no current page in it.
        if (slot == 2 || slot == 3)
        {
            EXPECT_EQ(page, nullptr);
            continue;
        }
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->Elements.GetSize(), 2);
        CString name;
        name.Format("photo%d.jpg", 10 + slot);
        EXPECT_EQ(page->Elements[0]->PictureName, name);
        EXPECT_EQ(page->Elements[0]->ModelAreaIndex, 0);
        EXPECT_EQ(IdOf(page->Elements[1]), 10 + slot);
        EXPECT_EQ(page->ModelAreas[0]->Param1, 10 + slot);
    }
    EXPECT_EQ(read.LayoutMode, 2);
    EXPECT_EQ(read.CoverMarginAlt, 7);
}

// Each version string selects a different set of header fields. The spelling varies too: no space,
// one space, two spaces, or no "Version" at all.
TEST_F(CAlbumDataTest, ReadsOlderHeaders)
{
    struct Case
    {
        const char* version;
        bool droppedFields; // an int32 and a string after the spine width
        bool skipped16;
        bool layoutFields;
    };
    const Case cases[] = {
        {"Version1.05", true, true, false},
        {"Version 1.08", false, true, false},
        {"Version  2.0", false, false, false},
        {"2.1", false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        ArchiveBytes b;
        b.Int(10).Str(c.version);
        // These bytes stand directly after the version string. A reader that did not skip them
        // would take them for the page width.
        if (c.skipped16)
            b.Raw("sixteen bytes...", 16);
        b.Float(210).Float(297).Int(3).Int(4).Int(5).Int(6).Int(10);
        if (c.droppedFields)
            b.Int(99).Str("dropped");
        // Four pages give 4 slots in either layout, 4 / 2 + 2 or simply 4, so the slot check below
        // holds for all the cases.
        b.Int(4); // PageCount
        b.Float(200).Float(150).Str("旧相册").Int(2).Str("K").Str("T1").Str("T2");
        if (c.layoutFields)
            b.Int(1).Int(0).Int(3);
        // Two page records, for slots 0 and 3. The marker after them reads back as -7 only if the
        // album consumed exactly its own bytes.
        b.Int(2).Int(0).Append(EmptyV2Page("a.jpg")).Int(3).Append(EmptyV2Page("b.jpg"));
        b.Int(-7);

        CAlbumData album;
        theEnvParam.Progress = 0;
        CMemFile file(b.Bytes());
        CArchive ar(&file, CArchive::load);
        album.Serialize(ar);
        int marker = 0;
        ar >> marker;
        EXPECT_EQ(marker, -7);
        EXPECT_EQ(theEnvParam.LoadError, 0);
        EXPECT_EQ(album.PageWidth, 210.0f);
        EXPECT_EQ(album.PageHeight, 297.0f);
        EXPECT_EQ(album.Origin, (POINT{3, 4}));
        EXPECT_EQ(album.CoverMargin, 5);
        EXPECT_EQ(album.CoverMarginAlt, 6);
        EXPECT_EQ(album.SpineWidth, 10);
        EXPECT_EQ(album.PageCount, 4);
        EXPECT_EQ(album.DpiY, 150.0f);
        EXPECT_EQ(album.Title, "旧相册");
        EXPECT_EQ(album.Text2, "T2");
        // Headers without the three layout fields end up with no split, single pages and layout
        // mode 1.
        EXPECT_EQ(album.SplitSpreads, c.layoutFields ? 1 : 0);
        EXPECT_EQ(album.SinglePage, c.layoutFields ? 0 : 1);
        EXPECT_EQ(album.LayoutMode, c.layoutFields ? 3 : 1);
        EXPECT_EQ(album.PageHistories.size(), 4u);
        ASSERT_NE(CurrentPageOf(album, 0), nullptr);
        ASSERT_NE(CurrentPageOf(album, 3), nullptr);
        EXPECT_EQ(CurrentPageOf(album, 1), nullptr);
        // Library names are made relative to the program folder after each page is read.
        EXPECT_EQ(CurrentPageOf(album, 3)->Background.Name, "b.jpg");
        // Progress reaches 200 once all the pages of an older record are read.
        EXPECT_EQ(theEnvParam.Progress, 200);
    }
    EXPECT_TRUE(Boxes.Texts().empty());
}

// Both records are refused before anything is taken from them. Serialize reports this with a
// message and the load-error flag and then returns normally, so callers have to look at the flag.
TEST_F(CAlbumDataTest, RecordOfAnotherFormatOrANewerProgramIsAFailedLoad)
{
    QTemporaryDir folder;
    // The newer-program message quotes the home page from the profile. A temporary profile makes
    // the expected text independent of the machine, and closing the file flushes it before it is
    // read.
    const QString profile = folder.path() + QStringLiteral(u"/Calendar.ini");
    QFile file(profile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Settings]\nHomePage=https://calendar.example/\n");
    file.close();
    const QByteArray savedProfile = qgetenv("VELMO_PROFILE_FILE");
    qputenv("VELMO_PROFILE_FILE", profile.toUtf8());

    HeaderValues newer;
    newer.version = "CfVersion1,1.0.2";
    ArchiveBytes otherFormat = CurrentHeader();
    // The format number comes first: 11 in place of 10.
    std::vector<std::uint8_t> eleven = otherFormat.Bytes();
    // Integers are stored low byte first, so changing this one byte turns 10 into 11.
    eleven[0] = 11;
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        CString message;
    };
    const Case cases[] = {
        {"format 11", eleven, "文件格式错误!"},
        {"newer program", CurrentHeader(newer).Int(1).Int(0).Append(EmptyV3Page()).Bytes(),
         CString("你的软件版本过低，无法打开该文件，请下载最新版本\r\n（https://calendar.example/)"
                 "或联网在线更新，再尝试打开该文件。")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Boxes.Clear();
        theEnvParam.LoadError = 0;
        CAlbumData album;
        // A page is put in beforehand so that a reader which cleared the album before refusing the
        // record would be caught.
        album.SetPageHistory(0, HistoryWithPage(1));
        CMemFile file(c.bytes);
        CArchive ar(&file, CArchive::load);
        album.Serialize(ar);
        EXPECT_EQ(Boxes.Texts(), std::vector<CString>{c.message});
        EXPECT_EQ(theEnvParam.LoadError, 1);
        // The album is as it was: a later save cannot write an empty album over the file.
        EXPECT_EQ(album.PageWidth, 290.0f);
        EXPECT_EQ(album.PageHistories.size(), 1u);
        EXPECT_NE(CurrentPageOf(album, 0), nullptr);
    }
    // The environment variable belongs to the whole process, so it is put back for the tests that
    // follow.
    qputenv("VELMO_PROFILE_FILE", savedProfile);

    // The same version as the program's reads.
    HeaderValues same;
    same.version = "CfVersion1,1.0.1";
    CAlbumData album;
    // The record carries no pages although its header says 6. The header's count sets the layout,
    // and the number after the header says how many pages to read.
    ReadAlbum(album, CurrentHeader(same).Int(0));
    EXPECT_EQ(theEnvParam.LoadError, 0);
    EXPECT_EQ(album.PageCount, 6);
}

// Page 1 of three is broken. Page 0 must stay, page 2 must not be read, and the user sees a single
// message although the failure passes through nested readers.
TEST_F(CAlbumDataTest, DamagedPageKeepsThePagesBeforeIt)
{
    HeaderValues v;
    v.singlePage = 1;
    for (const bool current : {true, false})
    {
        SCOPED_TRACE(current ? "current layout" : "older layout");
        // Only the version string changes. The older layout selected by "Version2.1" has the same
        // header fields, so the same bytes serve both runs.
        if (!current)
            v.version = "Version2.1";
        ArchiveBytes b = CurrentHeader(v);
        b.Int(3).Int(0).Append(EmptyV2Page()).Int(1).Append(BrokenPage()).Int(2).Append(EmptyV2Page());
        Boxes.Clear();
        theEnvParam.Progress = 0;
        CAlbumData album;
        ReadAlbum(album, b);
        EXPECT_EQ(Boxes.Texts(), std::vector<CString>{"页面格式错误!"});
        EXPECT_EQ(theEnvParam.LoadError, 1);
        ASSERT_EQ(album.PageHistories.size(), 6u);
        EXPECT_NE(CurrentPageOf(album, 0), nullptr);
        EXPECT_EQ(CurrentPageOf(album, 1), nullptr);
        EXPECT_EQ(CurrentPageOf(album, 2), nullptr) << "nothing after the damaged page is read";
        // Only the older layout moves the progress: one page read out of three gives 200 * 1 / 3 =
        // 66.
        EXPECT_EQ(theEnvParam.Progress, current ? 0 : 66);

        // A sound file read next reads all its pages.
        Boxes.Clear();
        ArchiveBytes sound = CurrentHeader(v);
        sound.Int(3).Int(0).Append(EmptyV2Page()).Int(1).Append(EmptyV2Page()).Int(2).Append(EmptyV2Page());
        // The flag is still 1 from the failed load and is not reset here, so the check for 0 below
        // also proves that a new load clears it.
        CAlbumData next;
        ReadAlbum(next, sound);
        EXPECT_EQ(theEnvParam.LoadError, 0);
        EXPECT_TRUE(Boxes.Texts().empty());
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_NE(CurrentPageOf(next, slot), nullptr) << slot;
    }
}

// Counts and indexes from a damaged file must be checked before they size or address anything. A
// bad count, a cut header or a negative slot ends the load, while a slot past the last costs only
// that page.
TEST_F(CAlbumDataTest, DamagedHeaderOrSlotIndex)
{
    HeaderValues hugeCount;
    hugeCount.pageCount = 0x7FFFFFFF;
    HeaderValues negativeCount;
    negativeCount.pageCount = -4;
    HeaderValues single;
    single.singlePage = 1;
    single.pageCount = 2;
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message; // nullptr: read without a message
        int pagesRead;
    };
    // An old header needs 16 bytes after the version string, and here only 5 are left.
    const ArchiveBytes old105 = ArchiveBytes().Int(10).Str("Version1.05").Raw("short", 5);
    // The cut keeps 4 bytes of format number, 17 of version (a length byte and 16 characters), 8
    // of page size and 4 of origin, so the second origin value is missing. In the last case, slot
    // 5 lies outside the two slots. Its record is still read to the end, or the page for slot 1
    // behind it could not be found.
    const Case cases[] = {
        {"huge page count", CurrentHeader(hugeCount).Int(0).Bytes(), "文件格式错误!", 0},
        {"negative page count", CurrentHeader(negativeCount).Int(0).Bytes(), "文件格式错误!", 0},
        {"cut in the origin", CurrentHeader().Cut(4 + 17 + 8 + 4), "文件格式错误!", 0},
        {"cut in the 16 bytes of an old header", old105.Bytes(), "文件格式错误!", 0},
        {"more pages than bytes", CurrentHeader(single).Int(1000).Int(0).Append(EmptyV3Page()).Bytes(),
         "文件格式错误!", 0},
        {"negative slot",
         CurrentHeader(single).Int(2).Int(-1).Append(EmptyV3Page()).Int(0).Append(EmptyV3Page()).Bytes(),
         "文件格式错误!", 0},
        {"slot past the last",
         CurrentHeader(single).Int(2).Int(5).Append(EmptyV3Page()).Int(1).Append(EmptyV3Page()).Bytes(),
         nullptr, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Boxes.Clear();
        theEnvParam.LoadError = 0;
        CAlbumData album;
        CMemFile file(c.bytes);
        CArchive ar(&file, CArchive::load);
        album.Serialize(ar);
        if (c.message)
        {
            EXPECT_EQ(Boxes.Texts(), std::vector<CString>{c.message});
            EXPECT_EQ(theEnvParam.LoadError, 1);
        }
        else
        {
            EXPECT_TRUE(Boxes.Texts().empty());
            EXPECT_EQ(theEnvParam.LoadError, 0);
        }
        int pages = 0;
        for (size_t slot = 0; slot < album.PageHistories.size(); ++slot)
            pages += CurrentPageOf(album, static_cast<int>(slot)) ? 1 : 0;
        EXPECT_EQ(pages, c.pagesRead);
        // The huge count, 0x7FFFFFFF, must not have created slots before it was refused.
        EXPECT_LE(album.PageHistories.size(), 6u);
    }
}

// Collecting looks at current pages, while renaming also reaches undo states, since an undo would
// otherwise bring back a page with the old name.
TEST_F(CAlbumDataTest, ResourceOperationsOverThePages)
{
    CAlbumData& album = Album();
    album.PageCount = 2;
    album.ResetPages();
    for (int slot = 0; slot < 2; ++slot)
    {
        std::unique_ptr<PageHistory> history = MakeEmptyHistory();
        // With 4 entries the step is 3, so entry takes the values 0 and 3: the oldest undo state
        // and the current page. The names carry slot and entry, as in 0-3 for the current page of
        // slot 0.
        for (int entry = 0; entry < history->GetSize(); entry += history->GetUpperBound())
        {
            auto page = std::make_unique<CCanvasUndo>();
            page->Background.Name.Format("/photos/%d-%d.jpg", slot, entry);
            page->Background.PathMode = 0;
            history->SetAt(entry, std::move(page));
        }
        album.SetPageHistory(slot, std::move(history));
    }

    CStringArray names;
    CUIntArray kinds;
    album.CollectResources(names, kinds);
    EXPECT_EQ(names, (CStringArray{"/photos/0-3.jpg", "/photos/1-3.jpg"})) << "current pages only";

    // Old and new names pair up by index. The first pair is found only in an undo state of slot 0,
    // the second only in the current page of slot 1.
    CStringArray oldNames{"/photos/0-0.jpg", "/photos/1-3.jpg"};
    CStringArray newNames{"undo.jpg", "current.jpg"};
    album.RenameResources(oldNames, newNames);
    EXPECT_EQ(album.PageHistories[0]->GetAt(0)->Background.Name, "undo.jpg") << "undo states too";
    EXPECT_EQ(CurrentPageOf(album, 1)->Background.Name, "current.jpg");
}

} // namespace
