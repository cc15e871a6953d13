/*
** gdx__EvalOffsetCurveDerivs.cpp -- point and derivatives of an offset
** curve B + d (N x B' / |B'|), on its base curve's parameter.
**
** With T = B' and L = |T|, the derivatives of L follow from L^2 = T . T
** and those of the unit tangent u from T = L u, both by Leibniz's rule, so
** the first three orders are exact from the base's first four.  Orders 4
** and above are returned as zero.
*/
#include <cmath>

#include "geometry/curves/gdx_curves.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__EvalOffsetCurveDerivs(int flags, const gdx_offset_curve *o, double t, int n,
                                  gdx_point *out) {
  if (n < 0 || !std::isfinite(o->t0) || !std::isfinite(o->t1)) return gdx__Error(GDX_BADDATA);
  double N[3];
  if (mth_VecNormalize(3, o->plane_normal, N) || !std::isfinite(N[0] + N[1] + N[2]))
    return gdx__Error(GDX_BADDATA);
  MSG_ID st = gdx__ClampParm(flags, &t, o->t0, o->t1);
  if (st) return st;
  if (flags & GDX_PARM_NORMALISED) t = gdx__MapNormalised(t, o->t0, o->t1);

  const int K = n < 3 ? n : 3;
  gdx_point B[5];
  if ((st = gdx_EvalCurveDerivs(flags & ~GDX_PARM_NORMALISED, o->curve, t, K + 1, B))) return st;

  const double *T[4] = {B[1], B[2], B[3], B[4]}; /* T^(k) = B^(k + 1) */
  static const double binom[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
  double g[4], L[4], u[4][3];
  for (int k = 0; k <= K; k++) {
    g[k] = 0.0;
    for (int i = 0; i <= k; i++) g[k] += binom[k][i] * mth_VecDot(3, T[i], T[k - i]);
  }
  L[0] = std::sqrt(g[0]);
  if (!(L[0] >= 1e-13)) return gdx__Error(GDX_DEGEN_PARM);
  for (int k = 1; k <= K; k++) {
    double v = g[k];
    for (int i = 1; i < k; i++) v -= binom[k][i] * L[i] * L[k - i];
    L[k] = v / (2.0 * L[0]);
  }
  for (int k = 0; k <= K; k++) {
    for (int c = 0; c < 3; c++) {
      double v = T[k][c];
      for (int i = 1; i <= k; i++) v -= binom[k][i] * L[i] * u[k - i][c];
      u[k][c] = v / L[0];
    }
  }
  gdx_point R[4];
  for (int k = 0; k <= K; k++) {
    double D[3];
    mth_VecCross(N, u[k], D);
    for (int c = 0; c < 3; c++) R[k][c] = B[k][c] + o->off_distance * D[c];
  }
  return gdx__PutDerivs(R, K, n, out);
}
