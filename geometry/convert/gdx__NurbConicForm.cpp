/*
** gdx__NurbConicForm.cpp -- recognises the conic a quadratic NURB curve
** is: its Bezier segments must all lie on one parabola, ellipse, circle
** or hyperbola.  Types 1-3 return 0 with the conic data; 0 (none), 4
** (circle), 5 (straight) and 6 (a point) return INVALIDNURBCONIC without
** a message, the type set.
**
** The parameters are those of the first segment's frame: the later
** segments share its centre and axes, so the sweeps of the segments add
** up to the curve's end parameter.
*/
#include <cmath>
#include <cstring>

#include "geometry/convert/gdx_convert.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__NurbConicForm(const gdx_nurb_curve *c, int model, gdx__conic_data *d) {
  (void)model;
  std::memset(d, 0, sizeof *d);
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  if (gdx__NurbCtrlPntsCoincide(c)) {
    d->type = 6;
    return GDX_INVALIDNURBCONIC;
  }
  if (gdx__NurbIsStraight(c)) {
    d->type = 5;
    return GDX_INVALIDNURBCONIC;
  }
  d->type = 0;
  if (c->degree != 2) return GDX_INVALIDNURBCONIC;
  gdx__Net net, bez;
  int segs = 0;
  if ((st = gdx__NetFromCurve(c, &net))) return st;
  if (!c->rational)
    for (int i = 0; i < net.n; i++) net.P[4 * (size_t)i + 3] = 1.0;
  /* The piece over the bounds only. */
  int cut = 0;
  if ((c->bounds[0] > net.U[2] || c->bounds[1] < net.U[net.n]) &&
      (st = gdx__NetCut(&net, c->bounds[0], c->bounds[1], &cut)))
    return st == GDX_BADSUBPARMS ? gdx__Error(GDX_BADDATA) : st;
  if ((st = gdx__NetBezierPieces(&net, &bez, &segs))) return st;
  double first_a1[3] = {0, 0, 0}, sweep = 0.0;
  for (int j = 0; j < segs; j++) {
    const double *H = bez.P + 12 * (size_t)j;
    double P[3][3], w[3];
    for (int i = 0; i < 3; i++) {
      w[i] = c->rational ? H[4 * i + 3] : 1.0;
      for (int k = 0; k < 3; k++) P[i][k] = H[4 * i + k] / w[i];
      if (c->xy_planar) P[i][2] = 0.0;
    }
    if (segs > 1) {
      double e1[3], e2[3], x[3];
      mth_VecSub(3, P[1], P[0], e1);
      mth_VecSub(3, P[2], P[1], e2);
      mth_VecCross(e1, e2, x);
      if (mth_VecLength(3, x) < NORMAL_MAG_TOL) return GDX_INVALIDNURBCONIC;
    }
    const double s = c->rational ? w[0] * w[2] / (4 * w[1] * w[1]) : 0.25;
    double C[3], a1[3], a2[3], r1, r2, t0, t1;
    if (gdx__ConicFromBezierArc(P[0], P[1], P[2], s, C, a1, a2, &r1, &r2, &t0, &t1))
      return GDX_INVALIDNURBCONIC;
    if (j == 0) {
      int type = s == 0.25 ? 1 : s < 0.25 ? 3 : 2;
      if (type == 1) r2 = 1.0;
      if (type == 2 && std::fabs(r1 - r2) <= MODEL_SPACE_PNT_TOL) type = 4;
      d->type = type;
      mth_VecCopy(3, d->centre, C);
      mth_VecCopy(3, d->axis1, a1);
      mth_VecCopy(3, d->axis2, a2);
      mth_VecCopy(3, first_a1, a1);
      d->r1 = r1;
      d->r2 = r2;
      d->t0 = t0;
    } else {
      const int type = d->type;
      if (type == 1) r2 = 1.0;
      const bool agree = std::fabs(r1 - d->r1) <= MODEL_SPACE_PNT_TOL &&
                         (type == 1 || std::fabs(r2 - d->r2) <= MODEL_SPACE_PNT_TOL) &&
                         mth_Distance(3, C, d->centre) <= MODEL_SPACE_PNT_TOL &&
                         (type == 4 || std::fabs(mth_VecDot(3, first_a1, a2)) <= ANGLE_TOL);
      if (!agree) {
        d->type = 0;
        return GDX_INVALIDNURBCONIC;
      }
    }
    sweep += t1 - t0;
  }
  d->t1 = d->t0 + sweep;
  mth_VecNormalize(3, d->axis1, d->axis1);
  mth_VecNormalize(3, d->axis2, d->axis2);
  if (d->type == 2 || d->type == 4) {
    if (d->t1 - d->t0 <= ANGLE_TOL) d->t1 += 2 * M_PI;
    if (c->closed && d->type == 4) {
      if (d->t0 > 2 * M_PI) d->t0 -= 2 * M_PI;
      d->t1 = d->t0 + 2 * M_PI;
    }
  }
  return d->type >= 1 && d->type <= 3 ? 0 : GDX_INVALIDNURBCONIC;
}
