/*
** gdx__ProjectPntNurbCurve.cpp -- the foot of a point on a NURB curve by
** Newton steps on d(t) = C(t) - P, keeping the best point seen.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/projection/gdx_proj.h"
#include "toolkit/mth/mth.h"

int gdx__ProjectPntNurbCurve(int flags, const gdx_nurb_curve *c, const double P[3], double t0,
                             int max_steps, double dist_tol, double cos_tol, double *t_out,
                             double foot[3]) {
  (void)flags;
  const double lo = c->bounds[0], hi = c->bounds[1];
  const double tol2 = dist_tol * dist_tol;
  double t = t0, best_t = t0, best = HUGE_VAL;
  double best_pt[3] = {P[0], P[1], P[2]};
  int worse = 0, result = -1, steps = 0;
  auto into_range = [&](double x) {
    if (!(x == x)) return lo;
    if (x >= lo && x <= hi) return x;
    /* A closed curve goes round by whole periods, an open one stops. */
    if (c->closed) x = gdx__ReduceByPeriod(x, lo, hi, 0.0);
    return x < lo ? lo : x > hi ? hi : x;
  };
  t = into_range(t);
  while (steps < max_steps) {
    steps++;
    gdx_point D[3];
    if (gdx__NurbCurveDerivsKernel(0, c, t, 2, D)) {
      result = -3;
      break;
    }
    double d[3];
    mth_VecSub(3, D[0], P, d);
    const double dd = mth_VecDot(3, d, d);
    if (dd < best) {
      best = dd;
      best_t = t;
      mth_VecCopy(3, best_pt, D[0]);
      worse = 0;
    } else if (++worse >= 3) {
      result = -2;
      break;
    }
    if (dd <= tol2) {
      result = steps;
      break;
    }
    const double c1d = mth_VecDot(3, D[1], d), c1c1 = mth_VecDot(3, D[1], D[1]);
    const double den = mth_VecDot(3, D[2], d) + c1c1;
    if (c1c1 <= tol2 || std::fabs(den) <= ZERO_TOL) {
      result = -3;
      break;
    }
    if (c1d * c1d <= cos_tol * cos_tol * c1c1 * dd) {
      result = steps;
      break;
    }
    const double next = into_range(t - c1d / den);
    const double dt = next - t;
    t = next;
    if (dt * dt * c1c1 <= tol2) {
      /* The step is below the tolerance: take its point if it is better. */
      gdx_point E[1];
      if (!gdx__NurbCurveDerivsKernel(0, c, t, 0, E)) {
        const double e2 = mth_DistanceSq(3, E[0], P);
        if (e2 < best) {
          best = e2;
          best_t = t;
          mth_VecCopy(3, best_pt, E[0]);
        }
      }
      result = steps;
      break;
    }
  }
  *t_out = best_t;
  mth_VecCopy(3, foot, best_pt);
  return result;
}
