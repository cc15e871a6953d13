/*
** gdx__trim_parms.cpp -- a trim curve's own parameter and its base curve's:
** the mappings both ways and the reduction by whole periods on a closed
** base.
*/
#include <cmath>

#include "geometry/base/gdx_int.h"

/* fmod is exact, so the reduction costs the same for any x and never
** loops; the remainder is taken from the end the value lies beyond, which
** keeps the results of adding or subtracting the period one at a time. */
double gdx__ReduceByPeriod(double x, double lo, double hi, double tol) {
  double period = hi - lo;
  if (!(period > 0.0) || !std::isfinite(period)) return x;
  if (x < lo - tol) {
    double r = std::fmod(x - lo, period); /* (-period, 0] */
    if (r < -tol) r += period;
    return lo + r;
  }
  if (x > hi + tol) {
    double r = std::fmod(x - hi, period); /* [0, period) */
    if (r > tol) r -= period;
    return hi + r;
  }
  return x;
}

MSG_ID gdx__TrimToBaseParm(int, double s, int closed, int sense, double t0, const double range[2],
                           double *t) {
  double v = sense ? t0 + s : t0 - s;
  if (closed) v = gdx__ReduceByPeriod(v, range[0], range[1], PARM_SPACE_PNT_TOL);
  *t = v;
  return 0;
}

MSG_ID gdx__BaseToTrimParm(int, double t, int closed, int sense, double t0, const double range[2],
                           double *s) {
  double v = sense ? t - t0 : t0 - t;
  if (closed) v = gdx__ReduceByPeriod(v, 0.0, range[1] - range[0], PARM_SPACE_PNT_TOL);
  *s = v;
  return 0;
}
