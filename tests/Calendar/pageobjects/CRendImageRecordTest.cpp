/*
 * Checks how a CRendImage is stored and loaded, byte for byte, across record versions 0 to 19 and
 * several class schemas. One RecordFields value usually feeds both sides: BuildRecord turns it
 * into bytes, FillObject or ExpectFields applies it to the object, and the two must agree. A load
 * that succeeds has to return Sentinel, while a damaged or cut one has to throw CArchiveException,
 * show one message and set theEnvParam.LoadError. Loads within a test share the fixture's
 * document, so the streams that earlier records create affect the names later ones receive.
 */
#include "Calendar/pageobjects/CRendImage.h"

#include "Calendar/outlines/CFontPolyline.h"
#include "platform/core/CTime.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/RecordingMessageBox.h"
#include "tests/Calendar/pageobjects/PageObjectRecordBytes.h"
#include "tests/Calendar/settings/DocumentFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace
{

using namespace PageObjectTest;

// Gives each test its own document and message recorder, since gtest builds a new fixture object
// per test. Within one test, loads share both, so loops that expect one message per record must
// clear them between passes.
class CRendImageRecordTest : public DocumentFixture
{
protected:
    RecordingMessageBox Boxes;
};

// Copies f into the object for the two tests that write the current layout. A stored field left
// out here keeps its constructor value, and the byte comparison then fails wherever that value
// differs from the one in f.
void FillObject(CRendImage& o, const RecordFields& f)
{
    o.ResImage1.Name = f.ResName1;
    // PathMode and StoreKind are fixed here instead of coming from f, so they must agree with what
    // BuildRecord writes for the first reference.
    o.ResImage1.PathMode = 2;
    o.ResImage1.StoreKind = 2;
    o.PictureName = f.PictureName;
    o.SourceWidth = f.SourceWidth;
    o.SourceHeight = f.SourceHeight;
    o.Frame = f.Frame;
    o.CropRect = f.CropRect;
    o.CropBase = f.CropBase;
    o.BitmapWidth = f.BitmapWidth;
    o.BitmapHeight = f.BitmapHeight;
    o.Angle = f.Angle;
    o.SkewX = f.SkewX;
    o.SkewY = f.SkewY;
    o.SkewBase = f.SkewBase;
    o.SkewZ = f.SkewZ;
    o.PictureScale = f.PictureScale;
    o.Transparency = f.Transparency;
    o.BackdropFlag = f.BackdropFlag;
    o.ModelAreaIndex = f.ModelAreaIndex;
    o.Kind = f.Kind;
    o.Deleted = f.Deleted;
    o.FlipFlags = f.FlipFlags;
    o.StyleFlag = f.StyleFlag;
    o.Spare1 = f.Spare1;
    o.PageSide = f.PageSide;
    o.LayerKey = f.LayerKey;
    o.PicStore = f.PicStore;
    o.Memo = f.Memo;
    o.QuarterTurns = f.QuarterTurns;
    o.ShapeId = f.ShapeId;
    o.ClipMode = f.ClipMode;
}

// Builds the object form of SampleArrays(): one style with a fill colour and one polyline of two
// points. Change both together, because the byte comparison and the counts in ExpectFields rest on
// them matching.
void AddSampleArrays(CRendImage& o)
{
    auto style = std::make_unique<CFontstyle>();
    style->FillColor = 0x445566;
    o.Styles.Add(std::move(style));
    const PointF points[] = {{0, 0}, {300, 150}};
    o.OutlineElements.Add(std::make_unique<CFontPolyline>(points, 2));
}

// Object and expected bytes come from the same f, so a field written in another order, width or
// value shows up as a difference. Version 19 and schema 7 are the current pair; a new stored
// layout needs a new expectation here.
TEST_F(CRendImageRecordTest, WritesTheCurrentRecordByteForByte)
{
    RecordFields f;
    f.Arrays = SampleArrays();
    CRendImage object;
    FillObject(object, f);
    AddSampleArrays(object);
    // Fields that are not stored.
    object.RenderRect = RectF(1, 1, 1, 1);
    object.Dirty = TRUE;
    object.CropRecenter = 1;
    const Bytes written = Store([&](CArchive& ar) { object.Serialize(ar); });
    EXPECT_EQ(written, BuildRecord(19, 7, f).Bytes());
}

TEST_F(CRendImageRecordTest, CurrentRecordReadsBackEveryStoredField)
{
    RecordFields f;
    CRendImage object;
    FillObject(object, f);
    AddSampleArrays(object);
    object.CacheBitmap = std::make_unique<Gdiplus::Bitmap>(2, 2);
    const Bytes written = Store([&](CArchive& ar) { object.Serialize(ar); });

    CRendImage copy;
    // Both this bitmap and the extra style below are leftovers that loading must remove. Without
    // them, the null bitmap and the style count of one would also hold for a load that resets
    // nothing.
    copy.CacheBitmap = std::make_unique<Gdiplus::Bitmap>(2, 2);
    copy.Styles.Add(std::make_unique<CFontstyle>()); // replaced by what the record holds
    EXPECT_EQ(LoadRecord(copy, written, 7), Sentinel);
    EXPECT_EQ(copy.ObjectVersion, 19);
    EXPECT_TRUE(copy.Dirty);
    EXPECT_EQ(copy.CacheBitmap, nullptr);
    // FillObject never sets OriginalName; the load derives it from the picture name.
    EXPECT_EQ(copy.OriginalName, f.PictureName);
    EXPECT_EQ(copy.ResImage1.Name, f.ResName1);
    EXPECT_EQ(copy.Frame, f.Frame);
    EXPECT_EQ(copy.SkewZ, f.SkewZ);
    EXPECT_EQ(copy.ClipMode, f.ClipMode);
    EXPECT_EQ(copy.Memo, f.Memo);
    ASSERT_EQ(copy.Styles.GetSize(), 1);
    EXPECT_EQ(copy.Styles[0]->FillColor, 0x445566u);
    ASSERT_EQ(copy.OutlineElements.GetSize(), 1);
    // The cast is unchecked and relies on AddSampleArrays having put a polyline first; the size
    // assertion above guards the index.
    EXPECT_EQ(static_cast<CFontPolyline*>(copy.OutlineElements[0])->Points.GetSize(), 2);
    EXPECT_TRUE(Boxes.Texts().empty());
    EXPECT_EQ(theEnvParam.LoadError, 0);
}

// Which stored fields each layout carries.
struct Layout
{
    // Number from the record's "ver" tag; 0 means a record without a tag.
    int Version;
    // Class schema given to the archive, separate from the tag. ExpectFields looks at it only for
    // versions below 7.
    int Schema;
};

// Encodes which version or schema brought in each field. A field the layout lacks must keep its
// constructor value, not merely be ignored. For version 4 with schema 4, Spare1 and PageSide come
// from the record, while LayerKey and PicStore stay at their defaults.
void ExpectFields(const CRendImage& o, const RecordFields& f, const Layout& layout)
{
    const int v = layout.Version;
    const int s = layout.Schema;
    // Taking defaults from a fresh object keeps these checks right when a constructor value
    // changes.
    const CRendImage d; // defaults
    const bool legacyTail = v < 7;
    EXPECT_EQ(o.ObjectVersion, v);
    EXPECT_EQ(o.PictureName, f.PictureName);
    EXPECT_EQ(o.OriginalName, f.PictureName);
    EXPECT_EQ(o.ResImage1.Name, f.ResName1);
    EXPECT_EQ(o.SourceWidth, f.SourceWidth);
    EXPECT_EQ(o.SourceHeight, f.SourceHeight);
    EXPECT_EQ(o.Frame, f.Frame);
    EXPECT_EQ(o.CropRect, f.CropRect);
    EXPECT_EQ(o.CropBase, f.CropBase);
    EXPECT_EQ(o.BitmapWidth, f.BitmapWidth);
    EXPECT_EQ(o.BitmapHeight, f.BitmapHeight);
    EXPECT_EQ(o.Angle, f.Angle);
    EXPECT_EQ(o.SkewX, v >= 13 ? f.SkewX : d.SkewX);
    EXPECT_EQ(o.SkewY, v >= 13 ? f.SkewY : d.SkewY);
    EXPECT_EQ(o.SkewBase, v >= 13 ? f.SkewBase : d.SkewBase);
    EXPECT_EQ(o.SkewZ, v >= 13 ? f.SkewZ : d.SkewZ);
    EXPECT_EQ(o.PictureScale, f.PictureScale);
    EXPECT_EQ(o.Transparency, f.Transparency);
    EXPECT_EQ(o.BackdropFlag, f.BackdropFlag);
    EXPECT_EQ(o.ModelAreaIndex, f.ModelAreaIndex);
    EXPECT_EQ(o.Kind, f.Kind);
    EXPECT_EQ(o.Deleted, f.Deleted);
    EXPECT_EQ(o.FlipFlags, f.FlipFlags);
    EXPECT_EQ(o.StyleFlag, v >= 10 ? f.StyleFlag : d.StyleFlag);
    // Below version 7 the schema decides how many of these four fields exist: from 3, 4, 5 and 7
    // in turn. From version 7 on they are present whatever the schema.
    EXPECT_EQ(o.Spare1, !legacyTail || s >= 3 ? f.Spare1 : d.Spare1);
    EXPECT_EQ(o.PageSide, !legacyTail || s >= 4 ? f.PageSide : d.PageSide);
    EXPECT_EQ(o.LayerKey, !legacyTail || s >= 5 ? f.LayerKey : d.LayerKey);
    EXPECT_EQ(o.PicStore, !legacyTail || s >= 7 ? f.PicStore : d.PicStore);
    // Memo came with version 7 but is absent from version 10, so this cannot be reduced to a
    // single lower bound.
    EXPECT_EQ(o.Memo, v >= 12 || v == 7 || v == 8 || v == 9 || v == 11 ? f.Memo : d.Memo);
    EXPECT_EQ(o.QuarterTurns, v >= 8 ? f.QuarterTurns : d.QuarterTurns);
    EXPECT_EQ(o.ShapeId, v >= 9 ? f.ShapeId : d.ShapeId);
    EXPECT_EQ(o.ClipMode, v >= 16 ? f.ClipMode : d.ClipMode);
    EXPECT_EQ(o.Styles.GetSize(), v >= 9 ? 1 : 0);
    EXPECT_EQ(o.OutlineElements.GetSize(), v >= 9 ? 1 : 0);
    EXPECT_TRUE(o.Dirty);
}

// Runs 27 layouts: versions 0 to 19 at schema 7, schemas 1 to 6 at version 4, and an untagged
// record of schema 3. Version 4 serves for the schema sweep because the schema only selects tail
// fields below version 7.
TEST_F(CRendImageRecordTest, EveryOlderLayoutReadsIntoTheRightFields)
{
    std::vector<Layout> layouts;
    for (int version = 0; version <= 19; ++version)
        layouts.push_back({version, 7});
    for (int schema = 1; schema <= 6; ++schema)
        layouts.push_back({4, schema});
    layouts.push_back({0, 3});
    for (const Layout& layout : layouts)
    {
        SCOPED_TRACE(testing::Message() << "version " << layout.Version << " schema " << layout.Schema);
        RecordFields f;
        f.Arrays = SampleArrays();
        if (layout.Schema == 1)
            f.PictureScale = 1.0f; // keeps the frame as stored; the rescaled frame has its own test
        CRendImage object;
        EXPECT_EQ(LoadRecord(object, BuildRecord(layout.Version, layout.Schema, f).Bytes(),
                             static_cast<UINT>(layout.Schema)),
                  Sentinel);
        RecordFields expected = f;
        // At scale 1 the new size is the crop size itself, so 7 by 8 about (2.5, 4) puts the
        // corner at (-1, 0).
        if (layout.Schema == 1)
            expected.Frame = RectF(2.5f - 3.5f, 4.0f - 4.0f, 7, 8); // centred on (2.5, 4), crop size
        ExpectFields(object, expected, layout);
    }
    EXPECT_TRUE(Boxes.Texts().empty());
    EXPECT_EQ(theEnvParam.LoadError, 0);
}

// Unlike damage, an unknown schema sets LoadError without a message, and the load runs to the end.
// Schema 9 must not count as "3 or later", which is why Spare1 is expected to keep its default.
TEST_F(CRendImageRecordTest, OldRecordOfAnUnknownClassSchemaIsFlaggedAndReadOn)
{
    // No older writer used such a schema: the record carries none of the schema-dependent words.
    RecordFields f;
    CRendImage object;
    EXPECT_EQ(LoadRecord(object, BuildRecord(4, 9, f).Bytes(), 9), Sentinel);
    EXPECT_EQ(theEnvParam.LoadError, 1);
    EXPECT_TRUE(Boxes.Texts().empty());
    EXPECT_EQ(object.Frame, f.Frame);
    EXPECT_EQ(object.Spare1, CRendImage().Spare1);
}

// Schema 1 keeps the centre of the stored frame but recomputes its size as crop times scale. The
// frame centre is (60, 60) and the size 40 x 2 by 20 x 2, or 80 by 40, so the corner lands at (60
// - 40, 60 - 20) = (20, 40).
TEST_F(CRendImageRecordTest, OldestPicturesTakeTheirFrameSizeFromCropAndScale)
{
    RecordFields f;
    f.Frame = RectF(10, 10, 100, 100);
    f.CropRect = RectF(0, 0, 40, 20);
    f.PictureScale = 2.0f;
    CRendImage object;
    EXPECT_EQ(LoadRecord(object, BuildRecord(3, 1, f).Bytes(), 1), Sentinel);
    EXPECT_EQ(object.Frame, RectF(20, 40, 80, 40));
}

TEST_F(CRendImageRecordTest, VersionTagIsVerFollowedByDigitsAtTheStart)
{
    // Untagged records whose picture path merely contains "ver" are read as untagged.
    for (const char* name : {"D:\\cover\\a.jpg", "verX.png", "ver", "myver12.jpg"})
    {
        SCOPED_TRACE(name);
        RecordFields f;
        f.PictureName = name;
        CRendImage object;
        EXPECT_EQ(LoadRecord(object, BuildRecord(0, 7, f).Bytes(), 7), Sentinel);
        EXPECT_EQ(object.ObjectVersion, 0);
        EXPECT_EQ(object.PictureName, CString(name));
    }
    // The number stops at the first character that is not a digit.
    RecordFields f;
    ArchiveBytes bytes = BuildRecord(19, 7, f);
    std::vector<std::uint8_t> raw = bytes.Bytes();
    // The leading 5 is the string's length byte, so the search matches the whole tag and not the
    // same letters inside another string.
    const Bytes tag = {5, 'v', 'e', 'r', '1', '9'};
    const auto at = std::search(raw.begin(), raw.end(), tag.begin(), tag.end()) - raw.begin();
    // A failed search gives the end offset, and erasing from there would run past the buffer.
    ASSERT_LT(static_cast<size_t>(at), raw.size());
    const Bytes longer = {7, 'v', 'e', 'r', '1', '9', 'b', 'z'};
    // Six bytes go out and eight come in, length byte included. The fields behind the tag move by
    // two bytes and must still read correctly.
    raw.erase(raw.begin() + at, raw.begin() + at + 6);
    raw.insert(raw.begin() + at, longer.begin(), longer.end());
    CRendImage object;
    EXPECT_EQ(LoadRecord(object, raw, 7), Sentinel);
    EXPECT_EQ(object.ObjectVersion, 19);
}

// A schema of -1 must be treated as the current class schema. Version 5 makes that visible,
// because below version 7 PicStore is read only from schema 7 on.
TEST_F(CRendImageRecordTest, DirectReadWithoutClassTagUsesTheClassSchema)
{
    // Members of groups are stored behind kind codes, without a class tag.
    RecordFields f;
    CRendImage object;
    EXPECT_EQ(LoadRecord(object, BuildRecord(5, 7, f).Bytes(), static_cast<UINT>(-1)), Sentinel);
    EXPECT_EQ(object.PicStore, f.PicStore);
}

TEST_F(CRendImageRecordTest, InlinePictureOfAFileMovesIntoATimeNamedStream)
{
    const Bytes picture = PictureBytes(3, 2, qRgb(200, 10, 10), "PNG");
    RecordFields f;
    f.Kind = KIND_PICTURE;
    f.PictureName = "C:\\photos\\a.jpg";
    f.PicStore = 1;
    f.Embedded = 1;
    f.Picture = picture;
    // The stream name holds the load time, so it is bracketed by the clock before and after.
    // Comparing as text works because the twelve digits have fixed width and run from year to
    // second.
    const CString before = CTime::GetCurrentTime().Format("%y%m%d%H%M%S");
    CRendImage first;
    EXPECT_EQ(LoadRecord(first, BuildRecord(3, 7, f).Bytes(), 7), Sentinel);
    const CString after = CTime::GetCurrentTime().Format("%y%m%d%H%M%S");

    const std::string name = first.PictureName.GetString();
    // More digits may follow the twelve of the time. The extension comes from the stored path, not
    // from the bytes, which are PNG here.
    ASSERT_TRUE(std::regex_match(name, std::regex("[0-9]{12}[0-9]*\\.jpg"))) << name;
    EXPECT_GE(name.substr(0, 12), std::string(before.GetString()));
    EXPECT_LE(name.substr(0, 12), std::string(after.GetString()));
    EXPECT_EQ(first.PicStore, 2);
    EXPECT_EQ(first.OriginalName, first.PictureName);
    EXPECT_EQ(StreamBytes(first.PictureName), picture);

    // A later record of the same document naming the file without its bytes finds the stream.
    RecordFields g = f;
    g.Embedded = 0;
    g.Picture.clear();
    CRendImage second;
    EXPECT_EQ(LoadRecord(second, BuildRecord(3, 7, g).Bytes(), 7), Sentinel);
    EXPECT_EQ(second.PictureName, first.PictureName);
    EXPECT_EQ(second.PicStore, 2);

    // A picture nobody moved keeps its file name.
    g.PictureName = "C:\\photos\\b.jpg";
    CRendImage third;
    EXPECT_EQ(LoadRecord(third, BuildRecord(8, 7, g).Bytes(), 7), Sentinel);
    EXPECT_EQ(third.PictureName, CString("C:\\photos\\b.jpg"));
    EXPECT_EQ(third.PicStore, 1);
    EXPECT_TRUE(Boxes.Texts().empty());
}

// A stream already in use is never overwritten; the later picture is renamed instead.
TEST_F(CRendImageRecordTest, TwoInlinePicturesUnderOneStreamNameKeepBoth)
{
    const Bytes red = PictureBytes(2, 2, qRgb(255, 0, 0));
    const Bytes blue = PictureBytes(2, 2, qRgb(0, 0, 255));
    RecordFields f;
    f.Kind = KIND_PICTURE;
    f.PictureName = "pic.png";
    f.PicStore = 2;
    f.Embedded = 1;
    f.Picture = red;
    f.Arrays = SampleArrays();
    CRendImage first;
    EXPECT_EQ(LoadRecord(first, BuildRecord(9, 7, f).Bytes(), 7), Sentinel);
    EXPECT_EQ(first.PictureName, CString("pic.png"));
    // Version 9 reads its arrays after the picture's bytes.
    EXPECT_EQ(first.Styles.GetSize(), 1);

    f.Picture = blue;
    CRendImage second;
    EXPECT_EQ(LoadRecord(second, BuildRecord(9, 7, f).Bytes(), 7), Sentinel);
    EXPECT_EQ(second.PictureName, CString("overlapfile"));
    EXPECT_EQ(second.PicStore, 2);
    EXPECT_EQ(StreamBytes("pic.png"), red);
    EXPECT_EQ(StreamBytes("overlapfile"), blue);

    // These bytes equal those already held by pic.png, yet a new stream is still made, so the
    // clash is decided by name and not by content. With overlapfile taken as well, the counter
    // starts at 0.
    f.Picture = red;
    CRendImage third;
    EXPECT_EQ(LoadRecord(third, BuildRecord(11, 7, f).Bytes(), 7), Sentinel);
    EXPECT_EQ(third.PictureName, CString("overlapfile0.") /* a name without a dot counts up before a dot */);
}

// In the old form the reference's name moves into PictureName and the reference is left empty. In
// the second half the reference still says res.png, but the record's own name and bytes win.
TEST_F(CRendImageRecordTest, ResourcePicturesOfOldSchemasResolveFromTheirReference)
{
    // Before version 7, a resource picture of schemas 1 to 5 carries no bytes: its source is the reference.
    RecordFields f;
    f.Kind = KIND_RESPICTURE;
    f.ResName1 = "res.png";
    f.PictureName = "";
    CRendImage object;
    EXPECT_EQ(LoadRecord(object, BuildRecord(5, 5, f).Bytes(), 5), Sentinel);
    EXPECT_EQ(object.PictureName, CString("res.png"));
    EXPECT_EQ(object.PicStore, 2);
    EXPECT_TRUE(object.ResImage1.Name.IsEmpty());
    EXPECT_EQ(object.OriginalName, CString("res.png"));

    // From version 7 a resource picture may carry its bytes like a picture.
    const Bytes picture = PictureBytes(2, 2, qRgb(0, 255, 0));
    f.PictureName = "own.png";
    f.Embedded = 1;
    f.Picture = picture;
    CRendImage later;
    EXPECT_EQ(LoadRecord(later, BuildRecord(7, 7, f).Bytes(), 7), Sentinel);
    EXPECT_EQ(later.PictureName, CString("own.png"));
    EXPECT_EQ(StreamBytes("own.png"), picture);
}

// One broken record and the exact message box text its load must produce. Name and Message are
// plain pointers, so give them string literals.
struct Damage
{
    const char* Name;
    Bytes Record;
    UINT Schema;
    const char* Message;
};

std::vector<Damage> DamagedRecords()
{
    std::vector<Damage> cases;
    RecordFields f;
    {
        RecordFields g = f;
        ArchiveBytes arrays;
        // A count word of 0xFFFF announces that the real count follows in 32 bits, here
        // 2147483647.
        arrays.Word(0xFFFF).UInt(0x7FFFFFFF); // a huge style count
        g.Arrays = arrays.Bytes();
        cases.push_back({"huge style count", BuildRecord(19, 7, g).Bytes(), 7, "图片格式错误!"});
    }
    {
        RecordFields g = f;
        g.Kind = KIND_PICTURE;
        g.Embedded = 1;
        ArchiveBytes record = BuildRecord(6, 7, g);
        record.UInt(0xFFFFFFF0).Raw("abc", 3); // a data block far longer than the file
        cases.push_back({"huge picture length", record.Bytes(), 7, "图片格式错误!"});
    }
    {
        RecordFields g = f;
        ArchiveBytes arrays;
        // One style whose object tag is 0, the archive's form of a null pointer. The two zero
        // bytes added below are the outline count, so the null style is the only thing wrong.
        arrays.Word(1).Word(0); // a null style
        g.Arrays = arrays.Bytes();
        g.Arrays.push_back(0);
        g.Arrays.push_back(0);
        cases.push_back({"null style", BuildRecord(19, 7, g).Bytes(), 7, "图片格式错误!"});
    }
    {
        // An outline element of a schema no reader knows ends the load where it stands.
        RecordFields g = f;
        ArchiveBytes arrays;
        arrays.Word(0).Word(1);
        const std::string name = "CFontPolyline";
        // Spells out the archive's header for a class seen for the first time: the 0xFFFF tag, the
        // schema, the name length and the name. The zeros after it keep the data from ending right
        // there, so the schema is what stops the load.
        arrays.Word(0xFFFF)
            .Word(9)
            .Word(static_cast<std::uint16_t>(name.size()))
            .Raw(name.data(), name.size());
        for (int i = 0; i < 16; ++i)
            arrays.Int(0);
        g.Arrays = arrays.Bytes();
        cases.push_back({"unknown element schema", BuildRecord(19, 7, g).Bytes(), 7, "文件格式错误!"});
    }
    cases.push_back(
        {"damaged reference", ArchiveBytes().Str("ver3").Str("x").Int(1).Bytes(), 7, "资源格式错误!"});
    return cases;
}

// Failures deep inside nested objects must still give a single message, and the exception leaves
// with cause none. An exception of another type is not caught and fails the test.
TEST_F(CRendImageRecordTest, DamagedRecordShowsOneMessageAndEndsTheLoad)
{
    for (const Damage& damage : DamagedRecords())
    {
        SCOPED_TRACE(damage.Name);
        // Recorded messages and the global error flag outlast a pass, so both are reset before
        // each record.
        Boxes.Clear();
        theEnvParam.LoadError = 0;
        CRendImage object;
        try
        {
            LoadRecord(object, damage.Record, damage.Schema);
            ADD_FAILURE() << "the load went on";
        }
        catch (const CArchiveException& e)
        {
            EXPECT_EQ(e.m_cause, CArchiveException::none);
        }
        ASSERT_EQ(Boxes.Texts().size(), 1u);
        EXPECT_EQ(Boxes.Texts()[0], CString(damage.Message));
        EXPECT_EQ(theEnvParam.LoadError, 1);
        EXPECT_TRUE(object.OutlineElements.IsEmpty());
    }
}

TEST_F(CRendImageRecordTest, RecordCutAnywhereShowsOneMessage)
{
    RecordFields f;
    f.Arrays = SampleArrays();
    const ArchiveBytes whole = BuildRecord(19, 7, f);
    // Tries every proper prefix, including the empty file; the full size is left out because that
    // record loads.
    for (size_t size = 0; size < whole.Size(); ++size)
    {
        SCOPED_TRACE(testing::Message() << "cut at " << size);
        Boxes.Clear();
        theEnvParam.LoadError = 0;
        CRendImage object;
        CMemFile file(whole.Cut(size));
        CArchive ar(&file, CArchive::load);
        // Serialize is called directly, without an object header to supply the schema, so it is
        // set by hand.
        ar.SetObjectSchema(7);
        EXPECT_THROW(object.Serialize(ar), CArchiveException);
        EXPECT_EQ(Boxes.Texts().size(), 1u);
        EXPECT_EQ(theEnvParam.LoadError, 1);
    }
}

// Fields are assigned as they are read and are not rolled back on failure. What precedes the cut
// stays in the object, and Frame, which comes after it, is still empty.
TEST_F(CRendImageRecordTest, CutAfterTheTagKeepsWhatWasRead)
{
    RecordFields f;
    const ArchiveBytes whole = BuildRecord(19, 7, f);
    // The two references, the tag, the name and the two source sizes.
    const size_t cut = ResRecord(f.ResName1).Size() + ResRecord().Size() + 6 + 1 + 9 + 8;
    CRendImage object;
    CMemFile file(whole.Cut(cut));
    CArchive ar(&file, CArchive::load);
    EXPECT_THROW(object.Serialize(ar), CArchiveException);
    EXPECT_EQ(object.ObjectVersion, 19);
    EXPECT_EQ(object.PictureName, f.PictureName);
    EXPECT_EQ(object.SourceHeight, f.SourceHeight);
    EXPECT_EQ(object.Frame, RectF());
    ASSERT_EQ(Boxes.Texts().size(), 1u);
    EXPECT_EQ(Boxes.Texts()[0], CString("图片格式错误!"));
}

} // namespace
