/*
 * Converts between local calendar fields and time_t through the C library, using the process time
 * zone.
 */
#include "CTime.h"

CTime::CTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative value lets mktime determine daylight saving.
    t.tm_isdst = -1;
    m_time = std::mktime(&t);
}

std::tm CTime::Local() const
{
    std::tm t{};
    localtime_r(&m_time, &t);
    return t;
}

CString CTime::Format(const char* format) const
{
    const std::tm t = Local();
    char buffer[256];
    // Returns 0 when the result does not fit, giving an empty string.
    const size_t n = std::strftime(buffer, sizeof buffer, format, &t);
    return CString(buffer, static_cast<int>(n));
}
