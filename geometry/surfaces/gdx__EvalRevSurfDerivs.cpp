/*
** gdx__EvalRevSurfDerivs.cpp -- point and partial derivatives of a
** surface of revolution: the generating curve G(u) turned about the axis
** by the angle v, S = p + R(v) (G(u) - p).
*/
#include <cmath>

#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__EvalRevSurfDerivs(int flags, const gdx_rev_surf *s, double u, double v, int n,
                              gdx_point *out) {
  MSG_ID st = gdx__CheckSurfOrder(n);
  double cr[2];
  if (!st) st = gdx_GetCurveParmRange(0, s->gen_curve, cr);
  if (st) return st;
  const double a0 = s->start_angle, a1 = s->end_angle;
  if (flags & GDX_PARM_NORMALISED) {
    const double r[2] = {0.0, 1.0};
    if ((st = gdx__CheckSurfaceParms(flags, &u, &v, r, r))) return st;
    v = a0 + std::fabs(a1 - a0) * v;
  } else {
    const double vr[2] = {a0 < a1 ? a0 : a1, a0 < a1 ? a1 : a0};
    if ((st = gdx__CheckSurfaceParms(flags, &u, &v, cr, vr))) return st;
  }
  double a[3];
  if (mth_VecNormalize(3, s->revolve_vec, a) || !gcr__Finite(3, a)) return gdx__Error(GDX_BADDATA);
  const int m = n < 3 ? n : 3;
  gdx_point G[4];
  if ((st = gdx_EvalCurveDerivs(flags & (GDX_PARM_NORMALISED | GDX_PARM_LEFT), s->gen_curve, u, m, G)))
    return st;
  for (int c = 0; c < 3; c++) G[0][c] -= s->revolve_pnt[c];
  /* d^l/dv^l of R(v) = a a^T + cos v (I - a a^T) + sin v [a]x, applied to w. */
  const double cv = std::cos(v), sv = std::sin(v);
  gdx_point D[GDX_SD(0, 4)] = {};
  for (int k = 0; k <= m; k++) {
    const double *w = G[k];
    const double aw = a[0] * w[0] + a[1] * w[1] + a[2] * w[2];
    double axw[3];
    mth_VecCross(a, w, axw);
    for (int l = 0; k + l <= m; l++) {
      const double ck = gdx__CosK(l, cv, sv), sk = gdx__SinK(l, cv, sv);
      for (int c = 0; c < 3; c++) {
        const double perp = w[c] - aw * a[c];
        D[GDX_SD(k, l)][c] = ck * perp + sk * axw[c] + (l == 0 ? aw * a[c] : 0.0) +
                             (k == 0 && l == 0 ? s->revolve_pnt[c] : 0.0);
      }
    }
  }
  return gdx__PutSurfDerivs(D, m, n, out);
}

MSG_ID gdx__EvalRevSurfPnt(int flags, const gdx_rev_surf *s, double u, double v, double p[3]) {
  return gdx__EvalRevSurfDerivs(flags, s, u, v, 0, (gdx_point *)p);
}
