/*
** gdx__ArcFromConicData.cpp -- the arc record of a recognised circle: in
** the XY plane (normal exactly +z) with its centre and angles, else with
** the frame (first axis, second axis, normal, centre) as its matrix.
*/
#include <cmath>

#include "geometry/convert/gdx_convert.h"
#include "geometry/curves/gdx_curves.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__ArcFromConicData(int flags, int model, const gdx__conic_data *d, MDA_PTR owner,
                             void *out) {
  double nrm[3];
  mth_VecCross(d->axis1, d->axis2, nrm);
  if (mth_VecNormalize(3, nrm, nrm)) return gdx__Error(GDX_BADDATA);
  void *rec;
  MSG_ID st = gdx__NewCurveRecord(model, GDX_ARC, &rec);
  if (st) return st;
  gdx_arc *a = (gdx_arc *)rec;
  a->radius = d->r1;
  double t0 = d->t0, t1 = d->t1;
  if (nrm[2] == 1.0) {
    const double turn = mth_Angle2D(d->axis1[1], d->axis1[0]);
    a->center[0] = d->centre[0];
    a->center[1] = d->centre[1];
    a->z_depth = d->centre[2];
    t0 += turn;
    t1 += turn;
  } else {
    if ((st = gdx__RecordBlock(a, 12 * sizeof(double), &a->matrix))) {
      gdx__FreeRecord(a);
      return st;
    }
    for (int r = 0; r < 3; r++) {
      a->matrix[4 * r + 0] = d->axis1[r];
      a->matrix[4 * r + 1] = d->axis2[r];
      a->matrix[4 * r + 2] = nrm[r];
      a->matrix[4 * r + 3] = d->centre[r];
    }
  }
  if (t1 - t0 <= ANGLE_TOL) t1 += 2 * M_PI;
  a->start_angle = t0;
  a->end_angle = t1;
  return gdx__HandOver(flags & GDX__STORE, a, owner, out);
}
