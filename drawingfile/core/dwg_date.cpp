/*
** dwg_date.cpp -- date pairs (Julian day or whole days, and milliseconds)
** and their calendar and clock forms.
*/
#include "drawingfile/core/dwg_int.h"

// Converts between dwg_DatePair and calendar, clock or elapsed fields; both calendar directions
// count years from March, so a leap day falls at the end. Calendar and elapsed pairs share the
// clock helpers, but one holds a Julian day and the other a plain day count, and the caller must
// know which it has. A pair of two zeros is handled apart in both directions.
int32_t dwg_DateToJulian(int16_t day, int16_t month, int16_t year)
{
  int32_t m, y;
  if (month > 2) {
    m = month - 3;
    y = year;
  } else {
    m = month + 9;
    y = year - 1;
  }
  int32_t c = y / 100;
  int32_t ya = y - 100 * c;
  return (146097 * c) / 4 + (1461 * ya) / 4 + (153 * m + 2) / 5 + day + 1721119;
}

void dwg_JulianToDate(int32_t julian, int16_t *day, int16_t *month, int16_t *year)
{
  // Works in quarter days, peeling off 400-year cycles of 146097 days, then 4-year cycles of 1461.
  // Day 2451545 gives century 19, year 99, March-based month 10 and day 1, which the last branch
  // turns into 1 January 2000.
  int64_t j = 4 * ((int64_t)julian - 1721119) - 1;
  int64_t y = j / 146097;
  j -= 146097 * y;
  int64_t d = j / 4;
  j = (4 * d + 3) / 1461;
  d = 4 * d + 3 - 1461 * j;
  d = (d + 4) / 4;
  int64_t m = (5 * d - 3) / 153;
  d = 5 * d - 3 - 153 * m;
  *day = (int16_t)((d + 5) / 5);
  int64_t yr = 100 * y + j;
  if (m < 10) {
    *month = (int16_t)(m + 3);
  } else {
    *month = (int16_t)(m - 9);
    yr++;
  }
  *year = (int16_t)yr;
}

void dwg_MillisecondsToTime(int32_t ms, int16_t *hour, int16_t *minute, int16_t *second)
{
  // Rounds to the nearest second: 1400 ms gives 1, 1600 ms gives 2.
  int32_t s = (int32_t)(ms * 0.001 + 0.5);
  *hour = (int16_t)(s / 3600);
  s %= 3600;
  *minute = (int16_t)(s / 60);
  *second = (int16_t)(s % 60);
}

void dwg_DatePairToCalendar(const dwg_DatePair *pair, int16_t *day, int16_t *month,
                            int16_t *year, int16_t *hour, int16_t *minute, int16_t *second)
{
  // Both fields must be zero to get this fixed date; converting it back gives its Julian day, not
  // a zero pair.
  if (pair->day == 0 && pair->ms == 0) {
    *day = 1;
    *month = 1;
    *year = 1990;
    *hour = *minute = *second = 0;
    return;
  }
  dwg_JulianToDate(pair->day, day, month, year);
  dwg_MillisecondsToTime(pair->ms, hour, minute, second);
}

void dwg_DatePairToElapsed(const dwg_DatePair *pair, int16_t *days, int16_t *hour,
                           int16_t *minute, int16_t *second)
{
  if (pair->day == 0 && pair->ms == 0) {
    *days = *hour = *minute = *second = 0;
    return;
  }
  *days = (int16_t)pair->day;
  dwg_MillisecondsToTime(pair->ms, hour, minute, second);
}

/* Milliseconds of a clock time; out-of-range fields wrap in 32 bits. */
static int32_t dwg__ClockMs(int16_t hour, int16_t minute, int16_t second)
{
  // The 64-bit sum keeps large hours from overflowing before the cast; 12:30:15 gives 45015000.
  return (int32_t)((((int64_t)hour * 60 + minute) * 60 + second) * 1000);
}

void dwg_CalendarToDatePair(int16_t day, int16_t month, int16_t year, int16_t hour,
                            int16_t minute, int16_t second, dwg_DatePair *pair)
{
  if (!day && !month && !year && !hour && !minute && !second) {
    *pair = dwg_DatePair{0, 0};
    return;
  }
  pair->day = dwg_DateToJulian(day, month, year);
  pair->ms = dwg__ClockMs(hour, minute, second);
}

void dwg_ElapsedToDatePair(int16_t days, int16_t hour, int16_t minute, int16_t second,
                           dwg_DatePair *pair)
{
  if (!days && !hour && !minute && !second) {
    *pair = dwg_DatePair{0, 0};
    return;
  }
  pair->day = days;
  pair->ms = dwg__ClockMs(hour, minute, second);
}
