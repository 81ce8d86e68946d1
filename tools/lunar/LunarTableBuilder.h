#pragma once
// Builds the rows of the lunar year table and of the solar-term table from the astronomical
// instants of LunarAstronomy, by the rules of the Chinese calendar: days are civil days at UTC+8,
// a month begins on the day of a new moon, month 11 is the month holding the winter solstice, and
// in a year between two such months that holds 13 months the first month without a principal term
// (a solar term at a multiple of 30 degrees) is the leap month, numbered after the month before it.

#include <cstdint>
#include <string>
#include <vector>

// An instant that fell close to midnight: which day it was given decides a table row, and a small
// error in the instant (or in TT - UT for years to come) could move it to the neighbouring day.
struct CloseToMidnight
{
    std::string What; // "new moon" or a solar term's longitude such as "term 270"
    int Year = 0;     // the civil date (UTC+8) the instant was given
    int Month = 0;
    int Day = 0;
    double Minutes = 0; // signed distance to the nearest midnight; negative when before it
};

// Entries of the lunar year table for lunar years firstYear..lastYear, one per year, in the table's
// encoding (new-year date as month * 100 + day in bits 0-7, leap month in bits 8-11, 1 in bits 12-15
// for a leap month of 30 days, month 1..12 lengths in bits 27..16 with a set bit for 30 days).
// Instants within thresholdMinutes of midnight are appended to closeCalls when it is given.
std::vector<uint32_t> BuildLunarYearEntries(int firstYear, int lastYear, double thresholdMinutes = 0,
                                            std::vector<CloseToMidnight>* closeCalls = nullptr);

// Entries of the solar-term table, one per Gregorian month from January of firstYear to December of
// lastYear: day of the month's first term * 100 + day of its second term.
std::vector<uint32_t> BuildSolarTermEntries(int firstYear, int lastYear, double thresholdMinutes = 0,
                                            std::vector<CloseToMidnight>* closeCalls = nullptr);
