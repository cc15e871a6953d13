/*
** gdx__TranslateNurbCurve.cpp -- a NURB curve moved by a vector: each
** homogeneous control point gets the vector times its weight.
*/
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__TranslateNurbCurve(const double vector[3], gdx_nurb_curve *c) {
  for (int i = 0; i < c->num_of_ctrl_pts; i++) {
    double *q = c->ctrl_pts + 4 * (size_t)i;
    const double w = c->rational ? q[3] : 1.0;
    for (int k = 0; k < 3; k++) q[k] += vector[k] * w;
  }
  return 0;
}
