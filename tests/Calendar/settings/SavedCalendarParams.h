#pragma once
// The calendar parameters and their change flags of the settings object, saved whole when a test begins
// and put back whole when it ends, so that what one test sets (a year, a face, a band's fill, the cell
// sizes) never reaches the next one.

#include "Calendar/settings/CEnvParam.h"

#include <algorithm>
#include <memory>

// A copy of the parameters with copies of the band fills (the settings own theirs).
inline void CopyCalendarParams(const CalendarSettings& from, CalendarSettings& to)
{
    to.Month = from.Month;
    to.Year = from.Year;
    to.TitleHeight = from.TitleHeight;
    to.WeekdayHeight = from.WeekdayHeight;
    to.DateHeight = from.DateHeight;
    to.DateWidth = from.DateWidth;
    to.ShowLunar = from.ShowLunar;
    to.WeekLayout = from.WeekLayout;
    to.SixthWeekMode = from.SixthWeekMode;
    to.MonthNameStyle = from.MonthNameStyle;
    to.WeekdayNameStyle = from.WeekdayNameStyle;
    to.TitleAlign = from.TitleAlign;
    to.DateAlign = from.DateAlign;
    to.LunarAlign = from.LunarAlign;
    to.CellVAlign = from.CellVAlign;
    to.GridStyle = from.GridStyle;
    to.GridWidth = from.GridWidth;
    to.GridColor = from.GridColor;
    const auto copyFill = [](const std::unique_ptr<CFontstyle>& source, std::unique_ptr<CFontstyle>& target)
    {
        target.reset();
        if (!source)
            return;
        target = std::make_unique<CFontstyle>();
        target->Copy(*source);
    };
    copyFill(from.TitleFill, to.TitleFill);
    copyFill(from.WeekdayFill, to.WeekdayFill);
    copyFill(from.DateFill, to.DateFill);
    to.SundayColor = from.SundayColor;
    to.SaturdayColor = from.SaturdayColor;
    to.HolidayColor = from.HolidayColor;
    to.TitleColor = from.TitleColor;
    to.WeekdayColor = from.WeekdayColor;
    to.DateColor = from.DateColor;
    to.TitleFace = from.TitleFace;
    to.WeekdayFace = from.WeekdayFace;
    to.DateFace = from.DateFace;
    to.TitleSize = from.TitleSize;
    to.WeekdaySize = from.WeekdaySize;
    to.DateSize = from.DateSize;
    to.TitleSubFace = from.TitleSubFace;
    to.LunarFace = from.LunarFace;
    to.TitleSubSize = from.TitleSubSize;
    to.LunarSize = from.LunarSize;
    std::copy(std::begin(from.Bold), std::end(from.Bold), to.Bold);
    std::copy(std::begin(from.Italic), std::end(from.Italic), to.Italic);
    to.LunarOwnLine = from.LunarOwnLine;
    to.Horizontal = from.Horizontal;
    to.MonthPrefix = from.MonthPrefix;
    to.MonthSuffix = from.MonthSuffix;
}

// The parameters' size when the copy above was written: a member added to them is added to the copy too.
static_assert(sizeof(CalendarSettings) == 408, "CopyCalendarParams copies every member of CalendarSettings");

class SavedCalendarParams
{
public:
    SavedCalendarParams() : m_changes(theEnvParam.CalendarChanges)
    {
        CopyCalendarParams(theEnvParam.CalendarParams, m_params);
    }
    ~SavedCalendarParams()
    {
        CopyCalendarParams(m_params, theEnvParam.CalendarParams);
        theEnvParam.CalendarChanges = m_changes;
    }
    SavedCalendarParams(const SavedCalendarParams&) = delete;
    SavedCalendarParams& operator=(const SavedCalendarParams&) = delete;

private:
    CalendarSettings m_params;
    CalendarChangeFlags m_changes;
};
