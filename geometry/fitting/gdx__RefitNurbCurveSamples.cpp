/*
** gdx__RefitNurbCurveSamples.cpp -- the sample parameters, knots and
** control-point count of a least-squares refit of a NURB curve, refined
** until the fitted curve stays within a tolerance of the source.
**
** The points fitted are the source's own points at the sample parameters;
** a point of the fitted curve passes when some point of the source lies
** within the tolerance of it (its projection onto the source, from the
** same parameter).  The refinement is gdx__RefineFitSamples.
*/
#include <algorithm>
#include <cmath>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/projection/gdx_proj.h"
#include "toolkit/mth/mth.h"

namespace {

struct Refit {
  const gdx_nurb_curve *c;
  double tol;
};

MSG_ID gdx__RefitPnts(void *ctx, int n, const double *T, double *pts) {
  const Refit &R = *(const Refit *)ctx;
  for (int i = 0; i < n; i++) {
    gdx_point D[1];
    MSG_ID st = gdx__NurbCurveDerivsKernel(0, R.c, T[i], 0, D);
    if (st) return st;
    for (int k = 0; k < 3; k++) pts[3 * (size_t)i + k] = D[0][k];
  }
  return 0;
}

MSG_ID gdx__RefitCheck(void *ctx, const double C[3], double t, int *ok) {
  const Refit &R = *(const Refit *)ctx;
  double s, foot[3];
  const int r = gdx__ProjectPntNurbCurve(0, R.c, C, t, 8, PNT_PROJ_TOL, ANGLE_TOL, &s, foot);
  (void)r; /* the best point found decides, whatever ended the search */
  *ok = mth_DistanceSq(3, C, foot) <= R.tol * R.tol;
  return 0;
}

}  // namespace

MSG_ID gdx__RefitNurbCurveSamples(int flags, int model, const gdx_nurb_curve *c, double **parms,
                                  int *nparms, double **knots, int degree, int *ncp, double tol,
                                  int max_iters, gdx_nurb_curve **out) {
  (void)flags;
  if (out) *out = nullptr;
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  if (!(tol > 0.0) || !std::isfinite(tol) || !parms || !*parms || !nparms || !knots || !*knots || !ncp ||
      degree < 1 || degree > GDX__MAX_DEGREE || *ncp < degree + 1 || *ncp > GDX__FIT_MAX_CTRL)
    return gdx__Error(GDX_BADDATA);
  gdx__ModelTolGuard guard(tol);
  Refit R{c, tol};
  const int k = std::max((int)c->degree, degree);
  gdx__refine_job job{gdx__RefitPnts, gdx__RefitCheck, &R, {0.0, 0.0}, std::min(k + 1 + (k % 2), 7), model};
  const double a = (*knots)[degree], b = (*knots)[*ncp];
  job.bounds[0] = a;
  job.bounds[1] = b;
  if (degree >= 6 && *nparms < 4 * *ncp) {
    /* A high degree from few samples: 2 ncp of them, evenly spread. */
    const int n2 = 2 * *ncp;
    double *T = (double *)gdx__Realloc(*parms, sizeof(double) * (size_t)n2);
    if (!T) return gdx__NoMemory();
    for (int i = 0; i < n2; i++) T[i] = i + 1 == n2 ? b : a + (b - a) * i / (n2 - 1);
    *parms = T;
    *nparms = n2;
  }
  return gdx__RefineFitSamples(&job, parms, nparms, knots, degree, ncp, max_iters, out);
}
