/*
** gcr_EllipticalConic.cpp -- makes an elliptical arc: radii, centre and
** depth in the coefficients, its angular range reduced to start in
** [0, 2 pi) and to run at most one turn.
*/
#include <cmath>
#include <numbers>

#include "geometry/base/gdx_int.h"
#include "toolkit/mth/mth.h"

// Reduces the two angles to a start and a later end, then fills a GDX_CONIC record, hangs the
// optional matrix and stores it. The angles are never refused for their order or span, only for
// not being finite.
MSG_ID gcr_EllipticalConic(int flags, MDA_PTR owner, const double centre[2], double depth,
                           double radius_1, double radius_2, double t0, double t1,
                           const double matrix[12], int model, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  const double two_pi = 2 * std::numbers::pi;
  const double args[5] = {depth, radius_1, radius_2, t0, t1};
  MSG_ID st = gcr__CheckModel(flags, model);
  if (st) return st;
  if (!gcr__Finite(5, args) || (centre && !gcr__Finite(2, centre)) ||
      (matrix && !gcr__Finite(12, matrix)))
    return gcr__Error(GCR_INVALID_ARG);
  if (!(flags & GCR_NO_CHECK)) {
    if (!(radius_1 > ZERO_TOL)) return gcr__Error(GCR_ELLIPSE_RADIUS_1);
    if (!(radius_2 > ZERO_TOL)) return gcr__Error(GCR_ELLIPSE_RADIUS_2);
  }
  double s = t0, e = t1;
  // The start is reduced first because the end is then placed relative to it: -pi/2 to pi/2
  // becomes 3 pi/2 to 5 pi/2.
  if ((st = mth_ReduceToRange(MTH_F_UPPER_OPEN, 0.0, two_pi, &s))) return st;
  // A span of a full turn or more is settled before reducing, which would lose the extra turns: 0
  // to 5 pi becomes 0 to 2 pi, not 0 to pi.
  if (std::fabs(t1 - t0) >= two_pi)
    e = s + two_pi;
  else if ((st = mth_ReduceToRange(MTH_F_LOWER_OPEN, s, two_pi, &e)))
    return st;

  void *rec;
  if ((st = gcr__NewRecord(model, GDX_CONIC, &rec))) return st;
  gdx_conic *c = (gdx_conic *)rec;
  c->crvtyp = 2;
  c->coeffs[0] = radius_1;
  c->coeffs[1] = radius_2;
  c->coeffs[2] = centre ? centre[0] : 0.0;
  c->coeffs[3] = centre ? centre[1] : 0.0;
  c->coeffs[4] = depth;
  c->t0 = s;
  c->t1 = e;
  c->angle = 0.0;
  if (matrix && (st = gcr__HangMatrix(c, &c->matrix, matrix))) {
    gcr__Discard(c, "gcr_EllipticalConic", __LINE__);
    return st;
  }
  return gcr__Store(0, c, owner, out, "gcr_EllipticalConic", __LINE__);
}
