/*
** gdx__ScaleNurbCurveAbout.cpp -- a NURB curve scaled by s about a point:
** each homogeneous control point P with weight w becomes s P + (1 - s) w O.
** An xy-planar curve in z = 0 keeps its z.
*/
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__ScaleNurbCurveAbout(int flags, gdx_nurb_curve *c, double s, const double centre[3]) {
  (void)flags;
  const int n = c->num_of_ctrl_pts;
  const int dims = c->xy_planar && n > 0 && c->ctrl_pts[2] == 0.0 ? 2 : 3;
  for (int i = 0; i < n; i++) {
    double *q = c->ctrl_pts + 4 * (size_t)i;
    const double w = c->rational ? q[3] : 1.0;
    for (int k = 0; k < dims; k++) q[k] = s * q[k] + (1.0 - s) * w * centre[k];
  }
  return 0;
}
