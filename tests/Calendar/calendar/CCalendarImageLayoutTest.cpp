// Calendar block layout, drawing and hit-testing: the natural size, where each item is placed (the three
// treatments of a sixth week, the one-row layout, the vertical block), the smaller characters of shared
// cells, the grid and band fills by pixel probes, and the item and caret hit tests.

#include "CalendarBlockTestSupport.h"

#include "platform/fonts/MeasuringContext.h"
#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

constexpr float Title = 40.0f;  // default title height
constexpr float Header = 30.0f; // default weekday-header height
constexpr float Cell = 40.0f;   // default cell width and height
constexpr float DayTop = Title + Header;

void ExpectFrame(const CArtfont* item, float x, float y, float w, float h)
{
    EXPECT_NEAR(item->Frame.X, x, 1e-3f);
    EXPECT_NEAR(item->Frame.Y, y, 1e-3f);
    EXPECT_NEAR(item->Frame.Width, w, 1e-3f);
    EXPECT_NEAR(item->Frame.Height, h, 1e-3f);
}

// Item index of day d in a block with weeks per row w and first weekday f.
int DayIndex(int weeks, int first, int day)
{
    return 1 + 7 * weeks + first + day - 1;
}

class CalendarLayoutTest : public CalendarBlockTest
{
protected:
    std::unique_ptr<CCalendarImage> BuildWith(int year, int month, int sixthWeekMode, int layout = 1)
    {
        P().SixthWeekMode = sixthWeekMode;
        return Build(year, month, layout);
    }
};

TEST_F(CalendarLayoutTest, NaturalSizeFollowsLayoutRowsAndHiddenBands)
{
    struct Case
    {
        int year, month, layout, sixth, weekdayStyle, monthStyle, horizontal;
        float width, height;
    };
    const Case cases[] = {
        // February 2015 starts on Sunday: 36 items, four day rows.
        {2015, 2, 1, 0, 0, 0, 1, 7 * Cell, DayTop + 4 * Cell},
        {2012, 1, 1, 0, 0, 0, 1, 7 * Cell, DayTop + 5 * Cell},
        // March 2013: 31 days from a Friday need a sixth week row only in mode 2.
        {2013, 3, 1, 0, 0, 0, 1, 7 * Cell, DayTop + 5 * Cell},
        {2013, 3, 1, 1, 0, 0, 1, 7 * Cell, DayTop + 5 * Cell},
        {2013, 3, 1, 2, 0, 0, 1, 7 * Cell, DayTop + 6 * Cell},
        // Two weeks a row: 46 items give three rows, February 2015's 43 two.
        {2012, 1, 2, 0, 0, 0, 1, 14 * Cell, DayTop + 3 * Cell},
        {2015, 2, 2, 0, 0, 0, 1, 14 * Cell, DayTop + 2 * Cell},
        {2012, 1, 3, 0, 0, 0, 1, 21 * Cell, DayTop + 2 * Cell},
        // All days in one row: September 2012 has 30.
        {2012, 9, 4, 0, 0, 0, 1, 30 * Cell, DayTop + Cell},
        {2012, 1, 1, 0, 4, 0, 1, 7 * Cell, Title + 5 * Cell},
        {2012, 1, 1, 0, 0, 5, 1, 7 * Cell, Header + 5 * Cell},
        {2012, 1, 1, 0, 4, 5, 1, 7 * Cell, 5 * Cell},
        // A vertical block exchanges width and height.
        {2012, 1, 1, 0, 0, 0, 0, DayTop + 5 * Cell, 7 * Cell},
        {2012, 9, 4, 0, 0, 0, 0, DayTop + Cell, 30 * Cell},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << " layout " << c.layout << " sixth "
                                        << c.sixth << " styles " << c.weekdayStyle << "/" << c.monthStyle
                                        << " horizontal " << c.horizontal);
        P().SixthWeekMode = c.sixth;
        P().WeekdayNameStyle = c.weekdayStyle;
        P().MonthNameStyle = c.monthStyle;
        P().Horizontal = c.horizontal;
        const auto block = Build(c.year, c.month, c.layout);
        const SizeF size = block->GetNaturalSize();
        EXPECT_FLOAT_EQ(size.Width, c.width);
        EXPECT_FLOAT_EQ(size.Height, c.height);
        // A full build gives the block its natural size.
        EXPECT_FLOAT_EQ(block->Frame.Width, c.width);
        EXPECT_FLOAT_EQ(block->Frame.Height, c.height);
    }
}

TEST_F(CalendarLayoutTest, TitleHeadersAndDaysArePlacedRowByRow)
{
    const auto block = Build(2012, 1); // 1 January 2012 is a Sunday
    block->LayoutCells();
    ExpectFrame(block->Items[0], 0, 0, 7 * Cell, Title);
    EXPECT_EQ(block->Items[0]->Angle, 0.0);
    for (int c = 0; c < 7; ++c)
        ExpectFrame(block->Items[1 + c], c * Cell, Title, Cell, Header);
    for (int day = 1; day <= 31; ++day)
    {
        SCOPED_TRACE(day);
        const int cell = day - 1;
        ExpectFrame(block->Items[DayIndex(1, 0, day)], (cell % 7) * Cell, DayTop + (cell / 7) * Cell, Cell,
                    Cell);
    }
}

// March 2013: 36 cells from a Friday; day 31 falls into a sixth week row under day 24.
TEST_F(CalendarLayoutTest, SixthWeekDaysShareTheCellAboveInMode0)
{
    P().DateSize = 20;
    const auto block = BuildWith(2013, 3, 0);
    ASSERT_EQ(block->FirstWeekday, 5);
    ASSERT_EQ(block->Items.GetSize(), 44);
    block->LayoutCells();
    CArtfont* day24 = block->Items[DayIndex(1, 5, 24)];
    CArtfont* day31 = block->Items[DayIndex(1, 5, 31)];
    const float rowTop = DayTop + 4 * Cell;
    ExpectFrame(day24, 0, rowTop, Cell * 0.5f, Cell * 2 / 3);
    ExpectFrame(day31, Cell * 0.5f, rowTop + Cell / 3, Cell * 0.5f, Cell * 2 / 3);
    // Both at 0.7 of the date size (20 becomes 13); the cells beside them keep the full size.
    EXPECT_EQ(StyleOf(day24)->LogFont.lfHeight, 13);
    EXPECT_EQ(StyleOf(day24, 0, 1)->LogFont.lfHeight, 13);
    EXPECT_EQ(StyleOf(day31, 0, 1)->LogFont.lfHeight, 13);
    EXPECT_EQ(StyleOf(block->Items[DayIndex(1, 5, 25)])->LogFont.lfHeight, 20);
    EXPECT_EQ(StyleOf(block->Items[DayIndex(1, 5, 17)])->LogFont.lfHeight, 20);
    EXPECT_FLOAT_EQ(block->Frame.Height, DayTop + 5 * Cell);
}

TEST_F(CalendarLayoutTest, SixthWeekDaysTakeTheLeadingBlanksInMode1AndARowOfTheirOwnInMode2)
{
    // December 2012: 37 cells from a Saturday, days 30 and 31 overflow into columns 0 and 1.
    for (int mode : {1, 2})
    {
        SCOPED_TRACE(mode);
        const auto block = BuildWith(2012, 12, mode);
        ASSERT_EQ(block->FirstWeekday, 6);
        ASSERT_EQ(block->Items.GetSize(), 45);
        block->LayoutCells();
        for (int column : {0, 1})
        {
            CArtfont* day = block->Items[DayIndex(1, 6, 30 + column)];
            if (mode == 1)
            {
                ExpectFrame(day, column * Cell, DayTop, Cell, Cell);
                EXPECT_EQ(block->Items[8 + column]->ItemKind, ITEM_BLANK);
                ExpectFrame(block->Items[8 + column], column * Cell, DayTop, Cell, Cell);
            }
            else
            {
                ExpectFrame(day, column * Cell, DayTop + 5 * Cell, Cell, Cell);
            }
            EXPECT_EQ(StyleOf(day)->LogFont.lfHeight, P().DateSize);
        }
        // The days above them keep whole cells.
        ExpectFrame(block->Items[DayIndex(1, 6, 23)], 0, DayTop + 4 * Cell, Cell, Cell);
        EXPECT_FLOAT_EQ(block->Frame.Height, DayTop + (mode == 2 ? 6 : 5) * Cell);
    }
}

TEST_F(CalendarLayoutTest, OneRowLayoutStartsDayOneAndItsHeaderAtTheLeftEdge)
{
    // September 2012: 30 days from a Saturday, six weeks of headers.
    const auto block = Build(2012, 9, 4);
    ASSERT_EQ(block->FirstWeekday, 6);
    const int weeks = 6;
    block->LayoutCells();
    EXPECT_FLOAT_EQ(block->Frame.Width, 30 * Cell);
    ExpectFrame(block->Items[0], 0, 0, 30 * Cell, Title);
    for (int day = 1; day <= 30; ++day)
    {
        SCOPED_TRACE(day);
        ExpectFrame(block->Items[1 + 6 + day - 1], (day - 1) * Cell, Title, Cell, Header);
        ExpectFrame(block->Items[DayIndex(weeks, 6, day)], (day - 1) * Cell, DayTop, Cell, Cell);
    }
}

TEST_F(CalendarLayoutTest, VerticalBlockTurnsTheTitleAndExchangesEveryFrame)
{
    P().Horizontal = 0;
    const auto block = Build(2012, 1);
    const float height = 7 * Cell;
    ASSERT_FLOAT_EQ(block->Frame.Width, DayTop + 5 * Cell);
    ASSERT_FLOAT_EQ(block->Frame.Height, height);
    block->LayoutCells();
    CArtfont* title = block->Items[0];
    EXPECT_EQ(title->Angle, 90.0);
    ExpectFrame(title, (Title - height) / 2, (height - Title) / 2, height, Title);
    for (int c = 0; c < 7; ++c)
        ExpectFrame(block->Items[1 + c], Title, c * Cell, Header, Cell);
    ExpectFrame(block->Items[DayIndex(1, 0, 1)], DayTop, 0, Cell, Cell);
    ExpectFrame(block->Items[DayIndex(1, 0, 10)], DayTop + Cell, 2 * Cell, Cell, Cell);

    // The title strip on the left is the title; the headers and days follow to its right.
    struct Probe
    {
        float x, y;
        int item;
    };
    const Probe probes[] = {
        {1, 1, 0},
        {Title - 0.5f, height - 0.5f, 0},
        {Title, 1, 1},
        {Title + 1, 3 * Cell + 1, 4},
        {DayTop + Cell + 1, 2 * Cell + 1, DayIndex(1, 0, 10)},
        {DayTop + 5 * Cell, 1, -1},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(block->HitTestItem(p.x, p.y), p.item) << p.x << "," << p.y;

    // Back to horizontal: the title is upright again.
    block->Horizontal = 1;
    block->Frame = RectF(0, 0, 7 * Cell, DayTop + 5 * Cell);
    block->LayoutCells();
    EXPECT_EQ(title->Angle, 0.0);
    ExpectFrame(title, 0, 0, 7 * Cell, Title);
}

TEST_F(CalendarLayoutTest, CellsFollowTheFrameAndOnlyARealRescaleMarksItems)
{
    const auto block = Build(2012, 1);
    for (const auto& item : block->Items)
        item->Dirty = FALSE;
    // A mirrored frame of 1.5 times the width and twice the height.
    block->Frame = RectF(100, 50, -7 * Cell * 1.5f, 2 * (DayTop + 5 * Cell));
    block->LayoutCells();
    EXPECT_FLOAT_EQ(block->CellWidth, Cell * 1.5f);
    EXPECT_FLOAT_EQ(block->CellHeight, Cell * 2);
    EXPECT_FLOAT_EQ(block->TitleHeight, Title * 2);
    EXPECT_FLOAT_EQ(block->WeekdayHeight, Header * 2);
    ExpectFrame(block->Items[DayIndex(1, 0, 9)], Cell * 1.5f, 2 * DayTop + 2 * Cell, Cell * 1.5f, Cell * 2);
    for (const auto& item : block->Items)
        EXPECT_TRUE(item->Dirty);

    // Within one per cent the cells still follow, but no item has to render anew.
    for (const auto& item : block->Items)
        item->Dirty = FALSE;
    block->Frame.Width *= 1.005f;
    block->LayoutCells();
    EXPECT_FLOAT_EQ(block->CellWidth, Cell * 1.5f * 1.005f);
    for (const auto& item : block->Items)
        EXPECT_FALSE(item->Dirty);
}

TEST_F(CalendarLayoutTest, ScaleItemFontsTruncatesTheScaledSizes)
{
    struct Case
    {
        int dateSize, lunarSize;
        float factor;
        int date, lunar;
    };
    const Case cases[] = {
        {20, 12, 0.7f, 13, 8},
        {22, 12, 0.7f, 15, 8},
        {22, 13, 1.0f, 22, 13},
        {30, 15, 0.5f, 15, 7},
    };
    P().ShowLunar = 1;
    const auto block = Build(2012, 1, 1, 1);
    CArtfont* twoLines = block->Items[DayIndex(1, 0, 2)];
    ASSERT_EQ(LineCount(twoLines), 2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dateSize << "/" << c.lunarSize << " x " << c.factor);
        P().DateSize = c.dateSize;
        P().LunarSize = c.lunarSize;
        CCalendarImage::ScaleItemFonts(twoLines, c.factor);
        EXPECT_EQ(StyleOf(twoLines, 0, 0)->LogFont.lfHeight, c.date);
        EXPECT_EQ(StyleOf(twoLines, 1, 0)->LogFont.lfHeight, c.lunar);
        EXPECT_EQ(StyleOf(twoLines, 1, 1)->LogFont.lfHeight, c.lunar);
    }

    // A one-line cell with its lunar text on the same line takes the date size for every character.
    P().LunarOwnLine = 0;
    P().DateSize = 20;
    P().LunarSize = 12;
    const auto sameLine = Build(2012, 1, 1, 1);
    CArtfont* oneLine = sameLine->Items[DayIndex(1, 0, 2)];
    ASSERT_EQ(LineCount(oneLine), 1);
    ASSERT_GT(oneLine->Text.GetLength(), 2);
    CCalendarImage::ScaleItemFonts(oneLine, 0.7f);
    for (int j = 0; j < oneLine->Text.GetLength(); ++j)
        EXPECT_EQ(StyleOf(oneLine, 0, j)->LogFont.lfHeight, 13) << j;
}

// The shared cells get their sizes when the block is built; a render leaves sizes edited there alone,
// and a rebuild of the sizes renews them.
TEST_F(CalendarLayoutTest, SharedCellSizesAreSetByTheBuildNotByRenders)
{
    const auto block = BuildWith(2013, 3, 0);
    CArtfont* day31 = block->Items[DayIndex(1, 5, 31)];
    ASSERT_EQ(StyleOf(day31)->LogFont.lfHeight, 15); // 22 x 0.7
    day31->GetCharStyle(0, 0)->LogFont.lfHeight = 30;
    ASSERT_NE(block->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
    block->Dirty = TRUE;
    block->Frame.Width *= 2;
    ASSERT_NE(block->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
    EXPECT_EQ(StyleOf(day31)->LogFont.lfHeight, 30);

    // A colour change does not touch sizes; a size change does.
    F().DateColor = 1;
    block->BuildContent(FALSE);
    EXPECT_EQ(StyleOf(day31)->LogFont.lfHeight, 30);
    P().DateSize = 20;
    F().DateSize = 1;
    block->BuildContent(FALSE);
    EXPECT_EQ(StyleOf(day31)->LogFont.lfHeight, 13);
    EXPECT_EQ(StyleOf(block->Items[DayIndex(1, 5, 24)])->LogFont.lfHeight, 13);
    EXPECT_EQ(StyleOf(block->Items[DayIndex(1, 5, 23)])->LogFont.lfHeight, 20);

    // Leaving mode 0 gives the two days their whole size back.
    P().SixthWeekMode = 2;
    F().DayTexts = 1;
    block->BuildContent(FALSE);
    EXPECT_EQ(StyleOf(day31)->LogFont.lfHeight, 20);
}

TEST_F(CalendarLayoutTest, HitTestItemFindsTheFirstShownItemUnderAPoint)
{
    struct Case
    {
        int weekdayStyle, monthStyle;
        float x, y;
        int item;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},
        {0, 0, 7 * Cell - 0.01f, Title - 0.01f, 0},
        {0, 0, Cell, Title, 2},
        {0, 0, 6 * Cell + 1, Title + Header - 0.01f, 7},
        {0, 0, 1, DayTop, DayIndex(1, 0, 1)},
        {0, 0, 2 * Cell + 1, DayTop + 4 * Cell + 1, DayIndex(1, 0, 31)},
        // The last row's empty cells, and outside the block.
        {0, 0, 3 * Cell + 1, DayTop + 4 * Cell + 1, -1},
        {0, 0, -0.01f, 5, -1},
        {0, 0, 7 * Cell, 5, -1},
        {0, 0, 5, DayTop + 5 * Cell, -1},
        // Headers without names have no height: the first day row follows the title.
        {4, 0, 1, Title - 0.01f, 0},
        {4, 0, 1, Title, DayIndex(1, 0, 1)},
        {4, 0, Cell + 1, Title + Cell + 1, DayIndex(1, 0, 9)},
        // A hidden title is not hit: the headers start at the top.
        {0, 5, 1, 1, 1},
        {0, 5, 1, Header, DayIndex(1, 0, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "styles " << c.weekdayStyle << "/" << c.monthStyle << " at " << c.x << "," << c.y);
        P().WeekdayNameStyle = c.weekdayStyle;
        P().MonthNameStyle = c.monthStyle;
        const auto block = Build(2012, 1);
        block->LayoutCells();
        EXPECT_EQ(block->HitTestItem(c.x, c.y), c.item);
    }
}

// Every corner of the grid of December 2012 in mode 2 (six day rows, the last with days 30 and 31): the
// item whose top-left corner it is, or nothing at a blank cell and along the right and bottom edges.
TEST_F(CalendarLayoutTest, SixWeekBlockIsHitAtEveryCellCorner)
{
    const auto block = BuildWith(2012, 12, 2);
    block->LayoutCells();
    const int first = 6, days = 31;
    const float rowTops[] = {0,
                             Title,
                             DayTop,
                             DayTop + Cell,
                             DayTop + 2 * Cell,
                             DayTop + 3 * Cell,
                             DayTop + 4 * Cell,
                             DayTop + 5 * Cell,
                             DayTop + 6 * Cell};
    for (int r = 0; r < 9; ++r)
    {
        for (int c = 0; c <= 7; ++c)
        {
            int expected = -1;
            if (c < 7 && r == 0)
                expected = 0;
            else if (c < 7 && r == 1)
                expected = 1 + c;
            else if (c < 7 && r < 8)
            {
                const int cell = 7 * (r - 2) + c;
                if (cell >= first && cell < first + days)
                    expected = 8 + cell;
            }
            EXPECT_EQ(block->HitTestItem(c * Cell, rowTops[r]), expected) << "row " << r << " column " << c;
        }
    }
}

// Colours of the rendered block at points.
class CalendarRenderTest : public CalendarLayoutTest
{
protected:
    static constexpr COLORREF Red = 0x0000FF;
    static constexpr Gdiplus::ARGB Transparent = 0x00FFFFFF;

    static Gdiplus::ARGB At(Gdiplus::Bitmap* bitmap, float x, float y)
    {
        return bitmap->Pixel(static_cast<int>(x), static_cast<int>(y));
    }
    static bool IsGrid(Gdiplus::Bitmap* bitmap, float x, float y) { return At(bitmap, x, y) == 0xFFFF0000u; }
};

TEST_F(CalendarRenderTest, GridLinesOfEveryGridStyle)
{
    // January 2012 horizontal: 280 x 270, days from y 70. At scale 2 with a grid of width 3: lines of 6
    // pixels, column lines at 3 + 80k, row lines at 140 + 80k.
    const float s = 2.0f;
    const float column1 = 3 + 80; // the line between the first two columns
    const float row1 = 140 + 80;  // the line between the first two day rows
    const float dayTop = 140, dayBottom = 540, right = 560;
    struct Probe
    {
        float x, y;
        bool columns, rows, frame, top;
    };
    // Points on interior column lines, interior row lines, the outer frame lines and the top line.
    const Probe probes[] = {
        {column1, 330, true, false, false, false}, {column1 + 80 * 3, 430, true, false, false, false},
        {40, row1, false, true, false, false},     {300, row1 + 80 * 2, false, true, false, false},
        {3, 330, true, false, true, false},        {right + 3, 330, true, false, true, false},
        {40, dayTop, false, true, true, true},     {40, dayBottom, false, true, true, true},
    };
    for (int style = 0; style <= 4; ++style)
    {
        SCOPED_TRACE(testing::Message() << "grid style " << style);
        P().GridStyle = style;
        P().GridWidth = 3;
        P().GridColor = Red;
        const auto block = Build(2012, 1);
        Gdiplus::Bitmap* bitmap = block->GetBitmap(0, 0, 0, 0, s, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        const int margin = style == 0 ? 1 : 4;
        EXPECT_EQ(bitmap->GetWidth(), static_cast<UINT>((280 + margin) * s));
        EXPECT_EQ(bitmap->GetHeight(), static_cast<UINT>((270 + margin) * s));
        for (const Probe& p : probes)
        {
            bool expected = false;
            switch (style)
            {
            case 1:
                expected = p.columns || p.rows;
                break;
            case 2:
                expected = p.frame;
                break;
            case 3:
                expected = p.columns || p.top;
                break;
            case 4:
                expected = p.rows;
                break;
            }
            EXPECT_EQ(IsGrid(bitmap, p.x, p.y), expected) << p.x << "," << p.y;
        }
        // Near a cell's corner, away from its centred text, and above the header texts nothing is drawn.
        EXPECT_EQ(At(bitmap, 12, 148), Transparent);
        EXPECT_EQ(At(bitmap, 8, 82), Transparent);
        // Row lines of style 4 reach the grid's full width, those of style 1 end half a line earlier.
        if (style == 4)
        {
            EXPECT_TRUE(IsGrid(bitmap, right + 5, row1));
            EXPECT_FALSE(IsGrid(bitmap, right + 6, row1));
        }
    }
}

TEST_F(CalendarRenderTest, VerticalGridRunsAcrossTheBlock)
{
    P().Horizontal = 0;
    P().GridStyle = 1;
    P().GridWidth = 2;
    P().GridColor = Red;
    const auto block = Build(2012, 1);
    // 270 wide, 280 high; days from x 70, their columns step down by 40.
    Gdiplus::Bitmap* bitmap = block->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(IsGrid(bitmap, 150, 1 + 40));  // between the first two weekday columns
    EXPECT_TRUE(IsGrid(bitmap, 70 + 40, 150)); // between the first two weeks
    EXPECT_TRUE(IsGrid(bitmap, 70, 150));      // where the days begin
    EXPECT_FALSE(IsGrid(bitmap, 130, 20));
    EXPECT_FALSE(IsGrid(bitmap, 20, 1 + 40)); // not through the title strip
}

TEST_F(CalendarRenderTest, BandsAndBlockFormatFillTheirAreas)
{
    const auto solid = [](COLORREF color)
    {
        auto style = std::make_unique<CFontstyle>();
        style->FillType = 1;
        style->FillColor = color;
        style->LineStyle = 5;
        return style;
    };
    P().TitleFill = solid(0x0000FF);
    P().WeekdayFill = solid(0x00FF00);
    P().DateFill = solid(0xFF0000);
    const auto block = Build(2012, 1);
    block->Styles.Add(solid(0x00FFFF));
    Gdiplus::Bitmap* bitmap = block->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(At(bitmap, 10, 10), 0xFFFF0000u);
    EXPECT_EQ(At(bitmap, 10, 50), 0xFF00FF00u);
    EXPECT_EQ(At(bitmap, 10, 200), 0xFF0000FFu);
    // The margin beyond the bands shows the block's own format.
    EXPECT_EQ(At(bitmap, 10, 270), 0xFFFFFF00u);
}

// Pixels of text (opaque and not white) inside a rectangle of the bitmap.
int InkIn(Gdiplus::Bitmap* bitmap, float x, float y, float w, float h)
{
    int ink = 0;
    for (int py = static_cast<int>(y); py < static_cast<int>(y + h); ++py)
        for (int px = static_cast<int>(x); px < static_cast<int>(x + w); ++px)
        {
            const Gdiplus::ARGB argb = bitmap->Pixel(px, py);
            if ((argb >> 24) > 128 && (argb & 0xFFFFFF) != 0xFFFFFF)
                ++ink;
        }
    return ink;
}

// The items are drawn through word art's own rendering; while word art renders nothing there is nothing
// to probe.
TEST_F(CalendarRenderTest, ItemsAreDrawnInTheirCells)
{
    const float s = 2.0f;
    for (int horizontal : {1, 0})
    {
        SCOPED_TRACE(testing::Message() << "horizontal " << horizontal);
        P().Horizontal = horizontal;
        const auto block = Build(2012, 1);
        Gdiplus::Bitmap* bitmap = block->GetBitmap(0, 0, 0, 0, s, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        CArtfont* day15 = block->Items[DayIndex(1, 0, 15)];
        if (!day15->CacheBitmap)
            GTEST_SKIP() << "word art renders nothing yet";
        const RectF cell = day15->Frame;
        EXPECT_GT(InkIn(bitmap, cell.X * s, cell.Y * s, cell.Width * s, cell.Height * s), 0);
        if (horizontal)
        {
            // The empty end of the last row, and the title above the headers.
            EXPECT_EQ(InkIn(bitmap, 3 * Cell * s, (DayTop + 4 * Cell) * s, 4 * Cell * s, Cell * s), 0);
            EXPECT_GT(InkIn(bitmap, 0, 0, 7 * Cell * s, Title * s), 0);
        }
        else
        {
            // The turned title stays in its strip on the left.
            EXPECT_GT(InkIn(bitmap, 0, 0, Title * s, 7 * Cell * s), 0);
            EXPECT_EQ(InkIn(bitmap, (DayTop + 4 * Cell) * s, 3 * Cell * s, Cell * s, 4 * Cell * s), 0);
        }
    }
}

TEST_F(CalendarRenderTest, RenderCollapsesSelectionsExceptInTheEditedItem)
{
    const auto block = Build(2012, 1);
    ASSERT_NE(block->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
    ASSERT_FALSE(block->Dirty);
    CArtfont* edited = block->Items[DayIndex(1, 0, 12)];
    CArtfont* other = block->Items[DayIndex(1, 0, 13)];
    for (CArtfont* item : {edited, other})
    {
        item->SelStartCol = 0;
        item->SelEndCol = 2;
    }
    block->SelectedItem = DayIndex(1, 0, 12);
    ASSERT_NE(block->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 1), nullptr);
    EXPECT_EQ(edited->SelStartCol, 0);
    EXPECT_EQ(other->SelStartCol, 2);
    EXPECT_EQ(other->SelEndCol, 2);
    // Without the editing option the edited item loses its selection too.
    block->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    EXPECT_EQ(edited->SelStartCol, 2);
}

TEST_F(CalendarRenderTest, CachedBitmapIsKeptUntilSomethingChanges)
{
    const auto block = Build(2012, 1);
    Gdiplus::Bitmap* first = block->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_NE(first, nullptr);
    for (const auto& item : block->Items)
        item->Dirty = FALSE;
    EXPECT_EQ(block->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), first);
    block->Items[5]->Dirty = TRUE;
    Gdiplus::Bitmap* second = block->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(block->Dirty);

    // A render over the bitmap of the same size leaves nothing of the old picture: the full grid's inner
    // column line goes when only the frame is left.
    block->GridStyle = 1;
    block->GridWidth = 2;
    block->GridColor = Red;
    block->Dirty = TRUE;
    Gdiplus::Bitmap* grid = block->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(IsGrid(grid, 1 + Cell, 150));
    const QImage before = grid->Image();
    block->GridStyle = 2;
    block->Dirty = TRUE;
    Gdiplus::Bitmap* frame = block->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWidth(), grid->GetWidth());
    EXPECT_FALSE(IsGrid(frame, 1 + Cell, 150));
    EXPECT_TRUE(IsGrid(frame, 1, 150));
    // A copy taken of the earlier picture keeps it.
    EXPECT_EQ(before.pixel(1 + static_cast<int>(Cell), 150), 0xFFFF0000u);
}

TEST_F(CalendarRenderTest, CropBookkeepingFollowsTheFrame)
{
    const auto block = Build(2012, 1);
    block->CropRect = RectF(10, 20, 140, 135);
    block->CropBase = RectF(10, 20, 140, 135);
    block->SourceWidth = 140;
    block->SourceHeight = 135;
    block->PictureScale = 3.0f;
    ASSERT_NE(block->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
    EXPECT_FLOAT_EQ(block->CropRect.X, 20);
    EXPECT_FLOAT_EQ(block->CropRect.Width, 280);
    EXPECT_FLOAT_EQ(block->CropRect.Y, 40);
    EXPECT_FLOAT_EQ(block->CropRect.Height, 270);
    EXPECT_FLOAT_EQ(block->SourceWidth, 280);
    EXPECT_FLOAT_EQ(block->SourceHeight, 270);
    EXPECT_FLOAT_EQ(block->PictureScale, 1.0f);
    EXPECT_EQ(block->RenderRect.Width, block->Frame.Width);
}

TEST_F(CalendarRenderTest, DamagedGeometryNeitherHangsNorAllocatesHugeBitmaps)
{
    const auto block = Build(2012, 1);
    block->GridStyle = 1;
    block->GridWidth = 1;
    block->Frame.Width = 3.0e9f;
    block->Dirty = TRUE;
    EXPECT_EQ(block->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
    // Zero-sized cells: one line each way, no endless loop.
    const auto flat = Build(2012, 1);
    flat->GridStyle = 1;
    flat->CellWidth = 0.0f;
    flat->Dirty = TRUE;
    EXPECT_NE(flat->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
    // A layout without a natural width keeps finite cell sizes.
    const auto odd = Build(2012, 1);
    odd->WeekLayout = 9;
    odd->Frame.Width = 100;
    odd->LayoutCells();
    EXPECT_TRUE(std::isfinite(odd->CellWidth));
}

// A block whose item caret search is a stand-in: it reports the block-local point it was handed and puts
// the caret line from that point down by 10.
class ProbeCalendar : public CCalendarImage
{
public:
    PointF Received;
    int Searches = 0;
    bool Find = true;

protected:
    void SearchItemCaret(CArtfont* item, CaretInfo* caret, MeasuringContext* dc) override
    {
        ++Searches;
        Received = PointF(caret->HitX, caret->HitY);
        if (!Find)
            return;
        caret->Found = 1;
        caret->Line = 1;
        caret->Column = 2;
        caret->CellX = 3;
        caret->CellY = 4;
        caret->CellAdvance = 5;
        caret->TopX = caret->HitX;
        caret->TopY = caret->HitY;
        caret->BottomX = caret->HitX;
        caret->BottomY = caret->HitY + 10;
    }
};

class CalendarCaretTest : public CalendarLayoutTest
{
protected:
    std::unique_ptr<ProbeCalendar> BuildProbe(int horizontal = 1)
    {
        P().Horizontal = horizontal;
        auto block = std::make_unique<ProbeCalendar>();
        block->BuildContent(TRUE);
        block->LayoutCells();
        return block;
    }
    MeasuringContext& Dc() { return GetViewMeasuringContext(); }
};

TEST_F(CalendarCaretTest, HitPointAndCaretEndsAreMappedThroughMirroredFrames)
{
    struct Case
    {
        float x, y, w, h;
    };
    const Case cases[] = {
        {100, 50, 280, 270},
        {380, 50, -280, 270},
        {100, 320, 280, -270},
        {380, 320, -280, -270},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        auto block = BuildProbe();
        block->Frame = RectF(c.x, c.y, c.w, c.h);
        const float sx = c.w < 0 ? -1.0f : 1.0f;
        const float sy = c.h < 0 ? -1.0f : 1.0f;
        // Block-local (45, 85): the second column of the first day row, day 2.
        CaretInfo caret;
        caret.Mode = 1;
        caret.Spare = 77;
        caret.HitX = c.x + 45 * sx;
        caret.HitY = c.y + 85 * sy;
        block->HitTestCaret(&caret, &Dc(), TRUE);
        EXPECT_EQ(block->SelectedItem, DayIndex(1, 0, 2));
        EXPECT_NEAR(block->Received.X, 45, 1e-3);
        EXPECT_NEAR(block->Received.Y, 85, 1e-3);
        EXPECT_EQ(caret.Found, 1);
        EXPECT_EQ(caret.Line, 1);
        EXPECT_EQ(caret.Column, 2);
        EXPECT_EQ(caret.CellAdvance, 5);
        EXPECT_EQ(caret.Spare, 77);
        EXPECT_EQ(caret.Mode, 1);
        // The ends come back on the page, the bottom one 10 block units further down the block.
        EXPECT_NEAR(caret.TopX, c.x + 45 * sx, 1e-3);
        EXPECT_NEAR(caret.TopY, c.y + 85 * sy, 1e-3);
        EXPECT_NEAR(caret.BottomX, c.x + 45 * sx, 1e-3);
        EXPECT_NEAR(caret.BottomY, c.y + 95 * sy, 1e-3);
    }
}

TEST_F(CalendarCaretTest, RotatedBlockUnturnsTheHitPointButNotTheCaretEnds)
{
    auto block = BuildProbe();
    block->Frame = RectF(0, 0, 280, 270);
    block->Angle = 180.0;
    // Turned half round about the centre (140, 135): the block-local point (45, 85) shows at (235, 185).
    CaretInfo caret;
    caret.Mode = 1;
    caret.HitX = 235;
    caret.HitY = 185;
    block->HitTestCaret(&caret, &Dc(), TRUE);
    EXPECT_EQ(block->SelectedItem, DayIndex(1, 0, 2));
    EXPECT_NEAR(block->Received.X, 45, 1e-3);
    EXPECT_NEAR(block->Received.Y, 85, 1e-3);
    EXPECT_NEAR(caret.TopX, 45, 1e-3);
    EXPECT_NEAR(caret.TopY, 85, 1e-3);
}

TEST_F(CalendarCaretTest, TitleCaretEndsTurnWithTheVerticalTitle)
{
    auto block = BuildProbe(0);
    // 270 wide, 280 high; the title's frame (-120, 120, 280, 40) is turned about (20, 140).
    ASSERT_EQ(block->Items[0]->Angle, 90.0);
    block->Frame = RectF(10, 20, 270, 280);
    CaretInfo caret;
    caret.Mode = 1;
    caret.HitX = 10 + 20;
    caret.HitY = 20 + 100;
    block->HitTestCaret(&caret, &Dc(), TRUE);
    ASSERT_EQ(block->SelectedItem, 0);
    // The stand-in answers with the point itself, (20, 100) and (20, 110): turned by 90 degrees about
    // (20, 140) they become (60, 140) and (50, 140).
    EXPECT_NEAR(caret.TopX, 10 + 60, 1e-3);
    EXPECT_NEAR(caret.TopY, 20 + 140, 1e-3);
    EXPECT_NEAR(caret.BottomX, 10 + 50, 1e-3);
    EXPECT_NEAR(caret.BottomY, 20 + 140, 1e-3);
}

TEST_F(CalendarCaretTest, NothingChangesWithoutAnItemOrAFoundCaret)
{
    auto block = BuildProbe();
    block->Frame = RectF(0, 0, 280, 270);
    CaretInfo caret;
    caret.Mode = 1;
    caret.HitX = 3 * Cell + 1; // an empty cell of the last row
    caret.HitY = DayTop + 4 * Cell + 1;
    caret.TopX = 123;
    block->HitTestCaret(&caret, &Dc(), TRUE);
    EXPECT_EQ(block->SelectedItem, -1);
    EXPECT_EQ(block->Searches, 0);
    EXPECT_EQ(caret.Found, 0);
    EXPECT_EQ(caret.TopX, 123);

    // A request by line and column keeps the selected item wherever the point is.
    block->SelectedItem = 5;
    caret.Mode = 2;
    block->HitTestCaret(&caret, &Dc(), TRUE);
    EXPECT_EQ(block->SelectedItem, 5);
    EXPECT_EQ(block->Searches, 1);
    // Without reselect a request by point keeps it too; an item that finds nothing changes nothing.
    block->Find = false;
    caret.Mode = 1;
    const CaretInfo before = caret;
    block->HitTestCaret(&caret, &Dc(), FALSE);
    EXPECT_EQ(block->SelectedItem, 5);
    EXPECT_EQ(std::memcmp(&caret, &before, sizeof caret), 0);
    // No record or no context: nothing at all.
    block->HitTestCaret(nullptr, &Dc(), TRUE);
    block->HitTestCaret(&caret, nullptr, TRUE);
    EXPECT_EQ(block->Searches, 2);
}

// Word art's own caret search finds the day under a point of a mirrored block and puts the caret
// inside that day's cell on the page.
TEST_F(CalendarLayoutTest, WordArtCaretSearchFindsTheDayInAMirroredBlock)
{
    const auto block = Build(2012, 1);
    block->LayoutCells();
    block->Frame = RectF(500, 100, -280, 270);
    const RectF day = block->Items[DayIndex(1, 0, 12)]->Frame;
    CaretInfo caret;
    caret.Mode = 1;
    caret.HitX = 500 - (day.X + day.Width / 2);
    caret.HitY = 100 + day.Y + day.Height / 2;
    block->HitTestCaret(&caret, &GetViewMeasuringContext(), TRUE);
    EXPECT_EQ(block->SelectedItem, DayIndex(1, 0, 12));
    ASSERT_EQ(caret.Found, 1);
    EXPECT_EQ(caret.Line, 0);
    caret.Mode = 2;
    caret.Found = 0;
    block->HitTestCaret(&caret, &GetViewMeasuringContext(), FALSE);
    ASSERT_EQ(caret.Found, 1);
    EXPECT_LE(caret.TopX, 500 - day.X + 0.5f);
    EXPECT_GE(caret.TopX, 500 - day.X - day.Width - 0.5f);
    EXPECT_GE(caret.TopY, 100 + day.Y - 0.5f);
    EXPECT_LT(caret.TopY, 100 + day.Y + day.Height);
    EXPECT_NEAR(caret.BottomX, caret.TopX, 0.5f);
    EXPECT_GT(caret.BottomY, caret.TopY);
}

} // namespace
