/*
 * Gives access to the change flags by index and as one block. Both ways go through one table of
 * pointers in declaration order, so an index names the same flag wherever it is used.
 */
#include "Calendar/settings/CalendarSettings.h"

#include <array>
#include <stdexcept>

namespace
{

std::array<int*, CalendarChangeFlags::Count> AllFlags(CalendarChangeFlags& f)
{
    // A new flag needs its entry here, at its declared position, as well as a higher Count: a
    // missing entry leaves a null pointer at the end, which SetAll would write through.
    return {&f.TitleFill,    &f.WeekdayFill, &f.DateFill,     &f.SundayColor, &f.SaturdayColor,
            &f.HolidayColor, &f.TitleColor,  &f.WeekdayColor, &f.DateColor,   &f.TitleFace,
            &f.WeekdayFace,  &f.DateFace,    &f.TitleSize,    &f.WeekdaySize, &f.DateSize,
            &f.TitleSubFace, &f.LunarFace,   &f.TitleSubSize, &f.LunarSize,   &f.DayTexts,
            &f.WeekdayNames, &f.Title,       &f.Geometry,     &f.Spare,       &f.Grid,
            &f.Bold[0],      &f.Bold[1],     &f.Bold[2],      &f.Bold[3],     &f.Italic[0],
            &f.Italic[1],    &f.Italic[2],   &f.Italic[3]};
}

} // namespace

static_assert(sizeof(CalendarChangeFlags) == CalendarChangeFlags::Count * sizeof(int),
              "the change flags are one block of consecutive words");

int& CalendarChangeFlags::operator[](int i)
{
    if (i < 0 || i >= Count)
        throw std::out_of_range("calendar change flag");
    return *AllFlags(*this)[static_cast<size_t>(i)];
}

void CalendarChangeFlags::SetAll(int value)
{
    for (int* flag : AllFlags(*this))
        *flag = value;
}
