#include "tools/lunar/LunarTableBuilder.h"

#include "Calendar/calendar/LunarTables.h"
#include "tools/lunar/LunarAstronomy.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace LunarAstronomy;

TEST(LunarAstronomyTest, NewMoonAndSunLongitudeMatchPublishedValues)
{
    // The new moon of 18 February 1977 at 3h37m40s TT.
    const double newMoon = NewMoonNear(2443192.6);
    EXPECT_NEAR(newMoon, 2443192.65093, 30.0 / 86400);
    // The sun's apparent longitude on 13 October 1992 at 0h TT: 199 deg 54' 21.8".
    EXPECT_NEAR(SunApparentLongitude(2448908.5), 199.906060, 1.0 / 3600);
    // The winter solstice of 2021 fell at 23:59 on 21 December, Beijing time.
    const double solstice = SunLongitudeTime(270, DayNumberFromDate(2021, 12, 21));
    int year = 0, month = 0, day = 0;
    DateFromDayNumber(LocalDayNumber(solstice), year, month, day);
    EXPECT_EQ(day, 21);
    EXPECT_NEAR(MinutesToMidnight(solstice), -1.0, 1.0);
}

TEST(LunarTableBuilderTest, RebuiltRowsMatchTheFrozenTables)
{
    // A few years around the leap eleventh month of 2033, and the years 1914 to 1916 whose new moons
    // fell just after midnight at UTC+8 but before it at the Beijing meridian.
    for (const auto& [first, last] : {std::pair{2032, 2034}, std::pair{1914, 1916}})
    {
        const std::vector<uint32_t> rows = BuildLunarYearEntries(first, last);
        ASSERT_EQ(rows.size(), static_cast<size_t>(last - first + 1));
        for (int year = first; year <= last; ++year)
            EXPECT_EQ(rows[year - first], LunarYearTable[year - LunarFirstYear]) << year;
    }
    const std::vector<uint32_t> terms = BuildSolarTermEntries(2021, 2021);
    ASSERT_EQ(terms.size(), 12u);
    for (int month = 0; month < 12; ++month)
        EXPECT_EQ(terms[month], SolarTermTable[(2021 - SolarTermFirstYear) * 12 + month]) << month + 1;
}

TEST(LunarTableBuilderTest, ReportsInstantsCloseToMidnight)
{
    std::vector<CloseToMidnight> calls;
    BuildSolarTermEntries(2021, 2021, 5.0, &calls);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].What, "term 270");
    EXPECT_EQ(calls[0].Month, 12);
    EXPECT_EQ(calls[0].Day, 21);
    EXPECT_LT(calls[0].Minutes, 0);
}
