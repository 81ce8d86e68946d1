#pragma once
// Local time as the class library's CTime offers it: the current time and strftime formatting.

#include "CString.h"

#include <ctime>

class CTime
{
public:
    CTime() = default;
    explicit CTime(std::time_t t) : m_time(t) {}
    // Local date and time; out-of-range fields are normalised as mktime does.
    CTime(int year, int month, int day, int hour, int minute, int second);

    static CTime GetCurrentTime() { return CTime(std::time(nullptr)); }
    std::time_t GetTime() const { return m_time; }
    int GetYear() const { return Local().tm_year + 1900; }
    int GetMonth() const { return Local().tm_mon + 1; }
    int GetDay() const { return Local().tm_mday; }
    int GetHour() const { return Local().tm_hour; }
    int GetMinute() const { return Local().tm_min; }
    int GetSecond() const { return Local().tm_sec; }
    // 1 Sunday .. 7 Saturday.
    int GetDayOfWeek() const { return Local().tm_wday + 1; }
    // strftime formatting in local time, for example "%y%m%d%H%M%S".
    CString Format(const char* format) const;

private:
    std::tm Local() const;
    std::time_t m_time = 0;
};
