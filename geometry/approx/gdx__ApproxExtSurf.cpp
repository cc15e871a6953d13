/*
** gdx__ApproxExtSurf.cpp -- approximation of an extruded surface, S(u, v)
** = C(u) + v E: straight rulings and copies of the generating curve at
** the parameters of the curve's own approximation, or (grid layout) one
** ruling per such parameter; and its iso-line sampler.
**
** E is extrude_vec, scaled by v_parm when v_parm > 0; u and v are
** normalised, u over the curve's range.  The trimmed surface's member
** takes the base's own values and stores pairs over the trim bounds.
*/
#include <cmath>

#include "geometry/approx/gdx_approx.h"
#include "geometry/surfaces/gdx_surfaces.h"

namespace {

MSG_ID Extrusion(const gdx_ext_surf *s, double E[3]) {
  if (!gcr__Finite(3, s->extrude_vec) || !std::isfinite(s->v_parm)) return gdx__Error(GDX_BADDATA);
  const double f = s->v_parm > 0.0 ? s->v_parm : 1.0;
  for (int k = 0; k < 3; k++) E[k] = s->extrude_vec[k] * f;
  return gcr__Finite(3, E) ? 0 : gdx__Error(GDX_BADDATA);
}

/* Points along E under method 0, else the two ends. */
int AlongE(bool by_pnts_per_seg) {
  const gdx_approx_ws *ws = gdx__approx_top;
  if (ws->method == GDX_APPROX_NUM_POINTS) return gdx__SettingsCount(true, false);
  if (by_pnts_per_seg && ws->method == GDX_APPROX_PNTS_PER_SEG && ws->tolerance == 0.0)
    return gdx__SettingsCount(true, true);
  return 2;
}

void Put(const double Q[3], double r, const double E[3], double u, double v) {
  const double P[3] = {Q[0] + r * E[0], Q[1] + r * E[1], Q[2] + r * E[2]};
  gdx__PutSurfPnt(P, u, v, 0.0, 0.0, 1.0, 1.0);
}

/* put(t) through the generating curve's own approximation parameters
** between a < b, at a and at b. */
template <typename Put>
MSG_ID ThroughCurveParms(const gdx_ext_surf *s, double a, double b, Put put) {
  double *T;
  int N;
  MSG_ID st = gdx__CurveApproxParms(s->gen_curve, &T, &N);
  if (st) return st;
  if (!(st = gdx__ReserveApproxPnts(N + 1))) st = gdx__PutThroughParms(T, N, a, b, put);
  gdx__Free(T);
  return st;
}

}  // namespace

MSG_ID gdx__SampleExtSurfIsoLine(int, const gdx_ext_surf *s, int direction, double c, double a,
                                 double b) {
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  double E[3];
  MSG_ID st = Extrusion(s, E);
  if (st) return st;
  if (direction == 0) {
    /* The ruling at c. */
    const int n = AlongE(true);
    gdx_point Q;
    if ((st = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, s->gen_curve, c, 0, &Q)) ||
        (st = gdx__ReserveApproxPnts(n)))
      return st;
    for (int j = 0; j < n; j++) {
      const double t = std::fmin(gdx__StepParm(a, b, j, n), 1.0);
      Put(Q, t, E, c, t);
    }
    return 0;
  }
  /* The curve at height c: its own approximation's parameters between a
  ** and b, and the ends. */
  return gdx__SampleUpwards(a, b, [&](double lo, double hi) -> MSG_ID {
    if (!(hi > lo)) return 0;
    return ThroughCurveParms(s, lo, hi, [&](double t) {
      gdx_point Q;
      MSG_ID e = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, s->gen_curve, t, 0, &Q);
      if (!e) Put(Q, c, E, t, c);
      return e;
    });
  });
}

MSG_ID gdx__SampleRTSExtSurfIsoLine(const gdx_ext_surf *s, int direction, double c, double a, double b,
                                    const double bounds[4]) {
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  double E[3], r[4];
  MSG_ID st = Extrusion(s, E);
  if (!st) st = gdx__GetSurfaceParmRange(0, s, r);
  if (st) return st;
  /* The point at the base's (u, v), its pair over the trim bounds. */
  auto put = [&](double u, double v) {
    double P[3];
    MSG_ID e = gdx__EvalExtSurfPnt(0, s, u, v, P);
    if (!e) gdx__PutSurfPnt(P, u, v, bounds[0], bounds[2], bounds[1], bounds[3]);
    return e;
  };
  return gdx__SampleUpwards(a, b, [&](double lo, double hi) -> MSG_ID {
    if (direction == 0) {
      const int n = AlongE(false);
      MSG_ID e = gdx__ReserveApproxPnts(n);
      for (int j = 0; !e && j < n; j++) e = put(c, gdx__StepParm(lo, hi, j, n));
      return e;
    }
    /* The curve's own parameters are normalised over the base's u range
    ** (the curve's range, or [0, 1] when the extrusion is bounded). */
    if (!(hi > lo)) return 0;
    if (!std::isfinite(r[0]) || !std::isfinite(r[1]) || !(r[1] > r[0])) return gdx__Error(GDX_PARMOUTOFRANGE);
    auto norm = [&](double u) {
      const double x = (u - r[0]) / (r[1] - r[0]), eps = 2.220446049250313e-16;
      return x <= eps ? 0.0 : x >= 1.0 - eps ? 1.0 : x;
    };
    const double n0 = norm(lo), n1 = norm(hi);
    return ThroughCurveParms(s, n0, n1, [&](double t) {
      return put(t == n0 ? lo : t == n1 ? hi : r[0] + t * (r[1] - r[0]), c);
    });
  });
}

MSG_ID gdx__ApproxExtSurf(int flags, const gdx_ext_surf *s) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (ws->settings && ws->settings->bounded_surf_mode == 1) return gdx__ApproxExtSurfGrid(flags, s);
  double E[3];
  MSG_ID st = Extrusion(s, E);
  if (st) return st;
  const int n = AlongE(false);
  double *T;
  gdx_point *C;
  int N;
  if ((st = gdx__CurveApproxPnts(s->gen_curve, &T, &C, &N))) return st;
  /* Rulings at U values of u, then copies of the curve at V heights. */
  st = gdx__LaySweptMesh(
      n, T, N,
      [&](double u) {
        gdx_point Q;
        MSG_ID e = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, s->gen_curve, u, 0, &Q);
        for (int j = 0; !e && j < n; j++) {
          const double r = gdx__StepParm(0.0, 1.0, j, n);
          Put(Q, r, E, u, r);
        }
        return e;
      },
      [&](int k, double v, double P[3]) {
        for (int i = 0; i < 3; i++) P[i] = C[k][i] + v * E[i];
      });
  gdx__Free(C);
  gdx__Free(T);
  return st;
}

MSG_ID gdx__ApproxExtSurfGrid(int, const gdx_ext_surf *s) {
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  double E[3];
  MSG_ID st = Extrusion(s, E);
  if (st) return st;
  double *T;
  int N;
  if ((st = gdx__CurveApproxParms(s->gen_curve, &T, &N))) return st;
  /* One ruling at each; the sampler decides its count (n for room). */
  st = gdx__LayGridRows(N, AlongE(true), true,
                        [&](int k) { return gdx__SampleExtSurfIsoLine(0, s, 0, T[k], 0.0, 1.0); });
  gdx__Free(T);
  return st;
}
