// Calendar block content: the items a build makes, their texts, kinds and styles, and partial rebuilds.

#include "CalendarBlockTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// Works out how many weeks of weekday headers one row holds, without asking the block, so that
// item counts can be checked against it. Layout 4 puts the whole month in one row; a value outside
// 2 to 4 counts as one week.
int WeeksPerRow(int layout, int firstWeekday, int days)
{
    switch (layout)
    {
    case 2:
        return 2;
    case 3:
        return 3;
    case 4:
        // Leading blanks and days together, rounded up to whole weeks: 31 days from a Saturday (6)
        // give 43 / 7 = 6, 28 days from a Sunday give 34 / 7 = 4.
        return (days + firstWeekday + 6) / 7;
    default:
        return 1;
    }
}

CString Number(int value)
{
    CString text;
    text.Format("%d", value);
    return text;
}

// The months of 2012 begin on every weekday; each is built in every layout and checked item by item.
TEST_F(CalendarBlockTest, ItemsOfEveryMonthOf2012InEveryLayout)
{
    const char* const monNames[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    std::vector<int> firstWeekdays;
    for (int layout = 1; layout <= 4; ++layout)
    {
        for (int month = 1; month <= 12; ++month)
        {
            SCOPED_TRACE(testing::Message() << "layout " << layout << " month " << month);
            const auto block = Build(2012, month, layout);
            const int first = WeekdayOfFirst(2012, month);
            const int days = DaysOf(2012, month);
            const int weeks = WeeksPerRow(layout, first, days);
            // The first weekday does not depend on the layout, so one pass over the months is
            // enough.
            if (layout == 1)
                firstWeekdays.push_back(first);

            EXPECT_EQ(block->FirstWeekday, first);
            // Items are stored as the title, the headers, the blank cells before day 1, then the
            // days. January 2012 starts on a Sunday, so layout 1 gives 1 + 7 + 0 + 31 = 39. A
            // wrong count stops the test here, before the loops index the array.
            ASSERT_EQ(block->Items.GetSize(), 1 + 7 * weeks + first + days);
            EXPECT_EQ(block->Items[0]->ItemKind, ITEM_TITLE);
            for (int h = 0; h < 7 * weeks; ++h)
            {
                CArtfont* header = block->Items[h + 1];
                const int column = h % 7;
                // The class is added to the base kind: 0 for Monday to Friday, 1 for Sunday
                // (column 0), 2 for Saturday.
                const int expectedClass = column == 0 ? 1 : column == 6 ? 2 : 0;
                // In layout 4 a header stands over a single cell, so one with no day beneath it
                // gets the blank kind but keeps its text.
                const bool overNoDay = layout == 4 && (h < first || h >= first + days);
                EXPECT_EQ(header->ItemKind, overNoDay ? ITEM_BLANK : ITEM_WEEKDAY + expectedClass) << h;
                EXPECT_EQ(header->Text, monNames[column]);
            }
            for (int i = 0; i < first + days; ++i)
            {
                CArtfont* cell = block->Items[7 * weeks + 1 + i];
                if (i < first)
                {
                    EXPECT_EQ(cell->ItemKind, ITEM_BLANK) << i;
                    EXPECT_TRUE(cell->Text.IsEmpty()) << i;
                    continue;
                }
                // i counts the leading blanks too, and rows hold whole weeks, so i % 7 is the
                // weekday in all four layouts. With first = 6, day 1 has i = 6 (Saturday) and day
                // 2 has i = 7, column 0 (Sunday).
                const int column = i % 7;
                const int expectedClass = column == 0 ? 1 : column == 6 ? 2 : 0;
                EXPECT_EQ(cell->ItemKind, ITEM_DAY + expectedClass) << i;
                EXPECT_EQ(cell->Text, Number(i - first + 1));
            }
            for (const auto& item : block->Items)
                EXPECT_EQ(item->ParentCalendar, block.get());
        }
    }
    // The year covers every weekday as the first of a month.
    for (int weekday = 0; weekday < 7; ++weekday)
        EXPECT_NE(std::find(firstWeekdays.begin(), firstWeekdays.end(), weekday), firstWeekdays.end())
            << weekday;
}

TEST_F(CalendarBlockTest, FirstRowKindsOfJanuary2012WithAndWithoutLunarTexts)
{
    struct Case
    {
        int lunar;
        int kinds[7];
    };
    // Plain numbers also catch a renumbering of the constants: 30 is a plain day, 31 Sunday, 32
    // Saturday, 33 a holiday. The holiday kind replaces the Sunday kind, and only when lunar texts
    // are on.
    const Case cases[] = {
        {0, {31, 30, 30, 30, 30, 30, 32}}, {1, {33, 30, 30, 30, 30, 30, 32}}, // New Year's Day is a holiday
    };
    for (const Case& c : cases)
    {
        const auto block = Build(2012, 1, 1, c.lunar);
        ASSERT_EQ(block->Items.GetSize(), 39);
        // Item 8 is day 1: one title, seven headers and, with 1 January on a Sunday, no blanks.
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(block->Items[8 + i]->ItemKind, c.kinds[i]) << "lunar " << c.lunar << " cell " << i;
    }
}

TEST_F(CalendarBlockTest, February2015StartsOnSundayWith36Items)
{
    const auto block = Build(2015, 2);
    EXPECT_EQ(block->FirstWeekday, 0);
    EXPECT_EQ(block->DaysInMonth[1], 28);
    EXPECT_EQ(block->Items.GetSize(), 36);
    EXPECT_EQ(block->Items[8]->Text, "1");
    EXPECT_EQ(block->Items[35]->Text, "28");
    // Four day rows: 30 + 40 + 4 x 40 high, 7 x 40 wide.
    EXPECT_FLOAT_EQ(block->Frame.Width, 280.0f);
    EXPECT_FLOAT_EQ(block->Frame.Height, 230.0f);
}

TEST_F(CalendarBlockTest, LeapFebruaries)
{
    // 1900 and 2100 are divisible by 100 but not by 400, so they have 28 days, while 2000 has 29.
    // February 2012 starts on a Wednesday and therefore has 8 + 3 + 29 = 40 items.
    const struct
    {
        int year;
        int days;
    } cases[] = {{2012, 29}, {2015, 28}, {1900, 28}, {2000, 29}, {2100, 28}};
    for (const auto& c : cases)
    {
        const auto block = Build(c.year, 2);
        EXPECT_EQ(block->DaysInMonth[1], c.days) << c.year;
        EXPECT_EQ(block->FirstWeekday, WeekdayOfFirst(c.year, 2)) << c.year;
        EXPECT_EQ(block->Items.GetSize(), 8 + WeekdayOfFirst(c.year, 2) + c.days) << c.year;
    }
}

TEST_F(CalendarBlockTest, AllDaysInOneRowLeaveHeadersOverNoDayBlank)
{
    // December 2012: 31 days from a Saturday, so six weeks of headers.
    const auto block = Build(2012, 12, 4);
    ASSERT_EQ(block->Items.GetSize(), 1 + 42 + 6 + 31);
    // Header h stands over cell h, so the 31 days lie under headers 6 to 36; the six before and
    // the five after are blank.
    for (int h = 0; h < 42; ++h)
        EXPECT_EQ(block->Items[h + 1]->ItemKind == ITEM_BLANK, h < 6 || h >= 37) << h;
    // Item 7 is header 6, over day 1, a Saturday. The frame checked below is 31 cells wide, not
    // 37, because the leading blanks take no space in this layout.
    EXPECT_EQ(block->Items[7]->ItemKind, ITEM_WEEKDAY + 2);
    // One header row and one day row, 31 cells wide.
    EXPECT_FLOAT_EQ(block->Frame.Width, 31 * 40.0f);
    EXPECT_FLOAT_EQ(block->Frame.Height, 40.0f + 30.0f + 40.0f);
}

// Takes one block through layouts of different sizes: 80 items at first, then 45, 59, 80, 52 and
// 45. The title pointer is fetched once, so a rebuild that recreated the title instead of reusing
// it would fail here.
TEST_F(CalendarBlockTest, FullRebuildsGrowAndCutTheItemArray)
{
    auto block = Build(2012, 12, 4);
    CArtfont* title = block->Items[0];
    for (int layout : {1, 3, 4, 2, 1})
    {
        P().WeekLayout = layout;
        block->BuildContent(TRUE);
        const int weeks = WeeksPerRow(layout, 6, 31);
        EXPECT_EQ(block->Items.GetSize(), 1 + 7 * weeks + 6 + 31) << layout;
        EXPECT_EQ(block->Items[0], title) << "items are reused in place";
        for (const auto& item : block->Items)
            EXPECT_EQ(item->ParentCalendar, block.get());
    }
}

TEST_F(CalendarBlockTest, TitleTextsByStyle)
{
    struct Case
    {
        int style;
        int year;
        int month;
        const char* prefix;
        const char* suffix;
        const char* title;
    };
    // Each "#" in a prefix or suffix shows as a space: "##", 二月 and "#年" give two spaces, the
    // name, a space and 年. In style 4 the year is clamped before its cycle name is looked up, so
    // 1800 reads as 1899, 己亥.
    const Case cases[] = {
        {0, 2012, 1, "", "", "January"},
        {0, 2012, 9, "", "", "September"},
        {1, 2012, 1, "", "", "January / 一月"},
        {1, 2012, 12, "", "", "December / 十二月"},
        {2, 2012, 11, "", "", "十一月"},
        {3, 2012, 12, "", "", "拾贰月"},
        {3, 2012, 4, "", "", "肆月"},
        {4, 2012, 1, "", "", "壬辰龙年一月"},
        {4, 1984, 6, "", "", "甲子鼠年六月"},
        // January 2013 still lies in the lunar year of the dragon, but the title names the year of 20 May.
        {4, 2013, 1, "", "", "癸巳蛇年一月"},
        {5, 2012, 3, "", "", "  "},
        {2, 2012, 2, "##", "#年", "  二月 年"},
        {0, 2012, 5, "My#", "", "My May"},
        // Years and months outside the tables count as the nearest one they have.
        {4, 1800, 3, "", "", "己亥猪年三月"},
        {4, 2400, 0, "", "", "庚申猴年一月"},
        {0, 2012, 13, "", "", "December"},
        // A style this block does not know shows the English name.
        {9, 2012, 7, "", "", "July"},
    };
    for (const Case& c : cases)
    {
        P().MonthNameStyle = c.style;
        P().MonthPrefix = c.prefix;
        P().MonthSuffix = c.suffix;
        const auto block = Build(c.year, c.month);
        EXPECT_EQ(block->Items[0]->Text, c.title) << c.style << " " << c.year << "-" << c.month;
        // Months 0 and 13 are among the cases; the block must store the clamped month, not the one
        // passed in.
        EXPECT_GE(block->Month, 1);
        EXPECT_LE(block->Month, 12);
    }
}

TEST_F(CalendarBlockTest, OutOfRangeMonthAndYearAreClampedWhenBuilt)
{
    P().ShowLunar = 1;
    // 1700 becomes 1899 and month 14 becomes 12. 1 December 1899 is a Friday, so the count below
    // is 8 + 5 + 31 = 44.
    const auto block = Build(1700, 14, 1, 1);
    EXPECT_EQ(block->Year, CCalendarImage::FirstYear);
    EXPECT_EQ(block->Month, 12);
    EXPECT_EQ(block->FirstWeekday, WeekdayOfFirst(1899, 12));
    EXPECT_EQ(block->Items.GetSize(), 8 + WeekdayOfFirst(1899, 12) + 31);
}

TEST_F(CalendarBlockTest, WeekdayHeaderTextsByStyle)
{
    const struct
    {
        int style;
        const char* sunday;
        const char* wednesday;
    } cases[] = {{0, "SUN", "WED"},
                 {1, "日", "三"},
                 {2, "星期日", "星期三"},
                 {3, "Sunday", "Wednesday"},
                 {4, "  ", "  "}};
    for (const auto& c : cases)
    {
        P().WeekdayNameStyle = c.style;
        // Layout 2 gives fourteen headers, items 1 to 14. Item 4 is column 3, Wednesday, and item
        // 8 opens the second week, where the names must start again.
        const auto block = Build(2012, 1, 2);
        EXPECT_EQ(block->Items[1]->Text, c.sunday) << c.style;
        EXPECT_EQ(block->Items[4]->Text, c.wednesday) << c.style;
        EXPECT_EQ(block->Items[8]->Text, c.sunday) << "second week, style " << c.style;
    }
}

TEST_F(CalendarBlockTest, LunarTextsAndFestivalColours)
{
    P().HolidayColor = 0x0EC9FF;
    P().DateColor = 0x123456;
    const auto december = Build(2033, 12, 1, 1);
    const int first = december->FirstWeekday;
    // Valid for layout 1 only, where one week of headers precedes the cells. December 2033 starts
    // on a Thursday, so day 22 is item 8 + 4 + 22 - 1 = 33.
    const auto cellOf = [&](CCalendarImage& block, int day)
    { return block.Items[8 + block.FirstWeekday + day - 1]; };

    CArtfont* leapMonth = cellOf(*december, 22);
    EXPECT_EQ(leapMonth->Text, "22\r\n闰十一月");
    CArtfont* solstice = cellOf(*december, 21);
    EXPECT_EQ(solstice->Text, "21\r\n冬至");
    // Day 21 has cell index first + 20; with first = 4 that is column 3, so a plain ITEM_DAY is
    // expected.
    EXPECT_EQ(solstice->ItemKind, ITEM_DAY + ((first + 20) % 7 == 0 ? 1 : (first + 20) % 7 == 6 ? 2 : 0));
    EXPECT_NE(solstice->ItemKind, ITEM_DAY + 3) << "a solar term is no holiday";

    const auto january = Build(2012, 1, 1, 1);
    CArtfont* springFestival = cellOf(*january, 23);
    EXPECT_EQ(springFestival->Text, "23\r\n春节");
    EXPECT_EQ(springFestival->ItemKind, ITEM_DAY + 3);
    // The holiday colour must cover both lines, the number and the festival name. The next day, an
    // ordinary Tuesday, keeps the date colour.
    for (int line = 0; line < 2; ++line)
        for (int column : {0, 1})
            EXPECT_EQ(StyleOf(springFestival, line, column)->FillColor, 0x0EC9FFu) << line << column;
    EXPECT_EQ(StyleOf(cellOf(*january, 24))->FillColor, 0x123456u);
}

TEST_F(CalendarBlockTest, LunarTextOnTheDateLineTakesTheDateStyleForTheDigitsOnly)
{
    P().LunarOwnLine = 0;
    P().DateFace = "Arial";
    P().DateSize = 22;
    P().LunarFace = "宋体";
    P().LunarSize = 12;
    // Bold and Italic are indexed by part: 0 title, 1 weekday headers, 2 date, 3 lunar text. Here
    // the digits are bold and the lunar text italic, so the two styles differ in weight and slant
    // too.
    P().Bold[2] = 1;
    P().Italic[3] = 1;
    const auto block = Build(2012, 1, 1, 1);
    const struct
    {
        int day;
        const char* text;
        int dateBytes;
    } cases[] = {{1, "1元旦", 1}, {23, "23春节", 2}};
    for (const auto& c : cases)
    {
        CArtfont* cell = block->Items[8 + c.day - 1];
        ASSERT_EQ(cell->Text, c.text);
        // j steps through bytes, so a Chinese character is checked at several positions, and they
        // must all give the lunar style.
        for (int j = 0; j < cell->Text.GetLength(); ++j)
        {
            const CFontstyle* style = StyleOf(cell, 0, j);
            const bool date = j < c.dateBytes;
            EXPECT_EQ(CString(style->LogFont.lfFaceName), date ? "Arial" : "宋体") << c.day << ":" << j;
            EXPECT_EQ(style->LogFont.lfHeight, date ? 22 : 12) << c.day << ":" << j;
            EXPECT_EQ(style->LogFont.lfWeight, date ? 700 : 400) << c.day << ":" << j;
            EXPECT_EQ(style->LogFont.lfItalic, date ? 0 : 1) << c.day << ":" << j;
        }
    }
}

TEST_F(CalendarBlockTest, YearsWithoutLunarDatesShowOnlyTheNumber)
{
    // 1899 before the lunar tables begin on 10 February.
    const auto block = Build(1899, 1, 1, 1);
    for (int i = block->FirstWeekday; i < block->FirstWeekday + 31; ++i)
    {
        CArtfont* cell = block->Items[8 + i];
        // Without a lunar date the solar festival is left out as well: 1 January 1899, a Sunday,
        // shows "1" and has kind ITEM_DAY + 1, not the holiday kind.
        EXPECT_EQ(cell->Text, Number(i - block->FirstWeekday + 1));
        const int column = i % 7;
        EXPECT_EQ(cell->ItemKind, ITEM_DAY + (column == 0 ? 1 : column == 6 ? 2 : 0));
    }
}

TEST_F(CalendarBlockTest, FullBuildStylesEveryPartFromTheParameters)
{
    P().TitleFace = "Arial";
    P().TitleSize = 26;
    P().TitleColor = 0x112233;
    P().TitleAlign = 5;
    P().WeekdayFace = "宋体";
    P().WeekdaySize = 17;
    P().WeekdayColor = 0x445566;
    P().SundayColor = 0x0000FF;
    P().SaturdayColor = 0x00FF00;
    P().DateColor = 0x778899;
    P().DateAlign = 2;
    P().LunarAlign = 0;
    P().CellVAlign = 2;
    P().Bold[0] = 1;
    P().Italic[1] = 1;
    const auto block = Build(2012, 1, 1, 1);

    CArtfont* title = block->Items[0];
    EXPECT_EQ(title->LineAligns.GetSize(), 1);
    EXPECT_EQ(title->LineAligns[0], 5u);
    EXPECT_FALSE(title->FitToFrame);
    EXPECT_EQ(title->TextDirection, 1);
    for (int j = 0; j < title->Text.GetLength(); ++j)
    {
        EXPECT_EQ(StyleOf(title, 0, j)->FillColor, 0x112233u);
        EXPECT_EQ(StyleOf(title, 0, j)->LogFont.lfHeight, 26);
        EXPECT_EQ(StyleOf(title, 0, j)->LogFont.lfWeight, 700);
    }
    const struct
    {
        int item;
        COLORREF color;
    } headers[] = {{1, 0x0000FF}, {2, 0x445566}, {6, 0x445566}, {7, 0x00FF00}};
    // Items 1 and 7 are the Sunday and Saturday headers with colours of their own; 2 and 6, Monday
    // and Friday, share the weekday colour.
    for (const auto& h : headers)
    {
        CArtfont* header = block->Items[h.item];
        EXPECT_EQ(StyleOf(header)->FillColor, h.color) << h.item;
        EXPECT_EQ(StyleOf(header)->LogFont.lfItalic, 1) << h.item;
        EXPECT_EQ(CString(StyleOf(header)->LogFont.lfFaceName), "宋体");
        ASSERT_GE(header->LineAligns.GetSize(), 1);
        EXPECT_EQ(header->LineAligns[0], 4u);
    }
    // 2 January 2012, a Monday with a lunar text on its own line.
    CArtfont* cell = block->Items[9];
    ASSERT_EQ(LineCount(cell), 2);
    ASSERT_EQ(cell->LineAligns.GetSize(), 1) << "a new cell has one alignment; later lines keep theirs";
    // One number holds both directions, horizontal + 3 * vertical: DateAlign 2 with CellVAlign 2
    // gives 8.
    EXPECT_EQ(cell->LineAligns[0], 2u + 3u * 2u);
    EXPECT_EQ(StyleOf(cell, 0, 0)->LogFont.lfHeight, 22);
    EXPECT_EQ(StyleOf(cell, 1, 0)->LogFont.lfHeight, 12);
    EXPECT_EQ(StyleOf(cell, 1, 0)->FillColor, 0x778899u);
    EXPECT_EQ(CString(StyleOf(cell, 1, 0)->LogFont.lfFaceName), "宋体");

    // Alignments of further lines follow the lunar alignment on the next forced restyle.
    cell->LineAligns.Add(7);
    F().DayTexts = 1;
    block->BuildContent(FALSE);
    ASSERT_EQ(cell->LineAligns.GetSize(), 2);
    EXPECT_EQ(cell->LineAligns[0], 8u);
    // The 7 added above is overwritten from LunarAlign 0 and CellVAlign 2, giving 6.
    EXPECT_EQ(cell->LineAligns[1], 0u + 3u * 2u);
}

TEST_F(CalendarBlockTest, VerticalBlockGetsAVerticalTitleAndExchangedSize)
{
    // Laid out horizontally, January 2012 measures 7 * 40 = 280 by 40 + 30 + 5 * 40 = 270; the
    // vertical block exchanges the two.
    P().Horizontal = 0;
    const auto block = Build(2012, 1);
    EXPECT_EQ(block->Items[0]->TextDirection, 2);
    EXPECT_FLOAT_EQ(block->Frame.Width, 270.0f);
    EXPECT_FLOAT_EQ(block->Frame.Height, 280.0f);
}

TEST_F(CalendarBlockTest, GeometryRebuildKeepsAMirroredFrameMirrored)
{
    auto block = Build(2012, 1);
    // A negative width means a mirrored frame. Cells 50 wide make 7 * 50 = 350, and the rebuild
    // must carry over the old sign, giving -350, without moving the origin.
    block->Frame = RectF(10.0f, 20.0f, -280.0f, 270.0f);
    P().DateWidth = 50.0f;
    F().Geometry = 1;
    block->BuildContent(FALSE);
    EXPECT_FLOAT_EQ(block->CellWidth, 50.0f);
    EXPECT_FLOAT_EQ(block->Frame.Width, -350.0f);
    EXPECT_FLOAT_EQ(block->Frame.Height, 270.0f);
    EXPECT_FLOAT_EQ(block->Frame.X, 10.0f);
}

// A partial rebuild takes only the flagged groups: a new date colour recolours the plain day cells and
// leaves every other item, every text, every size and the user's own edits alone.
TEST_F(CalendarBlockTest, DateColourRebuildRecoloursOnlyPlainDayCells)
{
    // January 2015 starts on a Thursday: leading blank cells, Sundays, Saturdays and New Year's Day.
    auto block = Build(2015, 1, 1, 1);
    ASSERT_GT(block->FirstWeekday, 0);
    block->DateFill.FillType = 1;
    block->DateFill.FillColor = 0x00AA00; // brought by a document, not in the parameters
    // Item 8 + 4 + 5 = 17 is 6 January, a Tuesday, so a plain day that the rebuild does recolour.
    // Its size of 60 therefore shows whether anything besides the colour was touched.
    CArtfont* edited = block->Items[8 + block->FirstWeekday + 5];
    ASSERT_EQ(edited->ItemKind, ITEM_DAY);
    edited->GetCharStyle(0, 0)->LogFont.lfHeight = 60; // the user's own size for this cell
    edited->BackgroundStyle.FillType = 1;

    std::vector<CString> textsBefore;
    std::vector<COLORREF> coloursBefore;
    std::vector<LONG> sizesBefore;
    for (const auto& item : block->Items)
    {
        textsBefore.push_back(item->Text);
        // Blank cells have no character whose style could be read; the 0 keeps the vectors in step
        // with the item indices.
        coloursBefore.push_back(item->Text.IsEmpty() ? 0 : StyleOf(item.get())->FillColor);
        sizesBefore.push_back(item->Text.IsEmpty() ? 0 : StyleOf(item.get())->LogFont.lfHeight);
    }

    // With the other flags cleared, DateColor is the only one raised, so a size or fill taken from
    // the changed parameters shows up as a failure.
    F().SetAll(0);
    P().DateColor = 0xABCDEF;
    P().DateSize = 99; // changed without its flag: must not be taken
    P().DateFill->FillColor = 0x0000AA;
    F().DateColor = 1;
    block->BuildContent(FALSE);

    int recoloured = 0;
    for (int i = 0; i < block->Items.GetSize(); ++i)
    {
        CArtfont* item = block->Items[i];
        EXPECT_EQ(item->Text, textsBefore[static_cast<size_t>(i)]) << i;
        if (item->Text.IsEmpty())
            continue;
        EXPECT_EQ(StyleOf(item)->LogFont.lfHeight, sizesBefore[static_cast<size_t>(i)]) << i;
        if (item->ItemKind == ITEM_DAY)
        {
            for (int line = 0; line < LineCount(item); ++line)
                EXPECT_EQ(StyleOf(item, line, 0)->FillColor, 0xABCDEFu) << i;
            ++recoloured;
        }
        else
        {
            EXPECT_EQ(StyleOf(item)->FillColor, coloursBefore[static_cast<size_t>(i)]) << i;
        }
    }
    // The month has 22 days from Monday to Friday, and New Year's Day is a holiday, so at most 21
    // cells are plain. The bound proves that the loop really met recoloured cells.
    EXPECT_GT(recoloured, 15);
    EXPECT_EQ(edited->BackgroundStyle.FillType, 1);
    EXPECT_EQ(block->DateFill.FillColor, 0x00AA00u) << "the block's fills are not reset";
    // A build uses up its flags; one left raised would repeat its change in the next partial
    // rebuild.
    for (int i = 0; i < CalendarChangeFlags::Count; ++i)
        EXPECT_EQ(F()[i], 0) << "flag " << i;
}

TEST_F(CalendarBlockTest, PartialRebuildsTakeOnlyTheirGroups)
{
    auto block = Build(2012, 1, 1, 0);
    F().SetAll(0);
    // The parameters change together, but each group must wait for its own flag. The stages below
    // raise one flag at a time and rely on the build before having cleared the earlier one.
    P().Month = 5;
    P().Year = 2020;
    P().MonthNameStyle = 2;
    P().GridStyle = 3;
    P().ShowLunar = 1;
    P().TitleHeight = 70.0f;

    // The month and year change only in a full build.
    F().Title = 1;
    block->BuildContent(FALSE);
    EXPECT_EQ(block->Items[0]->Text, "一月");
    EXPECT_EQ(block->Month, 1);
    EXPECT_EQ(block->GridStyle, 0);
    EXPECT_EQ(block->ShowLunar, 0);
    EXPECT_FLOAT_EQ(block->TitleHeight, 40.0f);

    F().Grid = 1;
    block->BuildContent(FALSE);
    EXPECT_EQ(block->GridStyle, 3);

    F().DayTexts = 1;
    block->BuildContent(FALSE);
    EXPECT_EQ(block->ShowLunar, 1);
    EXPECT_EQ(block->Items[8]->Text, "1\r\n元旦");
    EXPECT_EQ(block->Items[8]->ItemKind, ITEM_DAY + 3);

    F().Geometry = 1;
    block->BuildContent(FALSE);
    EXPECT_FLOAT_EQ(block->TitleHeight, 70.0f);
    // Title 70, header row 30 and five day rows of 40 make 300.
    EXPECT_FLOAT_EQ(block->Frame.Height, 70.0f + 30.0f + 5 * 40.0f);
}

TEST_F(CalendarBlockTest, BandFillsFollowTheirOwnFlags)
{
    auto block = Build(2012, 3);
    ASSERT_GT(block->FirstWeekday, 0);
    P().TitleFill->FillType = 1;
    P().TitleFill->FillColor = 0x010203;
    P().WeekdayFill->FillColor = 0x040506;
    F().SetAll(0);
    F().TitleFill = 1;
    block->BuildContent(FALSE);
    EXPECT_EQ(block->TitleFill.FillType, 1);
    EXPECT_EQ(block->TitleFill.FillColor, 0x010203u);
    EXPECT_NE(block->WeekdayFill.FillColor, 0x040506u);
    // A full build does not wait for flags, so the weekday fill that was held back above arrives
    // now.
    block->BuildContent(TRUE);
    EXPECT_EQ(block->WeekdayFill.FillColor, 0x040506u);
}

// A rebuild that changes the weeks per row moves the days to other items; each must still show its own day.
TEST_F(CalendarBlockTest, NewWeekLayoutInAPartialRebuildKeepsDaysInTheirCells)
{
    auto block = Build(2012, 3, 1);
    F().SetAll(0);
    P().WeekLayout = 2;
    // March 2012 starts on a Thursday, so day 1 moves from item 8 + 4 = 12 to item 15 + 4 = 19,
    // which held day 8 before. Only the header names are flagged, yet the day texts must be
    // written anew, or cells would show the days of their old places.
    F().WeekdayNames = 1;
    block->BuildContent(FALSE);
    const int first = block->FirstWeekday;
    ASSERT_EQ(block->Items.GetSize(), 1 + 14 + first + 31);
    for (int d = 1; d <= 31; ++d)
        EXPECT_EQ(block->Items[15 + first + d - 1]->Text, Number(d)) << d;
}

// A one-polygon glyph outline starting at (x, y), with a cell advance.
void StoreGlyph(CFontstyle* style, short x, short y, short advance)
{
    TTPOLYGONHEADER header;
    // cb covers the header and any curves after it; with the header alone the outline is just its
    // start point.
    header.cb = sizeof header;
    header.dwType = TT_POLYGON_TYPE;
    header.pfxStart.x.value = x;
    header.pfxStart.y.value = y;
    style->GlyphBuffer = std::make_unique<BYTE[]>(sizeof header);
    std::memcpy(style->GlyphBuffer.get(), &header, sizeof header);
    // The size must match the allocation, because the buffer itself carries no length.
    style->GlyphBufferSize = sizeof header;
    style->GlyphMetrics.gmCellIncX = advance;
}

TTPOLYGONHEADER StoredGlyph(const CFontstyle* style)
{
    TTPOLYGONHEADER header;
    // The style must already hold a buffer of at least one header; it is not checked here.
    std::memcpy(&header, style->GlyphBuffer.get(), sizeof header);
    return header;
}

TEST_F(CalendarBlockTest, SizeOfAFaceThatIsNotInstalledScalesItsStoredGlyph)
{
    P().TitleFace = "VelmoTessaro用户字体";
    P().TitleSize = 20;
    auto block = Build(2012, 1);
    CFontstyle* style = block->Items[0]->GetCharStyle(0, 0);
    ASSERT_EQ(style->LogFont.lfHeight, 20);
    // Going from size 20 to 40 doubles the outline and the advance: (3, 5) becomes (6, 10) and 10
    // becomes 20. The style pointer is read again after both rebuilds, so they must keep the same
    // style object.
    StoreGlyph(style, 3, 5, 10);
    F().SetAll(0);
    F().TitleSize = 1;
    P().TitleSize = 40;
    block->BuildContent(FALSE);
    EXPECT_EQ(style->LogFont.lfHeight, 40);
    EXPECT_EQ(StoredGlyph(style).pfxStart.x.value, 6);
    EXPECT_EQ(StoredGlyph(style).pfxStart.y.value, 10);
    EXPECT_EQ(style->GlyphMetrics.gmCellIncX, 20);

    // An installed face only takes the new size.
    P().TitleFace = "Arial";
    F().TitleFace = 1;
    F().TitleSize = 1;
    P().TitleSize = 20;
    block->BuildContent(FALSE);
    EXPECT_EQ(style->LogFont.lfHeight, 20);
    // Scaling from 40 back to 20 would have returned x to 3; 6 shows that the stored glyph was
    // left alone.
    EXPECT_EQ(StoredGlyph(style).pfxStart.x.value, 6);
}

TEST_F(CalendarBlockTest, SelectedItemOutsideTheItemsIsNone)
{
    auto block = Build(2012, 1);
    // January 2012 has 39 items, so 38 is the last valid index and 39 the first one past the end.
    for (int index : {-1, -5, 39, 1000})
    {
        block->SelectedItem = index;
        EXPECT_EQ(block->GetSelectedItem(), nullptr) << index;
    }
    block->SelectedItem = 38;
    EXPECT_EQ(block->GetSelectedItem(), block->Items[38]);
}

} // namespace
