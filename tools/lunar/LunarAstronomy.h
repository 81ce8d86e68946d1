#pragma once
// Astronomical instants behind the Chinese calendar: true new moons and the moments when the sun's
// apparent geocentric longitude reaches a multiple of 15 degrees (the 24 solar terms).
// Positions come from libnova's VSOP87 (earth) and ELP 2000-82 (moon) series, which are referred to
// the ecliptic and equinox of J2000; both are carried to the ecliptic of date here. Times are
// Julian Ephemeris Days (TT) unless a name says otherwise.

namespace LunarAstronomy
{

// TT - UT in seconds for a decimal year (the Espenak-Meeus polynomials, 1860-2150).
double DeltaTSeconds(double decimalYear);
double DecimalYearOf(double jd);

// Apparent geocentric longitude of the sun in degrees [0, 360): geometric position of date, plus
// nutation in longitude, minus annual aberration.
double SunApparentLongitude(double jde);
// Geometric geocentric longitude of the moon referred to the mean ecliptic and equinox of date,
// plus nutation in longitude, in degrees [0, 360).
double MoonApparentLongitude(double jde);

// The true new moon nearest to jdeGuess (within about a week of it).
double NewMoonNear(double jdeGuess);
// The mean new moon of lunation k (k = 0 is the new moon of 6 January 2000); a starting guess.
double MeanNewMoon(double k);
// The instant, nearest to jdeGuess (within about a week), when the sun's apparent longitude is
// longitudeDeg.
double SunLongitudeTime(double longitudeDeg, double jdeGuess);

// Julian Day Number of the civil date, at UTC+8, on which the instant jde falls.
long LocalDayNumber(double jde);
// Minutes from the instant jde (at UTC+8) to the nearest midnight, signed: negative before midnight.
double MinutesToMidnight(double jde);

// Proleptic Gregorian conversion of Julian Day Numbers.
long DayNumberFromDate(int year, int month, int day);
void DateFromDayNumber(long dayNumber, int& year, int& month, int& day);

} // namespace LunarAstronomy
