#include "Calendar/calendar/LunarCalendar.h"

#include <QString>
#include <gtest/gtest.h>

#include <string>

namespace
{
struct DayCase
{
    int Year, Month, Day;
    const char* Text;
    int LunarYear, LunarMonth, LunarDay, Holiday;
};

// Gregorian festival, lunar festival (not in a leap month), solar term, month name on day 1, day name.
const DayCase DayCases[] = {
    // The leap eleventh month of 2033 runs from 22 December 2033 to 19 January 2034.
    {2033, 12, 21, "冬至", 2033, 11, 30, 0},
    {2033, 12, 22, "闰十一月", 2033, 11, 1, 0},
    {2034, 1, 1, "元旦", 2033, 11, 11, 1},
    {2034, 1, 19, "廿九", 2033, 11, 29, 0},
    {2034, 1, 20, "大寒", 2033, 12, 1, 0}, // the term wins over the month name
    {2012, 1, 23, "春节", 2012, 1, 1, 1},
    {2020, 10, 1, "国庆节/中秋节", 2020, 8, 15, 1},
    {2015, 2, 19, "春节/雨水", 2015, 1, 1, 1},
    {2011, 6, 6, "端午节/芒种", 2011, 5, 5, 1},
    {2012, 4, 4, "清明节", 2012, 3, 14, 1},
    {2024, 4, 4, "清明节", 2024, 2, 26, 1},
    {2012, 6, 21, "夏至", 2012, 5, 3, 0},
    {2012, 2, 22, "二月", 2012, 2, 1, 0},
    {2012, 5, 21, "闰四月", 2012, 4, 1, 0},
    {2020, 5, 23, "闰四月", 2020, 4, 1, 0},
    {2023, 3, 22, "闰二月", 2023, 2, 1, 0},
    // Festival days inside a leap month give neither the festival nor the holiday colour.
    {2009, 6, 27, "初五", 2009, 5, 5, 0},
    {1995, 10, 8, "十四", 1995, 8, 14, 0},
    {1995, 10, 9, "寒露", 1995, 8, 15, 0}, // the term stays, the festival goes
    {2006, 10, 6, "中秋节", 2006, 8, 15, 1},
    {1900, 1, 1, "元旦/腊月", 1899, 12, 1, 1},
    {1900, 1, 31, "春节", 1900, 1, 1, 1},
    {1980, 6, 21, "初九", 1980, 5, 9, 0}, // no solar terms before 1981
    {2000, 2, 29, "廿五", 2000, 1, 25, 0},
    {2016, 2, 14, "情人节", 2016, 1, 7, 1},
    {2016, 2, 22, "元宵节", 2016, 1, 15, 1},
    {2016, 10, 9, "重阳节", 2016, 9, 9, 1},
    // The first and the last accepted dates.
    {1899, 2, 10, "春节", 1899, 1, 1, 1},
    {2100, 12, 31, "腊月", 2100, 12, 1, 0},
};

std::string Show(const DayCase& c)
{
    return std::to_string(c.Year) + "-" + std::to_string(c.Month) + "-" + std::to_string(c.Day);
}
} // namespace

TEST(LunarCalendarTest, DayTextLunarDateAndHoliday)
{
    for (const DayCase& c : DayCases)
    {
        LunarDate date{c.Year, c.Month, c.Day, 7};
        CString text("stale");
        const CString result = GetLunarDayText(text, &date);
        EXPECT_EQ(result, text) << Show(c);
        EXPECT_EQ(ToQString(result), ToQString(CString(c.Text))) << Show(c);
        EXPECT_EQ(date.year, c.LunarYear) << Show(c);
        EXPECT_EQ(date.month, c.LunarMonth) << Show(c);
        EXPECT_EQ(date.day, c.LunarDay) << Show(c);
        EXPECT_EQ(date.holiday, c.Holiday) << Show(c);
    }
}

TEST(LunarCalendarTest, TextsAreCodePage936Bytes)
{
    LunarDate date{2012, 1, 23, 0};
    CString text;
    GetLunarDayText(text, &date);
    EXPECT_EQ(text.Bytes(), "\xB4\xBA\xBD\xDA"); // 春节
}

TEST(LunarCalendarTest, DatesOutsideTheTablesAreRejectedUntouched)
{
    const struct
    {
        int Year, Month, Day;
    } rejected[] = {
        {1899, 2, 9},  {1899, 1, 1},       {1898, 12, 31},         {2101, 1, 1},  {2012, 0, 10},
        {2012, 13, 1}, {2012, 2, 30},      {2013, 2, 29},          {1900, 2, 29}, {2100, 2, 29},
        {2012, 4, 31}, {2012, 1, 0},       {2012, 1, -5},          {2012, 1, 32}, {-2012, 1, 1},
        {0, 1, 1},     {2147483647, 1, 1}, {2012, -2147483647, 1},
    };
    for (const auto& r : rejected)
    {
        LunarDate date{r.Year, r.Month, r.Day, 42};
        CString text("stale");
        EXPECT_TRUE(GetLunarDayText(text, &date).IsEmpty()) << r.Year << "-" << r.Month << "-" << r.Day;
        EXPECT_TRUE(text.IsEmpty());
        EXPECT_EQ(date.year, r.Year);
        EXPECT_EQ(date.month, r.Month);
        EXPECT_EQ(date.day, r.Day);
        EXPECT_EQ(date.holiday, 42);
    }
    CString text("stale");
    EXPECT_TRUE(GetLunarDayText(text, nullptr).IsEmpty());
    EXPECT_TRUE(text.IsEmpty());
}

TEST(LunarCalendarTest, WholeYearsConvertWithoutGaps)
{
    // Walks a few whole years, including both ends of the table, day by day: each lunar day follows the
    // one before it, and the text is never empty.
    for (int year : {1899, 1900, 2033, 2034, 2100})
    {
        int previousDay = -1; // unknown on the first accepted day of the year
        for (int month = 1; month <= 12; ++month)
        {
            for (int day = 1; day <= 31; ++day)
            {
                LunarDate date{year, month, day, 9};
                CString text;
                if (GetLunarDayText(text, &date).IsEmpty())
                    continue;
                EXPECT_TRUE(date.holiday == 0 || date.holiday == 1);
                EXPECT_TRUE(previousDay < 0 || date.day == previousDay + 1 ||
                            (date.day == 1 && previousDay >= 29))
                    << year << "-" << month << "-" << day;
                previousDay = date.day;
            }
        }
    }
}

TEST(LunarCalendarTest, FestivalAndTermLookups)
{
    EXPECT_EQ(GetLunarFestival(101), "春节");
    EXPECT_EQ(GetLunarFestival(909), "重阳节");
    EXPECT_TRUE(GetLunarFestival(102).IsEmpty());
    EXPECT_TRUE(GetLunarFestival(-1).IsEmpty());
    EXPECT_EQ(GetGregorianFestival(1225), "圣诞节");
    EXPECT_EQ(GetGregorianFestival(504), "青年节");
    EXPECT_TRUE(GetGregorianFestival(1226).IsEmpty());

    EXPECT_EQ(GetSolarTermName(1, 1981, 5), "小寒");
    EXPECT_EQ(GetSolarTermName(1, 1981, 20), "大寒");
    EXPECT_EQ(GetSolarTermName(12, 2100, 22), "冬至");
    EXPECT_EQ(GetSolarTermName(4, 2012, 4), "清明节");
    EXPECT_TRUE(GetSolarTermName(4, 2012, 5).IsEmpty());
    EXPECT_TRUE(GetSolarTermName(1, 1980, 6).IsEmpty());
    EXPECT_TRUE(GetSolarTermName(1, 2101, 5).IsEmpty());
    EXPECT_TRUE(GetSolarTermName(0, 2012, 4).IsEmpty());
    EXPECT_TRUE(GetSolarTermName(13, 2012, 4).IsEmpty());
}
