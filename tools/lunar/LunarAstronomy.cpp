/*
 * Turns libnova's earth and moon series into apparent longitudes, searches them for new moons and
 * solar terms, and maps the instants found to civil days. Sun and moon share one path: J2000
 * coordinates, precession to the date, then nutation. NewMoonNear and SunLongitudeTime step
 * towards the moment when such a longitude meets its target, so they need a starting guess, such
 * as MeanNewMoon gives. LocalJulianDate takes off Delta T and adds the zone offset, and the day
 * number and the minutes to midnight are read from its result. No state is kept between calls.
 */
#include "tools/lunar/LunarAstronomy.h"

#include <libnova/earth.h>
#include <libnova/lunar.h>
#include <libnova/nutation.h>

#include <cmath>

namespace LunarAstronomy
{
namespace
{
constexpr double J2000 = 2451545.0;
constexpr double DegToRad = M_PI / 180.0;
constexpr double ArcsecToRad = DegToRad / 3600.0;
// UTC+8, the civil time of the Chinese calendar.
constexpr double LocalOffsetDays = 8.0 / 24.0;
// The calendars of 1912 to 1928 were reckoned in the mean time of the Beijing meridian (116 deg 25'
// east, UTC+7:45:40); the published days of those years follow it.
constexpr double BeijingMeridianOffsetDays = (7.0 + 45.0 / 60.0 + 40.0 / 3600.0) / 24.0;
// Julian days begin at noon, so a midnight ends in .5. The first bound is inclusive and the second
// exclusive.
constexpr double BeijingMeridianFrom = 2419402.5;  // 1912-01-01 0h
constexpr double BeijingMeridianUntil = 2425612.5; // 1929-01-01 0h

double NormalizeDegrees(double degrees)
{
    // fmod keeps the sign of its first argument: -30 stays -30 and becomes 330 on the next line.
    double r = std::fmod(degrees, 360.0);
    return r < 0 ? r + 360.0 : r;
}

// Signed difference a - b folded into (-180, 180].
double AngleDifference(double a, double b)
{
    // The fold keeps differences small across 0 degrees: 10 - 350 gives 20, and 350 - 10 gives
    // 340, then -20.
    double d = NormalizeDegrees(a - b);
    return d > 180.0 ? d - 360.0 : d;
}

// Ecliptic coordinates referred to J2000 carried to the ecliptic and equinox of date (rigorous
// ecliptic precession with the IAU 1976 constants).
void PrecessFromJ2000(double jde, double& longitudeDeg, double& latitudeDeg)
{
    // Julian centuries from J2000, negative for earlier dates.
    const double t = (jde - J2000) / 36525.0;
    const double eta = (47.0029 * t - 0.03302 * t * t + 0.000060 * t * t * t) * ArcsecToRad;
    const double pi = 174.876384 * DegToRad - (869.8089 * t - 0.03536 * t * t) * ArcsecToRad;
    const double p = (5029.0966 * t + 1.11113 * t * t - 0.000006 * t * t * t) * ArcsecToRad;
    const double l0 = longitudeDeg * DegToRad;
    const double b0 = latitudeDeg * DegToRad;
    const double a = std::cos(eta) * std::cos(b0) * std::sin(pi - l0) - std::sin(eta) * std::sin(b0);
    const double b = std::cos(b0) * std::cos(pi - l0);
    const double c = std::cos(eta) * std::sin(b0) + std::sin(eta) * std::cos(b0) * std::sin(pi - l0);
    // atan2 takes both terms to keep the quadrant, which a plain quotient would lose.
    longitudeDeg = NormalizeDegrees((p + pi - std::atan2(a, b)) / DegToRad);
    latitudeDeg = std::asin(c) / DegToRad;
}

double NutationInLongitudeDeg(double jde)
{
    ln_nutation nutation{};
    ln_get_nutation(jde, &nutation);
    return nutation.longitude;
}
} // namespace

double DecimalYearOf(double jd)
{
    return 2000.0 + (jd - J2000) / 365.2425;
}

// The upper bound of each range is exclusive, so 1900 itself uses the second polynomial.
// Neighbouring pieces should stay close where they meet, or instants would jump there: at 2050 the
// last two both give about 93.0 seconds.
double DeltaTSeconds(double y)
{
    if (y < 1900)
    {
        const double t = y - 1860;
        return 7.62 + 0.5737 * t - 0.251754 * t * t + 0.01680668 * t * t * t - 0.0004473624 * std::pow(t, 4) +
               std::pow(t, 5) / 233174;
    }
    if (y < 1920)
    {
        const double t = y - 1900;
        return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t - 0.000197 * std::pow(t, 4);
    }
    if (y < 1941)
    {
        const double t = y - 1920;
        return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
    }
    if (y < 1961)
    {
        const double t = y - 1950;
        return 29.07 + 0.407 * t - t * t / 233 + t * t * t / 2547;
    }
    if (y < 1986)
    {
        const double t = y - 1975;
        return 45.45 + 1.067 * t - t * t / 260 - t * t * t / 718;
    }
    if (y < 2005)
    {
        const double t = y - 2000;
        return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t + 0.000651814 * std::pow(t, 4) +
               0.00002373599 * std::pow(t, 5);
    }
    if (y < 2050)
    {
        const double t = y - 2000;
        return 62.92 + 0.32217 * t + 0.005589 * t * t;
    }
    const double u = (y - 1820) / 100;
    return -20 + 32 * u * u - 0.5628 * (2150 - y);
}

double SunApparentLongitude(double jde)
{
    ln_helio_posn earth{};
    ln_get_earth_helio_coords(jde, &earth);
    // Seen from the earth, the sun stands opposite to the earth's heliocentric position, so the
    // longitude turns by half a circle and the latitude changes sign.
    double longitude = earth.L + 180.0;
    double latitude = -earth.B;
    PrecessFromJ2000(jde, longitude, latitude);
    // Annual aberration: 20.4898" at one astronomical unit.
    return NormalizeDegrees(longitude + NutationInLongitudeDeg(jde) - 20.4898 / 3600.0 / earth.R);
}

double MoonApparentLongitude(double jde)
{
    ln_lnlat_posn moon{};
    // The last argument is the truncation level of the series; 0 keeps its full accuracy.
    ln_get_lunar_ecl_coords(jde, &moon, 0);
    double longitude = moon.lng;
    double latitude = moon.lat;
    PrecessFromJ2000(jde, longitude, latitude);
    return NormalizeDegrees(longitude + NutationInLongitudeDeg(jde));
}

double MeanNewMoon(double k)
{
    // About 1236.85 lunations make a Julian century, so t is in centuries from 2000 and is
    // negative for negative k.
    const double t = k / 1236.85;
    return 2451550.09766 + 29.530588861 * k + 0.00015437 * t * t - 0.000000150 * t * t * t +
           0.00000000073 * t * t * t * t;
}

double NewMoonNear(double jde)
{
    // Newton steps on the elongation; the moon gains about 12.19 degrees a day on the sun.
    for (int i = 0; i < 30; ++i)
    {
        // The elongation is zero at new moon, and its sign leads to the nearest one: 350 degrees
        // folds to -10, which moves the time forward by about 0.82 days.
        const double elongation = AngleDifference(MoonApparentLongitude(jde), SunApparentLongitude(jde));
        const double step = elongation / 12.1907;
        jde -= step;
        // 1e-7 of a day is under a hundredth of a second. If 30 rounds do not get there, the last
        // estimate is returned without a sign of it.
        if (std::fabs(step) < 1e-7)
            break;
    }
    return jde;
}

double SunLongitudeTime(double longitudeDeg, double jde)
{
    for (int i = 0; i < 30; ++i)
    {
        // Folding matters most for the target 0: with the sun at 359 the difference is -1, a step
        // of about one day forward, not a year back.
        const double difference = AngleDifference(SunApparentLongitude(jde), longitudeDeg);
        const double step = difference / 0.98565;
        jde -= step;
        if (std::fabs(step) < 1e-7)
            break;
    }
    return jde;
}

namespace
{
double LocalJulianDate(double jde)
{
    const double ut = jde - DeltaTSeconds(DecimalYearOf(jde)) / 86400.0;
    if (ut >= BeijingMeridianFrom && ut < BeijingMeridianUntil)
        return ut + BeijingMeridianOffsetDays;
    return ut + LocalOffsetDays;
}
} // namespace

long LocalDayNumber(double jde)
{
    // The added half moves the change of day from noon to midnight: a local 2451545.6 is already
    // past midnight and gives 2451546.
    return static_cast<long>(std::floor(LocalJulianDate(jde) + 0.5));
}

double MinutesToMidnight(double jde)
{
    const double dayFraction = LocalJulianDate(jde) + 0.5;
    const double sinceMidnight = (dayFraction - std::floor(dayFraction)) * 1440.0;
    // The later half of the day counts back from the coming midnight: 1430 minutes become -10.
    return sinceMidnight > 720.0 ? sinceMidnight - 1440.0 : sinceMidnight;
}

long DayNumberFromDate(int year, int month, int day)
{
    // January and February count as months 10 and 11 of the year before, which puts the leap day
    // at the end of the year. For 1 January 2000, a is 1, y 6799 and m 10, and the result is
    // 2451545.
    const int a = (14 - month) / 12;
    const long y = year + 4800L - a;
    const long m = month + 12L * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

void DateFromDayNumber(long dayNumber, int& year, int& month, int& day)
{
    // Undoes DayNumberFromDate by peeling off centuries, years and then months counted from March.
    // The integer divisions must keep their order: 146097 * b / 4 is not b * (146097 / 4).
    const long a = dayNumber + 32044;
    const long b = (4 * a + 3) / 146097;
    const long c = a - 146097 * b / 4;
    const long d = (4 * c + 3) / 1461;
    const long e = c - 1461 * d / 4;
    const long m = (5 * e + 2) / 153;
    day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
    // Months 10 and 11 wrap to January and February, and the same m / 10 carries one into the year
    // below.
    month = static_cast<int>(m + 3 - 12 * (m / 10));
    year = static_cast<int>(100 * b + d - 4800 + m / 10);
}

} // namespace LunarAstronomy
