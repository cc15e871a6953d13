/*
** gdx__ConicFromConicData.cpp -- the conic record of a recognised
** parabola, ellipse or hyperbola, in the frame (first axis, second axis,
** normal, centre), the matrix left out when that frame is the identity.
**
** Parabola: vertex + r t^2 axis1 + 2 r t axis2 is the record's (c2 t^2 / 2,
** c2 t) with c2 = -2 r turned by pi.  Ellipse: the radii swapped and the
** parameters less pi / 2, turned by pi / 2.  Hyperbola: the recogniser's
** (r1 cosh t, r2 sinh t) is the record's (r1 sec a, r2 tan a) at a =
** atan2(sinh t, 1).
*/
#include <cmath>

#include "geometry/convert/gdx_convert.h"
#include "geometry/curves/gdx_curves.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__ConicFromConicData(int flags, int model, const gdx__conic_data *d, MDA_PTR owner,
                               void *out) {
  if (d->type < 1 || d->type > 3) return gdx__Error(GDX_BADDATA);
  double nrm[3];
  mth_VecCross(d->axis1, d->axis2, nrm);
  if (mth_VecNormalize(3, nrm, nrm)) return gdx__Error(GDX_BADDATA);
  void *rec;
  MSG_ID st = gdx__NewCurveRecord(model, GDX_CONIC, &rec);
  if (st) return st;
  gdx_conic *k = (gdx_conic *)rec;
  k->crvtyp = (char)d->type;
  double t0 = d->t0, t1 = d->t1;
  if (d->type == 1) {
    const double r = d->r1;
    k->coeffs[2] = -2 * r;
    k->coeffs[3] = -4 * r;
    k->angle = -2 * r < 0 ? M_PI : 0.0;
  } else if (d->type == 2) {
    k->coeffs[0] = d->r2;
    k->coeffs[1] = d->r1;
    k->angle = M_PI / 2;
    t0 -= M_PI / 2;
    t1 -= M_PI / 2;
    if (t1 > 2 * M_PI) {
      t0 -= 2 * M_PI;
      t1 -= 2 * M_PI;
    }
  } else {
    k->coeffs[0] = d->r1;
    k->coeffs[1] = d->r2;
    k->angle = 0.0;
    auto conv = [](double t) {
      const double a = std::atan2(std::sinh(t), 1.0);
      return std::fabs(a) <= ANGLE_TOL ? 0.0 : a;
    };
    t0 = conv(t0);
    t1 = conv(t1);
  }
  k->t0 = t0;
  k->t1 = t1;
  const bool identity = d->axis1[0] == 1.0 && d->axis2[1] == 1.0 && nrm[2] == 1.0 &&
                        d->centre[0] == 0.0 && d->centre[1] == 0.0 && d->centre[2] == 0.0;
  if (!identity) {
    if ((st = gdx__RecordBlock(k, 12 * sizeof(double), &k->matrix))) {
      gdx__FreeRecord(k);
      return st;
    }
    for (int r = 0; r < 3; r++) {
      k->matrix[4 * r + 0] = d->axis1[r];
      k->matrix[4 * r + 1] = d->axis2[r];
      k->matrix[4 * r + 2] = nrm[r];
      k->matrix[4 * r + 3] = d->centre[r];
    }
  }
  return gdx__HandOver(flags & GDX__STORE, k, owner, out);
}
