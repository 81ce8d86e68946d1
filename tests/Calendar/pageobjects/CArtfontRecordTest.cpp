// The word-art object: its defaults, its clone and its record tail in every stored version.

#include "ArtfontTestSupport.h"

#include "Calendar/outlines/CFontPolyline.h"
#include "platform/core/CFile.h"
#include "tests/Calendar/pageobjects/PageObjectRecordBytes.h"
#include "tests/Calendar/settings/StyleBytes.h"

namespace
{

using PageObjectTest::BuildRecord;
using PageObjectTest::LoadRecord;
using PageObjectTest::RecordFields;
using PageObjectTest::Sentinel;

// The base-record values of word art: the kind and the plain-text preset.
RecordFields ArtfontFields()
{
    // ShapeId 500 is also what a new CArtfont holds, so a tail that brings its own shape id (511
    // in OldTail) can be told from one that leaves the base value alone.
    RecordFields f;
    f.Kind = KIND_ARTFONT;
    f.ShapeId = 500;
    return f;
}

// The first tag of an object of a class not seen before in the archive.
ArchiveBytes NewClassTag(const char* className, std::uint16_t schema)
{
    // The tag is the marker 0xFFFF, the schema, the name length and the name without a terminator.
    // For "CArtfont" that makes 2 + 2 + 2 + 8 = 14 bytes.
    ArchiveBytes b;
    b.Word(0xFFFF).Word(schema).Word(static_cast<std::uint16_t>(std::strlen(className)));
    return b.Raw(className, std::strlen(className));
}

// WriteObject puts the class tag before the record, which is what Loaded needs to find the class
// again. Close comes before Bytes so that nothing the archive still holds back is missed.
std::vector<std::uint8_t> Stored(const CObject& object)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar.WriteObject(&object);
    ar.Close();
    return file.Bytes();
}

// The bytes must begin with a class tag, as those from Stored do. An exception from the read
// passes through to the caller; the damaged-count test relies on that.
std::unique_ptr<CArtfont> Loaded(const std::vector<std::uint8_t>& bytes)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    return ar.ReadObjectOf<CArtfont>();
}

// Several of these values show up again after loading old records: a tail without margins leaves
// 100 and 100, one without a text-box style leaves FillType -1 and LineStyle 5. Changing a default
// therefore changes how old files look.
TEST(CArtfontTest, Defaults)
{
    CArtfont art;
    EXPECT_EQ(art.Kind, KIND_ARTFONT);
    EXPECT_EQ(art.ShapeId, 500);
    EXPECT_EQ(art.FitToFrame, TRUE);
    EXPECT_EQ(art.TextDirection, 1);
    EXPECT_EQ(art.LineSpacing, 20);
    EXPECT_EQ(art.MarginStart, 100);
    EXPECT_EQ(art.MarginEnd, 100);
    EXPECT_EQ(art.ItemKind, ITEM_BLANK);
    EXPECT_TRUE(art.Styles.IsEmpty());
    EXPECT_TRUE(art.LineAligns.IsEmpty());
    EXPECT_EQ(art.BackgroundStyle.FillType, -1);
    EXPECT_EQ(art.BackgroundStyle.LineStyle, 5);
    EXPECT_EQ(art.BackgroundStyle.LineWidth, 5.0f);
    EXPECT_EQ(art.BackgroundStyle.ShadowOffsetX, 20.0f);
    EXPECT_EQ(art.BackgroundStyle.ShadowOffsetY, 20.0f);
}

// Word art with every field of its own away from the defaults.
std::unique_ptr<CArtfont> Sample()
{
    auto art = std::make_unique<CArtfont>();
    // Six characters, counting \r and \n, give six styles; the clone and round-trip tests index
    // and count them on that basis.
    SetStyledText(*art, "年历\r\nab", MakeFont("黑体", 28));
    art->Frame = RectF(10, 20, 300, 80);
    art->Angle = 30.0;
    art->Memo = "memo";
    // Both sizes are exact in binary, so the tests can compare them with EXPECT_EQ after a round
    // trip.
    art->NaturalWidth = 123.5f;
    art->NaturalHeight = 45.25f;
    art->OutlineLayout = 2;
    art->TextDirection = 2;
    art->LineSpacing = 35;
    art->FitToFrame = FALSE;
    art->MarginStart = 150;
    art->MarginEnd = 60;
    art->ItemKind = ITEM_DAY + 3;
    art->LineAligns.Add(4);
    art->LineAligns.Add(2);
    art->BackgroundStyle.FillType = 4;
    art->BackgroundStyle.HatchStyle = 9;
    // The selection, the pending flags and the render scale have no place in the record tail; they
    // are set here to show what a clone does with them.
    art->SelStartLine = 1;
    art->SelEndLine = 1;
    art->SelStartCol = 0;
    art->SelEndCol = 2;
    art->LayoutPending = TRUE;
    art->RefitPending = TRUE;
    art->RenderScale = 2.0f;
    const PointF points[] = {PointF(0, 0), PointF(100, 0)};
    art->OutlineElements.Add(std::make_unique<CFontPolyline>(points, 2));
    return art;
}

TEST(CArtfontTest, CloneCopiesTextLayoutAndMemoButNotTheCalendarLink)
{
    auto art = Sample();
    // Any non-null address would do here: the test just checks that the clone does not take it
    // over.
    CCalendarImage* const calendar = reinterpret_cast<CCalendarImage*>(art.get());
    art->ParentCalendar = calendar;
    auto cloned = art->Clone();
    auto* copy = dynamic_cast<CArtfont*>(cloned.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Text, art->Text);
    EXPECT_EQ(copy->Memo, "memo");
    EXPECT_EQ(copy->ItemKind, ITEM_DAY + 3);
    EXPECT_EQ(copy->ParentCalendar, nullptr);
    // Of the working state, the refit flag and the render scale go back to their initial values,
    // while a pending layout and the selection are carried over.
    EXPECT_EQ(copy->RefitPending, FALSE);
    EXPECT_EQ(copy->RenderScale, 1.0f);
    EXPECT_EQ(copy->LayoutPending, TRUE);
    EXPECT_EQ(copy->OutlineLayout, 2);
    EXPECT_EQ(copy->LineAligns, art->LineAligns);
    EXPECT_EQ(copy->SelEndCol, 2);
    EXPECT_EQ(copy->Frame, art->Frame);
    EXPECT_EQ(copy->BackgroundStyle.HatchStyle, 9);
    ASSERT_EQ(copy->Styles.GetSize(), art->Styles.GetSize());
    // The list holds pointers, so the clone needs style objects of its own; with shared ones,
    // restyling the copy would restyle the original. Index 3 is the \n, which has a style like any
    // other character.
    EXPECT_NE(copy->Styles[0], art->Styles[0]);
    EXPECT_STREQ(copy->Styles[3]->LogFont.lfFaceName, "黑体");
    EXPECT_EQ(copy->OutlineElements.GetSize(), 1);
    // Everything the record holds survives the clone.
    EXPECT_EQ(Stored(*copy), Stored(*art));
}

TEST(CArtfontRecordTest, WrittenRecordIsTheBaseThenTheTail)
{
    auto art = Sample();
    // The base record as the base class writes it, then the tail field by field.
    ArchiveBytes expected;
    // The qualified call bypasses the override and writes the base part alone. Taking those bytes
    // from the base class keeps this test about the tail: a change in the base record does not
    // break it.
    const auto base = PageObjectTest::Store([&](CArchive& ar) { art->CRendImage::Serialize(ar); });
    expected.Raw(base.data(), base.size());
    // After the text and the natural size come OutlineLayout, TextDirection, LineSpacing,
    // FitToFrame, the two margins and ItemKind, where 33 is ITEM_DAY + 3.
    expected.Str("年历\r\nab")
        .Float(123.5f)
        .Float(45.25f)
        .Int(2)
        .Int(2)
        .Int(35)
        .Int(0)
        .Int(150)
        .Int(60)
        .Int(33);
    // The alignment list is its count, 2, followed by the codes 4 and 2 in line order.
    expected.Int(2).Int(4).Int(2);
    // The text-box style follows in place, in its own record form.
    const auto style = PageObjectTest::Store([&](CArchive& ar) { art->BackgroundStyle.Serialize(ar); });
    expected.Raw(style.data(), style.size());
    // Serialize is called directly, so no class tag precedes the record here, unlike in Stored.
    EXPECT_EQ(PageObjectTest::Store([&](CArchive& ar) { art->Serialize(ar); }), expected.Bytes());
}

TEST(CArtfontRecordTest, CurrentRecordRoundTripsByteExact)
{
    auto art = Sample();
    const std::vector<std::uint8_t> first = Stored(*art);
    auto read = Loaded(first);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ObjectVersion, 19);
    EXPECT_EQ(read->Text, art->Text);
    EXPECT_EQ(read->NaturalWidth, 123.5f);
    EXPECT_EQ(read->NaturalHeight, 45.25f);
    EXPECT_EQ(read->OutlineLayout, 2);
    EXPECT_EQ(read->TextDirection, 2);
    EXPECT_EQ(read->LineSpacing, 35);
    EXPECT_EQ(read->FitToFrame, FALSE);
    EXPECT_EQ(read->MarginStart, 150);
    EXPECT_EQ(read->MarginEnd, 60);
    EXPECT_EQ(read->ItemKind, ITEM_DAY + 3);
    EXPECT_EQ(read->LineAligns, art->LineAligns);
    EXPECT_EQ(read->BackgroundStyle.HatchStyle, 9);
    EXPECT_EQ(read->Styles.GetSize(), 6);
    // Writing the loaded object again also covers stored fields that have no check of their own
    // above.
    EXPECT_EQ(Stored(*read), first);
}

struct TailCase
{
    int version;
    std::uint32_t align; // the align word of versions up to 17
    bool background;     // versions 15 and later carry the text-box style
    bool margins;        // version 17 carries the margins
};

// Versions up to 17: the tail as each version wrote it; the layout fields are those of Sample().
ArchiveBytes OldTail(const TailCase& c)
{
    ArchiveBytes b;
    // Up to version 8 the character styles travel in the tail: a count of 1, then one tagged
    // CFontstyle object. The 511 that closes this part replaces the shape id 500 read from the
    // base record.
    if (c.version <= 8)
    {
        b.Word(1).Append(NewClassTag("CFontstyle", 3)).Append(DefaultStyleRecord());
        b.Word(0);
        b.Int(511);
    }
    // The single align word sits between OutlineLayout and TextDirection. FitToFrame and ItemKind
    // are absent from these tails, so the reader has to supply TRUE and 0.
    b.Str("年历").Float(80.0f).Float(30.0f).Int(1).UInt(c.align).Int(2).Int(40);
    if (c.margins)
        b.Int(120).Int(80);
    if (c.background)
    {
        StyleRecordValues background;
        // Fill type 4 differs from the constructor's -1, which shows that the style was really
        // read.
        background.fillType = 4;
        b.Append(DefaultStyleRecord(background));
    }
    return b;
}

TEST(CArtfontRecordTest, OlderTailsReadIntoTheirFields)
{
    // The versions lie on both sides of each change in the layout: 8 and 11 for the styles in the
    // tail, 14 and 15 for the text-box style, 16 and 17 for the margins.
    const TailCase cases[] = {
        {0, 4, false, false},  {8, 1, false, false}, {11, 5, false, false}, {13, 2, false, false},
        {14, 0, false, false}, {15, 3, true, false}, {16, 7, true, false},  {17, 4, true, true},
    };
    for (const TailCase& c : cases)
    {
        SCOPED_TRACE(c.version);
        // The oldest records came with older class schemas; 2 adds no base fields of its own.
        const UINT schema = c.version < 7 ? 2 : 8;
        const ArchiveBytes bytes = BuildRecord(c.version, schema, ArtfontFields()).Append(OldTail(c));
        auto art = std::make_unique<CArtfont>();
        EXPECT_EQ(LoadRecord(*art, bytes.Bytes(), schema), Sentinel);
        EXPECT_EQ(art->ObjectVersion, c.version);
        EXPECT_EQ(art->Text, "年历");
        EXPECT_EQ(art->NaturalWidth, 80.0f);
        EXPECT_EQ(art->NaturalHeight, 30.0f);
        EXPECT_EQ(art->OutlineLayout, 1);
        EXPECT_EQ(art->TextDirection, 2);
        EXPECT_EQ(art->LineSpacing, 40);
        // The one align word of the old format becomes a list with one entry, its code unchanged.
        ASSERT_EQ(art->LineAligns.GetSize(), 1);
        EXPECT_EQ(art->LineAligns[0], c.align);
        EXPECT_EQ(art->FitToFrame, TRUE);
        EXPECT_EQ(art->ItemKind, 0);
        EXPECT_EQ(art->MarginStart, c.margins ? 120 : 100);
        EXPECT_EQ(art->MarginEnd, c.margins ? 80 : 100);
        EXPECT_EQ(art->BackgroundStyle.FillType, c.background ? 4 : -1);
        // The stored style has line style 0, the constructor sets 5; a 5 here means that the tail
        // had no style and the default stayed.
        EXPECT_EQ(art->BackgroundStyle.LineStyle, c.background ? 0 : 5);
        if (c.version <= 8)
        {
            EXPECT_EQ(art->Styles.GetSize(), 1);
            EXPECT_EQ(art->ShapeId, 511);
        }
        else
            EXPECT_EQ(art->ShapeId, 500);
    }
}

TEST(CArtfontRecordTest, NewerTailsTakeTheirAlignmentCodes)
{
    struct Case
    {
        int version;
        std::vector<std::uint32_t> codes;
        std::vector<UINT> expected;
    } cases[] = {
        {18, {}, {0}},
        {19, {}, {0}},
        {18, {4, 1, 8}, {4, 1, 8}},
        {25, {2}, {2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        ArchiveBytes bytes = BuildRecord(c.version, 8, ArtfontFields());
        bytes.Str("ab").Float(10.0f).Float(20.0f).Int(0).Int(1).Int(20).Int(0).Int(110).Int(90).Int(21);
        // The count must match the codes that follow, since the text-box style begins right after
        // the last one.
        bytes.Int(static_cast<std::int32_t>(c.codes.size()));
        for (std::uint32_t code : c.codes)
            bytes.UInt(code);
        bytes.Append(DefaultStyleRecord());
        auto art = std::make_unique<CArtfont>();
        EXPECT_EQ(LoadRecord(*art, bytes.Bytes(), 8), Sentinel);
        EXPECT_EQ(art->FitToFrame, FALSE);
        EXPECT_EQ(art->MarginStart, 110);
        EXPECT_EQ(art->MarginEnd, 90);
        EXPECT_EQ(art->ItemKind, 21);
        EXPECT_EQ(std::vector<UINT>(art->LineAligns.begin(), art->LineAligns.end()), c.expected);
    }
}

TEST(CArtfontRecordTest, DamagedAlignmentCountEndsTheRead)
{
    // A negative count, a huge one, and a plausible one that the data cannot fill: 1000 codes
    // would take 4000 bytes, and 8 follow.
    for (std::int32_t count : {-1, 0x7FFFFFFF, 1000})
    {
        // Loaded reads through the class tag, so it is put in front here; LoadRecord in the tests
        // above takes the bare record.
        ArchiveBytes bytes = NewClassTag("CArtfont", 8).Append(BuildRecord(19, 8, ArtfontFields()));
        bytes.Str("ab").Float(10.0f).Float(20.0f).Int(0).Int(1).Int(20).Int(0).Int(110).Int(90).Int(21);
        bytes.Int(count).Int(1).Int(2);
        // The exception type matters: a failed allocation from trusting the huge count would not
        // pass as CArchiveException.
        EXPECT_THROW(Loaded(bytes.Bytes()), CArchiveException) << count;
    }
}

} // namespace
