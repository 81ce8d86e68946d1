// Compares the conversion, day by day, with an independent table: Debian's python3-lunardate, which
// covers the lunar years 1900 to 2099. Every day on which the two disagree must be one of the known
// disagreements below, each with its reason, and each of those must still disagree.

#include "Calendar/calendar/LunarCalendar.h"
#include "Calendar/calendar/LunarTables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct MonthStart
{
    int LunarYear, LunarMonth;
    bool Leap;
    int Year, Month, Day;
};

// Reads the first day of every lunar month (leap months included) from python3-lunardate.
std::vector<MonthStart> ReadIndependentMonthStarts()
{
    const char* command = "/usr/bin/python3 -c '\n"
                          "import lunardate\n"
                          "for y in range(1900, 2100):\n"
                          "  for m in range(1, 13):\n"
                          "    for leap in (False, True):\n"
                          "      try:\n"
                          "        d = lunardate.LunarDate(y, m, 1, leap).toSolarDate()\n"
                          "      except ValueError:\n"
                          "        continue\n"
                          "      print(y, m, int(leap), d.year, d.month, d.day)\n"
                          "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command, "r"), pclose);
    std::vector<MonthStart> starts;
    if (!pipe)
        return starts;
    char line[256];
    while (std::fgets(line, sizeof line, pipe.get()))
    {
        MonthStart s{};
        int leap = 0;
        std::istringstream in(line);
        if (in >> s.LunarYear >> s.LunarMonth >> leap >> s.Year >> s.Month >> s.Day)
        {
            s.Leap = leap != 0;
            starts.push_back(s);
        }
        else
        {
            ADD_FAILURE() << "python3-lunardate: " << line;
            break;
        }
    }
    return starts;
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return days[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

// The known disagreements: lunar months that begin one day apart in the two tables. Every day from
// the earlier of the two first days to the end of that month may differ.
const struct
{
    int Year, Month, Day; // the earlier of the two first days
    const char* Reason;
} KnownDisagreements[] = {
    {1933, 7, 22,
     "1933 month 6: new moon at 00:03 on 23 July (UTC+8); the independent table starts it on the 22nd"},
    {1954, 11, 25,
     "1954 month 11: new moon at 20:30 on 25 November (UTC+8); the independent table is a day late"},
    {1956, 12, 2,
     "1956 month 11: new moon at 16:12 on 2 December (UTC+8); the independent table is a day late"},
    {1978, 9, 2,
     "1978 month 8: new moon at 00:09 on 3 September (UTC+8); the independent table starts it on the 2nd"},
    {2057, 9, 28,
     "2057 month 9: new moon 2 seconds after midnight of 29 September (UTC+8), inside the uncertainty of TT "
     "- UT; "
     "the independent table starts it on the 28th"},
};

long DayNumber(int year, int month, int day)
{
    const int a = (14 - month) / 12;
    const long y = year + 4800L - a;
    const long m = month + 12L * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// The reason for a disagreement on the given day, or null when none is known.
const char* KnownReason(long dayNumber)
{
    for (const auto& k : KnownDisagreements)
    {
        const long first = DayNumber(k.Year, k.Month, k.Day);
        if (dayNumber >= first && dayNumber < first + 30)
            return k.Reason;
    }
    return nullptr;
}
} // namespace

TEST(LunarIndependentTableTest, ConversionAgreesDayByDayWithPythonLunardate)
{
    const std::vector<MonthStart> starts = ReadIndependentMonthStarts();
    ASSERT_GT(starts.size(), 2400u) << "python3-lunardate is needed (scripts/install-deps.sh installs it)";

    // Walk every day from the first lunar new year of the independent table to the end of 2099.
    size_t current = 0;
    int lunarDay = 0;
    std::map<std::string, int> disagreements; // days per known reason
    int comparedDays = 0;
    for (int year = starts.front().Year; year <= 2099; ++year)
    {
        for (int month = year == starts.front().Year ? starts.front().Month : 1; month <= 12; ++month)
        {
            const int firstDay =
                year == starts.front().Year && month == starts.front().Month ? starts.front().Day : 1;
            for (int day = firstDay; day <= DaysInMonth(year, month); ++day)
            {
                if (current + 1 < starts.size() && starts[current + 1].Year == year &&
                    starts[current + 1].Month == month && starts[current + 1].Day == day)
                {
                    ++current;
                    lunarDay = 0;
                }
                ++lunarDay;
                const MonthStart& expected = starts[current];

                LunarDate date{year, month, day, 0};
                CString text;
                GetLunarDayText(text, &date);
                ++comparedDays;
                if (date.year != expected.LunarYear || date.month != expected.LunarMonth ||
                    date.day != lunarDay)
                {
                    std::ostringstream what;
                    what << "ours " << date.year << "/" << date.month << "/" << date.day << ", lunardate "
                         << expected.LunarYear << "/" << expected.LunarMonth
                         << (expected.Leap ? " (leap)" : "") << "/" << lunarDay;
                    const char* reason = KnownReason(DayNumber(year, month, day));
                    EXPECT_TRUE(reason) << "unexplained disagreement on " << year << "-" << month << "-"
                                        << day << ": " << what.str();
                    if (reason)
                        ++disagreements[reason];
                }
            }
        }
    }
    EXPECT_GT(comparedDays, 73000);

    // Leap months: the same month of the same years.
    std::map<int, int> independentLeapMonths;
    for (const MonthStart& s : starts)
        if (s.Leap)
            independentLeapMonths[s.LunarYear] = s.LunarMonth;
    for (int year = 1900; year <= 2099; ++year)
    {
        const int ours = (LunarYearTable[year - LunarFirstYear] >> 8) & 0xF;
        const int theirs = independentLeapMonths.count(year) ? independentLeapMonths[year] : 0;
        EXPECT_EQ(ours, theirs) << "leap month of " << year;
    }

    for (const auto& [reason, days] : disagreements)
        std::printf("known disagreement, %d days: %s\n", days, reason.c_str());
    for (const auto& k : KnownDisagreements)
        EXPECT_TRUE(disagreements.count(k.Reason)) << "listed disagreement no longer occurs: " << k.Reason;
}
