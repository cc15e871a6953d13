/*
** gdx__NurbCtrlPnt3D.cpp -- a NURB curve's control point i in space: x,
** y, z divided by the weight when the curve is rational, z 0 when the
** curve lies in the xy plane.
*/
#include "geometry/nurbs/gdx_nurbs.h"

void gdx__NurbCtrlPnt3D(const gdx_nurb_curve *c, int i, double out[3]) {
  const double *q = c->ctrl_pts + 4 * (size_t)i;
  const double w = c->rational ? q[3] : 1.0;
  out[0] = q[0] / w;
  out[1] = q[1] / w;
  out[2] = c->xy_planar ? 0.0 : q[2] / w;
}
