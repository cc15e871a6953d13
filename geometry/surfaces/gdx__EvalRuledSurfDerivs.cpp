/*
** gdx__EvalRuledSurfDerivs.cpp -- point and partial derivatives of a
** ruled surface, S = (1 - v) A(u) + v B(u) between its two rails, both
** run over [0, 1] (the first backwards when end_flag is set).
*/
#include "geometry/surfaces/gdx_surfaces.h"

MSG_ID gdx__EvalRuledSurfDerivs(int flags, const gdx_ruled_surf *s, double u, double v, int n,
                                gdx_point *out) {
  MSG_ID st = gdx__CheckSurfOrder(n);
  const double r[2] = {0.0, 1.0};
  if (!st) st = gdx__CheckSurfaceParms(flags & ~GDX_PARM_NORMALISED, &u, &v, r, r);
  if (st) return st;
  const int m = n < 3 ? n : 3;
  const bool back = s->end_flag != 0;
  const int left = flags & GDX_PARM_LEFT;
  /* The first rail backwards takes the other side at a joint. */
  const int flags_a = GDX_PARM_NORMALISED | (back ? (left ? 0 : GDX_PARM_LEFT) : left);
  gdx_point A[4], B[4];
  double ra[2], rb[2];
  if ((st = gdx_EvalCurveDerivs(flags_a, s->first_curve, back ? 1.0 - u : u, m, A)) ||
      (st = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED | left, s->second_curve, u, m, B)) ||
      (st = gdx_GetCurveParmRange(0, s->first_curve, ra)) ||
      (st = gdx_GetCurveParmRange(0, s->second_curve, rb)))
    return st;
  /* Derivatives along the normalised rails: the k-th times L^k (and the
  ** odd ones negated on a rail run backwards). */
  const double LA = ra[1] - ra[0], LB = rb[1] - rb[0];
  double fa = 1.0, fb = 1.0;
  for (int k = 1; k <= m; k++) {
    fa *= back ? -LA : LA;
    fb *= LB;
    for (int c = 0; c < 3; c++) {
      A[k][c] *= fa;
      B[k][c] *= fb;
    }
  }
  gdx_point D[GDX_SD(0, 4)] = {};
  for (int k = 0; k <= m; k++)
    for (int c = 0; c < 3; c++) {
      D[GDX_SD(k, 0)][c] = (1 - v) * A[k][c] + v * B[k][c];
      if (k + 1 <= 3) D[GDX_SD(k, 1)][c] = B[k][c] - A[k][c];
    }
  return gdx__PutSurfDerivs(D, m, n, out);
}

MSG_ID gdx__EvalRuledSurfPnt(int flags, const gdx_ruled_surf *s, double u, double v, double p[3]) {
  return gdx__EvalRuledSurfDerivs(flags, s, u, v, 0, (gdx_point *)p);
}
