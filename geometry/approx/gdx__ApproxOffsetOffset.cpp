/*
** gdx__ApproxOffsetOffset.cpp -- the offset of an offset curve: where the
** two normals are parallel or opposite the outer offset is an offset of
** the inner base by the sum of the distances (the inner one signed by the
** normals' sense), over the outer range read as the inner curve's.
*/
#include <cmath>

#include "geometry/approx/gdx_approx.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__ApproxOffsetOffset(int flags, const gdx_offset_curve *o, const double N[3], double d,
                               double t0, double t1) {
  double Ni[3], cross[3];
  MSG_ID st = gdx__OffsetCurveNormal(o, Ni);
  if (st) return st;
  mth_VecCross(N, Ni, cross);
  if (!(mth_VecLength(3, cross) <= ANGLE_TOL)) return gdx__Error(GDX_ENTITYNOTSUPPORTED);
  const double sum = d + (mth_VecDot(3, N, Ni) > 0.0 ? o->off_distance : -o->off_distance);
  const double lo = std::fmax(t0, o->t0), hi = std::fmin(t1, o->t1);
  if (!(lo < hi)) return gdx__Error(GDX_BADDATA);
  return gdx__WithLocked(o->curve, GDX_ENTITYNOTCURVE, "gdx__ApproxOffsetOffset", __LINE__,
                         [&](void *base) {
                           return gdx__ApproxOffsetCurveRec(flags, base, N, sum, lo, hi);
                         });
}
