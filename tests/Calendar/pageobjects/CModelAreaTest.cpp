// Model areas: the record in all five schemas, the deep copy and the resource operations.

#include "Calendar/pageobjects/CModelArea.h"
#include "AlbumTestSupport.h"
#include "Calendar/outlines/CFontEllipse.h"
#include "platform/graphics/Bitmap.h"

namespace
{

// Builds model area records byte by byte and compares them with what CModelArea loads, stores,
// copies and does with resource names. AreaArray puts an object array header in front of a record
// from AreaRecord, whose optional fields follow the flags of a SchemaCase; COwnedObArray then
// reads the result through a CArchive over a CMemFile. Storing is checked the other way round,
// against a byte sequence assembled by hand, and Clone through the bytes that both objects store.
// Message boxes recorded by the fixture tell a quiet load from one that ended with a message.
class CModelAreaTest : public AlbumFixture
{
};

// An area in an object array of one entry, its class tag carrying the schema.
ArchiveBytes AreaArray(std::uint16_t schema, const ArchiveBytes& record)
{
    ArchiveBytes b;
    // One entry, 0xFFFF for a class not met before in the archive, its schema, the name length 10
    // and the ten letters without a terminator. That is 2 + 2 + 2 + 2 + 10 = 18 bytes before the
    // record.
    b.Word(1).Word(0xFFFF).Word(schema).Word(10).Raw("CModelArea", 10);
    return b.Append(record);
}

// Tells which optional parts a record of the given schema holds. The flags must agree with the
// schema number, since the reader goes by the number and would otherwise take the next field's
// bytes for a missing one.
struct SchemaCase
{
    std::uint16_t schema;
    bool skews;
    bool option;
    bool locked;
    bool arrays;
};

ArchiveBytes AreaRecord(const SchemaCase& c)
{
    ArchiveBytes b;
    b.Float(10).Float(20).Float(30).Float(40);
    b.Raw(std::vector<double>{12.5}.data(), 8);
    // The skews sit between the angle and the area type, in the middle of the record and not at
    // its end, although only the schema 5 case has them.
    if (c.skews)
    {
        const double skews[4] = {1.0, 2.0, 3.0, 4.0};
        b.Raw(skews, sizeof skews);
    }
    b.Int(3).Int(2).Float(1.5f).Float(-2.5f);
    b.Int(7).Int(33).Int(22); // Param1, Param3, Param2
    if (c.option)
        b.Int(5);
    if (c.locked)
        b.Int(1);
    if (c.arrays)
    {
        // One style, no outline element.
        b.Word(1).Word(0xFFFF).Word(3).Word(10).Raw("CFontstyle", 10).Append(DefaultStyleRecord());
        // An empty outline array still takes its count word.
        b.Word(0);
    }
    b.Append(PageObjectTest::ResRecord("second.png", 2, 0))
        .Append(PageObjectTest::ResRecord("first.png", 2, 0));
    return b;
}

TEST_F(CModelAreaTest, ReadsSchemasOneToFive)
{
    const SchemaCase cases[] = {
        {1, false, false, false, false}, {2, false, false, false, true}, {3, false, true, false, true},
        {4, false, true, true, true},    {5, true, true, true, true},
    };
    for (const SchemaCase& c : cases)
    {
        SCOPED_TRACE(c.schema);
        ArchiveBytes bytes = AreaArray(c.schema, AreaRecord(c));
        // A marker behind the array: if the loader reads too few or too many bytes for a schema,
        // the value read next is not -7. The field checks alone would miss surplus bytes.
        bytes.Int(-7);
        CMemFile file(bytes.Bytes());
        CArchive ar(&file, CArchive::load);
        COwnedObArray<CModelArea> areas;
        areas.Serialize(ar);
        int marker = 0;
        ar >> marker;
        EXPECT_EQ(marker, -7) << "the record ends where its schema says";
        ASSERT_EQ(areas.GetSize(), 1);
        const CModelArea& area = *areas[0];
        EXPECT_EQ(area.Frame.X, 10.0f);
        EXPECT_EQ(area.Frame.Height, 40.0f);
        EXPECT_EQ(area.Angle, 12.5);
        EXPECT_EQ(area.Skew4, c.skews ? 4.0 : 0.0);
        EXPECT_EQ(area.AreaType, 3);
        EXPECT_EQ(area.AreaSide, 2);
        EXPECT_EQ(area.OffsetY, -2.5f);
        EXPECT_EQ(area.Param1, 7);
        EXPECT_EQ(area.Param2, 22);
        EXPECT_EQ(area.Param3, 33);
        EXPECT_EQ(area.Option, c.option ? 5 : 0);
        EXPECT_EQ(area.Locked, c.locked ? 1 : 0);
        EXPECT_EQ(area.Styles.GetSize(), c.arrays ? 1 : 0);
        // ResImage2 is stored first.
        EXPECT_EQ(area.ResImage2.Name, "second.png");
        EXPECT_EQ(area.ResImage1.Name, "first.png");
        EXPECT_EQ(theEnvParam.LoadError, 0);
    }
    EXPECT_TRUE(Boxes.Texts().empty());
}

TEST_F(CModelAreaTest, WritesSchemaFiveWithParam3BeforeParam2)
{
    COwnedObArray<CModelArea> areas;
    auto area = std::make_unique<CModelArea>();
    area->Frame = RectF(10, 20, 30, 40);
    area->Angle = 12.5;
    area->Skew1 = 1.0;
    area->Skew2 = 2.0;
    area->Skew3 = 3.0;
    area->Skew4 = 4.0;
    area->AreaSide = 2;
    area->OffsetX = 1.5f;
    area->OffsetY = -2.5f;
    area->Param1 = 7;
    area->Param2 = 22;
    area->Param3 = 33;
    area->Option = 5;
    area->Locked = TRUE;
    area->Styles.Add(std::make_unique<CFontstyle>());
    area->ResImage1.Name = "first.png";
    area->ResImage1.ResType = 2;
    area->ResImage1.PathMode = 0;
    area->ResImage2.Name = "second.png";
    area->ResImage2.ResType = 2;
    area->ResImage2.PathMode = 0;
    areas.Add(std::move(area));

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        areas.Serialize(ar);
        ar.Close();
    }
    CFontstyle style;
    // The style's bytes come from its own storing, which leaves this test to check the area's
    // layout around them.
    const std::vector<std::uint8_t> styleBytes = StoreBytes(style);
    ArchiveBytes expected = AreaArray(5, {});
    expected.Float(10).Float(20).Float(30).Float(40);
    const double doubles[5] = {12.5, 1.0, 2.0, 3.0, 4.0};
    expected.Raw(doubles, sizeof doubles);
    // AreaType is not set above, so the leading 3 is the value a new area starts with.
    expected.Int(3).Int(2).Float(1.5f).Float(-2.5f).Int(7).Int(33).Int(22).Int(5).Int(1);
    expected.Word(1)
        .Word(0xFFFF)
        .Word(3)
        .Word(10)
        .Raw("CFontstyle", 10)
        .Raw(styleBytes.data(), styleBytes.size());
    expected.Word(0);
    expected.Append(PageObjectTest::ResRecord("second.png", 2, 0))
        .Append(PageObjectTest::ResRecord("first.png", 2, 0));
    EXPECT_EQ(file.Bytes(), expected.Bytes());

    CMemFile in(file.Bytes());
    CArchive ar(&in, CArchive::load);
    COwnedObArray<CModelArea> read;
    read.Serialize(ar);
    ASSERT_EQ(read.GetSize(), 1);
    EXPECT_EQ(read[0]->Param2, 22);
    EXPECT_EQ(read[0]->Param3, 33);
    // Storing the loaded area again must give the same bytes, which covers the stored fields not
    // named here.
    EXPECT_EQ(StoreBytes(*read[0]), StoreBytes(*areas[0]));
}

TEST_F(CModelAreaTest, BadSchemaOrShortRecordEndsTheLoad)
{
    const SchemaCase five{5, true, true, true, true};
    const ArchiveBytes sound = AreaArray(5, AreaRecord(five));
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // Schema 6 lies just above and schema 0 just below the range 1 to 5. The third case keeps 30
    // bytes: 18 of header and 12 of the 16 for the frame, so the fourth float is missing.
    const Case cases[] = {
        {"schema 6", AreaArray(6, AreaRecord(five)).Bytes()},
        {"schema 0", AreaArray(0, AreaRecord(five)).Bytes()},
        {"cut in the frame", sound.Cut(30)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ExpectLoadEnds(Boxes, c.bytes, "文件格式错误!",
                       [](CArchive& ar)
                       {
                           COwnedObArray<CModelArea> areas;
                           areas.Serialize(ar);
                       });
    }
}

TEST_F(CModelAreaTest, CloneCopiesEverythingDeeply)
{
    CModelArea area;
    area.Frame = RectF(1, 2, 3, 4);
    area.Angle = 30.0;
    area.Skew3 = 0.5;
    area.OffsetX = 9.0f;
    area.AreaSide = 1;
    area.Param1 = 4;
    area.Param2 = 5;
    area.Param3 = 6;
    area.Option = 2;
    area.Locked = TRUE;
    area.ResImage1.Name = "a.jpg";
    area.ResImage1.StoreKind = STORE_STREAM;
    area.ResImage2.PathMode = 0;
    area.Styles.Add(std::make_unique<CFontstyle>());
    area.Styles[0]->FillColor = 0x123456;
    // A null entry must keep its place as null in the copy, neither dropped nor dereferenced.
    area.Styles.Add(nullptr);
    area.OutlineElements.Add(std::make_unique<CFontEllipse>());
    area.CacheBitmap = std::make_unique<Gdiplus::Bitmap>(3, 2);

    const std::unique_ptr<CModelArea> copy = area.Clone();
    // Equal bytes cover only what is stored; separate ownership of the elements and the cached
    // bitmap need the checks below.
    EXPECT_EQ(StoreBytes(*copy), StoreBytes(area));
    ASSERT_EQ(copy->Styles.GetSize(), 2);
    EXPECT_NE(copy->Styles[0], area.Styles[0]);
    EXPECT_EQ(copy->Styles[0]->FillColor, 0x123456u);
    EXPECT_EQ(copy->Styles[1], nullptr);
    ASSERT_EQ(copy->OutlineElements.GetSize(), 1);
    EXPECT_NE(copy->OutlineElements[0], area.OutlineElements[0]);
    EXPECT_EQ(copy->OutlineElements[0]->GetRuntimeClass(), RUNTIME_CLASS(CFontEllipse));
    ASSERT_TRUE(copy->CacheBitmap);
    EXPECT_EQ(copy->CacheBitmap->GetWidth(), 3u);
    EXPECT_EQ(copy->ResImage1.StoreKind, STORE_STREAM);
    EXPECT_EQ(copy->ResImage2.PathMode, 0);
}

TEST_F(CModelAreaTest, LockedAreaTakesNoPartInResourceOperations)
{
    for (const BOOL locked : {FALSE, TRUE})
    {
        SCOPED_TRACE(locked);
        CModelArea area;
        area.Locked = locked;
        area.ResImage1 = CResImage();
        area.ResImage1.Name = "/photos/one.jpg";
        area.ResImage1.PathMode = 0;
        area.ResImage2.Name = "two.jpg";
        area.ResImage2.PathMode = 0;
        area.ResImage2.StoreKind = STORE_STREAM;
        area.Styles.Add(std::make_unique<CFontstyle>());
        area.Styles[0]->Texture.Name = "/opt/velmo/tex.jpg";
        area.Styles[0]->Texture.PathMode = 1;

        CStringArray names;
        CUIntArray kinds;
        // The two images with PathMode 0 are listed, ResImage1 first; the style's texture, with
        // PathMode 1, is absent from the expected list.
        area.CollectResources(names, kinds);
        if (locked)
            EXPECT_EQ(names.GetSize(), 0);
        else
            EXPECT_EQ(names, (CStringArray{"/photos/one.jpg", "two.jpg"}));

        CStringArray oldNames{"two.jpg"};
        CStringArray newNames{"renamed.jpg"};
        area.RenameResources(oldNames, newNames);
        EXPECT_EQ(area.ResImage2.Name, locked ? "two.jpg" : "renamed.jpg");

        // The given folder is cut from the front of the texture name, so /opt/velmo/tex.jpg
        // becomes tex.jpg.
        area.MakeLibraryNamesRelative("/opt/velmo/");
        EXPECT_EQ(area.Styles[0]->Texture.Name, locked ? "/opt/velmo/tex.jpg" : "tex.jpg");
    }
}

} // namespace
