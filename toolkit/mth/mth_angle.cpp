/*
** mth_angle.cpp -- sine and cosine that snap at the axes, plane rotation,
** the angle of a plane vector, reduction into a periodic range, sorting.
*/
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "toolkit/mth/mth.h"

/*
** sin(pi) is 1.2e-16, not 0: snapping makes quarter turns exact, so
** rotated axis-parallel geometry stays axis-parallel.
*/
void mth_SinCos(double angle, double *sine, double *cosine) {
  double s = std::sin(angle), c = std::cos(angle);
  if (std::fabs(s) < MTH_ZERO_TOL) {
    s = 0.0;
    c = c < 0 ? -1.0 : 1.0;
  } else if (std::fabs(c) < MTH_ZERO_TOL) {
    c = 0.0;
    s = s < 0 ? -1.0 : 1.0;
  }
  *sine = s;
  *cosine = c;
}

void mth_Rotate2D(double angle, const double *p, double *out) {
  double s, c;
  mth_SinCos(angle, &s, &c);
  double x = p[0] * c - p[1] * s;
  double y = p[0] * s + p[1] * c;
  out[0] = x;
  out[1] = y;
}

double mth_Angle2D(double y, double x) {
  if (x == 0.0 && y == 0.0) return 0.0;
  double a = std::atan2(y, x);
  if (a == 0.0) return 0.0; /* also -0 */
  if (a < 0.0) {
    a += 2.0 * std::numbers::pi;
    /* atan2 of a tiny negative y gives -0 or -1e-300: adding 2 pi would
    ** round to 2 pi itself, outside [0, 2 pi). */
    if (a >= 2.0 * std::numbers::pi) a = 0.0;
  }
  return a;
}

MSG_ID mth_ReduceToRange(int flags, double start, double length, double *value) {
  if (!(length >= MTH_RANGE_MIN)) return msg_Issue(0, MTH_INVALID_RANGE, MSG_ERROR);
  double v = *value, end = start + length;
  if ((flags & MTH_F_LOWER_OPEN) && v > start && v <= end) return 0;
  if ((flags & MTH_F_UPPER_OPEN) && v >= start && v < end) return 0;
  double r = start + std::fmod(v - start, length);
  if (r < start) r += length;
  if (flags & MTH_F_LOWER_OPEN) {
    if (r == start) r = end;
  } else if (r >= end) {
    /* A value a hair below start wraps to start + length by rounding. */
    r = start;
  }
  *value = r;
  return 0;
}

void mth_SortDoubles(int order, int count, double *array) {
  if (count < 2) return;
  if (order == 1)
    std::sort(array, array + count);
  else
    std::sort(array, array + count, std::greater<double>());
}
