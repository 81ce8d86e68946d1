/*
 * Checks the packed lunar year table and the solar term table by decoding their entries and
 * comparing the results with calendar arithmetic and with known years. An entry's low byte holds
 * the new year as month * 100 + day, the next four bits the leap month, the next four its length
 * flag, and bits 27 to 16 the lengths of months 1 to 12. The chain test ties these fields
 * together, since a wrong bit in one of them moves the end of the year away from the next new
 * year. The solar term tests read their table directly, then look up some days through
 * GetSolarTermName.
 */
#include "Calendar/calendar/LunarTables.h"

#include "Calendar/calendar/LunarCalendar.h"

#include <gtest/gtest.h>

namespace
{
// Days since 1 March of year 0 (proleptic Gregorian), for differences between dates.
long DayNumber(int year, int month, int day)
{
    // January and February count as the end of the year before, which puts the leap day last and
    // keeps it out of the month formula.
    const int y = month <= 2 ? year - 1 : year;
    // Division truncates toward zero, so negative years are shifted by 399 to round down: year -1
    // gives era -1, not 0.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    // Months count from March: 1 March gives 0, and 1 February, month 11, gives (153 * 11 + 2) / 5
    // = 337.
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097L + dayOfEra;
}

uint32_t Entry(int lunarYear)
{
    return LunarYearTable[lunarYear - LunarFirstYear];
}

long NewYearDay(int lunarYear)
{
    // For 2012 the low byte is 0x7B = 123, which is 23 January.
    const int value = Entry(lunarYear) & 0xFF;
    return DayNumber(lunarYear, value / 100, value % 100);
}

int LeapMonth(int lunarYear)
{
    return (Entry(lunarYear) >> 8) & 0xF;
}

// Sums twelve months of 29 or 30 days and the leap month, if there is one. The entry of 2012 has
// month bits 0xBAA, seven of them set, so 12 * 29 + 7 = 355; its leap month 4 has flag 0 and adds
// 29, giving 384.
int YearLength(int lunarYear)
{
    const uint32_t entry = Entry(lunarYear);
    int length = 0;
    for (int month = 1; month <= 12; ++month)
        length += (entry >> (28 - month)) & 1 ? 30 : 29;
    if (LeapMonth(lunarYear) != 0)
        length += ((entry >> 12) & 0xF) == 1 ? 30 : 29;
    return length;
}
} // namespace

TEST(LunarTablesTest, EveryYearEntryIsWellFormedAndChainsToTheNext)
{
    int leapYears = 0;
    for (int year = LunarFirstYear; year <= LunarLastYear; ++year)
    {
        const uint32_t entry = Entry(year);
        const int newYear = entry & 0xFF;
        EXPECT_GE(newYear, 121) << year;
        EXPECT_LE(newYear, 220) << year;
        EXPECT_TRUE(newYear / 100 == 1 || newYear / 100 == 2) << year;
        EXPECT_LE(LeapMonth(year), 12) << year;
        const uint32_t leapFlag = (entry >> 12) & 0xF;
        // The flag that makes a leap month 30 days long may be set only where the year has a leap
        // month.
        EXPECT_TRUE(leapFlag == 0 || (leapFlag == 1 && LeapMonth(year) != 0)) << year;
        EXPECT_EQ(entry >> 28, 0u) << year;
        if (LeapMonth(year) != 0)
            ++leapYears;
        // The lunar new year of 2101 (29 January) closes the last year.
        const long next = year < LunarLastYear ? NewYearDay(year + 1) : DayNumber(2101, 1, 29);
        // For 2012, 23 January plus 384 days is 10 February 2013, the new year held in the next
        // entry.
        EXPECT_EQ(NewYearDay(year) + YearLength(year), next) << year;
        EXPECT_TRUE(LeapMonth(year) ? (YearLength(year) >= 383 && YearLength(year) <= 385)
                                    : (YearLength(year) >= 353 && YearLength(year) <= 355))
            << year;
    }
    EXPECT_EQ(leapYears, 74);
}

// Whole entries are compared, so a change in one bit shows here even if the year still chains. In
// the row of 2017, 0x80 is 28 January, and the digits 1 and 6 above it give a leap month 6 of 30
// days.
TEST(LunarTablesTest, KnownYearRows)
{
    const struct
    {
        int Year;
        uint32_t Entry;
    } rows[] = {
        {1899, 0x0AB500D2},
        {1900, 0x04BD0883},
        {1906, 0x0655147D},
        {2012, 0x0BAA047B},
        {2017, 0x05171680},
        {2034, 0x04AD00DB},
        {2100, 0x0D5200D1},
        // 2033: month 10 has 30 days, so that the year, leap eleventh month included, is 384 days long
        // and ends where 2034 begins (19 February 2034).
        {2033, 0x04AF0B83},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Entry(row.Year), row.Entry) << row.Year;
}

TEST(LunarTablesTest, SpringFestivalsAndLeapMonthsOfKnownYears)
{
    const struct
    {
        int Year, Month, Day;
    } springFestivals[] = {
        {1916, 2, 3},  {1949, 1, 29}, {1976, 1, 31}, {1985, 2, 20}, {1996, 2, 19}, {2000, 2, 5},
        {2008, 2, 7},  {2020, 1, 25}, {2021, 2, 12}, {2022, 2, 1},  {2023, 1, 22}, {2024, 2, 10},
        {2025, 1, 29}, {2026, 2, 17}, {2030, 2, 3},  {2050, 1, 23},
    };
    for (const auto& s : springFestivals)
        EXPECT_EQ(NewYearDay(s.Year), DayNumber(s.Year, s.Month, s.Day)) << s.Year;

    // A leap month of 0 means that the year has none, as in the last three rows.
    const struct
    {
        int Year, LeapMonth;
    } leapMonths[] = {
        {1984, 10}, {1995, 8}, {2009, 5}, {2012, 4},  {2014, 9}, {2017, 6}, {2020, 4},
        {2023, 2},  {2025, 6}, {2028, 5}, {2033, 11}, {2034, 0}, {2021, 0}, {2022, 0},
    };
    for (const auto& l : leapMonths)
        EXPECT_EQ(LeapMonth(l.Year), l.LeapMonth) << l.Year;
    // Only 1984 and 2033 have a leap month later than the ninth.
    for (int year = LunarFirstYear; year <= LunarLastYear; ++year)
    {
        if (year != 1984 && year != 2033)
        {
            EXPECT_LE(LeapMonth(year), 9) << year;
        }
    }
}

TEST(LunarTablesTest, SolarTermDaysLieInTheirRanges)
{
    for (int i = 0; i < SolarTermCount; ++i)
    {
        // An entry packs the month's two term days as first * 100 + second, so 520 means the 5th
        // and the 20th.
        const uint32_t first = SolarTermTable[i] / 100;
        const uint32_t second = SolarTermTable[i] % 100;
        EXPECT_GE(first, 3u) << i;
        EXPECT_LE(first, 9u) << i;
        EXPECT_GE(second, 18u) << i;
        EXPECT_LE(second, 24u) << i;
    }
}

TEST(LunarTablesTest, KnownSolarTermRowsAndDays)
{
    const struct
    {
        int Year;
        uint32_t Entries[12];
    } rows[] = {
        {1981, {520, 419, 621, 520, 521, 621, 723, 723, 823, 823, 722, 722}},
        {2012, {621, 419, 520, 420, 520, 521, 722, 723, 722, 823, 722, 721}},
        {2033, {520, 318, 520, 420, 521, 521, 722, 723, 723, 823, 722, 721}},
        {2100, {520, 418, 520, 520, 521, 521, 723, 723, 723, 823, 722, 722}},
    };
    // The table has twelve entries a year, January first. April 2012 is at offset 3 of its year
    // and holds 420: terms on the 4th and the 20th.
    for (const auto& row : rows)
        for (int month = 0; month < 12; ++month)
            EXPECT_EQ(SolarTermTable[(row.Year - SolarTermFirstYear) * 12 + month], row.Entries[month])
                << row.Year << "/" << month + 1;

    // Terms of recent years, some within minutes of midnight (2021's winter solstice fell at 23:59).
    const struct
    {
        int Year, Month, Day;
        const char* Name;
    } terms[] = {
        {2021, 12, 21, "冬至"}, {2019, 6, 21, "夏至"},  {2008, 5, 21, "小满"},  {2024, 2, 4, "立春"},
        {2025, 2, 3, "立春"},   {2023, 4, 5, "清明节"}, {2024, 12, 21, "冬至"}, {2024, 6, 21, "夏至"},
    };
    for (const auto& t : terms)
        EXPECT_EQ(GetSolarTermName(t.Month, t.Year, t.Day), t.Name)
            << t.Year << "-" << t.Month << "-" << t.Day;
}
