#pragma once
// Calendar blocks built from the calendar parameters of the settings object, and what the tests read of
// their items.

#include "Calendar/calendar/CCalendarImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/GeometryHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

// The parameters as the reset button leaves them, for the given month, and no view.
class CalendarBlockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        theEnvParam.SetCalendarDefaults();
        P().Month = 1;
        P().Year = 2012;
        P().ShowLunar = 0;
        theEnvParam.CurrentView = nullptr;
        theEnvParam.SetStyleChangeFlags(0);
    }
    void TearDown() override { theEnvParam.CurrentView = nullptr; }

    static CalendarSettings& P() { return theEnvParam.CalendarParams; }
    static CalendarChangeFlags& F() { return theEnvParam.CalendarChanges; }

    static std::unique_ptr<CCalendarImage> Build(int year, int month, int layout = 1, int lunar = 0)
    {
        P().Year = year;
        P().Month = month;
        P().WeekLayout = layout;
        P().ShowLunar = lunar;
        auto block = std::make_unique<CCalendarImage>();
        block->BuildContent(TRUE);
        return block;
    }
};

// A calendar block of January 2012 over the frame, built from the default calendar settings without
// lunar texts (the settings are left so).
inline std::unique_ptr<CCalendarImage> January2012Block(RectF frame)
{
    theEnvParam.SetCalendarDefaults();
    theEnvParam.CalendarParams.Year = 2012;
    theEnvParam.CalendarParams.Month = 1;
    theEnvParam.CalendarParams.ShowLunar = 0;
    auto block = std::make_unique<CCalendarImage>();
    block->BuildContent(TRUE);
    block->Frame = frame;
    block->CropRect = frame;
    block->CropBase = frame;
    return block;
}

// Weekday of the 1st (0 Sunday), from the standard library's calendar rather than the block's formula.
inline int WeekdayOfFirst(int year, int month)
{
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                              day{1}};
    return static_cast<int>(weekday{sys_days{date}}.c_encoding());
}

inline int DaysOf(int year, int month)
{
    using namespace std::chrono;
    const year_month_day_last last{std::chrono::year{year},
                                   month_day_last{std::chrono::month{static_cast<unsigned>(month)}}};
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

inline const CFontstyle* StyleOf(CArtfont* item, int line = 0, int column = 0)
{
    return item->GetCharStyle(line, column);
}

inline int LineCount(const CArtfont* item)
{
    CStringArray lines;
    SplitTextLines(item->Text, 0, lines);
    return lines.GetSize();
}
