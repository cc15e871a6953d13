/*
** gdx__ApproxRevSurf.cpp -- approximation of a surface of revolution:
** circles through the points of the generating curve's own approximation
** and copies of the curve turned about the axis, or (grid layout) one
** circle per point of the curve, every circle with the same count; and
** its iso-line sampler.
**
** The curve turns about the unit vector a of revolve_vec through
** revolve_pnt p by the angle start_angle + |end_angle - start_angle| v,
** computed as the surface's evaluator computes it.
*/
#include <cmath>
#include <numbers>

#include "geometry/approx/gdx_approx.h"
#include "toolkit/mth/mth.h"

namespace {

struct Revolve {
  const gdx_rev_surf *s;
  double a[3];
  double sweep;
  bool full;

  MSG_ID Init(const gdx_rev_surf *rev) {
    s = rev;
    sweep = std::fabs(rev->end_angle - rev->start_angle);
    if (!gcr__Finite(3, rev->revolve_pnt) || !std::isfinite(sweep) ||
        !std::isfinite(rev->start_angle) || mth_VecNormalize(3, rev->revolve_vec, a) ||
        !gcr__Finite(3, a))
      return gdx__Error(GDX_BADDATA);
    full = std::fabs(sweep - 2 * std::numbers::pi) <= ANGLE_TOL;
    return 0;
  }
  /* The angle at fraction v; a full turn ends where it began. */
  double Angle(double v) const {
    return full && v == 1.0 ? s->start_angle : s->start_angle + sweep * v;
  }
  void Turn(const double Q[3], double theta, double P[3]) const {
    double w[3], axw[3];
    mth_VecSub(3, Q, s->revolve_pnt, w);
    const double aw = a[0] * w[0] + a[1] * w[1] + a[2] * w[2];
    mth_VecCross(a, w, axw);
    const double cv = std::cos(theta), sv = std::sin(theta);
    for (int c = 0; c < 3; c++)
      P[c] = cv * (w[c] - aw * a[c]) + sv * axw[c] + aw * a[c] + s->revolve_pnt[c];
  }
  double Radius(const double Q[3]) const {
    double w[3];
    mth_VecSub(3, Q, s->revolve_pnt, w);
    const double aw = mth_VecDot(3, w, a);
    for (int c = 0; c < 3; c++) w[c] -= aw * a[c];
    return mth_VecLength(3, w);
  }
  /* The largest distance of n points from the axis. */
  double Widest(const gdx_point *C, int n) const {
    double R = 0.0;
    for (int k = 0; k < n; k++) R = std::fmax(R, Radius(C[k]));
    return R;
  }
  /* Points of a circle of radius r over the fraction f of the sweep under
  ** the tolerance: half angles a halved until the sagitta r (1 - cos a)
  ** is within it; a chord of at most 2a each. */
  int ToleranceCount(double r, double f) const {
    const double s_f = sweep * f, tol = gdx__approx_top->tolerance;
    if (!(r > 0.0) || !(s_f > 0.0)) return 2;
    double h = std::fmin(s_f, std::numbers::pi);
    int halvings = 0;
    do {
      h /= 2;
    } while (r * (1.0 - std::cos(h)) > tol && ++halvings < 60);
    const double chords = std::ceil(s_f / (2 * h) - 1e-9);
    const int n = chords < 1e9 ? (int)chords + 1 : 1000000000;
    return n < 4 ? 4 : n;
  }
  /* n points of the circle through Q (at curve parameter c) over the
  ** fractions [f0, f1] of the sweep. */
  MSG_ID Circle(const double Q[3], double c, double f0, double f1, int n) const {
    MSG_ID st = gdx__ReserveApproxPnts(n);
    for (int j = 0; !st && j < n; j++) {
      const double v = gdx__StepParm(f0, f1, j, n);
      double P[3];
      Turn(Q, Angle(v), P);
      gdx__PutSurfPnt(P, c, v, 0.0, 0.0, 1.0, 1.0);
    }
    return st;
  }
};

}  // namespace

MSG_ID gdx__SampleRevSurfIsoLine(int, const gdx_rev_surf *s, int direction, double c, double a,
                                 double b) {
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  Revolve rev;
  MSG_ID st = rev.Init(s);
  if (st || b - a == 0.0) return st;
  if (direction == 0) {
    /* The circle through the curve's point at c. */
    gdx_point Q;
    if ((st = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, s->gen_curve, c, 0, &Q))) return st;
    const int method = gdx__approx_top->method;
    const int n = method == GDX_APPROX_TOLERANCE ? rev.ToleranceCount(rev.Radius(Q), std::fabs(b - a))
                  : method == GDX_APPROX_PNTS_PER_SEG ? gdx__SettingsCount(false, true)
                                                      : gdx__SettingsCount(false, false);
    return rev.Circle(Q, c, a, b, n);
  }
  /* The curve turned to the fraction c, at its own approximation's
  ** parameters between a and b and at the ends. */
  double *T;
  int N;
  if ((st = gdx__CurveApproxParms(s->gen_curve, &T, &N))) return st;
  const double theta = rev.Angle(c);
  if (!(st = gdx__ReserveApproxPnts(N + 1))) {
    auto put = [&](double t) {
      gdx_point Q;
      MSG_ID e = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, s->gen_curve, t, 0, &Q);
      if (e) return e;
      double P[3];
      rev.Turn(Q, theta, P);
      gdx__PutSurfPnt(P, t, c, 0.0, 0.0, 1.0, 1.0);
      return (MSG_ID)0;
    };
    st = gdx__SampleUpwards(a, b, [&](double lo, double hi) { return gdx__PutThroughParms(T, N, lo, hi, put); });
  }
  gdx__Free(T);
  return st;
}

MSG_ID gdx__ApproxRevSurf(int flags, const gdx_rev_surf *s) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (ws->settings && ws->settings->bounded_surf_mode == 1) return gdx__ApproxRevSurfGrid(flags, s);
  Revolve rev;
  MSG_ID st = rev.Init(s);
  if (st) return st;
  double *T;
  gdx_point *C;
  int N;
  if ((st = gdx__CurveApproxPnts(s->gen_curve, &T, &C, &N))) return st;
  const int n = ws->method == GDX_APPROX_TOLERANCE ? rev.ToleranceCount(rev.Widest(C, N), 1.0)
                                                   : gdx__SettingsCount(false, false);
  /* Circles at U values of u, then the curve turned to V angles. */
  st = gdx__LaySweptMesh(
      n, T, N,
      [&](double u) {
        gdx_point Q;
        MSG_ID e = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, s->gen_curve, u, 0, &Q);
        return e ? e : rev.Circle(Q, u, 0.0, 1.0, n);
      },
      [&](int k, double v, double P[3]) { rev.Turn(C[k], rev.Angle(v), P); });
  gdx__Free(C);
  gdx__Free(T);
  return st;
}

MSG_ID gdx__ApproxRevSurfGrid(int, const gdx_rev_surf *s) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  Revolve rev;
  MSG_ID st = rev.Init(s);
  if (st) return st;
  double *T;
  gdx_point *C;
  int N;
  if ((st = gdx__CurveApproxPnts(s->gen_curve, &T, &C, &N))) return st;
  /* Every circle gets the count the largest one needs. */
  int n = gdx__SettingsCount(true, false);
  if (ws->method == GDX_APPROX_TOLERANCE)
    n = rev.ToleranceCount(rev.Widest(C, N), 1.0);
  else if (ws->method == GDX_APPROX_PNTS_PER_SEG)
    n = gdx__QuarterTurnPoints(rev.sweep, gdx__SettingsCount(true, true));
  if (n < 2) n = 2;
  st = gdx__LayGridRows(N, n, true, [&](int k) { return rev.Circle(C[k], T[k], 0.0, 1.0, n); });
  gdx__Free(C);
  gdx__Free(T);
  return st;
}
