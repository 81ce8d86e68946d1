#pragma once
// The Chinese lunar calendar: a Gregorian date's lunar date, and the short text a calendar day cell
// shows beside the day number (a festival, a solar term, a lunar month's name on its first day, or
// the lunar day's name). Pure functions over the constant tables of LunarTables.h; they keep no state
// and may be called from any thread. Dates from 10 February 1899 to 31 December 2100 are accepted.

#include "platform/core/CString.h"

#include <cstdint>

// In: Gregorian year, month and day. Out, only when the date is accepted: the lunar year (the
// Gregorian year in which it began), the lunar month 1-12 (a leap month carries the number of the
// month it follows), the lunar day 1-30 and whether the day is drawn in the holiday colour (1 or 0).
struct LunarDate
{
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t holiday = 0;
};

// Converts the Gregorian date in *date, writes the lunar date and the holiday flag back into it, and
// sets text to the day text, which it also returns. A null record or a date outside the accepted
// range gives the empty text and leaves the record unchanged.
CString GetLunarDayText(CString& text, LunarDate* date);

// Name of the lunar festival for key = lunar month * 100 + lunar day, or the empty text.
CString GetLunarFestival(int key);

// Name of the Gregorian festival for key = month * 100 + day, or the empty text.
CString GetGregorianFestival(int key);

// Name of the solar term that falls on the Gregorian date, or the empty text; years outside
// 1981-2100 and months outside 1-12 give the empty text.
CString GetSolarTermName(int month, int year, int day);
