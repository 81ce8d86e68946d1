// Page geometry for every layout mode: the canvas size of a page, the visible half of a spread, the page
// scale, and the outline and gutter marks drawn around a page (probed on a drawn bitmap).

#include "Calendar/pageobjects/CAlbumParam.h"
#include "AlbumTestSupport.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"

namespace
{

class CAlbumParamTest : public AlbumFixture
{
};

struct Region
{
    int left, top, right, bottom; // right and bottom excluded; all 0: none
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct GeometryCase
{
    int layoutMode;
    BOOL singlePage;
    SizeF cover;           // GetPageCanvasSize(0) of 210 x 297 mm pages, spine 10, margins 5 (alternative 8)
    SizeF inner;           // GetPageCanvasSize(1)
    RECT leftHalf;         // GetHalfPageRect of kind 2 for a 401 x 100 pixel page
    RECT rightHalf;        // of kind 3
    Region firstPageHatch; // DrawPageGutter of page 1 (200 x 100 mm at 1 pixel per mm, margin 10) at (5, 5)
    Region lastPageHatch;  // of page 1000
    bool coverMarks;       // the cover's hatch left of the spine and the spine's edges
};

constexpr RECT Whole{0, 0, 401, 100};
constexpr RECT Left{0, 0, 200, 100};
constexpr RECT Right{200, 0, 401, 100};
constexpr Region None{0, 0, 0, 0};
constexpr Region FirstHatch{16, 16, 105, 95};
constexpr Region LastHatch{106, 16, 195, 95};

const GeometryCase Cases[] = {
    {1, FALSE, {446, 313}, {420, 297}, Whole, Whole, None, None, true},
    {2, FALSE, {446, 313}, {420, 297}, Left, Right, FirstHatch, LastHatch, true},
    {3, FALSE, {440, 307}, {420, 297}, Left, Right, FirstHatch, LastHatch, true},
    {6, FALSE, {420, 297}, {420, 297}, Left, Right, FirstHatch, LastHatch, true},
    {1, TRUE, {236, 313}, {210, 297}, Whole, Whole, None, None, false},
    {3, TRUE, {230, 307}, {210, 297}, Left, Right, None, None, false},
    {6, TRUE, {210, 297}, {210, 297}, Left, Right, None, None, false},
};

constexpr Gdiplus::ARGB White = 0xFFFFFFFF;
constexpr Gdiplus::ARGB HatchColor = 0xFFC0C0C0;

// The page of the gutter tests drawn at (5, 5) into a white bitmap.
std::unique_ptr<Gdiplus::Bitmap> DrawGutter(int pageNumber)
{
    CAlbumParam param;
    param.PageNumber = pageNumber;
    param.PageSizeX = 200.0f;
    param.PageSizeY = 100.0f;
    param.PageRect = RECT{0, 0, 200, 100};
    param.CoverMargin = 10;
    param.SpineWidth = 20;
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(220, 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 220; ++x)
            bitmap->SetPixel(x, y, Gdiplus::Color(White));
    Gdiplus::Graphics graphics(bitmap.get());
    param.DrawPageGutter(0, &graphics, 5, 5);
    return bitmap;
}

// Hatch pixels inside the region, and outside it within the page's interior.
std::pair<int, int> CountHatch(const Gdiplus::Bitmap& bitmap, const Region& region)
{
    int inside = 0;
    int outside = 0;
    for (int y = 7; y < 103; ++y)
        for (int x = 7; x < 203; ++x)
            if (bitmap.Pixel(x, y) == HatchColor)
                ++(region.Contains(x, y) ? inside : outside);
    return {inside, outside};
}

bool IsOutlineGrey(const Gdiplus::Bitmap& bitmap, int x, int y)
{
    const Gdiplus::ARGB pixel = bitmap.Pixel(x, y);
    return (pixel & 0xFF) < 0xB0;
}

TEST_F(CAlbumParamTest, GeometryOfEveryLayoutMode)
{
    CAlbumData& album = Album();
    album.PageWidth = 210.0f;
    album.PageHeight = 297.0f;
    album.SpineWidth = 10;
    album.CoverMargin = 5;
    album.CoverMarginAlt = 8;
    theEnvParam.ZoomFactors[0] = 1.0f;
    for (const GeometryCase& c : Cases)
    {
        SCOPED_TRACE(::testing::Message() << "layout mode " << c.layoutMode << ", single " << c.singlePage);
        album.LayoutMode = c.layoutMode;
        album.SinglePage = c.singlePage;
        EXPECT_EQ(album.GetPageCanvasSize(0), c.cover);
        EXPECT_EQ(album.GetPageCanvasSize(1), c.inner);
        m_document->CurrentPage = 0;
        EXPECT_EQ(album.GetPageCanvasSize(-1), c.cover) << "the open document's current page";
        m_document->CurrentPage = 3;
        EXPECT_EQ(album.GetPageCanvasSize(-1), c.inner);

        CAlbumParam param;
        param.PageRect = RECT{10, 10, 411, 110};
        param.PageSizeY = 297.0f;
        for (const int kind : {1, 2, 3, 4})
        {
            param.PageKind = kind;
            const RECT expected = kind == 2 ? c.leftHalf : kind == 3 ? c.rightHalf : Whole;
            EXPECT_EQ(param.GetHalfPageRect(), expected) << "kind " << kind;
        }
        EXPECT_FLOAT_EQ(param.GetPageScale(), 2.97f);

        for (const int page : {0, 1, 2, 1000})
        {
            SCOPED_TRACE(::testing::Message() << "page " << page);
            const std::unique_ptr<Gdiplus::Bitmap> bitmap = DrawGutter(page);
            // The outline: left, right, top and bottom edges of the 200 x 100 page at (5, 5).
            EXPECT_TRUE(IsOutlineGrey(*bitmap, 5, 100)); // below the cover's hatch
            EXPECT_TRUE(IsOutlineGrey(*bitmap, 204, 50));
            EXPECT_TRUE(IsOutlineGrey(*bitmap, 100, 5));
            EXPECT_TRUE(IsOutlineGrey(*bitmap, 100, 104));
            Region expected = None;
            if (page == 0 && c.coverMarks)
                expected = Region{5, 5, 95, 95};
            else if (page == 1)
                expected = c.firstPageHatch;
            else if (page == 1000)
                expected = c.lastPageHatch;
            const auto [inside, outside] = CountHatch(*bitmap, expected);
            EXPECT_EQ(outside, 0);
            if (expected.right > 0)
            {
                EXPECT_GT(inside, (expected.right - expected.left) * (expected.bottom - expected.top) / 16);
            }
            // The spine's edges at x + 90 and x + 110, inside the cover margin only.
            const bool spine = page == 0 && c.coverMarks;
            EXPECT_EQ(IsOutlineGrey(*bitmap, 115, 50), spine);
            EXPECT_EQ(IsOutlineGrey(*bitmap, 95, 50), spine);
            EXPECT_FALSE(IsOutlineGrey(*bitmap, 115, 12));
        }
    }
}

TEST_F(CAlbumParamTest, EmptyPageRectScalesByOne)
{
    CAlbumParam param;
    param.PageSizeY = 297.0f;
    EXPECT_EQ(param.GetPageScale(), 1.0f);
    param.PageRect = RECT{0, 50, 100, 40};
    EXPECT_EQ(param.GetPageScale(), 1.0f);
}

TEST_F(CAlbumParamTest, PageWithoutSizeDrawsWithoutFault)
{
    CAlbumParam param;
    param.PageRect = RECT{0, 0, 200, 100};
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(20, 20);
    Gdiplus::Graphics graphics(bitmap.get());
    param.DrawPageGutter(0, &graphics, 0, 0);
    param.DrawPageGutter(99, &graphics, 0, 0);
}

} // namespace
