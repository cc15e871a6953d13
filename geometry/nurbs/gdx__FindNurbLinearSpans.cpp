/*
** gdx__FindNurbLinearSpans.cpp -- the parameter ranges over which a NURB
** curve is straight.
**
** A knot span is straight when its p + 1 control points (in space,
** divided by the weight) lie on a line running one way: points within
** MODEL_SPACE_PNT_TOL of the last one kept are passed over, and every
** turn between the rest must be within ANGLE_TOL.  Straight spans that
** touch are merged while the control points of the merged stretch are
** still straight.
*/
#include <cstring>

#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

/* Points first .. last of pts straight, with work room for them. */
static bool gdx__StretchStraight(const double *pts, int first, int last, double *work) {
  const double tol2 = MODEL_SPACE_PNT_TOL * MODEL_SPACE_PNT_TOL;
  int kept = 0;
  for (int i = first; i <= last; i++) {
    const double *q = pts + 3 * (size_t)i;
    if (kept && mth_DistanceSq(3, work + 3 * (size_t)(kept - 1), q) <= tol2) continue;
    std::memcpy(work + 3 * (size_t)kept++, q, 3 * sizeof(double));
  }
  return mth_PolylineIsStraight(work, kept, 3, ANGLE_TOL) != 0;
}

MSG_ID gdx__FindNurbLinearSpans(int flags, const gdx_nurb_curve *c, double **ranges, int *count) {
  (void)flags;
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  const int p = c->degree, n = c->num_of_ctrl_pts;
  const double *U = c->knots;
  gdx__Scratch<double> pts, work;
  gdx__Scratch<int> lo, hi;
  if ((st = pts.Alloc(3 * (size_t)n)) || (st = work.Alloc(3 * (size_t)n)) ||
      (st = lo.Alloc((size_t)n)) || (st = hi.Alloc((size_t)n)))
    return st;
  for (int i = 0; i < n; i++) gdx__NurbCtrlPnt3D(c, i, &pts[3 * (size_t)i]);

  /* Straight spans as knot indices [lo, hi], merged as they come. */
  int found = 0;
  for (int i = p; i < n; i++) {
    if (!(U[i] < U[i + 1]) || !gdx__StretchStraight(pts.p, i - p, i, work.p)) continue;
    if (found && U[hi[found - 1]] == U[i] && gdx__StretchStraight(pts.p, lo[found - 1] - p, i, work.p)) {
      hi[found - 1] = i + 1;
      continue;
    }
    lo[found] = i;
    hi[found] = i + 1;
    found++;
  }
  double *out = nullptr;
  if (found) {
    out = (double *)gdx__Malloc(2 * sizeof(double) * (size_t)found);
    if (!out) return gdx__NoMemory();
    for (int k = 0; k < found; k++) {
      out[2 * k] = U[lo[k]];
      out[2 * k + 1] = U[hi[k]];
    }
  }
  *ranges = out;
  *count = found;
  return 0;
}
