/*
** gdx__SampleParmCurveOnSurf.cpp -- a curve drawn in a surface's
** parameter space (x = u, y = v in the surface's units) turned into
** workspace points with their normalised (u, v): the point of the curve
** on the surface, the parameter step that moves a surface point by a
** model-space distance, the chord test and subdivision of such a curve,
** and the sampler through a list of curve parameters.
*/
#include <cfloat>
#include <cmath>

#include "geometry/approx/gdx_approx.h"
#include "geometry/cbs/gdx_loop.h"
#include "toolkit/mth/mth.h"

namespace {

const double kUnitEps = 2.220446049250313e-16;

/* The curve's (u, v) at t (flags bit 0: t normalised), clamped into the
** range. */
MSG_ID CurveUV(int flags, MDA_PTR curve, double t, const double r[4], double uv[2]) {
  gdx_point Q;
  MSG_ID st = gdx_EvalCurveDerivs(flags & GDX_PARM_NORMALISED, curve, t, 0, &Q);
  if (st) return st;
  if (!std::isfinite(Q[0]) || !std::isfinite(Q[1])) return gdx__Error(GDX_BADDATA);
  uv[0] = Q[0] < r[0] ? r[0] : Q[0] > r[1] ? r[1] : Q[0];
  uv[1] = Q[1] < r[2] ? r[2] : Q[1] > r[3] ? r[3] : Q[1];
  return 0;
}

double Unit(double x, double lo, double hi) {
  const double s = hi != lo ? (x - lo) / (hi - lo) : 0.0;
  return s <= kUnitEps ? 0.0 : s >= 1.0 - kUnitEps ? 1.0 : s;
}

/* Point type and run count of the workspace, put back on every path
** (unless a failed growth popped the workspace meanwhile). */
struct SampleGuard {
  gdx_approx_ws *ws;
  int depth;
  int32_t point_type, run_count;
  bool done = false;
  SampleGuard()
      : ws(gdx__approx_top), depth(gdx__ApproxDepth()), point_type(ws->point_type), run_count(ws->run_count) {}
  bool Alive() const { return gdx__ApproxDepth() == depth && gdx__approx_top == ws; }
  ~SampleGuard() {
    if (!Alive()) return;
    ws->point_type = point_type;
    if (!done) ws->run_count = run_count;
  }
};

}  // namespace

MSG_ID gdx__EvalCurveOnSurf(int flags, MDA_PTR surface, const double range[4], MDA_PTR curve, double t,
                            double uv[2], double P[3]) {
  double a[2] = {0, 0};
  MSG_ID st = CurveUV(flags, curve, t, range, a);
  if (!st) st = gdx_EvalSurfacePnt(0, surface, a[0], a[1], P);
  if (st) return st;
  if (flags & GDX_PARM_NORMALISED) {
    if (!gcr__Finite(4, range) || std::fabs(range[1] - range[0]) >= DBL_MAX || std::fabs(range[3] - range[2]) >= DBL_MAX)
      return gdx__Error(GDX_PARMOUTOFRANGE);
    uv[0] = Unit(a[0], range[0], range[1]);
    uv[1] = Unit(a[1], range[2], range[3]);
  } else {
    uv[0] = a[0];
    uv[1] = a[1];
  }
  return 0;
}

MSG_ID gdx__SurfaceParmTolerance(int flags, MDA_PTR surface, double tol, double *step) {
  double Q0[3], r[4] = {0.0, 1.0, 0.0, 1.0};
  MSG_ID st = gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, surface, 0.5, 0.5, Q0);
  if (!st && (flags & 1)) st = gdx_GetSurfaceParmRange(0, surface, r);
  if (st) return st;
  /* A starting step that is no positive number would never grow. */
  double s = std::isfinite(*step) && *step > 0.0 ? std::fmin(*step, 1.0) : 0.1;
  const double pst = PARM_SPACE_PNT_TOL;
  /* s for one direction: halved until the point at 0.5 + s lies within
  ** tol of the middle, then doubled while it still does; the last step
  ** that stayed within. */
  auto along = [&](int direction) {
    double w = 0.5;
    auto far = [&]() {
      w = 0.5 + s;
      if (w < 0.0)
        w += 1.0;
      else if (w > 1.0)
        w -= 1.0;
      double P[3];
      const MSG_ID e = gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, surface, direction == 0 ? w : 0.5,
                                          direction == 0 ? 0.5 : w, P);
      /* A point that cannot be evaluated counts as too far. */
      return e != 0 || !(mth_Distance(3, P, Q0) < tol);
    };
    do s *= 0.5;
    while (s > pst && far());
    do s *= 2.0;
    while (!far() && w < 1.0 && s < 0.5);
    if (s >= 1.0) s = pst;
    if (w >= 1.0)
      s = 1.0;
    else
      s *= 0.5;
  };
  along(0);
  const double su = s * ((flags & 1) ? r[1] - r[0] : 1.0);
  along(1);
  const double sv = s * ((flags & 1) ? r[3] - r[2] : 1.0);
  *step = sv < su ? sv : su;
  return 0;
}

int gdx__ParmChordIsFlat(int flags, MDA_PTR surface, MDA_PTR curve, int accept, double t0, double t1,
                         const double range[4], const double p0[3], const double p1[3], double *tm, double pm[3]) {
  *tm = (t0 + t1) / 2;
  for (int c = 0; c < 3; c++) pm[c] = (p0[c] + p1[c]) / 2;
  if (accept) return 1;
  double M[3], uv[2] = {0, 0};
  for (int c = 0; c < 3; c++) M[c] = pm[c];
  /* A middle that cannot be evaluated ends the subdivision there. */
  if (CurveUV(flags, curve, *tm, range, uv) || gdx_EvalSurfacePnt(0, surface, uv[0], uv[1], pm)) {
    for (int c = 0; c < 3; c++) pm[c] = M[c];
    return 1;
  }
  return mth_DistanceSq(3, M, pm) <= gdx__approx_top->tolerance_sq;
}

MSG_ID gdx__SubdivideParmCurveOnSurf(int flags, MDA_PTR surface, MDA_PTR curve, int accept, double *t0, double t1,
                                     const double range[4], double p0[3], const double p1[3]) {
  double tm = *t0, pm[3];
  for (;;) {
    if (gdx__ParmChordIsFlat(flags, surface, curve, accept, *t0, t1, range, p0, p1, &tm, pm)) break;
    if (std::fabs(tm - *t0) <= CONVERGE_TOL) break;
    /* The left half adds its points and moves t0, p0 to its end. */
    MSG_ID st = gdx__SubdivideParmCurveOnSurf(flags, surface, curve, accept, t0, tm, range, p0, pm);
    if (st) return st;
  }
  if (std::fabs(tm - *t0) < CONVERGE_TOL && gdx__approx_top->requester)
    msg_IssuePrint(0, GDX_NOCONVERGE, GDX__WARNING);
  double uv[2] = {0, 0};
  MSG_ID st = CurveUV(flags, curve, *t0, range, uv);
  if (!st) st = gdx__AddApproxSurfPnt(p0, gdx__approx_top->tolerance, uv[0], uv[1], range[0], range[2], range[1], range[3]);
  if (st) return st;
  for (int c = 0; c < 3; c++) p0[c] = p1[c];
  *t0 = t1;
  return 0;
}

/* Pieces of an interval dt under method 3: one per tolerance, at most
** points per segment - 1; points per segment - 1 without a tolerance. */
static int gdx__PiecesOf(double dt) {
  const double tol = gdx__approx_top->tolerance;
  const int most = gdx__SettingsCount(false, true) - 1;
  if (!(tol < dt)) return 1;
  if (!(tol > ZERO_TOL)) return most > 1 ? most : 1;
  const double k = std::ceil(dt / tol);
  return k >= most + 1 ? (most > 1 ? most : 1) : (int)k;
}

MSG_ID gdx__SampleParmCurveOnSurf(int flags, MDA_PTR surface, MDA_PTR curve, const double *ts, int n) {
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (!ts || n < 1) return gdx__Error(GDX_BADDATA);
  double r[4];
  MSG_ID st = gdx_GetSurfaceParmRange(0, surface, r);
  if (st) return st;
  SampleGuard guard;
  gdx_approx_ws *ws = gdx__approx_top;
  ws->point_type = GDX_POINTS_AND_PARMS;
  const int method = ws->method;
  double uv[2] = {0, 0}, p[3], q[3], last[3];
  if ((st = CurveUV(flags, curve, ts[0], r, uv)) || (st = gdx_EvalSurfacePnt(0, surface, uv[0], uv[1], p))) return st;
  double t = ts[0];
  for (int c = 0; c < 3; c++) last[c] = q[c] = p[c];
  double quv[2] = {uv[0], uv[1]};
  for (int i = 1; i < n; i++) {
    if ((st = CurveUV(flags, curve, ts[i], r, quv)) || (st = gdx_EvalSurfacePnt(0, surface, quv[0], quv[1], q)))
      return st;
    for (int c = 0; c < 3; c++) last[c] = q[c];
    if (method == GDX_APPROX_TOLERANCE) {
      double tm, pm[3];
      if (gdx__ParmChordIsFlat(flags, surface, curve, 0, t, ts[i], r, p, q, &tm, pm)) {
        if ((st = gdx__AddApproxSurfPnt(p, ws->tolerance, uv[0], uv[1], r[0], r[2], r[1], r[3]))) return st;
        for (int c = 0; c < 3; c++) p[c] = q[c];
        t = ts[i];
      } else if ((st = gdx__SubdivideParmCurveOnSurf(flags, surface, curve, 0, &t, ts[i], r, p, q))) {
        return st;
      }
    } else {
      const double dt = ts[i] - t;
      const int k = method == GDX_APPROX_PNTS_PER_SEG ? gdx__PiecesOf(dt) : 1;
      for (int j = 0; j < k; j++) {
        double pair[2], P[3];
        if ((st = gdx__EvalCurveOnSurf(flags & GDX_PARM_NORMALISED, surface, r, curve, t + j * (dt / k), pair, P)))
          return st;
        /* The pair in the surface's units when the curve's t is not. */
        const double u0 = (flags & GDX_PARM_NORMALISED) ? 0.0 : r[0], u1 = (flags & GDX_PARM_NORMALISED) ? 1.0 : r[1];
        const double v0 = (flags & GDX_PARM_NORMALISED) ? 0.0 : r[2], v1 = (flags & GDX_PARM_NORMALISED) ? 1.0 : r[3];
        if (method == GDX_APPROX_NUM_POINTS) {
          /* Every point kept, none merged. */
          if ((st = gdx__EnsureApproxCapacity(0, 1))) return st;
          ws = gdx__approx_top;
          gdx__StorePnt(ws, P);
          st = gdx__StoreApproxUV(pair[0], pair[1], u0, v0, u1, v1);
        } else {
          st = gdx__AddApproxSurfPnt(P, ws->tolerance, pair[0], pair[1], u0, v0, u1, v1);
        }
        if (st) return st;
        for (int c = 0; c < 3; c++) last[c] = P[c];
      }
      t = ts[i];
      for (int c = 0; c < 3; c++) p[c] = q[c];
    }
    uv[0] = quv[0];
    uv[1] = quv[1];
    /* Each given parameter keeps its point: nothing merges across it. */
    if (i < n - 1 || mth_DistanceSq(3, last, q) <= ws->tolerance_sq) ws->run_start = ws->count;
  }
  if ((st = gdx__AddApproxSurfPnt(q, ws->tolerance, uv[0], uv[1], r[0], r[2], r[1], r[3]))) return st;
  ws->run_count = guard.run_count;
  if (!(st = gdx__EndApproxRun())) guard.done = true;
  return st;
}
