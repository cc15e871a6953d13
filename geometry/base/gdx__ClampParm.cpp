/*
** gdx__ClampParm.cpp -- the parameter check every evaluator runs first:
** a value within PARM_SPACE_PNT_TOL beyond an end is moved onto it, one
** further out is PARMOUTOFRANGE.
*/
#include <cmath>

#include "geometry/base/gdx_int.h"

MSG_ID gdx__ClampParm(int flags, double *t, double start, double end) {
  if (flags & GDX_PARM_NORMALISED) {
    start = 0.0;
    end = 1.0;
  }
  const double tol = PARM_SPACE_PNT_TOL;
  double v = *t;
  /* NaN passes every comparison below: refused first, with the range. */
  if (!std::isfinite(v) || std::isnan(start) || std::isnan(end))
    return gdx__Error(GDX_PARMOUTOFRANGE);
  if (v < start) {
    if (v < start - tol) return gdx__Error(GDX_PARMOUTOFRANGE);
    v = start;
  } else if (v > end) {
    if (v > end + tol) return gdx__Error(GDX_PARMOUTOFRANGE);
    v = end;
  } else if (flags & GDX_PARM_SNAP_ENDS) {
    if (v - start < tol)
      v = start;
    else if (end - v < tol)
      v = end;
  }
  *t = v;
  return 0;
}
