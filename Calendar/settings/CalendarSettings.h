#pragma once
// The parameters from which the next calendar block is built or the selected one rebuilt, and one change
// flag per group of them. Both live in the settings object (CEnvParam::CalendarParams and
// CEnvParam::CalendarChanges); "calparam.env" keeps the parameters from one run to the next.

#include "Calendar/settings/CFontstyle.h"
#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

#include <memory>

struct CalendarSettings
{
    int Month = 0;
    int Year = 0;
    float TitleHeight = 0.0f;
    float WeekdayHeight = 0.0f;
    float DateHeight = 0.0f;
    float DateWidth = 0.0f;
    int ShowLunar = 0;
    int WeekLayout = 0;
    int SixthWeekMode = 0;
    int MonthNameStyle = 0;
    int WeekdayNameStyle = 0;
    int TitleAlign = 0;
    int DateAlign = 0;
    int LunarAlign = 0;
    int CellVAlign = 0;
    int GridStyle = 0;
    int GridWidth = 0;
    COLORREF GridColor = 0;
    // Backgrounds of the three rows, owned by the settings object.
    std::unique_ptr<CFontstyle> TitleFill;
    std::unique_ptr<CFontstyle> WeekdayFill;
    std::unique_ptr<CFontstyle> DateFill;
    COLORREF SundayColor = 0;
    COLORREF SaturdayColor = 0;
    COLORREF HolidayColor = 0;
    COLORREF TitleColor = 0;
    COLORREF WeekdayColor = 0;
    COLORREF DateColor = 0;
    CString TitleFace;
    CString WeekdayFace;
    CString DateFace;
    int TitleSize = 0;
    int WeekdaySize = 0;
    int DateSize = 0;
    CString TitleSubFace;
    CString LunarFace;
    int TitleSubSize = 0;
    int LunarSize = 0;
    // Title, weekday, date, lunar.
    int Bold[4] = {};
    int Italic[4] = {};
    int LunarOwnLine = 0;
    int Horizontal = 0;
    // Put before and after the month name; "#" shows as a space.
    CString MonthPrefix;
    CString MonthSuffix;
};

// One flag per group of CalendarSettings: 1 tells the calendar block to take that group. The 33 words are
// consecutive, in this order, so that they can be raised or cleared as one block.
struct CalendarChangeFlags
{
    int TitleFill = 1;
    int WeekdayFill = 1;
    int DateFill = 1;
    int SundayColor = 1;
    int SaturdayColor = 1;
    int HolidayColor = 1;
    int TitleColor = 1;
    int WeekdayColor = 1;
    int DateColor = 1;
    int TitleFace = 1;
    int WeekdayFace = 1;
    int DateFace = 1;
    int TitleSize = 1;
    int WeekdaySize = 1;
    int DateSize = 1;
    int TitleSubFace = 1;
    int LunarFace = 1;
    int TitleSubSize = 1;
    int LunarSize = 1;
    int DayTexts = 1;
    int WeekdayNames = 1;
    int Title = 1;
    int Geometry = 1;
    int Spare = 1;
    int Grid = 1;
    int Bold[4] = {1, 1, 1, 1};
    int Italic[4] = {1, 1, 1, 1};

    static constexpr int Count = 33;
    // Every flag set to value.
    void SetAll(int value);
    // Flag i of the 33, in declaration order.
    int& operator[](int i);
};
