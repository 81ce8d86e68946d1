/*
 * Turns a Gregorian date into its lunar date by counting days from the lunar new year that falls
 * in the same Gregorian year. A date on or after that new year is walked forward through the
 * year's months; an earlier one is walked back from the end of the previous lunar year. The lunar
 * and Gregorian dates then serve as keys into the festival and solar term tables, and the names
 * found are joined into one cell text.
 */
#include "Calendar/calendar/LunarCalendar.h"

#include "Calendar/calendar/LunarTables.h"

namespace
{
const char* const LunarDayNames[30] = {"初一", "初二", "初三", "初四", "初五", "初六", "初七", "初八",
                                       "初九", "初十", "十一", "十二", "十三", "十四", "十五", "十六",
                                       "十七", "十八", "十九", "二十", "廿一", "廿二", "廿三", "廿四",
                                       "廿五", "廿六", "廿七", "廿八", "廿九", "三十"};

// Stored without the closing "月", which GetLunarDayText appends.
const char* const LunarMonthNames[12] = {"正", "二", "三", "四", "五",   "六",
                                         "七", "八", "九", "十", "十一", "腊"};

// Two terms per Gregorian month, January first: month m owns indices 2m-2 and 2m-1, so April has 6
// and 7. Reordering would break GetSolarTermName and QingmingTerm.
const char* const SolarTermNames[24] = {"小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明节", "谷雨",
                                        "立夏", "小满", "芒种", "夏至", "小暑", "大暑", "立秋",   "处暑",
                                        "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪",   "冬至"};

// Term 6 carries the festival's name; it is the only term drawn in the holiday colour.
constexpr int QingmingTerm = 6;

struct Festival
{
    // Month * 100 + day. The same number means different days in the two tables: 101 is lunar new
    // year in one and 1 January in the other.
    int Key;
    const char* Name;
};

const Festival LunarFestivals[] = {
    {101, "春节"}, {115, "元宵节"}, {505, "端午节"}, {815, "中秋节"}, {909, "重阳节"}};

const Festival GregorianFestivals[] = {{101, "元旦"},   {214, "情人节"},  {308, "妇女节"}, {401, "愚人节"},
                                       {501, "劳动节"}, {504, "青年节"},  {601, "儿童节"}, {701, "建党节"},
                                       {801, "建军节"}, {1001, "国庆节"}, {1225, "圣诞节"}};

// Days before each month in a common year.
const int DaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
// February is given as 28; GetLunarDayText adds the leap day itself.
const int DaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

template <size_t N> CString FindFestival(const Festival (&festivals)[N], int key)
{
    for (const Festival& festival : festivals)
        if (festival.Key == key)
            return CString(festival.Name);
    return CString();
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// 1-based; month must already be 1-12, as it indexes the table unchecked. 1 March of a leap year
// gives 59 + 1 + 1 = 61.
int DayOfYear(int year, int month, int day)
{
    return DaysBeforeMonth[month - 1] + day + (IsLeapYear(year) && month > 2 ? 1 : 0);
}

// The decoded entry of one lunar year.
struct LunarYear
{
    explicit LunarYear(uint32_t entry) : Entry(entry) {}

    // The low byte holds month * 100 + day, so 210 means 10 February.
    int NewYearMonth() const { return static_cast<int>(Entry & 0xFF) / 100; }
    int NewYearDay() const { return static_cast<int>(Entry & 0xFF) % 100; }
    // 0 means no leap month, since the walks count months from 1 and never match it.
    int LeapMonth() const { return static_cast<int>((Entry >> 8) & 0xF); }
    int LeapMonthLength() const { return ((Entry >> 12) & 0xF) == 1 ? 30 : 29; }
    // Month 1 is bit 27 and month 12 is bit 16; a set bit means 30 days.
    int MonthLength(int month) const { return (Entry >> (28 - month)) & 1 ? 30 : 29; }

    uint32_t Entry;
};

struct LunarDay
{
    int Month = 0;
    int Day = 0;
    bool Leap = false;
};

// Walks forward from the first day of the lunar year; n is the 1-based day within it.
LunarDay WalkForward(const LunarYear& year, int n)
{
    const int leapMonth = year.LeapMonth();
    for (int month = 1; month <= 12; ++month)
    {
        const int length = year.MonthLength(month);
        if (n <= length)
            return {month, n, false};
        n -= length;
        // The leap month comes right after the month whose number it shares. With 30 days in month
        // 1 and no leap month there, n = 31 leaves 1, the first day of month 2.
        if (month == leapMonth)
        {
            const int leapLength = year.LeapMonthLength();
            if (n <= leapLength)
                return {month, n, true};
            n -= leapLength;
        }
    }
    // Not reached for dates within the table: each year ends where the next one begins.
    return {12, year.MonthLength(12), false};
}

// Walks back from the end of the lunar year; n = 0 is its last day, -1 the day before, and so on.
LunarDay WalkBackward(const LunarYear& year, int n)
{
    const int leapMonth = year.LeapMonth();
    for (int month = 12; month >= 1; --month)
    {
        // Going backward, the leap month is met before the regular month of the same number, so it
        // is tested first. If month 12 has 30 days and no leap month follows it, n = 0 gives day
        // 30, and n = -30 gives 0 and moves on to the last day of month 11.
        if (month == leapMonth)
        {
            n += year.LeapMonthLength();
            if (n > 0)
                return {month, n, true};
        }
        n += year.MonthLength(month);
        if (n > 0)
            return {month, n, false};
    }
    return {1, 1, false};
}
} // namespace

CString GetLunarFestival(int key)
{
    return FindFestival(LunarFestivals, key);
}

CString GetGregorianFestival(int key)
{
    return FindFestival(GregorianFestivals, key);
}

CString GetSolarTermName(int month, int year, int day)
{
    if (year < SolarTermFirstYear || year > SolarTermLastYear || month < 1 || month > 12)
        return CString();
    // One row of twelve entries per year; an entry is first day * 100 + second day, so 520 puts
    // the month's terms on the 5th and the 20th.
    const uint32_t entry = SolarTermTable[(year - SolarTermFirstYear) * 12 + (month - 1)];
    if (day == static_cast<int>(entry / 100))
        return CString(SolarTermNames[2 * month - 2]);
    if (day == static_cast<int>(entry % 100))
        return CString(SolarTermNames[2 * month - 1]);
    return CString();
}

CString GetLunarDayText(CString& text, LunarDate* date)
{
    text.Empty();
    if (!date)
        return text;
    // Copied out because the record is overwritten with the lunar date below, while the festival
    // and term lookups still need the Gregorian one.
    const int year = date->year;
    const int month = date->month;
    const int day = date->day;
    // Every bound is checked before a table is indexed.
    if (year < LunarFirstYear || year > LunarLastYear || month < 1 || month > 12 || day < 1)
        return text;
    const int monthLength = DaysInMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
    if (day > monthLength)
        return text;

    const LunarYear thisYear(LunarYearTable[year - LunarFirstYear]);
    // New year's day itself gives 1 and the day before gives 0, which is the numbering both walks
    // expect.
    const int n =
        DayOfYear(year, month, day) - DayOfYear(year, thisYear.NewYearMonth(), thisYear.NewYearDay()) + 1;
    int lunarYear = year;
    LunarDay lunar;
    if (n > 0)
    {
        lunar = WalkForward(thisYear, n);
    }
    else
    {
        // Before the table's first new year there is no earlier year to walk back through.
        if (year == LunarFirstYear)
            return text;
        lunarYear = year - 1;
        lunar = WalkBackward(LunarYear(LunarYearTable[lunarYear - LunarFirstYear]), n);
    }

    date->year = lunarYear;
    date->month = lunar.Month;
    date->day = lunar.Day;

    CString gregorian = GetGregorianFestival(month * 100 + day);
    // Assigned in both cases, so a flag left by the caller does not survive.
    date->holiday = gregorian.IsEmpty() ? 0 : 1;

    CString lunarText;
    // A leap month repeats its number, so without this test a festival such as 505 would appear
    // twice in a year with a leap fifth month.
    if (!lunar.Leap)
        lunarText = GetLunarFestival(lunar.Month * 100 + lunar.Day);
    if (!lunarText.IsEmpty())
        date->holiday = 1;

    const CString term = GetSolarTermName(month, year, day);
    if (term == SolarTermNames[QingmingTerm])
        date->holiday = 1;
    if (!term.IsEmpty())
        lunarText = lunarText.IsEmpty() ? term : lunarText + "/" + term;

    // Only a lunar festival or solar term displaces the month name: lunar 1/1 shows its festival
    // alone, while a Gregorian festival on a first day is joined with the month name below.
    if (lunarText.IsEmpty() && lunar.Day == 1)
        lunarText = CString(lunar.Leap ? "闰" : "") + LunarMonthNames[lunar.Month - 1] + "月";

    if (!lunarText.IsEmpty())
        gregorian = gregorian.IsEmpty() ? lunarText : gregorian + "/" + lunarText;

    text = gregorian.IsEmpty() ? CString(LunarDayNames[lunar.Day - 1]) : gregorian;
    return text;
}
