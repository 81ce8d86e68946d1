/*
 * Packs the Chinese calendar into integer tables, one 32-bit entry for each lunar year and one for
 * each solar month. The lunar table works on day numbers: principal terms and new moons are
 * collected, the solstices pick out the eleventh months, 13-month spans get a leap month, and the
 * numbered months are cut into years. The solar table solves two terms for each month directly.
 * Both append instants near midnight to the optional list, and both throw std::runtime_error when
 * a result breaks a calendar rule.
 */
#include "tools/lunar/LunarTableBuilder.h"

#include "tools/lunar/LunarAstronomy.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace LunarAstronomy;

namespace
{

void NoteIfClose(const char* what, double jde, double thresholdMinutes,
                 std::vector<CloseToMidnight>* closeCalls)
{
    if (!closeCalls)
        return;
    // Signed minutes: a small negative value means that a slightly later instant would fall on the
    // next day. The date noted is the one the tables use.
    const double minutes = MinutesToMidnight(jde);
    if (std::fabs(minutes) >= thresholdMinutes)
        return;
    CloseToMidnight note;
    note.What = what;
    DateFromDayNumber(LocalDayNumber(jde), note.Year, note.Month, note.Day);
    note.Minutes = minutes;
    closeCalls->push_back(note);
}

// The instant, in the solar year from the December solstice of year - 1 to that of `year`, when
// the sun reaches longitudeDeg.
double SunLongitudeInYear(int longitudeDeg, int year)
{
    const double solsticeGuess = static_cast<double>(DayNumberFromDate(year - 1, 12, 21));
    // Days from the solstice at the sun's mean speed: 270 gives 0, 300 about 30.4 and 240 about
    // 334.8. The added 360 keeps the argument of fmod from going negative.
    const double offset = std::fmod(longitudeDeg - 270 + 360, 360.0) * 365.2422 / 360.0;
    return SunLongitudeTime(longitudeDeg, solsticeGuess + offset);
}

struct Month
{
    long StartDay = 0;
    int Number = 0;
    bool Leap = false;
};

} // namespace

// The list of close calls is appended to, not cleared. It also receives terms and new moons of the
// margin years around the requested range, and keeps what it has if a check throws.
std::vector<uint32_t> BuildLunarYearEntries(int firstYear, int lastYear, double thresholdMinutes,
                                            std::vector<CloseToMidnight>* closeCalls)
{
    // Leap months 11 and 12 of the last year lie after its December solstice, so the years between
    // solstices run from the one ending in firstYear - 1 to the one ending in lastYear + 1.
    const int firstSolsticeYear = firstYear - 2;
    const int lastSolsticeYear = lastYear + 1;

    std::vector<long> solsticeDays;
    std::vector<long> principalTermDays;
    // The terms of "year" run from its predecessor's December solstice to its own.
    for (int year = firstSolsticeYear + 1; year <= lastSolsticeYear + 1; ++year)
    {
        // Steps of 30 degrees visit the twelve principal terms. The 270 of a pass is the solstice
        // of the December before, so solsticeDays comes out in ascending order.
        for (int longitude = 0; longitude < 360; longitude += 30)
        {
            const double instant = SunLongitudeInYear(longitude, year);
            const long day = LocalDayNumber(instant);
            principalTermDays.push_back(day);
            if (longitude == 270)
                solsticeDays.push_back(day);
            const std::string what = "term " + std::to_string(longitude);
            NoteIfClose(what.c_str(), instant, thresholdMinutes, closeCalls);
        }
    }
    // Within a pass the days run from March to November and then back to December, January and
    // February, while the search in holdsPrincipalTerm needs them in order.
    std::sort(principalTermDays.begin(), principalTermDays.end());

    // New moons from well before the first solstice to well after the last one.
    std::vector<long> newMoonDays;
    const double from = static_cast<double>(DayNumberFromDate(firstSolsticeYear, 11, 1));
    const double to = static_cast<double>(DayNumberFromDate(lastSolsticeYear + 1, 3, 1));
    // Rounding down starts the walk at or before the first date wanted; new moons that fall too
    // early are skipped in the loop.
    double k = std::floor((from - 2451550.09766) / 29.530588861);
    for (;; k += 1)
    {
        const double instant = NewMoonNear(MeanNewMoon(k));
        if (instant < from)
            continue;
        if (instant > to)
            break;
        newMoonDays.push_back(LocalDayNumber(instant));
        NoteIfClose("new moon", instant, thresholdMinutes, closeCalls);
    }

    auto monthHolding = [&](long day)
    {
        // The first new moon after the day ends its month, so the one before it starts it. A new
        // moon on the day itself counts as the start. The last new moon is refused because its
        // month has no known end.
        auto it = std::upper_bound(newMoonDays.begin(), newMoonDays.end(), day);
        if (it == newMoonDays.begin() || it == newMoonDays.end())
            throw std::runtime_error("new moons do not cover the range");
        return static_cast<size_t>(it - newMoonDays.begin() - 1);
    };
    auto holdsPrincipalTerm = [&](size_t month)
    {
        // Days are compared, not instants: a term on the day of a new moon belongs to the month
        // starting that day, even if it comes at an earlier hour.
        auto it = std::lower_bound(principalTermDays.begin(), principalTermDays.end(), newMoonDays[month]);
        return it != principalTermDays.end() && *it < newMoonDays[month + 1];
    };

    std::vector<bool> leap(newMoonDays.size(), false);
    std::vector<size_t> eleventhMonths;
    for (long solstice : solsticeDays)
        eleventhMonths.push_back(monthHolding(solstice));
    for (size_t i = 1; i < eleventhMonths.size(); ++i)
    {
        const size_t a = eleventhMonths[i - 1];
        const size_t b = eleventhMonths[i];
        // Thirteen new moons between two solstice months mean one month too many for twelve
        // numbers. The first month without a principal term becomes the leap month; a later one
        // without a term stays ordinary.
        if (b - a == 13)
        {
            size_t m = a + 1;
            while (m < b && holdsPrincipalTerm(m))
                ++m;
            if (m == b)
                throw std::runtime_error("a 13-month year without a month lacking a principal term");
            leap[m] = true;
        }
        else if (b - a != 12)
            throw std::runtime_error("a year between solstices that is neither 12 nor 13 months long");
    }

    std::vector<Month> months;
    int number = 11;
    for (size_t i = eleventhMonths.front(); i + 1 < newMoonDays.size(); ++i)
    {
        // A leap month repeats the number of the month before it, so the count stands still there.
        // Otherwise 11 goes to 12, and 12 % 12 + 1 gives 1.
        if (i != eleventhMonths.front() && !leap[i])
            number = number % 12 + 1;
        months.push_back({newMoonDays[i], number, static_cast<bool>(leap[i])});
    }
    // Guard the numbering: every solstice month must have come out as month 11.
    for (size_t index : eleventhMonths)
        if (index + 1 < newMoonDays.size() && months[index - eleventhMonths.front()].Number != 11)
            throw std::runtime_error("month numbering lost step with the solstices");

    std::vector<uint32_t> entries;
    size_t i = 0;
    for (int year = firstYear; year <= lastYear; ++year)
    {
        int y = 0, m = 0, d = 0;
        // The index carries over from year to year, so the search only moves forward through the
        // months.
        for (;; ++i)
        {
            if (i >= months.size())
                throw std::runtime_error("lunar new year not found");
            DateFromDayNumber(months[i].StartDay, y, m, d);
            if (months[i].Number == 1 && !months[i].Leap && y == year)
                break;
        }
        // The new year's date sits in the low byte: 5 February gives 205. Dates in January and
        // February stay below 256, clear of the leap month's bits.
        uint32_t entry = static_cast<uint32_t>(m * 100 + d);
        size_t j = i;
        do
        {
            // The next month's start gives this month's length, and the loop condition reads that
            // month after the increment, so it must exist.
            if (j + 1 >= months.size())
                throw std::runtime_error("lunar year runs past the computed months");
            const long length = months[j + 1].StartDay - months[j].StartDay;
            if (length != 29 && length != 30)
                throw std::runtime_error("month length other than 29 or 30 days");
            if (months[j].Leap)
            {
                // Bits 8 to 11 hold the number of the leap month, 0 when there is none, and bit 12
                // tells that it has 30 days.
                entry |= static_cast<uint32_t>(months[j].Number) << 8;
                if (length == 30)
                    entry |= 1u << 12;
            }
            else if (length == 30)
            {
                // Ordinary months of 30 days set one bit each, from bit 27 for month 1 down to bit
                // 16 for month 12; a clear bit means 29 days.
                entry |= 1u << (28 - months[j].Number);
            }
            ++j;
        } while (!(months[j].Number == 1 && !months[j].Leap));
        entries.push_back(entry);
        // The loop stopped at the next first month, which is where the next year's search begins.
        i = j;
    }
    return entries;
}

std::vector<uint32_t> BuildSolarTermEntries(int firstYear, int lastYear, double thresholdMinutes,
                                            std::vector<CloseToMidnight>* closeCalls)
{
    std::vector<uint32_t> entries;
    for (int year = firstYear; year <= lastYear; ++year)
    {
        for (int month = 1; month <= 12; ++month)
        {
            uint32_t entry = 0;
            for (int half = 0; half < 2; ++half)
            {
                // January's first term, "minor cold", is at 285 degrees; each term adds 15.
                const int longitude = (285 + 30 * (month - 1) + 15 * half) % 360;
                // The 6th and the 21st lie within days of the two terms of a month, close enough
                // for the search to settle on this year's passage. December's second term comes
                // out as 615 + 15 - 360 = 270, the solstice.
                const double guess = static_cast<double>(DayNumberFromDate(year, month, half == 0 ? 6 : 21));
                const double instant = SunLongitudeTime(longitude, guess);
                int y = 0, m = 0, d = 0;
                DateFromDayNumber(LocalDayNumber(instant), y, m, d);
                if (y != year || m != month)
                    throw std::runtime_error("solar term outside its month");
                // The two days are packed as decimal pairs: the 5th and the 20th give 520.
                entry = entry * 100 + static_cast<uint32_t>(d);
                const std::string what = "term " + std::to_string(longitude);
                NoteIfClose(what.c_str(), instant, thresholdMinutes, closeCalls);
            }
            entries.push_back(entry);
        }
    }
    return entries;
}
