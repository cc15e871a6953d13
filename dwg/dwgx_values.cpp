/*
** dwgx_values.cpp -- value conversions of the DWG exchange: angles between
** the database's degrees and the library's radians, and texts between the
** database's fields and the library's.
*/
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dwg/dwgx_int.h"

double dwgx__Radians(double degrees)
{
  if (!std::isfinite(degrees)) return 0.0;
  /* Reduced in degrees first, where the reduction is exact; halves and
  ** quarters of a turn then give pi's exact multiples. */
  double d = std::fmod(degrees, 360.0);
  if (d < 0.0) d += 360.0;
  if (d >= 360.0) d = 0.0;
  double r = d / 180.0 * M_PI;
  return r < 2.0 * M_PI ? r : 0.0;
}

double dwgx__ArcEnd(double start_degrees, double end_degrees)
{
  double s = dwgx__Radians(start_degrees), e = dwgx__Radians(end_degrees);
  if (e == s && end_degrees != start_degrees) e = s + 2.0 * M_PI;
  return e;
}

/* The text (at most width bytes) into a field of size bytes, cut to
** size - 1: 1 when it was cut. */
static int dwgx__CutText(char *field, size_t size, const char *text, size_t width)
{
  size_t n = text ? strnlen(text, width) : 0;
  int cut = n >= size;
  if (cut) n = size - 1;
  if (n) memcpy(field, text, n);
  field[n] = '\0';
  return cut;
}

void dwgx__CopyTextN(char *field, size_t size, const char *text, size_t width, const char *what)
{
  if (size == 0) return;
  if (dwgx__CutText(field, size, text, width))
    dwgx__Post(MSG_WARNING, DWGW_TEXT_CUT, what, text, (int)(size - 1));
}

void dwgx__CopyText(char *field, size_t size, const char *text, const char *what)
{
  dwgx__CopyTextN(field, size, text, (size_t)-1, what);
}

double dwgx__Degrees(double radians)
{
  if (!std::isfinite(radians)) return 0.0;
  /* The save's d / 180 * pi undone step for step: pi's halves and
  ** quarters give their whole degrees back. */
  return radians / M_PI * 180.0;
}
