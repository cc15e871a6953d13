/*
** gdx__surf_support.cpp -- what the surface evaluators share: handing a
** computed derivative table to the caller, and the unit normal of a
** surface with its limit on a collapsed edge.
*/
#include <cmath>

#include "geometry/base/gdx_int.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__CheckSurfOrder(int n) {
  if (n < 0 || n > GDX_SD_MAX_ORDER) return gdx__Error(GDX_BADDATA);
  return 0;
}

MSG_ID gdx__PutSurfDerivs(const gdx_point *computed, int have, int n, gdx_point *out) {
  MSG_ID st = gdx__CheckSurfOrder(n);
  if (st) return st;
  bool finite = true;
  for (int b = 0; b <= n && b <= have; b++)
    for (int a = 0; a + b <= n && a + b <= have; a++)
      for (int c = 0; c < 3; c++) finite &= std::isfinite(computed[GDX_SD(a, b)][c]);
  if (!finite) return gdx__Error(GDX_BADDATA);
  for (int b = 0; b <= n; b++)
    for (int a = 0; a + b <= n; a++)
      for (int c = 0; c < 3; c++) out[GDX_SD(a, b)][c] = a + b <= have ? computed[GDX_SD(a, b)][c] : 0.0;
  return 0;
}

/* A partial vanishes beside the other when, over the whole parameter
** range, it moves the point by a vanishing fraction of what the other
** does: a collapsed side, whatever the rounding leaves of its partial. */
static bool gdx__PartialVanishes(double l, double range, double other, double other_range) {
  return l * range <= GDX__PARTIAL_VANISH * other * other_range;
}

MSG_ID gdx__SurfNormalKernel(const gdx_point *D, const int near[2], const double *extent, double m[3],
                             int *limit) {
  const double *Su = D[GDX_SD(1, 0)], *Sv = D[GDX_SD(0, 1)], *Suv = D[GDX_SD(1, 1)];
  double N[3];
  mth_VecCross(Su, Sv, N);
  const double lu = mth_VecLength(3, Su), lv = mth_VecLength(3, Sv), ln = mth_VecLength(3, N);
  const double eu = extent ? extent[0] : 1.0, ev = extent ? extent[1] : 1.0;
  const bool u_gone = extent && gdx__PartialVanishes(lu, eu, lv, ev);
  const bool v_gone = extent && gdx__PartialVanishes(lv, ev, lu, eu);
  *limit = 0;
  if (!u_gone && !v_gone && ln > NORMAL_MAG_TOL * lu * lv && ln > 0.0) {
    for (int i = 0; i < 3; i++) m[i] = N[i] / ln;
    return 0;
  }
  /* On a collapsed edge the normal is the limit along the parameter
  ** line: Sv(u0 + h) ~ h Suv where Sv vanishes, Su(v0 + h) ~ h Suv where
  ** Su does; the inside lies at h > 0 from a start, h < 0 from an end. */
  double L[3], sign;
  if (lv * ev <= lu * eu) {
    mth_VecCross(Su, Suv, L);
    sign = near[0] < 0 ? 1.0 : -1.0;
  } else {
    mth_VecCross(Suv, Sv, L);
    sign = near[1] < 0 ? 1.0 : -1.0;
  }
  const double ll = mth_VecLength(3, L);
  const double scale = (lu > lv ? lu : lv) * mth_VecLength(3, Suv);
  if (!(ll > NORMAL_MAG_TOL * scale && ll > 0.0) || !std::isfinite(ll)) return GDX_DEGEN_PARM;
  for (int i = 0; i < 3; i++) m[i] = sign * L[i] / ll;
  *limit = 1;
  return 0;
}

MSG_ID gdx__SurfUnitNormal(const gdx_point *D, const int near[2], double m[3], int *limit) {
  MSG_ID st = gdx__SurfNormalKernel(D, near, nullptr, m, limit);
  return st ? gdx__Error(st) : 0;
}
