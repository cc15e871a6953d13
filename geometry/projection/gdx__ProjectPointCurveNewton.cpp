/*
** gdx__ProjectPointCurveNewton.cpp -- Newton steps on the squared distance
** from a point to a curve, keeping the best point met; the seam of a
** closed curve is crossed by whole periods, the ends of an open one stop
** the step.
*/
#include <cfloat>
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/projection/gdx_proj.h"

// Looks for a zero of the derivative of the squared distance, one Newton step per pass, starting
// from t. Each pass evaluates the curve, updates the best point, tests for a stop and then moves
// t. The caller gets the best point met, which need not be the last one. A failed evaluation ends
// the loop, but a best point found before it is still written out.
MSG_ID gdx__ProjectPointCurveNewton(int flags, MDA_PTR curve, int closed, const double range[2],
                                    const double P[3], double t, int max_iters, double dist_tol,
                                    double angle_tol, double *out_t, double out_point[3],
                                    int *outcome) {
  const double lo = range[0], hi = range[1], L = hi - lo;
  /* The seam wrap divides by the period. */
  if (!(L > 0.0) || !std::isfinite(L)) closed = 0;
  if ((flags & GDX_PARM_NORMALISED) && L > 0.0) t = gdx__MapNormalised(t, lo, hi);

  double best = DBL_MAX, best_t = t, best_pt[3] = {0.0, 0.0, 0.0};
  bool have = false;
  const double tol2 = dist_tol * dist_tol, angle2 = angle_tol * angle_tol;
  // A positive result is the pass that converged; -1 means the passes ran out, -2 that the
  // distance kept growing, -3 that no usable step exists.
  int miss = 0, result = -1;
  MSG_ID st = 0;

  if (max_iters < 1) {
    gdx_point D[1];
    st = gdx_EvalCurveDerivs(0, curve, t, 0, D);
    if (!st) {
      for (int c = 0; c < 3; c++) best_pt[c] = D[0][c];
      have = true;
    }
  }
  for (int k = 1; k <= max_iters; k++) {
    gdx_point D[3];
    if ((st = gdx_EvalCurveDerivs(0, curve, t, 2, D))) break;
    double r[3];
    for (int c = 0; c < 3; c++) r[c] = D[0][c] - P[c];
    const double a = D[1][0] * D[1][0] + D[1][1] * D[1][1] + D[1][2] * D[1][2];
    const double d2 = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
    const double g = D[1][0] * r[0] + D[1][1] * r[1] + D[1][2] * r[2];
    const double h = D[2][0] * r[0] + D[2][1] * r[1] + D[2][2] * r[2];
    if (d2 <= best) {
      miss = 0;
      best = d2;
      best_t = t;
      for (int c = 0; c < 3; c++) best_pt[c] = D[0][c];
      have = true;
      if (d2 <= tol2) {
        result = k;
        break;
      }
    } else if (miss > 1) {
      result = -2;
      break;
    } else {
      miss++;
    }
    if (a <= tol2 || std::fabs(h + a) <= ZERO_TOL) {
      result = -3;
      break;
    }
    // With f as half the squared distance, g is f' and h + a is f''.
    double tn = t - g / (h + a);
    if (tn < lo) {
      // Enough whole periods are added to re-enter the range: on [0, 1], -0.3 becomes 0.7 and
      // -1.25 becomes 0.75.
      tn = closed ? tn + std::ceil((lo - tn) / L) * L : lo;
      if (tn > hi) tn = hi; /* rounding of a huge step */
    } else if (tn > hi) {
      tn = closed ? tn - std::ceil((tn - hi) / L) * L : hi;
      if (tn < lo) tn = lo;
    }
    if (!std::isfinite(tn)) {
      result = -3;
      break;
    }
    // Converged when the step, scaled by the tangent length, is within dist_tol, or when the
    // tangent is nearly square to the line to P. A step stopped at an open end where t already
    // stands has length zero and ends here too.
    if ((tn - t) * (tn - t) * a <= tol2 || (d2 > 0.0 && g * g / (a * d2) <= angle2)) {
      result = k;
      break;
    }
    t = tn;
  }
  if (have) {
    *out_t = (flags & GDX_PARM_NORMALISED) && L > 0.0 ? gdx__NormaliseSnap(best_t, lo, hi)
             : (flags & GDX_PARM_NORMALISED)          ? 0.0
                                                      : best_t;
    for (int c = 0; c < 3; c++) out_point[c] = best_pt[c];
  }
  *outcome = result;
  return st;
}
