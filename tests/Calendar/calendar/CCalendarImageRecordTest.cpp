// Calendar block record (written from the format, byte by byte, in its three layouts) and clone.

#include "CalendarBlockTestSupport.h"

#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Matrix.h"
#include "platform/system/RecordingMessageBox.h"
#include "tests/Calendar/pageobjects/PageObjectRecordBytes.h"

#include <gtest/gtest.h>

namespace
{

using namespace PageObjectTest;

// The calendar tail's own values; every one differs from what the constructor and a default build give.
struct TailValues
{
    int Month = 1, Year = 2012;
    float TitleHeight = 41, WeekdayHeight = 31, CellHeight = 42, CellWidth = 43;
    int SixthWeekMode = 2, WeekLayout = 1, GridStyle = 3, ShowLunar = 1, GridWidth = 2;
    COLORREF GridColor = 0x0A0B0C;
    int MonthNameStyle = 2, WeekdayNameStyle = 1;
    // Both are 0 because a freshly constructed block holds 1 in them. A load that skips these
    // fields therefore shows up as 1, which the test of older records relies on.
    int LunarOwnLine = 0, Horizontal = 0;
    CString TitlePrefix = "##", TitleSuffix = "#x";
    // Bold and Italic hold opposite patterns, so a reader or writer that swaps the two, or shifts
    // by one place, gives wrong values instead of passing by chance.
    int Bold[4] = {1, 0, 1, 0};
    int Italic[4] = {0, 1, 0, 1};
};

// The base fields of a block record; the block keeps no styles or outline of its own here, so the item
// array that follows starts the archive's class numbering as a stand-alone array would.
RecordFields BlockBaseFields()
{
    RecordFields f;
    f.Kind = KIND_CALENDAR;
    f.ShapeId = -1;
    f.PictureName = "";
    return f;
}

// Gives the block the base fields by reading them from the base record written from the format.
void SetBase(CCalendarImage& block, const RecordFields& f)
{
    const ArchiveBytes base = BuildRecord(19, 8, f);
    CMemFile file(base.Bytes());
    CArchive ar(&file, CArchive::load);
    // The record is read directly, without a class tag to supply the schema, so it is set by hand.
    // It must match the 8 given to BuildRecord.
    ar.SetObjectSchema(8);
    // The qualified call switches off virtual dispatch, so only the base part is read. A plain
    // Serialize would run the block's own override, which goes on to items, tail and fills that
    // these bytes do not contain.
    block.CRendImage::Serialize(ar);
}

// Fields are assigned directly and nothing is rebuilt, so the items keep the content they had
// before the call.
void SetTail(CCalendarImage& block, const TailValues& t)
{
    block.Month = t.Month;
    block.Year = t.Year;
    block.TitleHeight = t.TitleHeight;
    block.WeekdayHeight = t.WeekdayHeight;
    block.CellHeight = t.CellHeight;
    block.CellWidth = t.CellWidth;
    block.SixthWeekMode = t.SixthWeekMode;
    block.WeekLayout = t.WeekLayout;
    block.GridStyle = t.GridStyle;
    block.ShowLunar = t.ShowLunar;
    block.GridWidth = t.GridWidth;
    block.GridColor = t.GridColor;
    block.MonthNameStyle = t.MonthNameStyle;
    block.WeekdayNameStyle = t.WeekdayNameStyle;
    block.LunarOwnLine = t.LunarOwnLine;
    block.Horizontal = t.Horizontal;
    block.TitlePrefix = t.TitlePrefix;
    block.TitleSuffix = t.TitleSuffix;
    std::copy(std::begin(t.Bold), std::end(t.Bold), block.Bold);
    std::copy(std::begin(t.Italic), std::end(t.Italic), block.Italic);
    // The fills are not part of TailValues. Each gets a change in a different field, so fills
    // stored or loaded in the wrong order can be told apart.
    block.TitleFill.FillColor = 0x111111;
    block.WeekdayFill.FillType = 1;
    block.DateFill.FillTransparency = 33;
}

// The tail after the item array in the layout of the version: rows 2 to 15 always, 16 to 19 in
// version 19, the bold and italic pairs in versions 18 and 19.
ArchiveBytes TailRecord(int version, const TailValues& t)
{
    ArchiveBytes b;
    b.Int(t.Month).Int(t.Year);
    b.Float(t.TitleHeight).Float(t.WeekdayHeight).Float(t.CellHeight).Float(t.CellWidth);
    b.Int(t.SixthWeekMode).Int(t.WeekLayout).Int(t.GridStyle).Int(t.ShowLunar).Int(t.GridWidth);
    b.UInt(t.GridColor).Int(t.MonthNameStyle).Int(t.WeekdayNameStyle);
    // Version 17 stops after the fourteen values above, version 18 adds only the pairs, and
    // version 19 adds these four values and then the pairs. The order matters because nothing in
    // the bytes marks where a field begins.
    if (version == 19)
        b.Int(t.LunarOwnLine).Int(t.Horizontal).Str(t.TitlePrefix).Str(t.TitleSuffix);
    // The pairs are interleaved by element, not written as two arrays. The sample values come out
    // as 1 0, 0 1, 1 0, 0 1.
    if (version >= 18)
        for (int k = 0; k < 4; ++k)
            b.Int(t.Bold[k]).Int(t.Italic[k]);
    return b;
}

// The bytes come from the fills' own Serialize, so a comparison against them checks the place and
// order of the three fills, not the layout inside one.
Bytes FillRecords(CCalendarImage& block)
{
    return Store(
        [&](CArchive& ar)
        {
            block.TitleFill.Serialize(ar);
            block.WeekdayFill.Serialize(ar);
            block.DateFill.Serialize(ar);
        });
}

// Joins base, items, tail and fills in record order. The version changes only the base and the
// tail; items and fills are stored from the given block in the same way for each version. The
// items go through an archive of their own, which matches a real record only while the base part
// puts no classes into the archive before them.
ArchiveBytes BlockRecord(int version, CCalendarImage& itemsAndFills, const TailValues& t)
{
    ArchiveBytes b = BuildRecord(version, 8, BlockBaseFields());
    const Bytes items = Store([&](CArchive& ar) { itemsAndFills.Items.Serialize(ar); });
    const Bytes fills = FillRecords(itemsAndFills);
    b.Raw(items.data(), items.size()).Append(TailRecord(version, t)).Raw(fills.data(), fills.size());
    return b;
}

class CalendarRecordTest : public CalendarBlockTest
{
protected:
    void SetUp() override
    {
        CalendarBlockTest::SetUp();
        // LoadError lives in an object shared beyond this fixture. It is cleared before and after
        // each test, so one test's load cannot affect the check in another.
        theEnvParam.LoadError = 0;
    }
    void TearDown() override
    {
        theEnvParam.LoadError = 0;
        CalendarBlockTest::TearDown();
    }

    // A block of January 2012 with lunar texts, the base fields and the tail values set.
    std::unique_ptr<CCalendarImage> SampleBlock()
    {
        auto block = Build(2012, 1, 1, 1);
        SetBase(*block, BlockBaseFields());
        SetTail(*block, Tail);
        return block;
    }

    // The same values fill the block and build the expected record, so a test that changes one
    // must do so before SampleBlock is called.
    TailValues Tail;
    RecordingMessageBox Boxes;
};

TEST_F(CalendarRecordTest, WritesTheRecordByteForByte)
{
    auto block = SampleBlock();
    const Bytes written = Store([&](CArchive& ar) { block->Serialize(ar); });
    EXPECT_EQ(written, BlockRecord(19, *block, Tail).Bytes());
}

TEST_F(CalendarRecordTest, Version19RecordRoundTripsByteForByte)
{
    auto block = SampleBlock();
    // Gives one item a character style that differs from the others, so the round trip also covers
    // styles held inside the items.
    block->Items[8]->GetCharStyle(0, 0)->FillColor = 0x5A5A5A;
    const Bytes written = Store([&](CArchive& ar) { block->Serialize(ar); });

    CCalendarImage loaded;
    EXPECT_EQ(LoadRecord(loaded, written, 8), Sentinel);
    EXPECT_EQ(loaded.ObjectVersion, 19);
    EXPECT_EQ(theEnvParam.LoadError, 0);
    ASSERT_EQ(loaded.Items.GetSize(), block->Items.GetSize());
    for (int i = 0; i < loaded.Items.GetSize(); ++i)
    {
        EXPECT_EQ(loaded.Items[i]->Text, block->Items[i]->Text) << i;
        EXPECT_EQ(loaded.Items[i]->ItemKind, block->Items[i]->ItemKind) << i;
        // The address of the new block cannot come from the stored bytes, so loading has to set
        // the parent of each item itself.
        EXPECT_EQ(loaded.Items[i]->ParentCalendar, &loaded) << i;
    }
    EXPECT_EQ(loaded.Items[8]->GetCharStyle(0, 0)->FillColor, 0x5A5A5Au);
    EXPECT_EQ(loaded.TitlePrefix, "##");
    EXPECT_EQ(loaded.Horizontal, 0);
    EXPECT_EQ(loaded.LunarOwnLine, 0);
    EXPECT_EQ(loaded.Bold[2], 1);
    EXPECT_EQ(loaded.Italic[3], 1);
    EXPECT_EQ(loaded.DateFill.FillTransparency, 33);
    // The tail holds no day counts, so the load has to work them out from the year. 2012 is a leap
    // year, and index 1 is February, hence 29.
    EXPECT_EQ(loaded.DaysInMonth[1], 29) << "February follows the year read";

    // Storing the loaded block again catches a stored field that was lost or altered but is not
    // named in the checks above.
    const Bytes again = Store([&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_EQ(again, written);
}

TEST_F(CalendarRecordTest, OlderRecordsKeepTheConstructorValuesOfTheFieldsTheyLack)
{
    for (int version : {17, 18})
    {
        SCOPED_TRACE(version);
        auto source = SampleBlock();
        CCalendarImage loaded;
        EXPECT_EQ(LoadRecord(loaded, BlockRecord(version, *source, Tail).Bytes(), 8), Sentinel);
        // The block keeps the version it was read with; loading does not raise it to 19.
        EXPECT_EQ(loaded.ObjectVersion, version);
        EXPECT_EQ(loaded.Items.GetSize(), source->Items.GetSize());
        EXPECT_EQ(loaded.Month, 1);
        EXPECT_EQ(loaded.Year, 2012);
        EXPECT_FLOAT_EQ(loaded.CellWidth, 43.0f);
        EXPECT_EQ(loaded.GridColor, 0x0A0B0Cu);
        EXPECT_EQ(loaded.WeekdayNameStyle, 1);
        // The source block holds 0 here and in Horizontal, so the 1 can only be the constructor's
        // value.
        EXPECT_EQ(loaded.LunarOwnLine, 1);
        EXPECT_EQ(loaded.Horizontal, 1);
        EXPECT_TRUE(loaded.TitlePrefix.IsEmpty());
        EXPECT_TRUE(loaded.TitleSuffix.IsEmpty());
        EXPECT_EQ(loaded.Bold[0], version == 18 ? 1 : 0);
        EXPECT_EQ(loaded.Italic[1], version == 18 ? 1 : 0);
        // The fills come after the tail, so a correct value here also shows that the reader
        // skipped the missing fields without losing its place.
        EXPECT_EQ(loaded.WeekdayFill.FillType, 1);
        EXPECT_EQ(loaded.DaysInMonth[1], 29);
    }
}

TEST_F(CalendarRecordTest, DamagedRecordsEndTheLoadWithAnArchiveError)
{
    auto block = SampleBlock();
    const Bytes written = Store([&](CArchive& ar) { block->Serialize(ar); });
    const ArchiveBytes base = BuildRecord(19, 8, BlockBaseFields());

    // Cut inside the tail, inside the item array, and an item array holding a null object.
    Bytes nullItem = base.Bytes();
    // Low byte first, this is an item count of 1 followed by a zero object tag, which the archive
    // reads as a null pointer.
    for (std::uint8_t byte : {0x01, 0x00, 0x00, 0x00})
        nullItem.push_back(byte);
    // The first case lacks only the last ten bytes of a full record. The second keeps the whole
    // base and 40 bytes of what follows it.
    const Bytes cuts[] = {Bytes(written.begin(), written.end() - 10),
                          Bytes(written.begin(), written.begin() + static_cast<long>(base.Size()) + 40),
                          nullItem};
    for (const Bytes& bytes : cuts)
    {
        CCalendarImage loaded;
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        ar.SetObjectSchema(8);
        // The exception has to reach the caller. A Serialize that swallowed it and returned a
        // partly filled block would fail here.
        EXPECT_THROW(loaded.Serialize(ar), CArchiveException);
    }
}

TEST_F(CalendarRecordTest, ReadsThroughTheObjectArrayByClassName)
{
    auto block = SampleBlock();
    COwnedObArray<CRendImage> page;
    page.Add(std::move(block));
    const Bytes written = Store([&](CArchive& ar) { page.Serialize(ar); });
    // The comparison below skips the two-byte element count and covers offsets 2 to 22: three
    // words make 6 bytes, and the class name adds 14 letters with no terminator.
    ASSERT_GT(written.size(), 20u);
    // The class tag names the block with its versionable schema 8.
    EXPECT_EQ(Bytes(written.begin() + 2, written.begin() + 8 + 14),
              ArchiveBytes().Word(0xFFFF).Word(8).Word(14).Raw("CCalendarImage", 14).Bytes());

    COwnedObArray<CRendImage> read;
    CMemFile file(written);
    CArchive ar(&file, CArchive::load);
    // No schema is set on this archive, unlike in the direct loads, because the class tag in the
    // bytes carries it.
    read.Serialize(ar);
    ASSERT_EQ(read.GetSize(), 1);
    auto* loaded = dynamic_cast<CCalendarImage*>(read[0]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Kind, KIND_CALENDAR);
    // The count is written out because block gave its object to the page array and can no longer
    // be asked.
    EXPECT_EQ(loaded->Items.GetSize(), 39);
}

TEST_F(CalendarRecordTest, CloneIsDeepAndReparentsTheItems)
{
    auto block = SampleBlock();
    block->SelectedItem = 12;
    block->FirstWeekday = 0;
    block->AdjustElement = 3;
    block->Dirty = TRUE;
    block->RenderRect = RectF(1, 2, 3, 4);
    block->Styles.Add(std::make_unique<CFontstyle>());
    block->Styles[0]->FillColor = 0x2468AC;
    block->OutlineMatrix = std::make_unique<Gdiplus::Matrix>();
    block->CacheBitmap = std::make_unique<Gdiplus::Bitmap>(4, 4);

    // copy owns the new block; clone is only a typed view of it and is valid as long as copy
    // lives.
    const std::unique_ptr<CRendImage> copy = block->Clone();
    auto* clone = dynamic_cast<CCalendarImage*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Kind, KIND_CALENDAR);
    EXPECT_EQ(clone->SelectedItem, 12);
    EXPECT_EQ(clone->AdjustElement, 3);
    EXPECT_EQ(clone->Frame, block->Frame);
    EXPECT_EQ(clone->RenderRect, RectF(1, 2, 3, 4));
    EXPECT_DOUBLE_EQ(clone->Angle, block->Angle);
    EXPECT_EQ(clone->Memo, block->Memo);
    EXPECT_EQ(clone->ResImage1.Name, block->ResImage1.Name);
    // The cached bitmap is deliberately absent from the copy, while the matrix and the styles are
    // duplicated into objects of their own.
    EXPECT_EQ(clone->CacheBitmap, nullptr);
    ASSERT_NE(clone->OutlineMatrix, nullptr);
    EXPECT_NE(clone->OutlineMatrix.get(), block->OutlineMatrix.get());
    ASSERT_EQ(clone->Styles.GetSize(), 1);
    EXPECT_NE(clone->Styles[0], block->Styles[0]);
    EXPECT_EQ(clone->Styles[0]->FillColor, 0x2468ACu);

    EXPECT_EQ(clone->Year, 2012);
    EXPECT_EQ(clone->TitlePrefix, "##");
    EXPECT_EQ(clone->GridColor, 0x0A0B0Cu);
    EXPECT_EQ(clone->DateFill.FillTransparency, 33);
    EXPECT_EQ(clone->WeekdayFill.FillType, 1);
    EXPECT_EQ(clone->DaysInMonth[1], 29);
    EXPECT_EQ(clone->Bold[2], 1);

    ASSERT_EQ(clone->Items.GetSize(), block->Items.GetSize());
    for (int i = 0; i < clone->Items.GetSize(); ++i)
    {
        EXPECT_NE(clone->Items[i], block->Items[i]) << i;
        // Both directions are checked: a copied item still naming the original would dangle once
        // that block is gone, and cloning must not move the original's items to the copy.
        EXPECT_EQ(clone->Items[i]->ParentCalendar, clone) << i;
        EXPECT_EQ(block->Items[i]->ParentCalendar, block.get()) << i;
        EXPECT_EQ(clone->Items[i]->Text, block->Items[i]->Text) << i;
        EXPECT_EQ(clone->Items[i]->ItemKind, block->Items[i]->ItemKind) << i;
    }
    // Changing the copy leaves the original alone.
    const CString text = block->Items[9]->Text;
    clone->Items[9]->Text = "changed";
    // The style is reached through a pointer, so an item copy that shared it would show 0x010101
    // in the original too.
    clone->Items[9]->GetCharStyle(0, 0)->FillColor = 0x010101;
    clone->DateFill.FillTransparency = 0;
    EXPECT_EQ(block->Items[9]->Text, text);
    EXPECT_NE(block->Items[9]->GetCharStyle(0, 0)->FillColor, 0x010101u);
    EXPECT_EQ(block->DateFill.FillTransparency, 33);

    // The copy rebuilds like the original.
    P().Year = 2012;
    P().Month = 1;
    // The same month is built again, so index 9 still exists afterwards, and its parent must be
    // the clone and not the block it was copied from.
    clone->BuildContent(TRUE);
    EXPECT_EQ(clone->Items[9]->ParentCalendar, clone);
}

} // namespace
