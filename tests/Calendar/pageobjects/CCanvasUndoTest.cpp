// The page record: the written layout and the four older ones, zoom and ruler rules, which objects are
// written and in which order, the links of pictures to model areas, the deep copy and damaged records.

#include "Calendar/pageobjects/CCanvasUndo.h"
#include "AlbumTestSupport.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CTextImage.h"

#include <cmath>

// Registers the run-time class of TaggedObject, which the archive needs to write the object under
// its class name and to create it again when a page is read.
IMPLEMENT_RUNTIME_CLASS(TaggedObject, CRendImage, VERSIONABLE_SCHEMA | 7)

namespace
{

class CCanvasUndoTest : public AlbumFixture
{
};

// The order matters: PageHead uses the value as an index into its array of markers.
enum class Layout
{
    V3,
    V2,
    V1,
    Marked,
    Unmarked
};

struct PageValues
{
    std::int32_t zoom = 2;
    float factor = 1.25f;
    // Written as 0xAARRGGBB by the older layouts: red with alpha 0x80, about half opaque.
    std::uint32_t textColor = 0x80FF0000;
    std::int32_t focus = -1;
    // Left, top, right, bottom. The rectangle is 400 by 200 but starts at (5, 5), so a reader that
    // failed to move it to the origin would be noticed.
    std::int32_t rect[4] = {5, 5, 405, 205};
};

// The head of a page record (rows 1 to 13 or their older forms), by hand from the format.
ArchiveBytes PageHead(Layout layout, const PageValues& v = {})
{
    // Builds the bytes in the order the reader consumes them. The newest layout has the page mode
    // right after its marker and ends with complete background and text style records. The older
    // ones hold a bare background name and a single colour instead, and have no page mode.
    ArchiveBytes b;
    const auto rect = [&] { b.Int(v.rect[0]).Int(v.rect[1]).Int(v.rect[2]).Int(v.rect[3]); };
    if (layout == Layout::V3)
    {
        // After the marker come the page mode 2, SavedInt1 = 11, the focus, SavedInt3 = 2 and the
        // zoom level, which the tests read back under those names.
        b.Str("$$V3").Int(2).Int(11).Int(v.focus).Int(2).Int(v.zoom);
        b.Float(12.5f).Float(7.5f);
        rect();
        // The page size, the free zoom factor and, as the last number, FullPageClip.
        b.Float(200).Float(100).Float(v.factor).Int(1);
        b.Append(PageObjectTest::ResRecord("bg-v3.png", 4, 0)).Append(DefaultStyleRecord());
        return b;
    }
    // Indexed by Layout. The first and last entries are placeholders: V3 has already returned, and
    // the unmarked layout writes no marker. Its first string is the background name itself, so the
    // first string is what tells the layouts apart.
    const char* markers[] = {"", "$$V2", "$$V1", "$$", ""};
    if (layout == Layout::Unmarked)
        b.Str("back\\old.jpg");
    else
        b.Str(markers[static_cast<int>(layout)]).Str("back\\v2.jpg");
    b.Int(11).Int(v.focus).Int(2).Int(v.zoom);
    if (layout == Layout::Unmarked)
        b.Int(10).Int(20); // vertical, then horizontal scroll position in view pixels
    else
        b.Float(12.5f).Float(7.5f);
    rect();
    b.Float(200).Float(100).UInt(v.textColor);
    // The factor exists in two of the older layouts and the clip flag in just one. For the others
    // the reader has to supply values of its own.
    if (layout == Layout::V2 || layout == Layout::V1)
        b.Float(v.factor);
    if (layout == Layout::V2)
        b.Int(1);
    return b;
}

// Reads a page from the bytes and checks that the reader stopped exactly at the marker that follows.
std::unique_ptr<CCanvasUndo> ReadPage(ArchiveBytes bytes)
{
    // A sentinel behind the page. Were the reader to take four bytes too many or too few, the
    // integer read after it would not be -7. The parameter is passed by value, so the caller's
    // bytes stay unchanged.
    bytes.Int(-7);
    CMemFile file(bytes.Bytes());
    CArchive ar(&file, CArchive::load);
    auto page = std::make_unique<CCanvasUndo>();
    page->Serialize(ar);
    int marker = 0;
    ar >> marker;
    EXPECT_EQ(marker, -7) << "the page record ends where its layout says";
    return page;
}

std::unique_ptr<CCanvasUndo> ReadPage(Layout layout, const PageValues& v = {})
{
    // The tail adds no objects, so these pages test the head alone.
    return ReadPage(PageHead(layout, v).Append(EmptyPageTail()));
}

TEST_F(CCanvasUndoTest, ReadsEveryLayout)
{
    struct Case
    {
        Layout layout;
        const char* what;
        // Expected in millimetres, while the unmarked layout stores view pixels. Horizontally 20
        // plus half the view width of 400 makes 220; divided by the zoom 1.5 and by 400 pixels,
        // times 200 mm, that is about 73.3. Vertically 10 plus 100 makes 110, which gives about
        // 36.7.
        float scrollX;
        float scrollY;
        BOOL fullPageClip;
        // The newest layout stores the mode; older pages come out with 3.
        int pageMode;
        // The older relative names get a directory put in front, and the backslash inside the name
        // is left as it is. The newest layout's name comes back as written.
        const char* background;
        int backgroundType;
        COLORREF textColor;
    };
    // Unmarked: the pixel scroll position (p1 10, p2 20) at zoom 1.5 in a 400 x 200 view of 200 x 100 mm.
    const Case cases[] = {
        {Layout::V3, "$$V3", 12.5f, 7.5f, 1, 2, "bg-v3.png", 4, 0xFFFFFF},
        {Layout::V2, "$$V2", 12.5f, 7.5f, 1, 3, "/opt/velmo/back\\v2.jpg", RES_BACKGROUND, 0x0000FF},
        {Layout::V1, "$$V1", 12.5f, 7.5f, 0, 3, "/opt/velmo/back\\v2.jpg", RES_BACKGROUND, 0x0000FF},
        {Layout::Marked, "$$", 12.5f, 7.5f, 0, 3, "/opt/velmo/back\\v2.jpg", RES_BACKGROUND, 0x0000FF},
        {Layout::Unmarked, "unmarked", 220.0f / 1.5f / 400.0f * 200.0f, 110.0f / 1.5f / 200.0f * 100.0f, 0, 3,
         "/opt/velmo/back\\old.jpg", RES_BACKGROUND, 0x0000FF},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<CCanvasUndo> page = ReadPage(c.layout);
        EXPECT_EQ(page->PageMode, c.pageMode);
        EXPECT_EQ(page->SavedInt1, 11);
        EXPECT_EQ(page->SavedInt3, 2);
        EXPECT_EQ(page->FocusIndex, -1);
        EXPECT_EQ(page->ZoomLevel, 2);
        EXPECT_FLOAT_EQ(page->ScrollX, c.scrollX);
        EXPECT_FLOAT_EQ(page->ScrollY, c.scrollY);
        // The stored (5, 5, 405, 205) keeps its size and moves to the origin.
        EXPECT_EQ(page->PageRect, (RECT{0, 0, 400, 200}));
        EXPECT_EQ(page->PageRect2, (RECT{0, 0, 400, 200}));
        EXPECT_EQ(page->PageSizeX, 200.0f);
        EXPECT_EQ(page->PageSizeY, 100.0f);
        EXPECT_EQ(page->FullPageClip, c.fullPageClip);
        EXPECT_EQ(page->Background.Name, c.background);
        EXPECT_EQ(page->Background.ResType, c.backgroundType);
        EXPECT_EQ(page->Background.StoreKind, STORE_FILE);
        EXPECT_EQ(page->TextStyle.FillColor, c.textColor);
        // Both template slots exist even when they are empty.
        EXPECT_EQ(page->TemplateObjects.GetSize(), 2);
        EXPECT_EQ(theEnvParam.LoadError, 0);
    }
    EXPECT_TRUE(Boxes.Texts().empty());
}

TEST_F(CCanvasUndoTest, OlderTextColourBecomesColourAndTransparency)
{
    struct Case
    {
        std::uint32_t argb;
        COLORREF color;
        int transparency;
    };
    // Red and blue change places, so 0x123456 becomes 0x563412, and alpha turns into a percentage
    // of transparency. Alpha 0x40 is 64 of 255, about 25 percent opaque, which gives 75; 0x80
    // gives 50.
    const Case cases[] = {
        {0x80FF0000, 0x0000FF, 50},
        {0xFF00FF00, 0x00FF00, 0},
        {0x000000FF, 0xFF0000, 100},
        {0x40123456, 0x563412, 75},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.argb);
        PageValues v;
        v.textColor = c.argb;
        const std::unique_ptr<CCanvasUndo> page = ReadPage(Layout::V2, v);
        EXPECT_EQ(page->TextStyle.FillColor, c.color);
        EXPECT_EQ(page->TextStyle.FillTransparency, c.transparency);
    }
}

TEST_F(CCanvasUndoTest, ZoomLevelAndFreeFactor)
{
    struct Case
    {
        Layout layout;
        std::int32_t level;
        float factor;
        int expectedLevel;
        // The value of ZoomFactors[6] after reading. A result of 5.0 means that the value set
        // before the read was kept.
        float expectedFree;
    };
    // Level 6 stands for the free factor kept in slot 6. A level outside 0 to 6 is read as 6, so
    // level 9 with factor 2.0 gives 6 and 2.0. At level 3 the stored factor 2.75 is ignored. A
    // factor of zero or NaN, or a layout without one, leaves the old 5.0 in place.
    const Case cases[] = {
        {Layout::V3, 6, 2.75f, 6, 2.75f},     {Layout::V3, 3, 2.75f, 3, 5.0f},
        {Layout::V3, 9, 2.0f, 6, 2.0f},       {Layout::V3, -2, 2.0f, 6, 2.0f},
        {Layout::V3, 6, 0.0f, 6, 5.0f},       {Layout::V3, 6, NAN, 6, 5.0f},
        {Layout::V2, 6, 3.25f, 6, 3.25f},     {Layout::V1, 7, 1.75f, 6, 1.75f},
        {Layout::Marked, 7, 0.0f, 6, 5.0f},   {Layout::Marked, -1, 0.0f, 6, 5.0f},
        {Layout::Marked, 6, 0.0f, 6, 5.0f},   {Layout::Unmarked, 7, 0.0f, 6, 5.0f},
        {Layout::Unmarked, 0, 0.0f, 0, 5.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.layout) << " level " << c.level);
        // The factors are global and a successful read replaces slot 6, so each case has to start
        // from the same value.
        theEnvParam.ZoomFactors[6] = 5.0f;
        PageValues v;
        v.zoom = c.level;
        v.factor = c.factor;
        const std::unique_ptr<CCanvasUndo> page = ReadPage(c.layout, v);
        EXPECT_EQ(page->ZoomLevel, c.expectedLevel);
        EXPECT_EQ(theEnvParam.ZoomFactors[6], c.expectedFree);
        // The scroll position of the unmarked layout is divided by the zoom, so a bad zoom value
        // must not reach that division.
        EXPECT_TRUE(std::isfinite(page->ScrollX) && std::isfinite(page->ScrollY));
    }
}

TEST_F(CCanvasUndoTest, PageRectMovesToTheOriginAndMakesRoomForRulers)
{
    for (const int rulers : {0, 1})
    {
        SCOPED_TRACE(rulers);
        theEnvParam.ShowRulers = rulers;
        PageValues v;
        v.rect[0] = 5;
        v.rect[1] = 5;
        v.rect[2] = 305;
        v.rect[3] = 205;
        const std::unique_ptr<CCanvasUndo> page = ReadPage(Layout::V3, v);
        // The stored rectangle is 300 by 200. With rulers, PageRect starts at (20, 20) to leave
        // room for them, while PageRect2 still starts at the origin and ends at the same corner,
        // (320, 220), so that it covers page and rulers together.
        EXPECT_EQ(page->PageRect, rulers ? (RECT{20, 20, 320, 220}) : (RECT{0, 0, 300, 200}));
        EXPECT_EQ(page->PageRect2, rulers ? (RECT{0, 0, 320, 220}) : (RECT{0, 0, 300, 200}));
    }
}

TEST_F(CCanvasUndoTest, UnmarkedPageWithoutExtentGetsAFiniteScroll)
{
    PageValues v;
    // Right equals left, and below bottom equals top. The conversion from pixels to millimetres
    // divides by these extents, so without a guard the scroll would become infinite or NaN.
    v.rect[2] = 5;
    v.rect[3] = 5;
    const std::unique_ptr<CCanvasUndo> page = ReadPage(Layout::Unmarked, v);
    EXPECT_TRUE(std::isfinite(page->ScrollX));
    EXPECT_TRUE(std::isfinite(page->ScrollY));
}

TEST_F(CCanvasUndoTest, FocusOutsideTheObjectsIsDropped)
{
    // The page read here has no objects, so even index 0 lies outside. A value of -1 means that
    // nothing has the focus, and other negative values are turned into it.
    for (const std::int32_t focus : {0, 3, -2})
    {
        PageValues v;
        v.focus = focus;
        EXPECT_EQ(ReadPage(Layout::V3, v)->FocusIndex, -1) << focus;
    }
}

// A page of three tagged objects 0, 1, 2 with the given paint order.
std::unique_ptr<CCanvasUndo> TaggedPage(std::initializer_list<UINT> zOrder)
{
    // Each object's id equals its place in Elements, so the order found after a round trip can be
    // read directly from the ids.
    auto page = std::make_unique<CCanvasUndo>();
    for (int id = 0; id < 3; ++id)
        page->Elements.Add(std::make_unique<TaggedObject>(id));
    for (const UINT z : zOrder)
        page->ZOrder.Add(z);
    page->PageRect = RECT{0, 0, 300, 200};
    page->PageSizeX = 150.0f;
    page->PageSizeY = 100.0f;
    return page;
}

std::unique_ptr<CCanvasUndo> RoundTrip(CCanvasUndo& page)
{
    // ReadPage appends its sentinel here too, so each round trip also checks that writer and
    // reader agree on the length of the record.
    const std::vector<std::uint8_t> bytes = StoreBytes(page);
    return ReadPage(ArchiveBytes().Raw(bytes.data(), bytes.size()));
}

TEST_F(CCanvasUndoTest, WritesUndeletedObjectsInPaintOrder)
{
    struct Case
    {
        const char* what;
        std::initializer_list<UINT> zOrder;
        int focus;
        std::vector<int> ids;
        int readFocus;
    };
    // Indices in the file refer to the written objects. In the first case 2 and 0 are written, so
    // the focus on object 0 becomes position 1. The focus on a deleted object becomes -1. In the
    // third case the repeated 2 and 0 and the outside entries 0xFFFFFFFF and 7 are skipped. An
    // undeleted object missing from the paint order, such as 2 in the last case, is not written
    // either.
    const Case cases[] = {
        {"second deleted, painted 2 0 1", {2, 0, 1}, 0, {2, 0}, 1},
        {"focus on the deleted object", {2, 0, 1}, 1, {2, 0}, -1},
        {"entries repeated or outside", {2, 0xFFFFFFFF, 2, 7, 0, 0}, 2, {2, 0}, 0},
        {"unpainted object", {0}, 2, {0}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CCanvasUndo> page = TaggedPage(c.zOrder);
        page->Elements[1]->Deleted = TRUE;
        page->FocusIndex = c.focus;

        const std::unique_ptr<CCanvasUndo> read = RoundTrip(*page);
        std::vector<int> ids;
        for (const auto& element : read->Elements)
            ids.push_back(IdOf(element.get()));
        EXPECT_EQ(ids, c.ids);
        CUIntArray identity;
        // The objects are stored in paint order, so the paint order read back is simply 0, 1 and
        // so on.
        for (size_t i = 0; i < c.ids.size(); ++i)
            identity.Add(static_cast<UINT>(i));
        EXPECT_EQ(read->ZOrder, identity);
        EXPECT_EQ(read->FocusIndex, c.readFocus);
        // The page in memory keeps its deleted object and its order.
        EXPECT_EQ(page->Elements.GetSize(), 3);
        EXPECT_EQ(page->FocusIndex, c.focus);
    }
    EXPECT_EQ(theEnvParam.LoadError, 0);
}

TEST_F(CCanvasUndoTest, StoredZOrderIsTheIdentityAfterTheObjects)
{
    // With object 1 deleted, the objects 2 and 0 are written. The stored order is then 0 1 and not
    // 2 0, since applying the old indices to the already sorted objects would mix them up.
    std::unique_ptr<CCanvasUndo> page = TaggedPage({2, 0, 1});
    page->Elements[1]->Deleted = TRUE;
    const std::vector<std::uint8_t> bytes = StoreBytes(*page);
    // The page ends: n = 2, z-order 0 1, no model areas, two null template objects.
    const ArchiveBytes end =
        ArchiveBytes().Int(2).Int(0).Int(1).Append(EmptyArray()).Append(EmptyTemplates());
    // Stops the test if the record is shorter than the expected end; otherwise the iterator
    // computed below would lie before the first byte.
    ASSERT_GE(bytes.size(), end.Size());
    EXPECT_TRUE(
        std::equal(end.Bytes().begin(), end.Bytes().end(), bytes.end() - static_cast<long>(end.Size())));
}

TEST_F(CCanvasUndoTest, WrittenPageReadsBackByteForByte)
{
    // The first write sorts the objects into the order 1, 0, 2 and the page read back has the
    // identity as its paint order. Writing that page again therefore gives the same sequence of
    // objects.
    std::unique_ptr<CCanvasUndo> page = TaggedPage({1, 0, 2});
    page->PageMode = 1;
    page->SavedInt1 = 4;
    page->SavedInt3 = 2;
    page->FocusIndex = 2;
    // Level 6 is needed for the factor to matter when the page is read; at the levels below it the
    // stored factor is ignored.
    page->ZoomLevel = 6;
    theEnvParam.ZoomFactors[6] = 2.5f;
    page->ScrollX = 3.5f;
    page->ScrollY = 4.5f;
    page->FullPageClip = TRUE;
    page->Background.Name = "paper.jpg";
    page->Background.StoreKind = STORE_STREAM;
    page->Background.PathMode = 0;
    page->TextStyle.FillColor = 0x336699;
    auto area = std::make_unique<CModelArea>();
    area->Frame = RectF(10, 10, 50, 40);
    area->Param1 = 2;
    page->ModelAreas.Add(std::move(area));
    // Slot 0 stays null, so the test also shows that an empty slot is written and the object comes
    // back in slot 1 instead of moving up.
    page->TemplateObjects.SetAt(1, std::make_unique<TaggedObject>(9));

    const std::vector<std::uint8_t> first = StoreBytes(*page);
    const std::unique_ptr<CCanvasUndo> read = ReadPage(ArchiveBytes().Raw(first.data(), first.size()));
    // Equal bytes alone would not reveal a value that writer and reader both leave out, so the
    // fields are also checked one by one below.
    EXPECT_EQ(StoreBytes(*read), first);
    EXPECT_EQ(read->PageMode, 1);
    EXPECT_EQ(read->FocusIndex, 2);
    EXPECT_EQ(IdOf(read->Elements[2]), 2);
    EXPECT_EQ(read->ZoomLevel, 6);
    EXPECT_EQ(read->Background.Name, "paper.jpg");
    EXPECT_EQ(read->TextStyle.FillColor, 0x336699u);
    ASSERT_EQ(read->ModelAreas.GetSize(), 1);
    EXPECT_EQ(read->ModelAreas[0]->Param1, 2);
    EXPECT_EQ(read->TemplateObjects[0], nullptr);
    EXPECT_EQ(IdOf(read->TemplateObjects[1]), 9);
}

TEST_F(CCanvasUndoTest, DamagedPageShowsOneMessageAndEndsTheLoad)
{
    const ArchiveBytes sound = PageHead(Layout::V3).Append(EmptyPageTail());
    // One length byte, four marker characters, five integers and two floats make 33 bytes before
    // the rectangle. Cutting 6 bytes further ends the data in the middle of its second integer.
    const size_t rectOffset = 1 + 4 + 4 * 5 + 8;
    // The text style is the last record of the head, so its start is found by subtracting its size
    // from the end.
    const size_t styleOffset = PageHead(Layout::V3).Size() - DefaultStyleRecord().Size();
    ArchiveBytes unknownClass = PageHead(Layout::V3);
    // One object follows: 0xFFFF announces a new class, then come schema 1, the name's length 13
    // and the name, for which no class is registered.
    unknownClass.Word(1).Word(0xFFFF).Word(1).Word(13).Raw("CNoSuchObject", 13);
    ArchiveBytes negativeOrder = PageHead(Layout::V3);
    // An empty object array comes first, so that the reader gets as far as the count of the paint
    // order.
    negativeOrder.Append(EmptyArray()).Int(-1);
    ArchiveBytes hugeOrder = PageHead(Layout::V3);
    // Announces 2147483647 entries where the data ends right after the count.
    hugeOrder.Append(EmptyArray()).Int(0x7FFFFFFF);

    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    // The message depends on the record in which the data breaks off: damage inside the text style
    // is reported as a file format error, the other cases as a page format error. One message is
    // expected for each case, even though the style is nested in the page.
    const Case cases[] = {
        {"cut in the page rectangle", sound.Cut(rectOffset + 6), "页面格式错误!"},
        {"cut in the text style", sound.Cut(styleOffset + 20), "文件格式错误!"},
        {"unknown object class", unknownClass.Bytes(), "页面格式错误!"},
        {"negative z-order count", negativeOrder.Bytes(), "页面格式错误!"},
        {"z-order longer than the file", hugeOrder.Bytes(), "页面格式错误!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ExpectLoadEnds(Boxes, c.bytes, c.message,
                       [](CArchive& ar)
                       {
                           // The page lives inside the callback, so a half-read page is also
                           // destroyed within the checked load.
                           CCanvasUndo page;
                           page.Serialize(ar);
                       });
    }
}

TEST_F(CCanvasUndoTest, LegacyTextBecomesWordArtInPlace)
{
    std::unique_ptr<CCanvasUndo> page = TaggedPage({0, 1, 2});
    auto legacy = std::make_unique<CTextImage>();
    legacy->Text = "AB\r\n中";
    legacy->TextColor = 0x0000FF;
    legacy->FirstLineCode = 2;
    legacy->Angle = 30.0;
    legacy->Frame = RectF(5, 6, 70, 20);
    // The text object replaces the middle element and is owned by the page from here on. With
    // neighbours on both sides, a conversion that appended the new object or dropped the old one
    // would shift the ids.
    page->Elements.SetAt(1, std::move(legacy));
    page->FocusIndex = 1;

    const std::unique_ptr<CCanvasUndo> read = RoundTrip(*page);
    ASSERT_EQ(read->Elements.GetSize(), 3);
    EXPECT_EQ(IdOf(read->Elements[0]), 0);
    EXPECT_EQ(IdOf(read->Elements[2]), 2);
    const auto* art = dynamic_cast<const CArtfont*>(read->Elements[1]);
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->Kind, KIND_ARTFONT);
    EXPECT_EQ(art->Text, "AB\r\n中");
    // The text has two lines but the old object holds one code, for the first line, so one entry
    // is expected.
    EXPECT_EQ(art->LineAligns, CUIntArray{2});
    // The two classes count angles differently: 30 degrees in the old object come back as -60.
    EXPECT_EQ(art->Angle, -60.0);
    EXPECT_EQ(art->Frame.Width, 70.0f);
    ASSERT_EQ(art->Styles.GetSize(), 4);
    // The old text colour ends up in the last of the four styles.
    EXPECT_EQ(art->Styles[3]->FillColor, 0x0000FFu);
    // The focus is stored as an index, so it still points at the text because the converted object
    // keeps its place.
    EXPECT_EQ(read->FocusIndex, 1);
    EXPECT_EQ(theEnvParam.LoadError, 0);
}

TEST_F(CCanvasUndoTest, PicturesLinkToTheAreaOnTheirCentre)
{
    struct Case
    {
        const char* what;
        // The picture's centre is (50 + offset, 40). Half a unit still counts as lying on the
        // area's centre, one full unit does not.
        float offset; // of the picture's centre from the area's, in page units
        int kind;
        BOOL locked;
        float pageSizeY; // with a page rectangle 100 pixels high
        int expected;
    };
    // In the last case the page is 200 mm high on 100 pixels, so k = 200 / 100 = 2. The area's
    // frame (80, 60, 40, 40) has its centre at (100, 80) mm, which divided by k is (50, 40), and
    // the picture at (50.5, 40) is linked.
    const Case cases[] = {
        {"half a unit away", 0.5f, KIND_PICTURE, FALSE, 100.0f, 1},
        {"one unit away", 1.0f, KIND_PICTURE, FALSE, 100.0f, -1},
        {"locked area", 0.0f, KIND_PICTURE, TRUE, 100.0f, -1},
        {"not a picture", 0.0f, KIND_SHAPEIMAGE, FALSE, 100.0f, -1},
        {"millimetres at k = 2", 0.5f, KIND_PICTURE, FALSE, 200.0f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CCanvasUndo page;
        page.PageRect = RECT{0, 0, 150, 100};
        page.PageSizeY = c.pageSizeY;
        const float k = c.pageSizeY / 100.0f;
        // Area 0 lies elsewhere; area 1 is centred at (50, 40) page units.
        auto far = std::make_unique<CModelArea>();
        far->Frame = RectF(0, 0, 2 * k, 2 * k);
        page.ModelAreas.Add(std::move(far));
        auto area = std::make_unique<CModelArea>();
        area->Frame = RectF(40 * k, 30 * k, 20 * k, 20 * k);
        area->Locked = c.locked;
        page.ModelAreas.Add(std::move(area));
        auto picture = std::make_unique<TaggedObject>(1);
        picture->Kind = c.kind;
        picture->Frame = RectF(45.0f + c.offset, 35.0f, 10.0f, 10.0f);
        // The page has two areas, so 5 is a stale link. It has to be replaced by 1 or cleared to
        // -1, and a page that left it alone would fail each case.
        picture->ModelAreaIndex = 5;
        page.Elements.Add(std::move(picture));

        page.LinkModelAreas();
        EXPECT_EQ(page.Elements[0]->ModelAreaIndex, c.expected);
    }
}

// A damaged page without height or without size has no scale between the page rectangle and the page
// units: no picture is linked, whatever the areas' frames.
TEST_F(CCanvasUndoTest, PageWithoutHeightOrSizeLinksNoPicture)
{
    struct Case
    {
        const char* what;
        RECT pageRect;
        float pageSizeY;
    };
    // A scale of zero or infinity arises from either side of the quotient. In the second row
    // bottom is 20 but so is top: the height has to be the difference, since bottom alone looks
    // usable. An infinite page size would shrink the centres of both areas to the origin.
    const Case cases[] = {
        {"no height", RECT{0, 0, 150, 0}, 100.0f},
        {"no height, rulers shown", RECT{20, 20, 170, 20}, 100.0f},
        {"no page size", RECT{0, 0, 150, 100}, 0.0f},
        {"neither", RECT{0, 0, 0, 0}, 0.0f},
        {"infinite page size", RECT{0, 0, 150, 100}, INFINITY},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CCanvasUndo page;
        page.PageRect = c.pageRect;
        page.PageSizeY = c.pageSizeY;
        for (const RectF frame : {RectF(0, 0, 1, 1), RectF(40, 30, 20, 20)})
        {
            auto area = std::make_unique<CModelArea>();
            area->Frame = frame;
            page.ModelAreas.Add(std::move(area));
        }
        // Centred next to the origin, where a division by zero would put every area's centre.
        auto picture = std::make_unique<TaggedObject>(1);
        picture->Kind = KIND_PICTURE;
        // The centre (0.5, 0.5) is about 0.7 units from the origin, near enough for a link if the
        // areas' centres collapsed there.
        picture->Frame = RectF(0, 0, 1, 1);
        picture->ModelAreaIndex = 5;
        page.Elements.Add(std::move(picture));

        page.LinkModelAreas();
        EXPECT_EQ(page.Elements[0]->ModelAreaIndex, -1);
    }
}

TEST_F(CCanvasUndoTest, CloneSharesThePageObjectsAndCopiesTheRest)
{
    std::unique_ptr<CCanvasUndo> page = TaggedPage({2, 1, 0});
    page->Elements[1]->Deleted = TRUE;
    page->Selection.Add(2);
    page->FocusIndex = 2;
    page->PageRect2 = RECT{0, 0, 320, 220};
    page->PageNumber = 1000;
    page->MorphFlag = 1;
    page->TextEditState = 2;
    page->EditElement = 0;
    page->Caret.Line = 3;
    page->GridLineX = 42.0f;
    page->SavedInt2 = 8;
    page->TextStyle.FillColor = 0xABCDEF;
    page->ModelAreas.Add(std::make_unique<CModelArea>());
    page->TemplateObjects.SetAt(1, std::make_unique<TaggedObject>(7));

    const std::unique_ptr<CCanvasUndo> copy = page->Clone();
    ASSERT_EQ(copy->Elements.GetSize(), 3);
    // The same object in both pages, not an equal copy: an undo record then costs little memory
    // for unchanged objects.
    EXPECT_EQ(copy->Elements[0], page->Elements[0]);
    EXPECT_EQ(IdOf(copy->Elements[2]), 2);
    EXPECT_TRUE(copy->Elements[1]->Deleted);
    EXPECT_EQ(copy->ZOrder, page->ZOrder);
    EXPECT_EQ(copy->Selection, page->Selection);
    EXPECT_EQ(copy->PageRect2, page->PageRect2);
    EXPECT_EQ(copy->PageNumber, 1000);
    EXPECT_EQ(copy->MorphFlag, 1);
    EXPECT_EQ(copy->TextEditState, 2);
    EXPECT_EQ(copy->EditElement, 0);
    EXPECT_EQ(copy->Caret.Line, 3);
    EXPECT_EQ(copy->GridLineX, 42.0f);
    EXPECT_EQ(copy->SavedInt2, 8);
    EXPECT_EQ(copy->TextStyle.FillColor, 0xABCDEFu);
    ASSERT_EQ(copy->ModelAreas.GetSize(), 1);
    // Areas are copied for real, so editing one in the page leaves the record as it was.
    EXPECT_NE(copy->ModelAreas[0], page->ModelAreas[0]);
    ASSERT_EQ(copy->TemplateObjects.GetSize(), 2);
    EXPECT_EQ(copy->TemplateObjects[0], nullptr);
    EXPECT_EQ(IdOf(copy->TemplateObjects[1]), 7);
    // Equal bytes cover just what is stored. Selection, caret, the deleted flag and SavedInt2 are
    // not part of the layout, so their loss would go unnoticed without the single checks above.
    EXPECT_EQ(StoreBytes(*copy), StoreBytes(*page));

    // A record that changes a shared object changes a copy of its own.
    page->Elements[2]->PictureName = "a.jpg";
    const std::vector<std::uint8_t> before = StoreBytes(*page);
    const std::unique_ptr<CCanvasUndo> renamed = page->Clone();
    // Cloning alone still shares the object; it is the renaming below that has to separate the
    // two.
    ASSERT_EQ(renamed->Elements[2], page->Elements[2]);
    CStringArray oldNames{"a.jpg"};
    CStringArray newNames{"b.jpg"};
    renamed->RenameResources(oldNames, newNames);
    // The record being renamed gets its own copy first and changes that. Writing into the shared
    // object would alter the original page as well, which the last two checks rule out.
    EXPECT_EQ(renamed->Elements[2]->PictureName, CString("b.jpg"));
    EXPECT_EQ(page->Elements[2]->PictureName, CString("a.jpg"));
    EXPECT_EQ(StoreBytes(*page), before);
}

TEST_F(CCanvasUndoTest, ResourceOperationsVisitBackgroundStyleAndAreas)
{
    CCanvasUndo page;
    page.Background.Name = "/photos/back.jpg";
    page.Background.PathMode = 0;
    page.TextStyle.Texture.Name = "tex.jpg";
    page.TextStyle.Texture.PathMode = 0;
    page.TextStyle.Texture.StoreKind = STORE_STREAM;
    auto area = std::make_unique<CModelArea>();
    area->ResImage1.Name = "/opt/velmo/frames/a.png";
    area->ResImage1.PathMode = 0;
    page.ModelAreas.Add(std::move(area));

    CStringArray names;
    CUIntArray kinds;
    page.CollectResources(names, kinds);
    // The order is background, texture of the text style, then model areas, and the kinds below
    // run parallel to it.
    EXPECT_EQ(names, (CStringArray{"/photos/back.jpg", "tex.jpg", "/opt/velmo/frames/a.png"}));
    EXPECT_EQ(kinds, (CUIntArray{STORE_FILE, STORE_STREAM, STORE_FILE}));

    CStringArray oldNames{"/photos/back.jpg", "/opt/velmo/frames/a.png"};
    CStringArray newNames{"back.jpg", "a.png"};
    page.RenameResources(oldNames, newNames);
    EXPECT_EQ(page.Background.Name, "back.jpg");
    // A renamed resource changes from file to stream. The texture is missing from the list of old
    // names, so this call does not concern it.
    EXPECT_EQ(page.Background.StoreKind, STORE_STREAM);
    EXPECT_EQ(page.ModelAreas[0]->ResImage1.Name, "a.png");
}

} // namespace
