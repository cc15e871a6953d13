/*
** gdx__RefineOffsetIsoSamples.cpp -- the sample parameters, knots and
** control-point count of one direction of an offset surface fit, refined
** along one iso-line until the least-squares curve through the offset
** points keeps the offset distance from the surface within a step.
**
** The refinement itself is gdx__RefineFitSamples: here the points to fit
** are the offset points of the iso-line, and a point of the fitted curve
** passes when its projection back onto the surface lies |d| from it
** within the step.
*/
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/projection/gdx_proj.h"
#include "toolkit/mth/mth.h"

namespace {

struct IsoLine {
  const gdx_nurb_surf *s;
  bool along_v;
  double fixed, d, step;
};

/* The offset points of the iso-line at the parameters T. */
MSG_ID gdx__IsoOffsetPnts(void *ctx, int n, const double *T, double *pts) {
  const IsoLine &L = *(const IsoLine *)ctx;
  try {
    std::vector<double> N(3 * (size_t)n);
    MSG_ID st = L.along_v ? gdx__NurbSurfGridPntsNormals(0, L.s, &L.fixed, 1, T, n, pts, N.data())
                          : gdx__NurbSurfGridPntsNormals(0, L.s, T, n, &L.fixed, 1, pts, N.data());
    if (st) return st;
    for (size_t i = 0; i < N.size(); i++) pts[i] += L.d * N[i];
    return 0;
  } catch (...) {
    return gdx__NoMemory();
  }
}

/* The fitted point C at t keeps |d| from the surface within the step. */
MSG_ID gdx__IsoOffsetCheck(void *ctx, const double C[3], double t, int *ok) {
  const IsoLine &L = *(const IsoLine *)ctx;
  double u, v, foot[3];
  const int r = gdx__ProjectPntNurbSurf(0, L.s, C, L.along_v ? L.fixed : t, L.along_v ? t : L.fixed, 10,
                                        PNT_PROJ_TOL, ANGLE_TOL, &u, &v, foot);
  *ok = r >= 1 && std::fabs(std::fabs(L.d) - mth_Distance(3, C, foot)) <= L.step;
  return 0;
}

}  // namespace

MSG_ID gdx__RefineOffsetIsoSamples(int flags, const gdx_nurb_surf *s, double fixed_parm, double d,
                                   double **parms, int *nparms, double **knots, int degree, int *ncp,
                                   double step_tol, int max_iters) {
  MSG_ID st = gdx__CheckNurbSurfEntry(s);
  if (st) return st;
  if (!(step_tol > 0.0) || !std::isfinite(step_tol) || !std::isfinite(d) || !std::isfinite(fixed_parm))
    return gdx__Error(GDX_BADDATA);
  IsoLine L{s, (flags & GDX__ALONG_V) != 0, fixed_parm, d, step_tol};
  const int ps = L.along_v ? s->v_degree : s->u_degree;
  const int k = std::max(ps, degree);
  gdx__refine_job job{gdx__IsoOffsetPnts, gdx__IsoOffsetCheck, &L, {0.0, 0.0}, std::min(k + 1 + (k % 2), 7),
                      gdx__RecordModel(s)};
  const double *bounds = L.along_v ? s->v_bounds : s->u_bounds;
  job.bounds[0] = bounds[0];
  job.bounds[1] = bounds[1];
  return gdx__RefineFitSamples(&job, parms, nparms, knots, degree, ncp, max_iters, nullptr);
}
