#pragma once
// The two constant tables of the Chinese lunar calendar. LunarTables.cpp is written by the generator
// in tools/lunar from astronomical new moons and solar terms (UTC+8) and is committed as it is;
// nothing is computed when the program builds or runs.

#include <cstdint>

constexpr int LunarFirstYear = 1899;
constexpr int LunarLastYear = 2100;
constexpr int LunarYearCount = LunarLastYear - LunarFirstYear + 1;

// One entry per lunar year, looked up by (lunar year - LunarFirstYear):
//   bits 0-7   Gregorian date of the lunar new year as month * 100 + day (121 to 220)
//   bits 8-11  number of the leap month, 0 when the year has none
//   bits 12-15 1 when the leap month has 30 days, else 29
//   bits 16-27 month 1 (bit 27) to month 12 (bit 16): set for 30 days, clear for 29
extern const uint32_t LunarYearTable[LunarYearCount];

constexpr int SolarTermFirstYear = 1981;
constexpr int SolarTermLastYear = 2100;
constexpr int SolarTermCount = (SolarTermLastYear - SolarTermFirstYear + 1) * 12;

// One entry per Gregorian month, looked up by (year - SolarTermFirstYear) * 12 + (month - 1): the day
// of the month's first solar term * 100 + the day of its second.
extern const uint32_t SolarTermTable[SolarTermCount];
